#pragma once
// Where the water meets land: the distance from each point of the water to the
// nearest island box, kept as a small single-channel texture that the water shader
// reads for its foam band and its lighter shallow water. Land is every opaque box
// that reaches through the water's surface (islands, beaches, steps standing in the
// sea); bricks, racers and props above the water are not. The distances are worked
// out on the CPU when the set of land boxes in view changes, which happens a few
// times per level, so a frame pays one texture read per water pixel.
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "render/InstanceBatcher.h"

namespace isle::render {

// An upright box's footprint on the water: centre, unit direction of its first side
// and half lengths of both sides (metres).
struct LandBox {
  Vector2 centre;
  Vector2 axis;
  Vector2 half;
  bool operator==(const LandBox&) const = default;
};

class ShoreMap {
 public:
  // The water's height (the first instance of a batch drawn with the water shader)
  // and the boxes of the other opaque batches of mesh `cube` that reach through it,
  // larger than one square metre. False when no water is drawn.
  static bool FindLand(const std::vector<const Batch*>& batches, const Mesh* cube, float& waterY,
                       std::vector<LandBox>& land);
  // Distance in metres from p to the nearest box (0 inside one), capped at range.
  static float Distance(const std::vector<LandBox>& land, Vector2 p, float range);

  // Works the map out again when the land differs from the last call; true then.
  // Texels are about texelSize metres and at most maxSide per side.
  bool Update(const std::vector<LandBox>& land, float range, float texelSize = 0.25f, int maxSide = 512);

  // The map: width x height texels over x (columns) and z (rows) from corner(),
  // each 0..255 for 0..range metres; 1 x 1 and far from land when there is none.
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& texels() const { return texels_; }
  Vector2 corner() const { return corner_; }
  Vector2 size() const { return size_; }  // metres covered along x and z

 private:
  std::vector<LandBox> land_;
  bool built_ = false;
  int width_ = 1, height_ = 1;
  std::vector<uint8_t> texels_{255};
  Vector2 corner_, size_{1, 1};
};

}  // namespace isle::render
