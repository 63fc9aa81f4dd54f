#pragma once
// A portal door: a racer entering its trigger child (tag "PortalDoor") comes out
// at the exit point, at height 0 (exit x, 0, exit z). The racers do the move;
// this holds the exit and answers where it is.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class PortalDoor : public Behaviour {
 public:
  ISLE_TYPE(PortalDoor)
  Ref<GameObject> exit;  // the exit point: its x, z and direction

  void Reflect(FieldVisitor& v) override;
  // Warns once when the scene left the exit unset.
  void OnStart() override;

  // The door of a trigger collider's object (the door itself or a parent), or none.
  static PortalDoor* FromTrigger(GameObject* trigger);
  // (exit x, 0, exit z); the door's own x, z when the exit is missing.
  Vector3 ExitPosition() const;
  // The exit's world rotation; the door's when the exit is missing.
  Quaternion ExitRotation() const;
  // The exit's forward direction; the door's when the exit is missing.
  Vector3 ExitForward() const;
};

}  // namespace isle
