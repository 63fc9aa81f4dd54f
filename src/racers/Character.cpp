/*
 * Drives a racer model's animator and its cloud from one state number. ShowAnimator sets both,
 * then OnCloudUp and OnCloudDown move the animator on by writing the parameter directly, which
 * leaves the cloud's visibility alone.
 */
#include "racers/Character.h"

#include <algorithm>

#include "core/GameTypes.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "racers/Role.h"

namespace isle {

ISLE_COMPONENT(Character)

namespace {
constexpr const char* kRoleState = "RoleState";
}

void Character::Reflect(FieldVisitor& v) {
  v.Field("animator", animator);
  v.Field("Basket", Basket);
  v.Field("BasketWidth", BasketWidth);
  v.Field("BasketHeight", BasketHeight);
}

void Character::OnCreate() {
  // Each side is raised on its own: a 0x3 basket becomes 1x3.
  if (BasketWidth < 1 || BasketHeight < 1) {
    Log::Warning("Character " + gameObject()->name + ": basket " + std::to_string(BasketWidth) + "x" +
                 std::to_string(BasketHeight) + " is below 1x1; using at least 1");
    BasketWidth = std::max(1, BasketWidth);
    BasketHeight = std::max(1, BasketHeight);
  }
  if (!animator) animator = gameObject()->GetComponentInChildren<Animator>(true);
}

void Character::ShowAnimator(int state) {
  if (animator) animator->SetInteger(kRoleState, state);
  GameObject* cloud = role ? role->cloud.get() : nullptr;
  switch (static_cast<CharacterState>(state)) {
    case CharacterState::CLOUD_DOWN:
      if (cloud) cloud->SetActive(false);
      break;
    // Needs its own empty case, since the default would hide the cloud under a standing racer.
    case CharacterState::CLOUD_STAND:
      break;
    case CharacterState::CLOUD_UP:
      if (cloud) cloud->SetActive(true);
      break;
    default:
      if (cloud) cloud->SetActive(false);
      break;
  }
}

// Without an animator the result is 0, which a real parameter value can equal.
int Character::GetAnimatorState() const { return animator ? animator->GetInteger(kRoleState) : 0; }

void Character::OnCloudUp() {
  if (animator) animator->SetInteger(kRoleState, static_cast<int>(CharacterState::CLOUD_STAND));
}

void Character::OnCloudDown() {
  // Bricks are looked up at landing, so changes during the flight count; no role counts as empty.
  const bool carrying = role && !role->GetBricks().empty();
  if (animator)
    animator->SetInteger(kRoleState,
                         static_cast<int>(carrying ? CharacterState::RUN_BRICK : CharacterState::RUN_EMPTY));
}

}  // namespace isle
