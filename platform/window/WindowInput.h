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
  // Where the last mouse or finger event put the pointer, in window pixels with the
  // origin top-left; false before any such event.
  bool PointerInWindow(float* x, float* y) const {
    *x = x_, *y = y_;
    return pointerSeen_;
  }
  // The pause was ended from the overlay.
  void ClearPause() { pausedByUser_ = pausedByFocus_ = false; }

 private:
  void SetPointer(float x, float y) {
    x_ = x, y_ = y;
    pointerSeen_ = true;
  }
  void TogglePause(Engine& engine);
  bool mouseDown_ = false;
  bool fingerDown_ = false;
  // A press seen since the last sample. A click whose press and release arrive between
  // two frames (a quick tap, a touchpad click) still reaches the game as one frame held,
  // then released the next, so buttons see it.
  bool pressSinceFeed_ = false;
  SDL_FingerID finger_ = 0;
  float x_ = 0, y_ = 0;  // window pixels, origin top-left
  bool pointerSeen_ = false;
  bool pausedByUser_ = false;
  bool pausedByFocus_ = false;
};

}  // namespace isle::render
