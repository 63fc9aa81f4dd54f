// The robots' navigation brain in small scenes with the real physics and
// navigation mesh: the brick detour and the shortcut decision.
#include <gtest/gtest.h>

#include <cmath>

#include "course/BrickMaker.h"
#include "course/ShortCut.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "racers/RacerScene.h"

namespace isle::test {
namespace {

TEST(RobotBrain, LowOnBricksDetoursToTheFirstSpawnerInItsSectorAndGoesOn) {
  RacerSceneBuilder b;
  b.Stand(-8, -5).Stand(8, -5).Road(-10, 120, 24).End({0, 0, 110}).Podium(-2, 115).Podium(2, 115);
  // Both spawners lie in the sector; the first listed is farther and still chosen.
  b.Spawner("Far", -5, 18).Spawner("Near", 5, 9);
  RacerFixture f(b.Text());
  f.Play();
  Robot* r = f.AddRobot(0, 0);
  ASSERT_TRUE(r);
  r->checkRandRate = 1;
  r->minCheckBrick = 4;
  ASSERT_EQ(f.mgr()->brickMakers.size(), 2u);
  BrickMaker* far = f.mgr()->brickMakers[0].get();
  ASSERT_EQ(far->gameObject()->name, "Far");
  const Vector3 firstBrick = far->Bricks().front()->position();

  ASSERT_TRUE(f.RunUntil([&] { return r->navState == RobotNavState::FIND_BRICK; }, 30));
  EXPECT_TRUE(r->navMeshAgent->isStopped) << "the agent waits during the direct walk";
  ASSERT_TRUE(f.RunUntil([&] { return r->navState == RobotNavState::AUTO; }, 300));
  Vector3 p = r->transform()->position();
  // The walk ends on the brick; the agent, walking again, has taken its first step.
  EXPECT_NEAR(p.x, firstBrick.x, 0.3f) << "the walk ends on the brick";
  EXPECT_NEAR(p.z, firstBrick.z, 0.3f);
  EXPECT_GE(r->BrickCount(), 1);
  EXPECT_LT(far->BrickCount(), 9);

  // With enough bricks it leaves the spawners alone and walks on to the finish.
  ASSERT_TRUE(f.RunUntil([&] { return r->transform()->position().z > 60; }, 900));
  EXPECT_EQ(r->navState, RobotNavState::AUTO);
  EXPECT_FALSE(r->navMeshAgent->isStopped);
  EXPECT_LT(std::fabs(r->transform()->position().x), 6.0f) << "back on its path to the finish";
}

TEST(RobotBrain, CarryingEnoughBricksTakesAFreeShortCutOnceOnly) {
  RacerSceneBuilder b;
  b.Stand(-20, -40).Stand(20, -40);
  b.Road(-12, 20, 34);      // start island
  b.Road(20, 40, 6, -13);   // the long way round, on road
  b.Lane(20, 40, 6, 0, 4);  // the shortcut: open water, area 4
  b.Road(40, 120, 34);
  b.End({0, 0, 110}).Podium(-2, 115).Podium(2, 115);
  // The shortcut's ground (28 long, z scale 4: more than 25 bricks) reaches back onto
  // the start island and over both ways, so every robot stands on it.
  b.Object({{"name", "ShortCut"}, {"template", "model/ShortCut"}, {"pos", {0, 0, 26}}, {"scale", {8, 1, 4}}});
  RacerFixture f(b.Text());
  f.Play();
  LogCapture log;
  Robot* first = f.AddRobot(-2, 0);
  ASSERT_TRUE(first);
  first->shortCutAi = 1;
  first->minCheckBrick = -1;
  for (int i = 0; i < 30; ++i) first->AddBrick();

  float minAbsXOnCrossing = 1e9f;
  ASSERT_TRUE(f.RunUntil(
      [&] {
        Vector3 p = first->transform()->position();
        if (p.z > 24 && p.z < 36) minAbsXOnCrossing = std::min(minAbsXOnCrossing, std::fabs(p.x));
        return p.z > 46;
      },
      600));
  EXPECT_TRUE(log.Has("要走捷径,当前捷径状态:0ShortCut"));
  EXPECT_LT(minAbsXOnCrossing, 4.0f) << "went straight across the shortcut water";
  EXPECT_EQ(first->roleState, RoleState::PLAY);
  EXPECT_EQ(first->navState, RobotNavState::AUTO) << "back on road the shortcut is over";
  EXPECT_FALSE(first->isAreaOpen(4));
  ShortCut* sc = scene::FindObjectOfType<ShortCut>();
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->passCount, 1);

  Robot* second = f.AddRobot(-2, -4);
  ASSERT_TRUE(second);
  second->shortCutAi = 1;
  second->minCheckBrick = -1;
  for (int i = 0; i < 30; ++i) second->AddBrick();
  float maxAbsX = 0;
  ASSERT_TRUE(f.RunUntil(
      [&] {
        Vector3 p = second->transform()->position();
        if (p.z > 24 && p.z < 36) maxAbsX = std::max(maxAbsX, std::fabs(p.x));
        return p.z > 46 || second->roleState == RoleState::DIE;
      },
      900));
  EXPECT_EQ(log.Count("要走捷径,当前捷径状态:0ShortCut"), 1);
  EXPECT_EQ(sc->passCount, 1) << "no second robot takes it";
  EXPECT_NE(second->navState, RobotNavState::SHORTCUT);
  EXPECT_GT(maxAbsX, 9.0f) << "took the long way round";
  EXPECT_EQ(second->ShortCuts().size(), 1u) << "the crossed shortcut is marked passed";
}

}  // namespace
}  // namespace isle::test
