/*
 * Accepts the text input calls without acting on them and reports no focus.
 */
#include "platform/render/UiText.h"

#include "platform/Engine.h"

namespace isle::render {
void UiTypeText(Engine&, const std::string&) {}
void UiBackspace(Engine&) {}
void UiSubmit(Engine&) {}
bool UiHasTextFocus(Engine&) { return false; }
}  // namespace isle::render
