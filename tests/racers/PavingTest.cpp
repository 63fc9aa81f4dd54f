// A racer running off the road, with the real physics: paving at the 0.08 s cadence
// and crossing with bricks, jumping and falling into the water without, and the
// player's single revive.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/GameConst.h"
#include "platform/Log.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "racers/RacerScene.h"
#include "screens/UIMgr.h"

namespace isle::test {
namespace {

// The player stands at z 0 facing +z; road to z 20, a 12-unit gap, road from z 32.
std::string GapScene() {
  RacerSceneBuilder b;
  b.Stand(0, 0)
      .Stand(4, 0)
      .Road(-10, 20)
      .Lane(20, 32)
      .Road(32, 120)
      .End({0, 0, 110})
      .Podium(-2, 115)
      .Podium(2, 115);
  return b.Text();
}

TEST(Paving, PavesAtTheCadenceAndCrosses) {
  RacerFixture f(GapScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  for (int i = 0; i < 10; ++i) p->AddBrick();
  f.Play();
  std::vector<int64_t> paveFrames;
  int last = p->BrickCount();
  bool everPaving = false;
  for (int i = 0; i < 300 && p->transform()->position().z < 40; ++i) {
    f.Run(1);
    if (p->playState == PlayState::PAVE_ROAD) everPaving = true;
    if (p->BrickCount() < last) paveFrames.push_back(f.engine().frameCount());
    last = p->BrickCount();
    EXPECT_NE(p->playState, PlayState::JUMP);
  }
  EXPECT_TRUE(everPaving);
  ASSERT_GE(paveFrames.size(), 2u) << "a 12-unit gap takes several bricks";
  // Decisions come every 5th frame (0.08 s at 1/60 s); a brick is laid on some of them.
  for (size_t i = 1; i < paveFrames.size(); ++i) EXPECT_EQ((paveFrames[i] - paveFrames[i - 1]) % 5, 0);
  const Vector3 pos = p->transform()->position();
  EXPECT_GT(pos.z, 38) << "crossed the gap";
  EXPECT_NEAR(pos.y, 0, 0.15f);
  EXPECT_EQ(p->roleState, RoleState::PLAY);
  EXPECT_EQ(p->playState, PlayState::RUN);
  // The paved bricks lie at height 0, scale 1, on the layer the probes look for.
  int paved = 0;
  for (GameObject* go : f.engine().world().AllObjects()) {
    if (go->IsDestroyed() || go->tag != "PaveBrick" || go->transform().parent()) continue;
    ++paved;
    EXPECT_NEAR(go->transform().position().y, 0, 1e-4f);
    EXPECT_EQ(go->transform().localScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(go->GetComponent<BoxCollider>()->enabled);
  }
  EXPECT_EQ(paved, static_cast<int>(paveFrames.size()));
}

TEST(Paving, WithoutBricksJumpsAndFallsIntoTheWater) {
  RacerFixture f(GapScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  LogCapture log;
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState != RoleState::PLAY; }, 400));
  EXPECT_TRUE(log.Has("没有砖块，需要跳起"));
  EXPECT_EQ(p->playState, PlayState::JUMP);
  EXPECT_EQ(p->roleState, RoleState::WAIT_REVIVE) << "the first fall waits for the revive decision";
  EXPECT_LT(p->transform()->position().y, -0.5f);
  EXPECT_TRUE(UIMgr::Instance()->HasUI("ReviveUI"));
}

TEST(Paving, TheSplashStartsFramesBeforeTheFallOpensTheReviveOffer) {
  RacerFixture f(GapScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  Transform* splashChild = p->transform()->Find("SplashFx");
  ASSERT_TRUE(splashChild);
  auto* splash = splashChild->gameObject()->GetComponent<ParticleEffect>();
  ASSERT_TRUE(splash);
  f.Play();
  int splashFrame = -1, frame = 0;
  ASSERT_TRUE(f.RunUntil(
      [&] {
        ++frame;
        if (splashFrame < 0 && splash->liveBursts() > 0) splashFrame = frame;
        return p->roleState == RoleState::WAIT_REVIVE;
      },
      400));
  // The offer covers the racer on the frame it meets the water: the splash must
  // already be under way, and meeting the water adds no second one.
  ASSERT_GE(splashFrame, 0) << "no splash before the revive offer";
  EXPECT_GE(frame - splashFrame, 6);
  EXPECT_LE(frame - splashFrame, 20);
  EXPECT_EQ(splash->liveBursts(), 1);
}

TEST(Paving, ReviveReturnsWithTwentyBricksAndASecondFallEndsTheGame) {
  RacerFixture f(GapScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState == RoleState::WAIT_REVIVE; }, 400));
  f.Run(2);
  const Vector3 hung = p->transform()->position();
  EXPECT_EQ(p->GetComponent<Rigidbody>(), nullptr) << "the racer hangs where it died";
  f.Run(30);
  EXPECT_NEAR(p->transform()->position().y, hung.y, 1e-4f);

  EXPECT_EQ(p->playState, PlayState::JUMP) << "it died in its jump";
  p->OnRevive();
  EXPECT_TRUE(p->isRevive);
  EXPECT_EQ(p->roleState, RoleState::PLAY);
  EXPECT_EQ(p->playState, PlayState::RUN) << "back on the road, running, not falling on";
  EXPECT_GE(p->transform()->position().y, 0.0f) << "on the road's surface";
  EXPECT_EQ(p->BrickCount(), 20);
  EXPECT_LT(p->transform()->position().z, 20.5f) << "back on the last road position";
  EXPECT_GT(p->transform()->position().z, 15.0f);
  p->OnRevive();  // a second call changes nothing
  EXPECT_EQ(p->BrickCount(), 20);

  // It now paves across; then a second fall (pushed over the water) ends the game.
  ASSERT_TRUE(f.RunUntil([&] { return p->transform()->position().z > 36; }, 300));
  EXPECT_EQ(p->roleState, RoleState::PLAY);
  LogCapture log;
  p->transform()->setPosition(Vector3(30, -2, 60));  // inside the water
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState == RoleState::DIE; }, 200));
  EXPECT_TRUE(log.Has("Player死亡了"));
  EXPECT_FALSE(f.mgr()->isWin);
  ASSERT_TRUE(f.mgr()->GetPlayerRank().has_value());
  EXPECT_EQ(f.mgr()->GetPlayerRank()->rank, f.mgr()->GetRoleNum());
}

// "Standing on top": the probe capsule also touches an island's side wall beside and
// below its top, which is neither road to stand on nor a place to land.
TEST(OnTop, ProbeTouchingTheSideWallBelowTheTopIsNotOnTop) {
  RacerFixture f(GapScene());  // road x -5..5, z -10..20, top at 0
  Player* p = f.player();
  ASSERT_TRUE(p);
  // A paved brick (top at 0) over the gap.
  GameObject* brick = scene::Instantiate("model/PaveBrick", Vector3(0, 0, 26), Quaternion::identity());
  ASSERT_TRUE(brick);
  struct Case {
    Vector3 at;
    GroundType ground;
    bool touches, onTop;
  } cases[] = {
      {{0, 0, 10}, GroundType::Road, true, true},               // standing on the island
      {{0, 0.15f, 10}, GroundType::Road, true, true},           // just above it, coming down
      {{0, -0.08f, 10}, GroundType::Road, true, true},          // sunk a little into it
      {{5.3f, -0.02f, 10}, GroundType::Road, true, true},       // over the edge, still level
      {{5.3f, -0.3f, 10}, GroundType::Road, true, false},       // beside the side wall, below the top
      {{0, -0.6f, 20.3f}, GroundType::Road, true, false},       // against the end wall, falling
      {{0, 0, 26}, GroundType::PaveBrick, true, true},          // on a paved brick
      {{0.8f, -0.4f, 26}, GroundType::PaveBrick, true, false},  // beside the brick, below it
      {{0, 0, 28.5f}, GroundType::PaveBrick, false, false},     // over water
  };
  for (const Case& c : cases) {
    p->transform()->setPosition(c.at);
    SCOPED_TRACE(c.at.ToString());
    EXPECT_EQ(p->IsOnGround(c.at, 0, c.ground, nullptr), c.touches);
    EXPECT_EQ(p->IsOnTopOf(c.at, c.ground), c.onTop);
  }
}

// A brickless racer that jumps and comes down against the far island's wall stays in
// the jump and falls into the water; it does not "land" on the wall and jump again.
TEST(OnTop, JumpEndsOnTopNotAgainstAWall) {
  RacerFixture f(GapScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  // Below the far island's top, touching its end wall (z 32), sliding along it.
  p->transform()->setPosition(Vector3(0, -0.2f, 31.75f));
  p->transform()->setForward(Vector3(1, 0, 0));
  ASSERT_TRUE(scene::Find("PlayerForward"));
  scene::Find("PlayerForward")->transform().setForward(Vector3(1, 0, 0));
  p->playState = PlayState::JUMP;
  LogCapture log;
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState != RoleState::PLAY; }, 300));
  EXPECT_EQ(p->roleState, RoleState::WAIT_REVIVE);
  EXPECT_EQ(p->playState, PlayState::JUMP);
  EXPECT_FALSE(log.HasPrefix("跳完了"));

  // Coming down on top of the island ends a jump.
  RacerFixture g(GapScene());
  Player* q = g.player();
  g.Play();
  q->transform()->setPosition(Vector3(0, 1.5f, 40));
  q->playState = PlayState::JUMP;
  LogCapture landed;
  ASSERT_TRUE(g.RunUntil([&] { return q->playState == PlayState::RUN; }, 120));
  EXPECT_TRUE(landed.HasPrefix("跳完了，在路上或者砖块上:"));
  EXPECT_NEAR(q->transform()->position().y, 0, 0.2f);

  // Taking off from a paved brick is no landing on it: one push, then the racer comes
  // down (on the brick, for another hop, or in the water), not a stack of pushes.
  RacerFixture h(GapScene());
  Player* r = h.player();
  h.Play();
  ASSERT_TRUE(scene::Instantiate("model/PaveBrick", Vector3(0, 0, 30), Quaternion::identity()));
  r->transform()->setPosition(Vector3(0, 0, 28.2f));
  r->playState = PlayState::PAVE_ROAD;
  LogCapture jumps;
  float top = 0;
  for (int i = 0; i < 20; ++i) {
    h.Run(1);
    top = std::max(top, r->transform()->position().y);
  }
  EXPECT_EQ(jumps.Count("没有砖块，需要跳起"), 1);
  EXPECT_LT(top, 0.5f);
}

// A racer sinking along a shore while touching the side wall: the revive point stays
// the last place it stood on top of the road, not a spot under the surface.
TEST(OnTop, RevivePointIsOnTopOfTheRoad) {
  RacerFixture f(GapScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  // Running along the island's edge (+z), then pushed over it, beside the wall.
  p->transform()->setPosition(Vector3(4.7f, 0, 0));
  f.Run(10);
  p->transform()->setPosition(Vector3(5.3f, -0.15f, p->transform()->position().z));
  ASSERT_TRUE(f.RunUntil([&] { return p->roleState == RoleState::WAIT_REVIVE; }, 400));
  p->OnRevive();
  const Vector3 at = p->transform()->position();
  EXPECT_GE(at.y, 0.0f) << "on the surface " << at.ToString();
  EXPECT_LT(at.x, 5.0f + 0.45f) << at.ToString();
}

TEST(Paving, CloudCrossesWithoutBricksOrJumping) {
  RacerFixture f(GapScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  p->UseProp(GameConst::PropCloud, 5);
  LogCapture log;
  ASSERT_TRUE(f.RunUntil([&] { return p->transform()->position().z > 36; }, 300));
  EXPECT_FALSE(log.Has("没有砖块，需要跳起"));
  EXPECT_EQ(p->roleState, RoleState::PLAY);
  EXPECT_EQ(p->BrickCount(), 0);
}

}  // namespace
}  // namespace isle::test
