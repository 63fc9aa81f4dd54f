#pragma once
// Keyboard text for the widget layer's focused input field (no-ops until a field
// has the focus).
#include <string>

namespace isle {
class Engine;
}

namespace isle::render {
void UiTypeText(Engine& engine, const std::string& utf8);
void UiBackspace(Engine& engine);
void UiSubmit(Engine& engine);
bool UiHasTextFocus(Engine& engine);
}  // namespace isle::render
