/*
 * Keeps an on/off state, shows or hides a graphic to match, and tells listeners when SetIsOn
 * changes it.
 */
#include "platform/ui/Toggle.h"

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Toggle)

void Toggle::Reflect(FieldVisitor& v) {
  v.Field("isOn", isOn);
  v.Field("interactable", interactable);
  v.Field("graphic", graphic);
}

void Toggle::SyncGraphic() {
  if (GameObject* g = graphic.get(); g && g->activeSelf() != isOn) g->SetActive(isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
  bool changed = on != isOn;
  isOn = on;
  // Runs even without a change, and before the listeners, so they find the graphic already
  // matching.
  SyncGraphic();
  if (changed && notify) onValueChanged.Invoke(isOn);
}

bool Toggle::IsClickable() const {
  return interactable && enabled && !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

bool Toggle::Click() {
  if (!IsClickable()) return false;
  // Keeps the toggle alive while listeners run.
  auto self = shared_from_this();
  SetIsOn(!isOn);
  return true;
}

}  // namespace isle
