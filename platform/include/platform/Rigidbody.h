#pragma once
// A simulated body: the solid colliders on its own object form its shape, gravity
// and contacts move it, and after every physics step its pose is written back to the
// object's transform. Setting the transform directly (position or rotation) moves
// the body there before the next step while its velocity is kept, so gravity still
// acts on a racer that moves itself forward.
//
// Adding one at run time creates the body at once; destroying it (deferred, like
// every destroy) leaves the colliders behind as static obstacles.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Reflect.h"

namespace isle {

class PhysicsWorld;
struct PhysicsBody;

class Rigidbody final : public Component {
 public:
  ISLE_TYPE(Rigidbody)
  ~Rigidbody() override;
  void Reflect(FieldVisitor& v) override;

  // Watched: the physics world's syncs before queries skip the bodies whose settings
  // and transform did not change since the last one.
  Watched<float> mass = 1.0f;         // kilograms
  Watched<bool> useGravity = true;    // gravity on or off for this body
  Watched<bool> isKinematic = false;  // moved only through its transform; pushes others
  Watched<bool> freezeRotationX = false;
  Watched<bool> freezeRotationY = false;
  Watched<bool> freezeRotationZ = false;
  Watched<float> drag = 0.0f;          // linear damping, 0..1 per second
  Watched<float> angularDrag = 0.05f;  // angular damping, 0..1 per second

  void FreezeRotation(bool frozen) { freezeRotationX = freezeRotationY = freezeRotationZ = frozen; }
  // A force (newtons) acting during the next physics step that runs, then gone.
  // Several calls before a step add up.
  void AddForce(Vector3 force);
  // Linear velocity in metres per second.
  Vector3 velocity() const;
  void setVelocity(Vector3 v);
  // Angular velocity in radians per second.
  Vector3 angularVelocity() const;
  void setAngularVelocity(Vector3 w);

  Vector3 pendingForce() const { return pendingForce_; }
  // Whether the body lies at rest and the step leaves it out until something moves it,
  // pushes it, or moves or takes away what it rests on.
  bool IsSleeping() const;

 protected:
  void OnAttached() override;
  void OnDetached() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  PhysicsBody* body_ = nullptr;  // owned by the physics world
  Vector3 pendingForce_{};
  Vector3 velocity_{};  // kept while the body is not simulated
  Vector3 angularVelocity_{};
};

}  // namespace isle
