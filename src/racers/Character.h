#pragma once
// The visual model of a racer (a skin), hung under the racer by Role::ShowSkin. It
// turns the racer's presentation state (CharacterState) into the animator's integer
// parameter "RoleState", shows and hides the racer's cloud, and holds the basket on
// the model's back in which the carried bricks sit (BasketWidth x BasketHeight per
// layer).
//
// No per-frame work; the two cloud clips call back through CharacterAnimEvent.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Animator;
class Role;

class Character : public Behaviour {
 public:
  ISLE_TYPE(Character)
  Ref<Animator> animator;  // the model's animator (parameter "RoleState")
  Ref<GameObject> Basket;  // basket point on the back; carried bricks are its children
  int BasketWidth = 1;     // bricks per row in the basket, at least 1
  int BasketHeight = 1;    // rows per layer in the basket, at least 1
  Ref<Role> role;          // the racer that owns this model

  void Reflect(FieldVisitor& v) override;
  void OnCreate() override;

  // Sets "RoleState" to state and the cloud's visibility: CLOUD_UP shows it,
  // CLOUD_DOWN hides it, CLOUD_STAND leaves it, any other state hides it.
  void ShowAnimator(int state);
  // The current value of "RoleState".
  int GetAnimatorState() const;
  // End of the rising clip: standing on the cloud.
  void OnCloudUp();
  // End of the landing clip: running again, with or without bricks.
  void OnCloudDown();
};

}  // namespace isle
