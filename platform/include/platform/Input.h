#pragma once
// Pointer and keyboard input as the game reads it. The window (or the autopilot,
// headless) writes the raw state before a frame; the frame's first step turns it
// into this frame's view.
#include "platform/Math.h"

namespace isle {

struct InputSample {
  bool pointerDown = false;   // primary button or first finger held
  Vector2 pointer;            // screen pixels, origin bottom-left
  float steerAxis = 0;        // keyboard or gamepad steering, -1 (left) to 1 (right)
  bool uiHasPointer = false;  // a widget took the pointer this frame
  // Gamepad moves over the screens' buttons since the last sample: steps of the
  // highlight (+1 next, -1 previous in layout order) and presses of the highlighted one.
  int uiStep = 0;
  int uiPress = 0;
};

class InputState {
 public:
  // Raw state for the next frame.
  void Feed(const InputSample& s) { pending_ = s; }
  const InputSample& pending() const { return pending_; }
  // Frame step 1: the pending sample becomes current.
  void BeginFrame();

  bool GetMouseButtonDown() const { return cur_.pointerDown && !prevDown_ && !cur_.uiHasPointer; }
  bool GetMouseButton() const { return cur_.pointerDown && !cur_.uiHasPointer; }
  bool GetMouseButtonUp() const { return !cur_.pointerDown && prevDown_; }
  Vector2 mousePosition() const { return cur_.pointer; }
  float steerAxis() const { return cur_.steerAxis; }
  // Screen size in pixels (the reference canvas when headless).
  Vector2 screenSize() const { return screen_; }
  void setScreenSize(Vector2 s) { screen_ = s; }

  // This frame's sample as read at step 1 (the widget layer reads the raw pointer).
  const InputSample& current() const { return cur_; }
  // The widgets took the pointer: this press, and its hold, do not steer.
  void MarkUiHasPointer() {
    cur_.uiHasPointer = true;
    if (cur_.pointerDown) uiHeld_ = true;
  }

 private:
  InputSample pending_, cur_;
  bool prevDown_ = false;
  bool uiHeld_ = false;
  Vector2 screen_{1080, 1920};
};

namespace Input {
bool GetMouseButtonDown(int button = 0);
bool GetMouseButton(int button = 0);
bool GetMouseButtonUp(int button = 0);
Vector2 mousePosition();
float SteerAxis();
Vector2 ScreenSize();
}  // namespace Input

}  // namespace isle
