#pragma once
// The windowed run of the program: opens the game window (and the sound output),
// runs the engine's frames at the measured frame time until the game quits or the
// window closes, and with a screenshot file renders `frames` frames at the fixed
// 1/60 s step (so the picture is the same on every machine), writes the last one
// and stops.
#include <string>

#include "platform/Window.h"

namespace isle {
class Catalogue;
class Engine;
}  // namespace isle

namespace isle::app {

// The pause menu of the game's window: its texts (in the catalogue's language; none:
// as they are) and "back to the start screen".
PauseMenu GamePauseMenu(const Catalogue* catalogue = nullptr);

// Exit code: 0, or 1 when a screenshot was asked for and could not be written.
// Falls back to headless frames (with a warning) when no window can be opened.
int RunWindowed(Engine& engine, const WindowOptions& window, int frames, const std::string& screenshot);

// "WxH" to a size; false when the text is not two positive numbers.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace isle::app
