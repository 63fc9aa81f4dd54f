/*
 * Answers where and which way a racer leaves a door, falling back to the door's own transform when
 * no exit is set.
 */
#include "course/PortalDoor.h"

#include "platform/Log.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(PortalDoor)

void PortalDoor::Reflect(FieldVisitor& v) { v.Field("exit", exit); }

void PortalDoor::OnStart() {
  if (!exit) Log::Warning("PortalDoor " + gameObject()->name + ": no exit set, racers come out at the door");
}

PortalDoor* PortalDoor::FromTrigger(GameObject* trigger) {
  return trigger ? trigger->GetComponentInParent<PortalDoor>() : nullptr;
}

Vector3 PortalDoor::ExitPosition() const {
  Vector3 p = exit ? exit->transform().position() : transform()->position();
  // The height is dropped: an exit at (3, 2, 7) gives (3, 0, 7), and the door's own position is
  // treated the same.
  return {p.x, 0.0f, p.z};
}

Quaternion PortalDoor::ExitRotation() const {
  return exit ? exit->transform().rotation() : transform()->rotation();
}

Vector3 PortalDoor::ExitForward() const {
  return exit ? exit->transform().forward() : transform()->forward();
}

}  // namespace isle
