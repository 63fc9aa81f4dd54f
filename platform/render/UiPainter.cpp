/*
 * Projects the world labels onto the screen and paints them with ImGui, beneath the widgets.
 * Prepare must run first: it asks the font set for the visible labels' glyphs and has
 * PrepareWidgets store the frame's widget commands. Paint then draws the labels and after them
 * those stored commands; both go to the background draw list, so call order decides what lies on
 * top.
 */
#include "render/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/TextLabel3D.h"
#include "render/FontSet.h"
#include "render/SceneRenderer.h"

namespace isle::render {

namespace {

ImU32 ToU32(Color c, float alphaScale = 1) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alphaScale));
}

// Screen pixels per reference-canvas pixel, matching the canvas height.
float CanvasScale(float, float height) { return height > 0 ? height / 1920.0f : 1.0f; }

// Clip-space projection of a world point; false when behind the camera.
bool Project(const ViewInfo& v, Vector3 p, float width, float height, ImVec2& out, float& depth) {
  // The matrix is stored column by column, so a row takes every fourth element.
  const float* m = v.viewProj;
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // The margin above zero also keeps the divisions by w below from blowing up.
  if (w <= 0.05f) return false;
  // Maps -1..1 to pixels with y flipped: y / w = 1 gives 0, the top edge, and -1 gives height.
  out = ImVec2((x / w * 0.5f + 0.5f) * width, (1.0f - (y / w * 0.5f + 0.5f)) * height);
  depth = w;
  return true;
}

void OutlinedText(ImDrawList* dl, ImFont* font, float size, ImVec2 pos, ImU32 color, bool outline,
                  const std::string& text) {
  if (outline) {
    // The outline fades with the text: alpha 255 gives 200, 128 gives 100.
    const ImU32 shadow = IM_COL32(0, 0, 0, (color >> IM_COL32_A_SHIFT) * 200 / 255);
    const float o = std::max(1.0f, size * 0.06f);
    for (ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o)})
      dl->AddText(font, size, ImVec2(pos.x + d.x, pos.y + d.y), shadow, text.c_str());
  }
  dl->AddText(font, size, pos, color, text.c_str());
}

}  // namespace

void UiPainter::Prepare(Engine& engine, const ViewInfo&, float, float) {
  for (TextLabel3D* l : engine.world().FindObjectsOfType<TextLabel3D>())
    if (l->visible) fonts_.Want(l->text);
  PrepareWidgets(engine);
}

void UiPainter::Paint(Engine& engine, const ViewInfo& view, float width, float height) {
  PaintLabels(engine, view, width, height);
  PaintWidgets(engine, width, height);
}

void UiPainter::PaintLabels(Engine& engine, const ViewInfo& view, float width, float height) {
  if (!view.valid) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  ImFont* font = fonts_.font();
  const float scale = CanvasScale(width, height);
  struct Placed {
    TextLabel3D* label;
    ImVec2 at;
    float depth;
  };
  std::vector<Placed> placed;
  for (TextLabel3D* l : engine.world().FindObjectsOfType<TextLabel3D>()) {
    if (!l->visible || l->text.empty()) continue;
    ImVec2 s;
    float depth = 0;
    if (!Project(view, l->transform()->position() + l->offset, width, height, s, depth)) continue;
    // The limit is compared with clip-space w, not the straight-line distance to the camera.
    if (depth <= l->maxDistance) placed.push_back({l, s, depth});
  }
  // Far labels first, so nearer ones are painted over them.
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth > b.depth; });
  for (const Placed& p : placed) {
    const TextLabel3D* l = p.label;
    float size = l->fontSize * scale;
    // Shrinks beyond the reference distance and does not grow nearer: reference 10 at depth 20
    // halves the size. A reference of 0 keeps it constant.
    if (l->referenceDistance > 0) size *= std::min(1.0f, l->referenceDistance / std::max(p.depth, 0.01f));
    if (size < 4) continue;
    ImVec2 ext = font->CalcTextSizeA(size, 1e9f, 0, l->text.c_str());
    OutlinedText(dl, font, size, ImVec2(p.at.x - ext.x * 0.5f, p.at.y - ext.y * 0.5f), ToU32(l->color),
                 l->outline, l->text);
  }
}

}  // namespace isle::render
