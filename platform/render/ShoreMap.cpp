/*
 * Reduces the boxes that cross the water to rectangles in the xz plane and samples the distance to
 * them into a grid of bytes. FindLand collects the rectangles, and Update keeps a copy and calls
 * Distance for each texel centre when they have changed. In the Vector2 values here, y holds the
 * world's z.
 */
#include "render/ShoreMap.h"

#include <algorithm>
#include <cmath>

namespace isle::render {

bool ShoreMap::FindLand(const std::vector<const Batch*>& batches, const Mesh* cube, float& waterY,
                        std::vector<LandBox>& land) {
  land.clear();
  bool water = false;
  for (const Batch* b : batches)
    if (b->key.shader == "water" && !b->instances.empty()) {
      waterY = b->instances.front().model.m[13];
      water = true;
      break;
    }
  if (!water) return false;
  for (const Batch* b : batches) {
    if (b->key.mesh != cube || b->key.transparent || b->key.shader == "water") continue;
    for (const Instance& in : b->instances) {
      const float* m = in.model.m;
      // Half the height of the turned unit cube: each axis adds half its vertical part.
      const float halfY = 0.5f * (std::fabs(m[1]) + std::fabs(m[5]) + std::fabs(m[9]));
      if (m[13] + halfY < waterY + 0.05f || m[13] - halfY > waterY + 0.3f) continue;
      // The footprint: the two sides that lie flattest (the third one stands up).
      int upright = 0;
      for (int c = 1; c < 3; ++c)
        if (std::fabs(m[c * 4 + 1]) > std::fabs(m[upright * 4 + 1])) upright = c;
      const int s0 = upright == 0 ? 1 : 0, s1 = upright == 2 ? 1 : 2;
      const Vector2 a{m[s0 * 4], m[s0 * 4 + 2]}, c{m[s1 * 4], m[s1 * 4 + 2]};
      const float la = a.magnitude(), lc = c.magnitude();
      // This also keeps la above zero for the division below.
      if (la * lc < 1.0f) continue;  // a post or a brick in the water, not land
      land.push_back({{m[12], m[14]}, a / la, {0.5f * la, 0.5f * lc}});
    }
  }
  return true;
}

float ShoreMap::Distance(const std::vector<LandBox>& land, Vector2 p, float range) {
  float best = range * range;
  for (const LandBox& b : land) {
    const Vector2 q = p - b.centre;
    // Turns p into the box's own axes, so the distance becomes that to an upright rectangle.
    const float u = q.x * b.axis.x + q.y * b.axis.y, v = q.y * b.axis.x - q.x * b.axis.y;
    const float dx = std::max(std::fabs(u) - b.half.x, 0.0f), dz = std::max(std::fabs(v) - b.half.y, 0.0f);
    best = std::min(best, dx * dx + dz * dz);
  }
  return std::sqrt(best);
}

bool ShoreMap::Update(const std::vector<LandBox>& land, float range, float texelSize, int maxSide) {
  // The order of the boxes counts too. built_ makes the first call report a change even without
  // land.
  if (built_ && land == land_) return false;
  built_ = true;
  land_ = land;
  // A size of 1 keeps the shader's 1 / size finite.
  if (land.empty()) {
    width_ = height_ = 1;
    texels_.assign(1, 255);
    corner_ = {};
    size_ = {1, 1};
    return true;
  }
  // Every box's corners, with a border of the range: the texels at the edge are far
  // from land, and the texture repeats its edge beyond it.
  Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (const LandBox& b : land) {
    const Vector2 u = b.axis * b.half.x, v = Vector2{-b.axis.y, b.axis.x} * b.half.y;
    for (Vector2 corner : {u + v, u - v, v - u, u * -1.0f - v}) {
      const Vector2 p = b.centre + corner;
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  }
  lo -= Vector2{range, range};
  hi += Vector2{range, range};
  const Vector2 extent = hi - lo;
  // Large areas get coarser texels: 200 m over 512 texels gives 0.39 m instead of 0.25.
  const float texel = std::max({texelSize, extent.x / maxSide, extent.y / maxSide});
  // Rounding in the division could push ceil one past maxSide.
  width_ = std::clamp(static_cast<int>(std::ceil(extent.x / texel)), 1, maxSide);
  height_ = std::clamp(static_cast<int>(std::ceil(extent.y / texel)), 1, maxSide);
  corner_ = lo;
  size_ = {width_ * texel, height_ * texel};
  texels_.resize(size_t(width_) * height_);
  for (int z = 0; z < height_; ++z)
    for (int x = 0; x < width_; ++x) {
      const Vector2 p = lo + Vector2{(x + 0.5f) * texel, (z + 0.5f) * texel};
      const float d = Distance(land, p, range);
      // Distance is capped at range, so this fits a byte: 3 m of 6 gives 128.
      texels_[size_t(z) * width_ + x] = static_cast<uint8_t>(std::lround(d / range * 255.0f));
    }
  return true;
}

}  // namespace isle::render
