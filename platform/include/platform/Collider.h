#pragma once
// Collision shapes on scene objects. A collider without a rigid body on its object is
// a static (or transform-moved) obstacle; with a Rigidbody on the same object its
// solid shape becomes part of that body. Any collider may be a trigger: it reports
// enter and exit instead of pushing back. Scene files create them by type name:
//   {"type":"BoxCollider","size":[1,1,1],"center":[0,0.5,0],"isTrigger":false}
// Field changes (size, centre, trigger flag, enabled) are picked up at the next
// physics step or query.
#include <memory>
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Reflect.h"

namespace isle {

class Rigidbody;
class PhysicsWorld;
struct PhysicsEntry;

// Reported to OnCollisionEnter: the other side of a solid contact that began.
struct Collision {
  Ref<Collider> collider;      // the other collider
  Ref<GameObject> gameObject;  // the other collider's object
  std::string tag;             // the other collider's object's tag, read at contact time
  Vector3 point;               // a contact point in world space (metres)
  Vector3 normal;              // contact normal in world space, pointing from the other side to this one
};

// A world-space axis-aligned box (metres).
struct Bounds {
  Vector3 min, max;
  Vector3 center() const { return (min + max) * 0.5f; }
};

class Collider : public Component {
 public:
  ~Collider() override;
  void Reflect(FieldVisitor& v) override;

  Watched<bool> isTrigger = false;
  Vector3 center{};  // local offset of the shape's centre (metres, before scale)

  // The rigid body this collider moves with: one on its own object or the nearest ancestor.
  Rigidbody* attachedRigidbody() const;
  const std::string& tag() const;
  // The world box around the shape as the physics world places it: the shape sized
  // by the object's lossy scale, turned by its rotation, at its scaled centre. Read
  // from the fields and the transform now (no physics step needed); collision margins
  // not included. A collider without an object has an empty box at the origin. The box
  // is kept while the transforms up the chain and the shape's fields stay as they were.
  Bounds bounds() const;
  // Creation order, used to order query results and contact pairs deterministically.
  unsigned long long id() const { return id_; }
  // 1 box, 2 capsule, 3 convex mesh: lets the physics world skip type casts per step.
  virtual int shapeKind() const = 0;

 protected:
  void OnAttached() override;
  void OnDetached() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  PhysicsEntry* entry_ = nullptr;  // owned by the physics world
  unsigned long long id_ = 0;
  // The last box bounds() made (box and capsule shapes), and what it was made from: the
  // transform's WorldChangeStamp() and the fields that size and place the shape.
  struct BoundsMemo {
    BoundsMemo() = default;
    // A copied collider finds its own box.
    BoundsMemo(const BoundsMemo&) {}
    BoundsMemo& operator=(const BoundsMemo&) {
      kept = false;
      return *this;
    }
    bool kept = false;
    unsigned long long stamp = 0;
    float fields[8] = {};
    Bounds box;
  };
  mutable BoundsMemo boundsMemo_;
};

// Axis-aligned (in the object's frame) box.
class BoxCollider : public Collider {
 public:
  ISLE_TYPE(BoxCollider)
  void Reflect(FieldVisitor& v) override;
  int shapeKind() const override { return 1; }
  Vector3 size{1, 1, 1};  // full extents, metres before scale
};

// Vertical capsule. With centre (0,0,0), the default, its bottom sits at the object's
// origin (centre at height/2); any other centre places its middle there. A file that
// writes "center":[0,0,0] explicitly gets a capsule centred on the origin.
class CapsuleCollider : public Collider {
 public:
  ISLE_TYPE(CapsuleCollider)
  void Reflect(FieldVisitor& v) override;
  int shapeKind() const override { return 2; }
  float radius = 0.5f;  // metres
  float height = 2.0f;  // total height including both caps, metres
  // The centre actually used, resolving the bottom-at-origin default.
  Vector3 ResolvedCenter() const {
    if (centerGiven_ || !(center == Vector3::zero())) return center;
    return {0, height * 0.5f, 0};
  }

 private:
  bool centerGiven_ = false;
};

// Convex hull of a point set in the object's frame. With no points, a unit cube
// (-0.5..0.5 on each axis), the shape of the game's bricks, which collides as a box.
class MeshCollider : public Collider {
 public:
  ISLE_TYPE(MeshCollider)
  void Reflect(FieldVisitor& v) override;
  int shapeKind() const override { return 3; }
  std::vector<Vector3> vertices;  // metres before scale
  bool convex = true;             // only convex hulls are supported
};

}  // namespace isle
