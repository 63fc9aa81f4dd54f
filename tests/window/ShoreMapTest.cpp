// The water's map of distances to land: which boxes count as land, and the distances
// the foam band is drawn from.
#include <gtest/gtest.h>

#include <cmath>

#include "render/InstanceBatcher.h"
#include "render/ShoreMap.h"

namespace isle {
namespace {

using render::LandBox;
using render::ShoreMap;

// A box of the given size at a position, turned by yaw degrees about the vertical.
render::Mat4 BoxAt(Vector3 pos, Vector3 size, float yawDeg = 0) {
  const float a = yawDeg * Mathf::Deg2Rad, c = std::cos(a), s = std::sin(a);
  render::Mat4 m;
  const float cols[3][3] = {{c * size.x, 0, -s * size.x}, {0, size.y, 0}, {s * size.z, 0, c * size.z}};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) m.m[col * 4 + row] = cols[col][row];
  m.m[12] = pos.x, m.m[13] = pos.y, m.m[14] = pos.z;
  return m;
}

struct Sea {
  render::InstanceBatcher batcher;
  std::shared_ptr<const Mesh> cube = Mesh::Primitive("cube");
  Sea() {
    Material water = Material::Find("water");
    batcher.Add(Mesh::Primitive("plane"), water, BoxAt({0, -1, 0}, {20, 1, 20}), false);
  }
  void Box(Vector3 pos, Vector3 size, float yaw = 0, const char* material = "sand") {
    batcher.Add(cube, Material::Find(material), BoxAt(pos, size, yaw), true);
  }
  bool Land(float& waterY, std::vector<LandBox>& land) const {
    return ShoreMap::FindLand(batcher.batches(), cube.get(), waterY, land);
  }
};

TEST(ShoreMap, LandIsWhatReachesThroughTheWater) {
  Sea sea;
  sea.Box({0, -0.5f, 0}, {10, 1, 20});                    // an island from -1 to 0
  sea.Box({30, -0.5f, 0}, {6, 1, 4}, 30, "road");         // a turned one, another material
  sea.Box({0, -0.08f, 15}, {1, 0.16f, 4}, 0, "brick/3");  // a paved strip above the water
  sea.Box({10, 0, 0}, {0.2f, 3, 0.2f});                   // a post standing in it
  sea.Box({-30, -3, 0}, {8, 1, 8});                       // a rock under the surface
  sea.Box({-30, 5, 0}, {8, 1, 8});                        // a cloud above it
  float waterY = 0;
  std::vector<LandBox> land;
  ASSERT_TRUE(sea.Land(waterY, land));
  EXPECT_FLOAT_EQ(waterY, -1);
  ASSERT_EQ(land.size(), 2u);
  EXPECT_EQ(land[0].centre, Vector2(0, 0));
  EXPECT_NEAR(land[0].half.x, 5, 1e-4);
  EXPECT_NEAR(land[0].half.y, 10, 1e-4);
  EXPECT_NEAR(land[1].half.x, 3, 1e-4);
  EXPECT_NEAR(land[1].half.y, 2, 1e-4);

  // Without water there is no shore to draw.
  render::InstanceBatcher dry;
  dry.Add(sea.cube, Material::Find("sand"), BoxAt({0, -0.5f, 0}, {10, 1, 20}), true);
  EXPECT_FALSE(ShoreMap::FindLand(dry.batches(), sea.cube.get(), waterY, land));
}

TEST(ShoreMap, TexelsHoldTheDistanceToTheNearestBox) {
  const float range = 6;
  // An upright island and one turned by 30 degrees; distances from points around them.
  const LandBox upright{{0, 0}, {1, 0}, {5, 10}};
  const float a = 30 * Mathf::Deg2Rad;
  const LandBox turned{{30, 0}, {std::cos(a), -std::sin(a)}, {3, 2}};
  const std::vector<LandBox> land{upright, turned};
  struct Case {
    Vector2 p;
    float metres;
  } cases[] = {
      {{0, 0}, 0},                                    // inside
      {{7, 0}, 2},                                    // off a side
      {{0, -10.5f}, 0.5f},                            // off the other side
      {{9, 13}, 5},                                   // off a corner: 3-4-5
      {{20, 0}, range},                               // far from both: capped
      {{30 + 4 * std::cos(a), -4 * std::sin(a)}, 1},  // along the turned one's first side
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ShoreMap::Distance(land, c.p, range), c.metres, 1e-4) << c.p.x << ", " << c.p.y;

  ShoreMap map;
  ASSERT_TRUE(map.Update(land, range));
  EXPECT_FALSE(map.Update(land, range)) << "the same land keeps its map";
  ASSERT_GT(map.width(), 1);
  ASSERT_EQ(map.texels().size(), size_t(map.width()) * map.height());
  // What the shader reads at a point: the texel under it, 0..255 for 0..range metres.
  auto read = [&](Vector2 p) {
    const int x = int((p.x - map.corner().x) / map.size().x * map.width());
    const int z = int((p.y - map.corner().y) / map.size().y * map.height());
    return map.texels()[size_t(z) * map.width() + x] / 255.0f * range;
  };
  const float texel = map.size().x / map.width();
  for (const Case& c : cases) EXPECT_NEAR(read(c.p), c.metres, texel + range / 255) << c.p.x << ", " << c.p.y;
  // The border is far from land, so reading beyond the map (its edge repeated) is too.
  EXPECT_EQ(map.texels().front(), 255);
  EXPECT_EQ(map.texels().back(), 255);

  // Wide land still fits the texture's side, with coarser texels.
  ASSERT_TRUE(map.Update({{{0, 0}, {1, 0}, {1000, 5}}}, range, 0.25f, 512));
  EXPECT_EQ(map.width(), 512);
  EXPECT_NEAR(map.size().x, 2012, 4);
  // No land: one texel, far from everything.
  ASSERT_TRUE(map.Update({}, range));
  EXPECT_EQ(map.width() * map.height(), 1);
  EXPECT_EQ(map.texels()[0], 255);
}

}  // namespace
}  // namespace isle
