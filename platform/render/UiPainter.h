#pragma once
// Paints the widget screens and the world-space labels with ImGui, in screen
// pixels (ImGui's origin is top-left; the engine's is bottom-left). Call between
// ImGui::NewFrame and ImGui::Render.
#include <string>
#include <vector>

#include "platform/ui/UISystem.h"

namespace isle {
class Engine;
}

namespace isle::render {

class FontSet;
struct ViewInfo;

class UiPainter {
 public:
  explicit UiPainter(FontSet& fonts) : fonts_(fonts) {}
  // Collects this frame's texts so the font atlas can gain their glyphs before the
  // ImGui frame begins.
  void Prepare(Engine& engine, const ViewInfo& view, float width, float height);
  // Labels facing the camera, then the widget screens over them.
  void Paint(Engine& engine, const ViewInfo& view, float width, float height);

 private:
  void PaintLabels(Engine& engine, const ViewInfo& view, float width, float height);
  // The widget layer's draw list (UiWidgetPainter.cpp).
  void PrepareWidgets(Engine& engine);
  void PaintWidgets(Engine& engine, float width, float height);
  FontSet& fonts_;
  std::vector<UIDrawCommand> commands_;  // this frame's widgets, from Prepare
};

}  // namespace isle::render
