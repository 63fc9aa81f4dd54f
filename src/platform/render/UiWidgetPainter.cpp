/*
 * Gives UiPainter empty widget steps: preparing does nothing and painting draws nothing.
 */
#include <imgui.h>

#include "platform/Engine.h"
#include "platform/render/FontSet.h"
#include "platform/render/UiPainter.h"

namespace isle::render {

void UiPainter::PrepareWidgets(Engine&) {}

void UiPainter::PaintWidgets(Engine&, float, float) {}

}  // namespace isle::render
