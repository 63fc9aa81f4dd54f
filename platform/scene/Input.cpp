#include "platform/Input.h"

#include "platform/Engine.h"

namespace isle {

void InputState::BeginFrame() {
  prevDown_ = cur_.pointerDown;
  cur_ = pending_;
  // Gamepad steps and presses are events: each is read by one frame only.
  pending_.uiStep = pending_.uiPress = 0;
  // A press the widgets took stays theirs until released.
  if (prevDown_ && cur_.pointerDown && uiHeld_) cur_.uiHasPointer = true;
  if (cur_.pointerDown && !prevDown_) uiHeld_ = cur_.uiHasPointer;
  if (!cur_.pointerDown) uiHeld_ = false;
}

namespace Input {
bool GetMouseButtonDown(int) { return Engine::Current().input().GetMouseButtonDown(); }
bool GetMouseButton(int) { return Engine::Current().input().GetMouseButton(); }
bool GetMouseButtonUp(int) { return Engine::Current().input().GetMouseButtonUp(); }
Vector2 mousePosition() { return Engine::Current().input().mousePosition(); }
float SteerAxis() { return Engine::Current().input().steerAxis(); }
Vector2 ScreenSize() { return Engine::Current().input().screenSize(); }
}  // namespace Input

}  // namespace isle
