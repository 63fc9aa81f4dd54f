#include "platform/ui/Button.h"

#include "platform/Reflect.h"
#include "platform/ui/UIHandler.h"

namespace isle {

ISLE_COMPONENT(Button)

void Button::Reflect(FieldVisitor& v) {
  v.Field("interactable", interactable);
  v.Field("onClickTarget", onClickTarget);
  v.Field("onClickCall", onClickCall);
}

bool Button::IsClickable() const {
  return interactable && enabled && !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

bool Button::Click() {
  if (!IsClickable()) return false;
  // Keep the object alive while the handlers run (one of them may destroy it).
  auto self = shared_from_this();
  GameObject* go = gameObject();
  if (!onClickCall.empty()) DispatchUIEvent(onClickTarget.get(), go, onClickCall, {});
  onClick.Invoke();
  return true;
}

}  // namespace isle
