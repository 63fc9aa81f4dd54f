#pragma once
// An on/off switch: a click (press and release over it, or Click()) flips isOn,
// shows its graphic exactly while on, and raises onValueChanged with the new state.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"
#include "platform/ui/UIEvent.h"

namespace isle {

class Toggle : public Component {
 public:
  ISLE_TYPE(Toggle)
  bool isOn = false;
  bool interactable = true;
  Ref<GameObject> graphic;  // the check mark; shown exactly while on
  UIEvent<bool> onValueChanged;

  void Reflect(FieldVisitor& v) override;
  // Sets the state; raises onValueChanged when it changes (unless notify is false).
  void SetIsOn(bool on, bool notify = true);
  // A tap: flips the state. False when not interactable, disabled or inactive.
  bool Click();
  bool IsClickable() const;

 protected:
  void OnAttached() override { SyncGraphic(); }

 private:
  void SyncGraphic();
};

}  // namespace isle
