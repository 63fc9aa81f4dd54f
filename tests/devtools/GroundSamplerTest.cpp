// The autopilot's ground sampler gives, at every point and after every kind of change
// to the road or the paved bricks, what one ray under the road and, where it finds
// none, one under the paved bricks give: near and on the edges of turned, tilted,
// scaled and thin shapes too, and with shapes the ray starts in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/GroundSampler.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"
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

// A brick as racers pave it: turned about the vertical to the racer's heading.
BoxCollider* Brick(TestEngine& te, Vector3 pos, float yaw) {
  BoxCollider* b = Box(te, "PaveBrick", pos, {1, 0.16f, 4});
  b->center = {0, -0.08f, 0};
  b->transform()->setEulerAngles({0, yaw, 0});
  return b;
}

TEST(GroundSampler, AgreesWithOneRayUnderRoadAndPavedBricksThroughChanges) {
  TestEngine te;
  BoxCollider* a = Box(te, "Road", {0, 0, 0}, {4, 1, 10});
  BoxCollider* b = Box(te, "Road", {0, 0, 16}, {4, 1, 10});
  Box(te, "Default", {0, 0, 8}, {4, 1, 2});  // neither layer: not ground
  te->RunFrames(1);
  const unsigned roadMask = Layers::GetMask({"Road"});
  const unsigned paveMask = Layers::GetMask({"PaveBrick"});
  GroundSampler sampler;
  int checked = 0, grounded = 0;
  auto agree = [&](const std::string& when) {
    // Asked twice per frame and over two frames; the points are dense enough to fall
    // near every edge.
    for (int frame = 0; frame < 2; ++frame) {
      for (int pass = 0; pass < 2; ++pass)
        for (float z = -7; z <= 23; z += 0.29f)
          for (float x = -3.1f; x <= 3.1f; x += 0.13f) {
            const Vector3 p{x, 0.7f, z};
            const Vector3 top{x, 3.0f, z};
            const bool want = Physics::Raycast(top, Vector3::down(), 4.5f, roadMask) ||
                              Physics::Raycast(top, Vector3::down(), 4.5f, paveMask);
            ASSERT_EQ(sampler.HasGround(p), want) << when << " at " << x << ", " << z << " frame " << frame;
            ++checked;
            grounded += want;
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
  for (float yaw : {0.0f, 17.0f, 45.0f, 90.0f, 133.0f}) Brick(te, {-1.2f + yaw / 60, 0, 6 + yaw / 40}, yaw);
  agree("paved");
  // A brick hull (a mesh collider of its eight corners) and a box under a turned,
  // scaled parent.
  GameObject* hull = te->world().CreateObject("Hull");
  hull->layer = Layers::NameToLayer("PaveBrick");
  hull->transform().setPosition({1.5f, -0.3f, 10});
  hull->transform().setEulerAngles({0, 30, 0});
  hull->AddComponent<MeshCollider>()->vertices = {{-0.5f, -0.1f, -2}, {0.5f, -0.1f, -2}, {-0.5f, 0.1f, -2},
                                                  {0.5f, 0.1f, -2},   {-0.5f, -0.1f, 2}, {0.5f, -0.1f, 2},
                                                  {-0.5f, 0.1f, 2},   {0.5f, 0.1f, 2}};
  GameObject* parent = te->world().CreateObject("Deck");
  parent->transform().setPosition({-1, 0, 20});
  parent->transform().setEulerAngles({0, 20, 0});
  parent->transform().setLocalScale({1.5f, 1, 0.5f});
  BoxCollider* child = Box(te, "Road", {0, 0, 0}, {1, 1, 6});
  child->transform()->SetParent(&parent->transform(), false);
  agree("hull and scaled child");
  // A ramp tilted along the way, a road so tall the ray starts inside it, one too thin
  // to settle by its shape, and one whose top lies at the ray's far end.
  BoxCollider* ramp = Box(te, "Road", {0, 0.5f, -4}, {3, 0.5f, 5});
  ramp->transform()->setEulerAngles({25, 0, 10});
  Box(te, "Road", {-2.5f, 6, 2}, {1, 8, 1});
  Box(te, "Road", {2.5f, 0, 3}, {1, 0.01f, 1});
  Box(te, "Road", {2.5f, -1.5f, 5}, {1, 1, 1});
  agree("ramp, tall, thin, low");
  // A road trigger counts only while queries hit triggers.
  BoxCollider* trigger = Box(te, "Road", {0, 0, 12}, {4, 1, 2});
  trigger->isTrigger = true;
  agree("trigger hit");
  te->physics().queriesHitTriggers = false;
  agree("trigger ignored");
  te->physics().queriesHitTriggers = true;
  // A road that is a moving body's part.
  GameObject* cart = te->world().CreateObject("Cart");
  cart->layer = Layers::NameToLayer("Road");
  cart->transform().setPosition({0, -0.4f, 8});
  cart->AddComponent<BoxCollider>()->size = {2, 0.5f, 2};
  auto* rb = cart->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  agree("body");
  cart->transform().setPosition({0.7f, -0.4f, 8.3f});
  agree("body moved");
  Box(te, "Road", {3e7f, 0, 0}, {1, 1, 1});  // a road out of all measure
  agree("far road");
  te->world().Destroy(a->gameObject());
  agree("destroyed");
  Box(te, "Road", {0, 0, -4}, {8, 1, 2});  // a new road
  agree("new road");
  EXPECT_GT(grounded, checked / 4);
  EXPECT_LT(grounded, checked * 3 / 4);
}

}  // namespace
}  // namespace isle::test
