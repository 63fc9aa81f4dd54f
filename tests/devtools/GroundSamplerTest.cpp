// The autopilot's ground sampler gives, at every point and after every kind of change
// to the road or the paved bricks, what one ray under both layers gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/GroundSampler.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

BoxCollider* Box(TestEngine& te, const char* layer, Vector3 pos, Vector3 size) {
  GameObject* go = te->world().CreateObject(layer);
  go->layer = Layers::NameToLayer(layer);
  go->transform().setPosition(pos);
  auto* box = go->AddComponent<BoxCollider>();
  box->center = {0, -0.5f, 0};
  box->size = size;
  return box;
}

TEST(GroundSampler, AgreesWithOneRayUnderRoadAndPavedBricksThroughChanges) {
  TestEngine te;
  BoxCollider* a = Box(te, "Road", {0, 0, 0}, {4, 1, 10});
  BoxCollider* b = Box(te, "Road", {0, 0, 16}, {4, 1, 10});
  Box(te, "Default", {0, 0, 8}, {4, 1, 2});  // neither layer: not ground
  te->RunFrames(1);
  const unsigned both = Layers::GetMask({"Road", "PaveBrick"});
  GroundSampler sampler;
  int checked = 0;
  auto agree = [&](const std::string& when) {
    // Asked twice per frame and over several frames: remembered answers are used.
    for (int frame = 0; frame < 3; ++frame) {
      for (int pass = 0; pass < 2; ++pass)
        for (float z = -7; z <= 23; z += 0.5f)
          for (float x : {-2.5f, -1.0f, 0.25f, 1.9f, 2.5f}) {
            const Vector3 p{x, 0.7f, z};
            const bool want = Physics::Raycast({x, 3.0f, z}, Vector3::down(), 4.5f, both);
            ASSERT_EQ(sampler.HasGround(p), want) << when << " at " << x << ", " << z << " frame " << frame;
            ++checked;
          }
      te->RunFrames(1);
    }
  };
  agree("first");
  a->transform()->setPosition({1, 0, 0});  // a road moves
  agree("moved");
  b->enabled = false;  // a road switched off
  agree("switched off");
  b->enabled = true;
  b->size = {2, 1, 10};  // a road narrowed in place
  agree("narrowed");
  b->gameObject()->SetActive(false);
  agree("deactivated");
  Box(te, "PaveBrick", {0, 0, 8}, {1, 0.2f, 1});  // a brick paved over the gap
  agree("paved");
  te->world().Destroy(a->gameObject());
  agree("destroyed");
  Box(te, "Road", {0, 0, -4}, {8, 1, 2});  // a new road
  agree("new road");
  EXPECT_GT(checked, 1000);
}

}  // namespace
}  // namespace isle::test
