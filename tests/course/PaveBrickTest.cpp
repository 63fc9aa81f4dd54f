// The paved brick's length against the paving cadence: replays a racer's paving
// decisions (one each time more than 0.08 s have passed, none while its probe still
// touches a paved brick) with the template's real box, and fails on any hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/Collider.h"
#include "platform/Layers.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPaveInterval = 0.08f;
// Base speed x paving factor x the strongest shoes: the fastest paving racer.
constexpr float kFullPaveSpeed = 10.0f * 1.2f * 1.5f;

// Brick centres laid along a straight run of `distance` at speed v; r is how far the
// racer's probe reaches beyond its centre line.
std::vector<float> PaveRun(float v, float brickLength, float r, float distance) {
  std::vector<float> bricks;
  float timer = 999999.0f;
  for (float z = 0; z < distance; z += v * kFrame) {
    bool onPave = std::any_of(bricks.begin(), bricks.end(),
                              [&](float b) { return std::abs(z - b) < brickLength * 0.5f + r; });
    if (timer > kPaveInterval) {
      if (!onPave) bricks.push_back(z);
      timer = 0;
    }
    timer += kFrame;
  }
  return bricks;
}

// Largest gap between neighbouring bricks (negative: they overlap).
float WorstGap(const std::vector<float>& bricks, float length) {
  float worst = -length;
  for (size_t i = 1; i < bricks.size(); ++i) worst = std::max(worst, bricks[i] - bricks[i - 1] - length);
  return worst;
}

struct BrickSize {
  float length = 0;
  float probeReach = 0.45f;  // 0.9 x a capsule radius of 0.5 unless a racer template says otherwise
};

BrickSize ReadSizes(test::TestEngine& engine) {
  BrickSize s;
  GameObject* brick = scene::Instantiate("model/PaveBrick", Vector3{}, Quaternion{});
  if (!brick) return s;
  auto* box = brick->GetComponent<BoxCollider>();
  if (box) s.length = box->size.z * brick->transform().lossyScale().z;
  for (const char* racer : {"model/Player", "model/Robot"}) {
    if (!engine->resources().HasTemplate(racer)) continue;
    GameObject* go = scene::Instantiate(racer, Vector3{0, 0, 50}, Quaternion{});
    if (!go) continue;
    if (auto* cap = go->GetComponent<CapsuleCollider>())
      s.probeReach = std::max(s.probeReach, cap->radius * 0.9f);
  }
  return s;
}

TEST(PaveBrick, TemplateIsASolidBoxOnThePaveBrickLayerFlushWithTheRoad) {
  test::TestEngine engine;
  GameObject* brick = scene::Instantiate("model/PaveBrick", Vector3{}, Quaternion{});
  ASSERT_NE(brick, nullptr);
  auto* box = brick->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isTrigger);
  EXPECT_EQ(brick->layer, Layers::PaveBrick);
  EXPECT_EQ(brick->tag, "PaveBrick");
  EXPECT_NEAR(box->center.y + box->size.y * 0.5f, 0.0f, 1e-5f);  // top at the road surface
}

TEST(PaveBrick, FullSpeedPavingLeavesNoHoles) {
  test::TestEngine engine;
  BrickSize s = ReadSizes(engine);
  ASSERT_GT(s.length, 0);
  for (float v = 1.0f; v <= kFullPaveSpeed + 1e-3f; v += 0.25f) {
    SCOPED_TRACE(v);
    auto bricks = PaveRun(v, s.length, s.probeReach, 60.0f);
    ASSERT_GE(bricks.size(), 2u);
    EXPECT_LT(WorstGap(bricks, s.length), 0.0f) << "bricks " << s.length << " long leave a hole";
  }
}

TEST(PaveBrick, TheReplayFindsHolesInAShortBrick) {
  // Guards the replay itself: a brick as short as one decision step leaves holes.
  auto bricks = PaveRun(kFullPaveSpeed, 1.5f, 0.45f, 60.0f);
  EXPECT_GT(WorstGap(bricks, 1.5f), 0.0f);
}

}  // namespace
}  // namespace isle
