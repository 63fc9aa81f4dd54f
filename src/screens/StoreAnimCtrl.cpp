/*
 * Moves the store's panel from the animator's current state and time, and turns two clip events
 * into a playback stop and a pop of the screen stack. The offset is worked out afresh from the
 * resting height each frame, so no error builds up.
 */
#include "screens/StoreAnimCtrl.h"

#include <algorithm>

#include "platform/Animator.h"
#include "platform/Reflect.h"
#include "platform/Tween.h"
#include "platform/ui/RectTransform.h"
#include "screens/UIMgr.h"

namespace isle {

ISLE_COMPONENT(StoreAnimCtrl)

void StoreAnimCtrl::Reflect(FieldVisitor& v) {
  v.Field("animator", animator);
  v.Field("panel", panel);
  v.Field("slideDistance", slideDistance);
}

void StoreAnimCtrl::OnStart() {
  // Read before the slide overwrites the panel's y; later frames measure from it.
  if (panel) _restY = panel->anchoredPosition.y;
}

void StoreAnimCtrl::OnUpdate() {
  Animator* a = animator.get();
  RectTransform* p = panel.get();
  if (!a || !p) return;
  const AnimatorController* c = a->runtimeController();
  if (!c) return;
  const std::string& state = a->currentState();
  float duration = 0;
  for (const AnimatorState& s : c->states)
    if (s.name == state) duration = s.duration;
  // A clip without length counts as finished. Halfway through "Open" the ease gives 0.75, so
  // offset is 0.25 and the panel sits 350 px below rest with a distance of 1400.
  float t = duration > 0 ? std::clamp(a->stateTime() / duration, 0.0f, 1.0f) : 1.0f;
  float offset = 0;
  if (state == "Open")
    offset = 1.0f - EaseOutQuad(t);
  else if (state == "Close")
    offset = EaseOutQuad(t);
  p->anchoredPosition.y = _restY - offset * slideDistance;
}

bool StoreAnimCtrl::OnAnimationEvent(const std::string& name) {
  if (name == "OnAnimationPause")
    OnAnimationPause();
  else if (name == "OnAnimationOver")
    OnAnimationOver();
  else
    return false;
  return true;
}

void StoreAnimCtrl::OnAnimationPause() {
  if (animator) animator->speed = 0;
}

void StoreAnimCtrl::OnAnimationOver() {
  UIMgr* ui = UIMgr::Instance();
  if (ui && ui->HasUI("StoreUI")) ui->Pop();
}

}  // namespace isle
