#include "devtools/GroundSampler.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Object.h"
#include "platform/World.h"

namespace isle {

namespace {
constexpr float kRayTop = 3.0f;     // height the ray starts at, world units
constexpr float kRayLength = 4.5f;  // world units down
constexpr float kRayBottom = kRayTop - kRayLength;
// Clearance from a broadphase box's faces within which the broadphase's own test is
// left to decide (its slab test of a ray along an axis is not exact at a face).
constexpr float kBoxClear = 1e-3f;
// Clearance from a shape's faces within which a real ray decides: well past the
// distance within which Bullet's ray cast counts a touch (its subsimplex cast stops at
// 0.01) and the rounding of the turn into the shape's frame.
constexpr float kShapeClear = 0.05f;
// Cells of the grid over the ground plane at most (in all and along a side), and their
// least size (world units).
constexpr float kMaxCells = 4096.0f;
constexpr float kMaxSide = 256.0f;
constexpr float kMinCell = 4.0f;

// The part of the ray (o + t d, 0 <= t <= tEnd) inside the box |v| <= half, as
// [t0, t1]; false when it misses.
bool Clip(Vector3 o, Vector3 d, Vector3 half, float tEnd, float& t0, float& t1) {
  t0 = 0;
  t1 = tEnd;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {half.x, half.y, half.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(ds[i]) < 1e-6f) {
      if (std::fabs(os[i]) > hs[i]) return false;
      continue;
    }
    float a = (-hs[i] - os[i]) / ds[i], b = (hs[i] - os[i]) / ds[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

// The ray misses the shape when clear of the outer box; it hits it when it starts
// clear outside and passes inside the inner box before its end, short by the clearance
// (Bullet's cast then meets the shape's surface on the way in).
GroundSampler::Touch GroundSampler::Shape::RayTouch(float x, float z) const {
  const Shape& s = *this;
  const float* m = s.toLocal;
  const float wx = x - s.center.x, wy = kRayTop - s.center.y, wz = z - s.center.z;
  if (s.upright) {
    // Turned about the vertical only (the road, paved bricks): the ray runs down the
    // shape's own vertical, as the general clip below would find.
    const float ox = m[0] * wx + m[2] * wz, oz = m[6] * wx + m[8] * wz;
    if (std::fabs(ox) > s.outer.x || std::fabs(oz) > s.outer.z || wy < -s.outer.y ||
        wy - kRayLength > s.outer.y)
      return Touch::Misses;
    if (s.innerEmpty || wy <= s.outer.y) return Touch::Unsure;
    return std::fabs(ox) <= s.inner.x && std::fabs(oz) <= s.inner.z &&
                   wy - s.inner.y <= kRayLength - kShapeClear
               ? Touch::Hits
               : Touch::Unsure;
  }
  const Vector3 o{m[0] * wx + m[1] * wy + m[2] * wz, m[3] * wx + m[4] * wy + m[5] * wz,
                  m[6] * wx + m[7] * wy + m[8] * wz};
  float t0 = 0, t1 = 0;
  if (!Clip(o, s.down, s.outer, kRayLength, t0, t1)) return Touch::Misses;
  if (s.innerEmpty ||
      (std::fabs(o.x) <= s.outer.x && std::fabs(o.y) <= s.outer.y && std::fabs(o.z) <= s.outer.z))
    return Touch::Unsure;  // starts in or at the shape, or too thin to be sure of
  return Clip(o, s.down, s.inner, kRayLength - kShapeClear, t0, t1) ? Touch::Hits : Touch::Unsure;
}

void GroundSampler::Clear() {
  road_.listed = pave_.listed = false;
  road_.built = pave_.built = false;
  state_ = State{};
}

void GroundSampler::Layer::List() {
  Engine::Current().physics().QueryTargets(mask, fresh);
  listed = true;
  // Most of the time the targets are those of the last listing (the road stays as it
  // is, bricks are paved now and then): the shapes and the grid made of them hold.
  if (built && fresh == targets) return;
  targets.swap(fresh);
  built = true;
  shapes.clear();
  for (const QueryTarget& t : targets) {
    // A target whose box the ray's height span stays clear of is never tested.
    if (t.boxMax.y < kRayBottom - kBoxClear || t.boxMin.y > kRayTop + kBoxClear) continue;
    Shape& s = shapes.emplace_back();
    s.boxMin = t.boxMin;
    s.boxMax = t.boxMax;
    s.reports = t.collider != nullptr;
    s.boxLike = t.boxLike;
    if (!t.boxLike) continue;
    s.center = t.center;
    // The turn back into the shape's frame: the transpose of the rotation's matrix.
    const Quaternion& q = t.rotation;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, xy = q.x * q.y, xz = q.x * q.z,
                yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float r[9] = {1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy), 2 * (xy + wz),    1 - 2 * (xx + zz),
                        2 * (yz - wx),     2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s.toLocal[i * 3 + j] = r[j * 3 + i];
    s.down = Vector3(-s.toLocal[1], -s.toLocal[4], -s.toLocal[7]);
    s.upright =
        s.toLocal[1] == 0 && s.toLocal[3] == 0 && s.toLocal[5] == 0 && s.toLocal[7] == 0 && s.toLocal[4] == 1;
    const float grow = t.margin + kShapeClear;
    s.outer = t.innerHalf + Vector3(grow, grow, grow);
    s.inner = t.innerHalf - Vector3(kShapeClear, kShapeClear, kShapeClear);
    s.innerEmpty = !(s.inner.x > 0 && s.inner.y > 0 && s.inner.z > 0);
  }
  nx = nz = 0;
  if (shapes.empty()) return;
  float maxX = -1e30f, maxZ = -1e30f;
  minX = minZ = 1e30f;
  for (const Shape& s : shapes) {
    minX = std::min(minX, s.boxMin.x - kBoxClear);
    minZ = std::min(minZ, s.boxMin.z - kBoxClear);
    maxX = std::max(maxX, s.boxMax.x + kBoxClear);
    maxZ = std::max(maxZ, s.boxMax.z + kBoxClear);
  }
  auto column = [&](float v, float lo) { return static_cast<int>((v - lo) / cell); };
  bool finite = true;
  for (const Shape& s : shapes)
    finite = finite && std::isfinite(s.boxMin.x) && std::isfinite(s.boxMin.z) && std::isfinite(s.boxMax.x) &&
             std::isfinite(s.boxMax.z);
  whole = !finite || !(maxX - minX < 1e7f && maxZ - minZ < 1e7f);
  if (whole) {
    // Boxes out of all measure (far away or not finite): one cell holds them all.
    nx = nz = 1;
  } else {
    // Square cells, at most kMaxCells of them and at most kMaxSide along a side.
    cell = std::max({kMinCell, std::sqrt((maxX - minX) * (maxZ - minZ) / kMaxCells), (maxX - minX) / kMaxSide,
                     (maxZ - minZ) / kMaxSide});
    nx = column(maxX, minX) + 1;
    nz = column(maxZ, minZ) + 1;
  }
  cellStart.assign(static_cast<size_t>(nx) * nz + 1, 0);
  auto forCells = [&](const Shape& s, auto fn) {
    if (whole) return fn(0);
    const int x0 = std::clamp(column(s.boxMin.x - kBoxClear, minX), 0, nx - 1);
    const int x1 = std::clamp(column(s.boxMax.x + kBoxClear, minX), 0, nx - 1);
    const int z0 = std::clamp(column(s.boxMin.z - kBoxClear, minZ), 0, nz - 1);
    const int z1 = std::clamp(column(s.boxMax.z + kBoxClear, minZ), 0, nz - 1);
    for (int cz = z0; cz <= z1; ++cz)
      for (int cx = x0; cx <= x1; ++cx) fn(static_cast<size_t>(cz) * nx + cx);
  };
  for (const Shape& s : shapes) forCells(s, [&](size_t c) { ++cellStart[c + 1]; });
  for (size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
  cellShapes.resize(cellStart.back());
  fill.assign(cellStart.begin(), cellStart.end() - 1);
  for (uint32_t i = 0; i < shapes.size(); ++i)
    forCells(shapes[i], [&](size_t c) { cellShapes[fill[c]++] = i; });
}

GroundSampler::Answer GroundSampler::Layer::Settle(float x, float z) const {
  if (nx == 0) return Answer::No;
  if (!std::isfinite(x) || !std::isfinite(z)) return Answer::Ask;
  size_t c = 0;
  if (!whole) {
    // Outside the grid lies outside every box.
    const float fx = (x - minX) / cell, fz = (z - minZ) / cell;
    if (!(fx >= 0 && fz >= 0 && fx < static_cast<float>(nx) && fz < static_cast<float>(nz)))
      return Answer::No;
    c = static_cast<size_t>(static_cast<int>(fz)) * nx + static_cast<size_t>(static_cast<int>(fx));
  }
  bool hit = false, unsure = false;
  for (uint32_t k = cellStart[c]; k < cellStart[c + 1]; ++k) {
    const Shape& s = shapes[cellShapes[k]];
    if (x < s.boxMin.x - kBoxClear || x > s.boxMax.x + kBoxClear || z < s.boxMin.z - kBoxClear ||
        z > s.boxMax.z + kBoxClear)
      continue;  // the broadphase does not hand it to the ray
    const Touch touch = s.boxLike ? s.RayTouch(x, z) : Touch::Unsure;
    if (touch == Touch::Misses) continue;
    // A hit on a target that names no collider would be the ray's answer when nearest.
    if (!s.reports) return Answer::Ask;
    const bool tested = x > s.boxMin.x + kBoxClear && x < s.boxMax.x - kBoxClear &&
                        z > s.boxMin.z + kBoxClear && z < s.boxMax.z - kBoxClear &&
                        s.boxMax.y > kRayBottom + kBoxClear && s.boxMin.y < kRayTop - kBoxClear;
    if (touch == Touch::Hits && tested)
      hit = true;
    else
      unsure = true;
  }
  return hit ? Answer::Yes : unsure ? Answer::Ask : Answer::No;
}

void GroundSampler::CheckState() {
  Engine& engine = Engine::Current();
  const World& world = engine.world();
  const State now{engine.frameCount(),    Transform::LatestStamp(),
                  world.structureStamp(), world.activityStamp(),
                  world.destroyStamp(),   world.componentDestroyStamp(),
                  WatchedChanges::count,  engine.physics().queriesHitTriggers};
  if (now == state_) return;
  state_ = now;
  road_.listed = pave_.listed = false;
}

bool GroundSampler::HasGround(Vector3 p) {
  static const unsigned roadMask = Layers::GetMask({"Road"});
  static const unsigned paveMask = Layers::GetMask({"PaveBrick"});
  road_.mask = roadMask;
  pave_.mask = paveMask;
  CheckState();
  const Vector3 from(p.x, kRayTop, p.z);
  // The road first; the paved bricks where there is none (the lists are taken when
  // first needed, so the world is brought up to date for a layer as its ray would).
  if (!road_.listed) road_.List();
  const Answer road = road_.Settle(p.x, p.z);
  if (road == Answer::Yes) return true;
  if (road == Answer::Ask && Physics::Raycast(from, Vector3::down(), kRayLength, roadMask)) return true;
  if (!pave_.listed) pave_.List();
  const Answer pave = pave_.Settle(p.x, p.z);
  if (pave != Answer::Ask) return pave == Answer::Yes;
  return Physics::Raycast(from, Vector3::down(), kRayLength, paveMask);
}

}  // namespace isle
