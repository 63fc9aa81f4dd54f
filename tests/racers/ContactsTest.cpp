// What racers meet on the course, with the real physics: the ball hazard, portal
// doors, the finish and the winner's sprint over the score blocks; and the drag
// steering through the real input path.
#include <gtest/gtest.h>

#include <cmath>

#include "core/PlayerSaver.h"
#include "platform/Log.h"
#include "platform/Rigidbody.h"
#include "racers/RacerScene.h"

namespace isle::test {
namespace {

using GameSaveData::PlayerSaver;

float Yaw(Vector3 v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }

TEST(Contacts, BallHitThrowsOffTheCountAndProtectsForHalfASecond) {
  RacerSceneBuilder b;
  b.Stand(0, 0).Stand(6, 0).Road(-10, 80, 20).End({0, 0, 70}).Podium(-2, 75).Podium(2, 75);
  b.Object({{"name", "Ball"},
            {"tag", "PropBall"},
            {"pos", {0, 1, 8}},
            {"components", {{{"type", "BoxCollider"}, {"size", {3, 2, 0.6}}}}}});
  RacerFixture f(b.Text());
  Player* p = f.player();
  ASSERT_TRUE(p);
  for (int i = 0; i < 17; ++i) p->AddBrick();
  f.Play();
  ASSERT_TRUE(f.RunUntil([&] { return p->BrickCount() < 17; }, 120));
  EXPECT_EQ(p->BrickCount(), 11) << "17 bricks lose 6";
  EXPECT_TRUE(p->IsHurtProtected());
  int thrown = 0;
  for (GameObject* go : f.engine().world().AllObjects()) {
    if (go->IsDestroyed() || go->tag != "DiscardBrick") continue;
    ++thrown;
    EXPECT_EQ(go->transform().parent(), nullptr);
    EXPECT_NE(go->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(go->GetComponent<MeshCollider>(), nullptr);
  }
  EXPECT_EQ(thrown, 6);
  f.Run(40);
  EXPECT_FALSE(p->IsHurtProtected()) << "protection ends after 0.5 s of Play";
}

TEST(Contacts, PortalDoorsMoveRacersToTheirExits) {
  RacerSceneBuilder b;
  b.Stand(0, 0).Stand(8, 0).Road(-10, 90, 60).End({-20, 0, 80}).Podium(-22, 85).Podium(-18, 85);
  b.Object({{"name", "Exit"}, {"id", 900}, {"pos", {20, 3, 50}}, {"rot", {0, 90, 0}}});
  b.Object({{"name", "Door"},
            {"template", "model/PortalDoor"},
            {"pos", {0, 0, 10}},
            {"components", {{{"type", "PortalDoor"}, {"exit", {{"ref", 900}}}}}}});
  RacerFixture f(b.Text());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  ASSERT_TRUE(f.RunUntil([&] { return p->transform()->position().x > 15; }, 120));
  Vector3 pos = p->transform()->position();
  EXPECT_NEAR(pos.z, 50, 1.0f);
  EXPECT_NEAR(pos.y, 0, 0.2f) << "comes out at height 0";
  EXPECT_NEAR(Yaw(p->HeadingForward()), 90, 0.5f) << "the steering heading turns with it";
  EXPECT_NEAR(Yaw(p->transform()->forward()), 90, 0.5f);

  Robot* r = f.AddRobot(-1, 0);
  ASSERT_TRUE(r);
  r->minCheckBrick = -1;
  r->navMeshAgent->SetDestination(Vector3(0, 0, 30));  // through the door
  ASSERT_TRUE(f.RunUntil([&] { return r->transform()->position().x > 15; }, 240));
  pos = r->transform()->position();
  EXPECT_NEAR(pos.x, 20, 1.0f);
  EXPECT_NEAR(pos.z, 50, 1.0f);
}

TEST(Contacts, WinnersSprintPaysRankCoinsTimesTheHighestBlock) {
  RacerSceneBuilder b;
  b.Stand(0, 0).Stand(6, 0).Road(-10, 50, 20).End({0, 0, 45}).Podium(-2, 48).Podium(2, 48);
  // Blocks 0-2 side by side after the road, then water; blocks 3 and 4 far beyond.
  b.ScoreBlock(0, 52).ScoreBlock(0, 55).ScoreBlock(0, 58).ScoreBlock(0, 90).ScoreBlock(0, 95);
  RacerFixture f(b.Text());
  Player* p = f.player();
  ASSERT_TRUE(p);
  PlayerSaver::SetCoin(100);
  const int levelBefore = PlayerSaver::GetLevelId();
  f.Play();
  LogCapture log;
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState == RoleState::END_SPRINT; }, 400));
  EXPECT_EQ(p->rank, 1);
  EXPECT_TRUE(log.Has("玩家开始冲刺"));
  EXPECT_EQ(PlayerSaver::GetLevelId(), levelBefore + 1) << "the level counts as won";
  const int rankCoins = f.mgr()->GetCoinByRank(1);
  EXPECT_EQ(PlayerSaver::GetCoin(), 100 + rankCoins);
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState == RoleState::END; }, 400));
  EXPECT_EQ(p->scoreEndIndex, 2);
  EXPECT_TRUE(log.Has("冲刺调入水中了 ScoreEnd:2"));
  EXPECT_EQ(PlayerSaver::GetCoin(), 100 + rankCoins + rankCoins * 3);
  f.Run(120);
  EXPECT_TRUE(log.Has("胜利了"));
  EXPECT_EQ(p->GetComponent<Rigidbody>(), nullptr);
}

// Beyond the water's extent nothing catches a falling racer: a winner whose sprint
// runs past it (off the road's end, the water moved far away) must still end its
// sprint, or the level would wait for it for ever.
TEST(Contacts, SprintOffTheWorldsEdgeEndsAsInTheWater) {
  RacerSceneBuilder b;
  b.Stand(0, 0).Stand(6, 0).Road(-10, 50, 20).End({0, 0, 45}).Podium(-2, 48).Podium(2, 48);
  b.ScoreBlock(0, 52).ScoreBlock(0, 90);
  b.objects[3]["pos"] = {0, 0, 5000};  // the water, far from the course
  RacerFixture f(b.Text());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  LogCapture log;
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState == RoleState::END_SPRINT; }, 400));
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState == RoleState::END; }, 600)) << "still falling";
  EXPECT_TRUE(log.Has("冲刺调入水中了 ScoreEnd:0"));
  EXPECT_EQ(p->scoreEndIndex, 0);
}

TEST(Contacts, SecondPlaceRunsToItsPodium) {
  RacerSceneBuilder b;
  b.Stand(0, 0).Stand(6, 0).Road(-10, 60, 20).End({0, 0, 45}).Podium(-2, 50).Podium(3, 50);
  RacerFixture f(b.Text());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  // Someone else is already through.
  Robot* r = f.AddRobot(8, 40);
  ASSERT_TRUE(r);
  r->transform()->setPosition(Vector3(0.5f, 0, 45));
  ASSERT_TRUE(f.RunUntil([&] { return r->rank == 1; }, 10));
  ASSERT_TRUE(f.RunUntil([&] { return p->rank > 0; }, 400));
  EXPECT_EQ(p->rank, 2);
  EXPECT_EQ(p->roleState, RoleState::END);
  f.Run(120);
  Vector3 pos = p->transform()->position();
  EXPECT_NEAR(pos.x, 3, 0.1f);
  EXPECT_NEAR(pos.z, 50, 0.1f);
  EXPECT_EQ(p->character->GetAnimatorState(), static_cast<int>(CharacterState::VICTORY));
}

// A long straight road with two stands, for the steering tests.
std::string SteeringTrack() {
  RacerSceneBuilder b;
  b.Stand(0, 0).Stand(6, 0).Road(-50, 80, 100).End({0, 0, 70}).Podium(-2, 75).Podium(2, 75);
  return b.Text();
}

TEST(Steering, DragOf540PixelsTurnsTheHeading60Degrees) {
  RacerFixture f(SteeringTrack());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  InputSample s;
  s.pointer = Vector2(200, 300);
  s.pointerDown = true;
  f.engine().input().Feed(s);
  f.Run(1);  // the press: nothing turns
  EXPECT_NEAR(Yaw(p->HeadingForward()), 0, 1e-3f);
  s.pointer = Vector2(740, 320);  // 540 px to the right (the vertical part does not count)
  f.engine().input().Feed(s);
  f.Run(1);
  EXPECT_NEAR(Yaw(p->HeadingForward()), 60, 0.01f);
  const float after1 = Yaw(p->transform()->forward());
  EXPECT_GT(after1, 1);
  EXPECT_LT(after1, 15) << "the facing eases towards the heading";
  f.Run(5);  // held still: no further turn of the heading
  EXPECT_NEAR(Yaw(p->HeadingForward()), 60, 0.01f);
  s.pointerDown = false;
  f.engine().input().Feed(s);
  f.Run(60);
  EXPECT_NEAR(Yaw(p->HeadingForward()), 60, 0.01f) << "releasing keeps the heading";
  EXPECT_NEAR(Yaw(p->transform()->forward()), 60, 0.5f);
  // Outside PLAY the drag is ignored.
  p->roleState = RoleState::WAIT;
  s.pointerDown = true;
  f.engine().input().Feed(s);
  f.Run(1);
  s.pointer = Vector2(100, 320);
  f.engine().input().Feed(s);
  f.Run(1);
  EXPECT_NEAR(Yaw(p->HeadingForward()), 60, 0.01f);
}

// The steering keys: a tap makes a small correction, a hold ramps up to the full
// rate, the same at any frame rate and for either key; the heading stays on release.
TEST(Steering, SteeringKeysTurnSlowlyAtFirstAndRampUpWhileHeld) {
  struct Case {
    float held, dt, axis;
    float minDegrees, maxDegrees;  // heading turned over the whole hold
  } cases[] = {
      {0.1f, 1 / 60.0f, 1, 1, 10},    {0.1f, 1 / 60.0f, -1, -10, -1}, {0.1f, 0.05f, 1, 1, 10},
      {0.1f, 0.1f, 1, 1, 10},         {0.25f, 1 / 60.0f, 1, 5, 20},   {0.5f, 1 / 60.0f, 1, 25, 60},
      {2.0f, 1 / 60.0f, 1, 240, 280}, {2.0f, 0.1f, -1, -280, -240},
  };
  for (const Case& c : cases) {
    RacerFixture f(SteeringTrack());
    Player* p = f.player();
    ASSERT_TRUE(p);
    f.Play();
    InputSample s;
    s.steerAxis = c.axis;
    f.engine().input().Feed(s);
    const int frames = static_cast<int>(std::lround(c.held / c.dt));
    float turned = 0, lastFrame = 0;
    Vector3 before = p->HeadingForward();
    for (int i = 0; i < frames; ++i) {
      f.engine().Frame(c.dt);
      const Vector3 now = p->HeadingForward();
      lastFrame = Mathf::DeltaAngle(Yaw(before), Yaw(now));
      turned += lastFrame;
      before = now;
    }
    const std::string what = std::to_string(c.held) + " s at dt " + std::to_string(c.dt);
    EXPECT_GE(turned, c.minDegrees) << what;
    EXPECT_LE(turned, c.maxDegrees) << what;
    EXPECT_NEAR(turned, c.axis * Player::KeySteerDegrees(c.held), 0.05f) << what;
    // A long hold ends at the full rate of 150 degrees a second.
    if (c.held > 1) {
      EXPECT_NEAR(lastFrame, c.axis * 150 * c.dt, 1e-3f) << what;
    }
    s.steerAxis = 0;
    f.engine().input().Feed(s);
    f.engine().Frame(c.dt);
    EXPECT_NEAR(Mathf::DeltaAngle(Yaw(before), Yaw(p->HeadingForward())), 0, 1e-3f) << what;
  }
}

}  // namespace
}  // namespace isle::test
