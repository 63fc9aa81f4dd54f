#pragma once
// Turns SDL events into the engine's input: mouse drag and the first finger as the
// pointer (screen pixels, origin bottom-left), arrows and A/D as the steering axis,
// Escape and focus loss as pause, typed text to the focused widget. Only for the
// window's .cpp files (it includes SDL).
#include <SDL.h>

namespace isle {
class Engine;
}

namespace isle::render {

class WindowInput {
 public:
  bool pauseOnFocusLoss = true;

  // One SDL event; w, h: window size in screen pixels.
  void Handle(const SDL_Event& e, Engine& engine, int w, int h);
  // Feeds this frame's sample to the engine. A paused game, or an overlay that holds
  // the pointer, gets no press.
  void Feed(Engine& engine, int w, int h, bool overlayHasPointer);
  // The pause was ended from the overlay.
  void ClearPause() { pausedByUser_ = pausedByFocus_ = false; }

 private:
  void TogglePause(Engine& engine);
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  float x_ = 0, y_ = 0;  // window pixels, origin top-left
  bool pausedByUser_ = false;
  bool pausedByFocus_ = false;
};

}  // namespace isle::render
