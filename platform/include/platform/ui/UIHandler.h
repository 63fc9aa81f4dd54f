#pragma once
// Widget events bound by name in a screen template. A button written
//   { "type": "Button", "onClickCall": "OnTapClick" }
// calls OnTapClick on the screen's behaviour when clicked: the event goes to the
// object named by the widget's target field, or, without one, to the nearest object
// at or above the widget whose behaviour takes the name. A behaviour takes a name
// through OnUIEvent (it derives from UIHandler as well) or, for calls without text,
// through its named-operation hook OnAnimationEvent.
#include <string>

namespace isle {

class GameObject;

class UIHandler {
 public:
  virtual ~UIHandler() = default;
  // Returns false when the name is unknown. text: the input field's text, else empty.
  virtual bool OnUIEvent(const std::string& call, const std::string& text) = 0;
};

// Delivers call to target (or, when target is null, to the nearest handler at or
// above from). False, with a warning line, when nothing took it.
bool DispatchUIEvent(GameObject* target, GameObject* from, const std::string& call, const std::string& text);

}  // namespace isle
