// Bullet shapes of the colliders: the key that says when a shape must be rebuilt, the
// shape itself, and where it sits in the world.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/PhysicsInternal.h"

namespace isle {

Vector3 CenterOf(const Collider* c) {
  if (c->shapeKind() == 2) return static_cast<const CapsuleCollider*>(c)->ResolvedCenter();
  return c->center;
}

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
    for (const Vector3& v : m->vertices) k.vertexSum += v.x * 1.3f + v.y * 1.7f + v.z * 1.9f;
  }
  return k;
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider* c, Vector3 scale) {
  Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
    Vector3 h = Vector3::Scale(b->size, s) * 0.5f;
    auto clampMin = [](float v) { return std::max(std::fabs(v), 1e-3f); };
    return std::make_unique<btBoxShape>(btVector3(clampMin(h.x), clampMin(h.y), clampMin(h.z)));
  }
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
    float r = std::max(std::fabs(cap->radius) * std::max(s.x, s.z), 1e-3f);
    float h = std::fabs(cap->height) * s.y;
    return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
  }
  // A mesh collider without a mesh of its own stands for the unit cube under its scale:
  // a box, so the cheaper box algorithms (box-box with its full contact patch, the
  // capsule-on-box closed form) take its pairs instead of the general convex test.
  const auto* m = dynamic_cast<const MeshCollider*>(c);
  if (!m || m->vertices.empty())
    return std::make_unique<btBoxShape>(
        btVector3(std::max(s.x * 0.5f, 1e-3f), std::max(s.y * 0.5f, 1e-3f), std::max(s.z * 0.5f, 1e-3f)));
  auto hull = std::make_unique<btConvexHullShape>();
  for (const Vector3& v : m->vertices) hull->addPoint(ToBt(Vector3::Scale(v, s)), false);
  hull->recalcLocalAabb();
  return hull;
}

Bounds Collider::bounds() const {
  Bounds b;
  const Transform* t = gameObject() ? &gameObject()->transform() : nullptr;
  if (!t) return b;
  // What the box is made from besides the transforms: the centre as placed and the
  // shape's size fields, compared bit for bit.
  float fields[8] = {};
  const int kind = shapeKind();
  const Vector3 center = CenterOf(this);
  fields[0] = center.x, fields[1] = center.y, fields[2] = center.z;
  if (kind == 1) {
    const Vector3 size = static_cast<const BoxCollider*>(this)->size;
    fields[3] = size.x, fields[4] = size.y, fields[5] = size.z;
  } else if (kind == 2) {
    fields[3] = static_cast<const CapsuleCollider*>(this)->radius;
    fields[4] = static_cast<const CapsuleCollider*>(this)->height;
  }
  fields[7] = static_cast<float>(kind);
  const bool keep = kind == 1 || kind == 2;
  const unsigned long long stamp = keep ? t->WorldChangeStamp() : 0;
  if (keep && boundsMemo_.kept && boundsMemo_.stamp == stamp &&
      std::memcmp(boundsMemo_.fields, fields, sizeof fields) == 0)
    return boundsMemo_.box;
  const Vector3 scale = t->lossyScale();
  const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  const Quaternion r = t->rotation();
  const Vector3 c = t->position() + r * Vector3::Scale(center, scale);
  bool first = true;
  auto add = [&](Vector3 local) {
    const Vector3 w = c + r * local;
    if (first) {
      b.min = b.max = w;
      first = false;
      return;
    }
    b.min = Vector3(std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z));
    b.max = Vector3(std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z));
  };
  auto addBox = [&](Vector3 h) {
    for (int i = 0; i < 8; ++i) add(Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
  };
  if (kind == 1) {
    addBox(Vector3::Scale(static_cast<const BoxCollider*>(this)->size, s) * 0.5f);
  } else if (kind == 2) {
    auto* cap = static_cast<const CapsuleCollider*>(this);
    const float radius = std::fabs(cap->radius) * std::max(s.x, s.z);
    addBox(Vector3(radius, std::max(std::fabs(cap->height) * s.y * 0.5f, radius), radius));
  } else {
    auto* m = static_cast<const MeshCollider*>(this);
    if (m->vertices.empty()) addBox(s * 0.5f);
    for (const Vector3& v : m->vertices) add(Vector3::Scale(v, s));
  }
  if (keep) {
    boundsMemo_.kept = true;
    boundsMemo_.stamp = stamp;
    std::memcpy(boundsMemo_.fields, fields, sizeof fields);
    boundsMemo_.box = b;
  }
  return b;
}

btTransform PoseOf(const Transform& t, Vector3 centerLocal) {
  // Transform's rotation(), position() and lossyScale() in one walk up the chain, each
  // formed in the order they form it. Most colliders sit at the top of their chain or
  // one below it (a racer's trigger): those two are written out, the same sums.
  const Transform* parent = t.parent();
  if (!parent) {
    const Quaternion r = t.localRotation();
    return btTransform(ToBt(r), ToBt(t.localPosition() + r * Vector3::Scale(centerLocal, t.localScale())));
  }
  if (!parent->parent()) {
    const Quaternion upper = parent->localRotation();
    const Vector3 upperScale = parent->localScale();
    const Quaternion r = upper * t.localRotation();
    const Vector3 p = upper * Vector3::Scale(t.localPosition(), upperScale) + parent->localPosition();
    const Vector3 scale = Vector3::Scale(t.localScale(), upperScale);
    return btTransform(ToBt(r), ToBt(p + r * Vector3::Scale(centerLocal, scale)));
  }
  constexpr int kDepth = 16;
  const Transform* chain[kDepth];
  int n = 0;
  const Transform* up = &t;
  for (; up && n < kDepth; up = up->parent()) chain[n++] = up;
  if (up) {  // deeper than that: as Transform forms them
    const Quaternion r = t.rotation();
    const Vector3 p = t.position() + r * Vector3::Scale(centerLocal, t.lossyScale());
    return btTransform(ToBt(r), ToBt(p));
  }
  Quaternion r = chain[n - 1]->localRotation();
  for (int i = n - 2; i >= 0; --i) r = r * chain[i]->localRotation();
  Vector3 p = t.localPosition(), scale = t.localScale();
  for (int i = 1; i < n; ++i) {
    p = chain[i]->localRotation() * Vector3::Scale(p, chain[i]->localScale()) + chain[i]->localPosition();
    scale = Vector3::Scale(scale, chain[i]->localScale());
  }
  p = p + r * Vector3::Scale(centerLocal, scale);
  return btTransform(ToBt(r), ToBt(p));
}

}  // namespace isle
