/*
 * Passes keyboard text on to the engine's widget system and reports focus as whether that system
 * has a focused field.
 */
#include "render/UiText.h"

#include "platform/Engine.h"
#include "platform/ui/UISystem.h"

namespace isle::render {
void UiTypeText(Engine& engine, const std::string& utf8) { engine.ui().TypeText(utf8); }
void UiBackspace(Engine& engine) { engine.ui().Backspace(); }
void UiSubmit(Engine& engine) { engine.ui().Submit(); }
bool UiHasTextFocus(Engine& engine) { return engine.ui().focused() != nullptr; }
}  // namespace isle::render
