// Bullet shapes of the colliders: the key that says when a shape must be rebuilt, the
// shape itself, and where it sits in the world.
#include <algorithm>
#include <cmath>

#include "platform/PhysicsInternal.h"

namespace isle {

// Kind 2 must mean the object really is a CapsuleCollider, since the cast is unchecked. KeyOf uses
// this centre, so a change in the resolved centre alone changes the key.
Vector3 CenterOf(const Collider* c) {
  if (c->shapeKind() == 2) return static_cast<const CapsuleCollider*>(c)->ResolvedCenter();
  return c->center;
}

// Slots 0 to 2 hold the dimensions, 3 to 5 the centre, 6 to 8 the scale. Scale belongs in the key
// because MakeShape bakes it into the shape.
ShapeKey KeyOf(const Collider* c, Vector3 scale) {
  ShapeKey k;
  k.type = c->shapeKind();
  Vector3 center = CenterOf(c);
  k.f[3] = center.x, k.f[4] = center.y, k.f[5] = center.z;
  k.f[6] = scale.x, k.f[7] = scale.y, k.f[8] = scale.z;
  if (k.type == 1) {
    auto* b = static_cast<const BoxCollider*>(c);
    k.f[0] = b->size.x, k.f[1] = b->size.y, k.f[2] = b->size.z;
  } else if (k.type == 2) {
    auto* cap = static_cast<const CapsuleCollider*>(c);
    k.f[0] = cap->radius, k.f[1] = cap->height;
  } else if (k.type == 3) {
    auto* m = static_cast<const MeshCollider*>(c);
    k.vertexCount = m->vertices.size();
    // Unequal weights tell the axes apart: a vertex (1,0,0) adds 1.3, while (0,1,0) adds 1.7.
    for (const Vector3& v : m->vertices) k.vertexSum += v.x * 1.3f + v.y * 1.7f + v.z * 1.9f;
  }
  return k;
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider* c, Vector3 scale) {
  Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
    // Bullet boxes take half extents: size 2 at scale 3 gives 3. The minimum keeps a flat box from
    // having zero thickness.
    Vector3 h = Vector3::Scale(b->size, s) * 0.5f;
    auto clampMin = [](float v) { return std::max(std::fabs(v), 1e-3f); };
    return std::make_unique<btBoxShape>(btVector3(clampMin(h.x), clampMin(h.y), clampMin(h.z)));
  }
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
    float r = std::max(std::fabs(cap->radius) * std::max(s.x, s.z), 1e-3f);
    float h = std::fabs(cap->height) * s.y;
    // Bullet wants the length between the cap centres: height 2 with radius 0.5 gives 1, and a
    // height below the diameter gives 0, a sphere.
    return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
  }
  auto hull = std::make_unique<btConvexHullShape>();
  const auto* m = dynamic_cast<const MeshCollider*>(c);
  if (m && !m->vertices.empty()) {
    for (const Vector3& v : m->vertices) hull->addPoint(ToBt(Vector3::Scale(v, s)), false);
  } else {
    // Without vertices a scaled unit cube stands in; the bits of i pick the corner, so 5 is +x,
    // -y, +z.
    for (int i = 0; i < 8; ++i)
      hull->addPoint(btVector3((i & 1 ? 0.5f : -0.5f) * s.x, (i & 2 ? 0.5f : -0.5f) * s.y,
                               (i & 4 ? 0.5f : -0.5f) * s.z),
                     false);
  }
  // The points were added with false, which skips the bounds update, so it must run once here.
  hull->recalcLocalAabb();
  return hull;
}

// The offset is scaled, then rotated, then added: position 10, scale 2 and centre 1 along x,
// unrotated, give 12.
btTransform PoseOf(const Transform& t, Vector3 centerLocal) {
  Quaternion r = t.rotation();
  Vector3 p = t.position() + r * Vector3::Scale(centerLocal, t.lossyScale());
  return btTransform(ToBt(r), ToBt(p));
}

}  // namespace isle
