/*
 * Relays the two cloud clip events to the Character that OnStart finds on the direct parent.
 */
#include "racers/CharacterAnimEvent.h"

#include "racers/Character.h"

namespace isle {

ISLE_COMPONENT(CharacterAnimEvent)

void CharacterAnimEvent::OnStart() {
  Transform* parent = transform()->parent();
  _character = parent ? parent->gameObject()->GetComponent<Character>() : nullptr;
}

// True means the name was recognised, even if there is no Character to receive it.
bool CharacterAnimEvent::OnAnimationEvent(const std::string& name) {
  if (name == "AnimCloudUpEvent") {
    AnimCloudUpEvent();
    return true;
  }
  if (name == "AnimCloudDownEvent") {
    AnimCloudDownEvent();
    return true;
  }
  return false;
}

void CharacterAnimEvent::AnimCloudUpEvent() {
  if (_character) _character->OnCloudUp();
}

void CharacterAnimEvent::AnimCloudDownEvent() {
  if (_character) _character->OnCloudDown();
}

}  // namespace isle
