#include "platform/Collider.h"

#include <typeinfo>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"

namespace isle {

ISLE_COMPONENT(BoxCollider)
ISLE_COMPONENT(CapsuleCollider)
ISLE_COMPONENT(MeshCollider)

Collider::~Collider() {
  if (physics_) physics_->Unregister(this);
}

void Collider::Reflect(FieldVisitor& v) {
  v.Field("isTrigger", isTrigger);
  v.Field("enabled", enabled);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The first live body on the nearest object up the chain that has one. Rigidbody is
  // final, so its class is told by typeid alone, far cheaper than a cast per component.
  for (const GameObject* g = gameObject(); g;) {
    for (const auto& c : g->components())
      if (typeid(*c) == typeid(Rigidbody) && !c->IsDestroyed()) return static_cast<Rigidbody*>(c.get());
    const Transform* parent = g->transform().parent();
    g = parent ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

const std::string& Collider::tag() const {
  static const std::string kNone;
  return gameObject() ? gameObject()->tag : kNone;
}

void Collider::OnAttached() {
  if (!Engine::HasCurrent() || physics_) return;
  physics_ = &physics();
  physics_->Register(this);
}

void Collider::OnDetached() {
  if (physics_) physics_->Unregister(this);
  physics_ = nullptr;
}

void BoxCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("center", center);
  v.Field("size", size);
}

void CapsuleCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  // A file that names the centre means it, even (0,0,0): read it over a marker value.
  const Vector3 kMarker{-1.0e30f, -1.0e30f, -1.0e30f};
  Vector3 before = center;
  center = kMarker;
  v.Field("center", center);
  if (center == kMarker)
    center = before;
  else
    centerGiven_ = true;
  v.Field("radius", radius);
  v.Field("height", height);
}

void MeshCollider::Reflect(FieldVisitor& v) {
  Collider::Reflect(v);
  v.Field("center", center);
  v.Field("vertices", vertices);
  v.Field("convex", convex);
}

}  // namespace isle
