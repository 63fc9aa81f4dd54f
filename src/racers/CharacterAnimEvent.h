#pragma once
// Sits on the model's child whose clips raise the cloud events, and relays them to
// the Character of its parent: "AnimCloudUpEvent" at the end of the rising clip,
// "AnimCloudDownEvent" at the end of the landing clip.
//
// Before its first frame: looks up the parent's Character once. No per-frame work.
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Character;

class CharacterAnimEvent : public Behaviour {
 public:
  ISLE_TYPE(CharacterAnimEvent)
  void OnStart() override;
  bool OnAnimationEvent(const std::string& name) override;

  void AnimCloudUpEvent();
  void AnimCloudDownEvent();

 private:
  Ref<Character> _character;  // the Character of the parent object
};

}  // namespace isle
