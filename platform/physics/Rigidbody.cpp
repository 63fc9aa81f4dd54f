/*
 * Keeps a body registered with the running engine's physics from attach until detach or
 * destruction. A non-null physics_ marks the registered state.
 */
#include "platform/Rigidbody.h"

#include "platform/Engine.h"
#include "platform/Physics.h"

namespace isle {

ISLE_COMPONENT(Rigidbody)

Rigidbody::~Rigidbody() {
  if (physics_) physics_->Unregister(this);
}

void Rigidbody::Reflect(FieldVisitor& v) {
  v.Field("mass", mass);
  v.Field("useGravity", useGravity);
  v.Field("isKinematic", isKinematic);
  v.Field("freezeRotationX", freezeRotationX);
  v.Field("freezeRotationY", freezeRotationY);
  v.Field("freezeRotationZ", freezeRotationZ);
  bool all = false;
  v.Field("freezeRotation", all);
  // Works one way: a true value calls FreezeRotation, while false leaves the per-axis flags as
  // read above.
  if (all) FreezeRotation(true);
  v.Field("drag", drag);
  v.Field("angularDrag", angularDrag);
}

void Rigidbody::OnAttached() {
  // The physics_ test keeps a repeated attach from registering twice.
  if (!Engine::HasCurrent() || physics_) return;
  physics_ = &physics();
  physics_->Register(this);
}

void Rigidbody::OnDetached() {
  if (physics_) physics_->Unregister(this);
  physics_ = nullptr;
}

void Rigidbody::AddForce(Vector3 force) { pendingForce_ += force; }

}  // namespace isle
