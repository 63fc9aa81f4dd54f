#pragma once
// Relay of the store's animation: the store's animator raises its clip events on
// this behaviour. "OnAnimationPause" stops the playback; "OnAnimationOver", at the
// end of the closing clip, takes the store off the screen stack.
//
// Per frame: slides the store's panel with the clip that plays, in from below on
// opening ("Open") and out again on closing ("Close"), eased out quadratically.
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Animator;
class RectTransform;

class StoreAnimCtrl : public Behaviour {
 public:
  ISLE_TYPE(StoreAnimCtrl)
  Ref<Animator> animator;      // the store's animation controller
  Ref<RectTransform> panel;    // the panel that slides; none: nothing moves
  float slideDistance = 1400;  // reference px the panel travels below its place

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  bool OnAnimationEvent(const std::string& name) override;

  void OnAnimationPause();
  // Pops the store when it is on the stack.
  void OnAnimationOver();

 private:
  float _restY = 0;  // the panel's anchored y at rest, reference px
};

}  // namespace isle
