/*
 * Groups the mesh renderers of a world into batches that share a mesh and material settings, so
 * that each batch can be drawn as one set of instances. Collect walks the active objects, culls
 * them by bounding sphere when given a view matrix, and passes the rest to Add, which finds the
 * batch by key. Collect appends, so Clear has to come first for a new frame. After that, batches()
 * lists the filled batches, while SortNearestFirst orders the instances within them and DrawOrder
 * the batches themselves.
 */
#include "render/InstanceBatcher.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/MeshRenderer.h"
#include "platform/World.h"

namespace isle::render {

namespace {

// a * b, column-major.
Mat4 Mul(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

// Writes out translation * rotation * scale directly: the first three columns are the rotated axes
// times their scale, the last is the position. The quaternion must have unit length, or the axes
// come out skewed.
Mat4 TRS(Vector3 p, Quaternion q, Vector3 s) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
  const float wx = w * x, wy = w * y, wz = w * z;
  Mat4 r;
  r.m[0] = (1 - 2 * (yy + zz)) * s.x;
  r.m[1] = (2 * (xy + wz)) * s.x;
  r.m[2] = (2 * (xz - wy)) * s.x;
  r.m[3] = 0;
  r.m[4] = (2 * (xy - wz)) * s.y;
  r.m[5] = (1 - 2 * (xx + zz)) * s.y;
  r.m[6] = (2 * (yz + wx)) * s.y;
  r.m[7] = 0;
  r.m[8] = (2 * (xz + wy)) * s.z;
  r.m[9] = (2 * (yz - wx)) * s.z;
  r.m[10] = (1 - 2 * (xx + yy)) * s.z;
  r.m[11] = 0;
  r.m[12] = p.x;
  r.m[13] = p.y;
  r.m[14] = p.z;
  r.m[15] = 1;
  return r;
}

Mat4 Local(const Transform& t) { return TRS(t.localPosition(), t.localRotation(), t.localScale()); }

Mat4 World(const Transform& t) {
  Mat4 m = Local(t);
  // Each parent is multiplied on the left, so a point passes through the object's own transform
  // first and the root's last.
  for (const Transform* p = t.parent(); p; p = p->parent()) m = Mul(Local(*p), m);
  return m;
}

}  // namespace

Mat4 WorldMatrix(const Transform& t, Vector3 offset, Vector3 size) {
  Mat4 m = World(t);
  if (offset == Vector3{} && size == Vector3::one()) return m;
  // Offset and size apply in the object's own space, so its rotation and scale act on the offset
  // as well.
  return Mul(m, TRS(offset, {}, size));
}

size_t BatchKeyHash::operator()(const BatchKey& k) const {
  size_t h = std::hash<const void*>()(k.mesh);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>()(k.shader));
  mix(std::hash<std::string>()(k.texture));
  // The weights keep swapped channels apart: pure red sums to 1, pure green to 3.
  mix(std::hash<float>()(k.patternColor.r + 3 * k.patternColor.g + 7 * k.patternColor.b +
                         11 * k.patternColor.a));
  mix(std::hash<float>()(k.patternScale));
  mix(std::hash<float>()(k.emission));
  mix((k.transparent ? 1u : 0u) | (k.castShadows ? 2u : 0u));
  return h;
}

void InstanceBatcher::Clear() {
  // Batches and their index entries stay, so the instance vectors keep their capacity for the next
  // frame. Resetting the mesh releases this batcher's share in it.
  for (auto& b : batches_) {
    b.instances.clear();
    b.mesh.reset();
  }
  // Batches of built meshes that were not seen again must not keep a stale pointer
  // as key: a new mesh may reuse the address. Drop the empty ones now and then.
  if (batches_.size() > 256) {
    batches_.clear();
    // index_ holds positions in batches_, so the two must be emptied together.
    index_.clear();
  }
}

void InstanceBatcher::Add(const std::shared_ptr<const Mesh>& mesh, const Material& material,
                          const Mat4& model, bool castShadows) {
  if (!mesh) return;
  // The colour is not part of the key but travels with each instance, so objects that differ only
  // in colour share a batch. Only its alpha counts here, splitting transparent from opaque.
  BatchKey key{mesh.get(),
               material.shader,
               material.texture,
               material.patternColor,
               material.patternScale,
               material.emission,
               material.color.a < 0.999f,
               castShadows};
  // A new key gets the position that the push_back below fills. Positions stay valid when the
  // vector grows, which pointers would not.
  auto [it, added] = index_.try_emplace(key, batches_.size());
  if (added) batches_.push_back(Batch{key, nullptr, material, {}});
  Batch& b = batches_[it->second];
  // True for a new batch and for one emptied by Clear; the first instance supplies the mesh and
  // material.
  if (!b.mesh) {
    b.mesh = mesh;
    b.material = material;
  }
  Instance in{model, material.color, {}, 0};
  BoundingSphere(*mesh, model, in.centre, in.radius);
  b.instances.push_back(in);
}

// The centre is the middle of the mesh's box moved by the matrix; the radius is half the box's
// diagonal times the largest axis scale. A 2 x 2 x 2 box scaled by (1, 3, 1) gets about 1.732 * 3
// = 5.2.
void BoundingSphere(const Mesh& mesh, const Mat4& model, Vector3& centre, float& radius) {
  Vector3 lo, hi;
  mesh.Bounds(lo, hi);
  const Vector3 lc = (lo + hi) * 0.5f;
  const float* x = model.m;
  centre = {x[0] * lc.x + x[4] * lc.y + x[8] * lc.z + x[12], x[1] * lc.x + x[5] * lc.y + x[9] * lc.z + x[13],
            x[2] * lc.x + x[6] * lc.y + x[10] * lc.z + x[14]};
  const float scale = std::max({Vector3{x[0], x[1], x[2]}.magnitude(), Vector3{x[4], x[5], x[6]}.magnitude(),
                                Vector3{x[8], x[9], x[10]}.magnitude()});
  radius = (hi - lo).magnitude() * 0.5f * scale;
}

void InstanceBatcher::SortNearestFirst(Vector3 eye, float bigRadius) {
  std::vector<Instance> sorted;
  for (Batch& b : batches_) {
    if (b.instances.size() < 2) continue;
    order_.clear();
    for (size_t i = 0; i < b.instances.size(); ++i) {
      const Instance& in = b.instances[i];
      float d = (in.centre - eye).magnitude();
      if (in.radius > bigRadius) d += 1e6f;  // after every small one
      order_.emplace_back(d, i);
    }
    // Equal distances fall back to the index, so ties keep their order.
    std::sort(order_.begin(), order_.end());
    sorted.clear();
    sorted.reserve(b.instances.size());
    for (auto& [_, i] : order_) sorted.push_back(b.instances[i]);
    b.instances.swap(sorted);
  }
}

std::vector<const Batch*> InstanceBatcher::DrawOrder(std::vector<const Batch*> batches) {
  auto largest = [](const Batch* b) {
    float r = 0;
    for (const Instance& in : b->instances) r = std::max(r, in.radius);
    return r;
  };
  auto firstTransparent = std::stable_partition(batches.begin(), batches.end(),
                                                [](const Batch* b) { return !b->key.transparent; });
  // Opaque batches go by their largest instance, smallest first: one with radii 1 and 50 counts as
  // 50. Transparent ones follow in the order they came in.
  std::vector<std::pair<float, const Batch*>> opaque;
  for (auto it = batches.begin(); it != firstTransparent; ++it) opaque.emplace_back(largest(*it), *it);
  std::stable_sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < opaque.size(); ++i) batches[i] = opaque[i].second;
  return batches;
}

// Rejects a sphere only when it lies wholly outside one of the six planes, so one near a corner of
// the view can pass without being visible.
bool SphereInView(const float* m, Vector3 c, float radius) {
  // Planes from the rows of the matrix (Gribb & Hartmann): row3 +- row0/1/2.
  auto row = [m](int r, int col) { return m[col * 4 + r]; };
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      float a = row(3, 0) + sign * row(axis, 0), b = row(3, 1) + sign * row(axis, 1);
      float cc = row(3, 2) + sign * row(axis, 2), d = row(3, 3) + sign * row(axis, 3);
      float len = std::sqrt(a * a + b * b + cc * cc);
      if (len < 1e-12f) continue;
      // Dividing by the normal's length gives a distance in world units: at -3, a radius of 2 is
      // rejected and a radius of 4 kept.
      if ((a * c.x + b * c.y + cc * c.z + d) / len < -radius) return false;
    }
  return true;
}

// A null viewProj turns culling off. The margin widens each sphere, so objects slightly outside
// the view are still collected.
void InstanceBatcher::Collect(class World& world, const float* viewProj, float margin) {
  culled_ = 0;
  for (GameObject* go : world.AllObjects()) {
    if (go->IsDestroyed() || !go->activeInHierarchy()) continue;
    for (auto* r : go->GetComponents<MeshRenderer>()) {
      if (!r->IsDrawn()) continue;
      auto mesh = r->mesh();
      if (!mesh || mesh->indices.empty()) continue;
      // A copy, so the shader change below leaves the renderer's own material alone.
      Material m = r->material;
      if (go->CompareTag("Hell") && m.shader == "lit") m.shader = "water";
      Mat4 model = WorldMatrix(go->transform(), r->offset, r->size);
      if (viewProj) {
        Vector3 wc;
        float wr = 0;
        BoundingSphere(*mesh, model, wc, wr);
        if (!SphereInView(viewProj, wc, wr + margin)) {
          ++culled_;
          continue;
        }
      }
      Add(mesh, m, model, r->castShadows);
    }
  }
}

std::vector<const Batch*> InstanceBatcher::batches() const {
  // The pointers lead into batches_, so they hold only until the next Add or Clear. Opaque batches
  // come first, and those left empty by Clear are skipped.
  std::vector<const Batch*> out;
  for (int pass = 0; pass < 2; ++pass)
    for (auto& b : batches_)
      if (!b.instances.empty() && b.key.transparent == (pass == 1)) out.push_back(&b);
  return out;
}

size_t InstanceBatcher::batchCount() const {
  size_t n = 0;
  for (auto& b : batches_) n += b.instances.empty() ? 0 : 1;
  return n;
}

size_t InstanceBatcher::instanceCount() const {
  size_t n = 0;
  for (auto& b : batches_) n += b.instances.size();
  return n;
}

}  // namespace isle::render
