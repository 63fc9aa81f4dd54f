#pragma once
// A tappable widget. A press on its rectangle (on a raycast-target graphic of the
// button or its children) followed by a release over the same button clicks it;
// moving off before the release, or dragging a scroll view, cancels. A click calls
// the template binding (onClickCall, see UIHandler.h) and then every listener.
// Drawing: the button's own image is darkened while pressed and greyed when not
// interactable.
#include <functional>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"
#include "platform/ui/UIEvent.h"

namespace isle {

class Button : public Component {
 public:
  ISLE_TYPE(Button)
  bool interactable = true;
  Ref<GameObject> onClickTarget;  // object whose behaviour takes onClickCall; none: nearest above
  std::string onClickCall;        // name of the operation a click calls; empty: none
  UIEvent<> onClick;

  void Reflect(FieldVisitor& v) override;

  void AddListener(std::function<void()> fn) { onClick.AddListener(std::move(fn)); }
  // Held weakly: dropped once owner is destroyed.
  void AddListener(const Object* owner, std::function<void()> fn) {
    onClick.AddListener(owner, std::move(fn));
  }
  void RemoveAllListeners() { onClick.RemoveAllListeners(); }

  // Clicks the button as a tap would: nothing when it is not interactable, disabled or
  // its object inactive. True when the click went out.
  bool Click();
  // Whether a tap can click it now.
  bool IsClickable() const;
  // Held down by the pointer (for drawing).
  bool pressed() const { return pressed_; }

 private:
  friend class UISystem;
  bool pressed_ = false;
};

}  // namespace isle
