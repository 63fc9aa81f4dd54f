// The carried and paved looks of "model/PaveBrick": a carried brick must fit its
// basket slot (it used to be a 2-unit slab sticking out of the basket), a paved one
// must cover its whole collider, and overlapping paved bricks must not share a top.
#include <gtest/gtest.h>

#include "course/BrickLook.h"
#include "platform/Collider.h"
#include "platform/MeshRenderer.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// The basket grid of the racers: columns 0.3, rows 0.25, layers 0.08 apart; a
// carried brick sits at local scale 0.5.
constexpr float kColumnPitch = 0.3f;
constexpr float kRowPitch = 0.25f;
constexpr float kLayerPitch = 0.08f;
constexpr float kCarriedScale = 0.5f;

TEST(BrickLook, CarriedBrickFitsItsSlotAndPavedBrickCoversItsCollider) {
  test::TestEngine engine;
  GameObject* brick = scene::Instantiate("model/PaveBrick", Vector3{}, Quaternion{});
  ASSERT_NE(brick, nullptr);
  auto* look = brick->GetComponent<BrickLook>();
  auto* mr = brick->GetComponentInChildren<MeshRenderer>(true);
  auto* box = brick->GetComponent<BoxCollider>();
  ASSERT_NE(look, nullptr);
  ASSERT_NE(mr, nullptr);
  ASSERT_NE(box, nullptr);
  const Vector3 boxSize = box->size;
  const Vector3 boxCenter = box->center;

  look->ShowCarried();
  EXPECT_TRUE(look->carried());
  EXPECT_LT(mr->size.x * kCarriedScale, kColumnPitch);
  EXPECT_LT(mr->size.z * kCarriedScale, kRowPitch);
  EXPECT_NEAR(mr->size.y * kCarriedScale, kLayerPitch, 1e-4f) << "layers would gape or overlap";

  look->ShowPaved();
  EXPECT_FALSE(look->carried());
  EXPECT_FLOAT_EQ(mr->size.x, boxSize.x);
  EXPECT_FLOAT_EQ(mr->size.z, boxSize.z);
  const float meshTop = mr->offset.y + mr->size.y * 0.5f;
  const float boxTop = boxCenter.y + boxSize.y * 0.5f;
  EXPECT_GT(meshTop, boxTop) << "the top would fight with the road it overlaps";
  EXPECT_LT(meshTop, boxTop + 0.02f) << "the brick would float visibly";

  // The collider is the racers' ground; the look never moves it.
  EXPECT_EQ(box->size.x, boxSize.x);
  EXPECT_EQ(box->size.z, boxSize.z);
  EXPECT_EQ(box->center.y, boxCenter.y);
}

TEST(BrickLook, NeighbouringPavedBricksGetDifferentHeights) {
  test::TestEngine engine;
  float tops[4];
  for (float& top : tops) {
    GameObject* brick = scene::Instantiate("model/PaveBrick", Vector3{}, Quaternion{});
    ASSERT_NE(brick, nullptr);
    brick->GetComponent<BrickLook>()->ShowPaved();
    const auto* mr = brick->GetComponent<MeshRenderer>();
    top = mr->offset.y + mr->size.y * 0.5f;
  }
  for (int i = 1; i < 4; ++i) EXPECT_NE(tops[i], tops[i - 1]) << "brick " << i;
}

}  // namespace
}  // namespace isle
