#pragma once
// Turns SDL events into the engine's input: mouse drag and the first finger as the
// pointer (screen pixels, origin bottom-left), arrows and A/D as the steering axis,
// Escape and focus loss as pause, typed text to the focused widget. Only for the
// window's .cpp files (it includes SDL).
//
// Game controllers (opened as they are plugged in, closed as they go): the left stick
// steers in proportion to its push past a dead zone, the D-pad's left and right steer
// like the arrow keys; on the screens the D-pad steps the button highlight and A
// presses; Start pauses and resumes; in the pause menu the D-pad and A choose and B
// goes back; a video's close button takes A or B.
// ISLE_VIRTUAL_GAMEPAD=1 attaches a virtual controller driven from the keypad, for
// trying this without one: 8 2 4 6 the D-pad, 5 A, 0 B, + Start, 7 / 9 and 1 / 3 the
// left stick half and fully left / right.
#include <SDL.h>

#include <vector>

namespace isle {
class Engine;
}

namespace isle::render {

class WindowInput {
 public:
  bool pauseOnFocusLoss = true;

  WindowInput() = default;
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;
  // Starts SDL's game controllers (those already plugged in arrive as events).
  void OpenGamepads();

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

  // Gamepad input for the overlays since the last call: highlight steps, presses of A,
  // presses of B.
  struct OverlayPad {
    int step = 0;
    bool press = false;
    bool back = false;
  };
  OverlayPad TakeOverlayPad() {
    OverlayPad p = overlayPad_;
    overlayPad_ = {};
    return p;
  }
  // The gamepad was used after the last pointer press: overlays show their highlight.
  bool padInUse() const { return padInUse_; }
  int gamepadCount() const { return static_cast<int>(pads_.size()); }

 private:
  void SetPointer(float x, float y) {
    x_ = x, y_ = y;
    pointerSeen_ = true;
  }
  void TogglePause(Engine& engine);
  void PadButton(const SDL_ControllerButtonEvent& b, Engine& engine);
  bool VirtualPadKey(const SDL_KeyboardEvent& k);  // true: the key drives the pad
  float PadSteer() const;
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
  std::vector<SDL_GameController*> pads_;
  bool padsStarted_ = false;
  bool padInUse_ = false;
  int uiStep_ = 0, uiPress_ = 0;  // for the screens, until the next sample
  OverlayPad overlayPad_;
  SDL_Joystick* virtualPad_ = nullptr;  // ISLE_VIRTUAL_GAMEPAD
  bool swallowText_ = false;            // the text of a key that drove the virtual pad
};

}  // namespace isle::render
