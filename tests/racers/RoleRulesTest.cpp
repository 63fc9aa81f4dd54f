// Racer rules that need no race: the basket grid, the hurt count, prop stacking, the
// skin fallback, the shortcut brick estimate, the robot's search sector.
#include <gtest/gtest.h>

#include "core/GameConst.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "racers/Character.h"
#include "racers/RacerScene.h"

namespace isle::test {
namespace {

// The road runs unbroken from z -10 to 60, past the finish at 50, so tests that run frames on it
// meet no gap that would make a racer pave or jump.
std::string FlatScene() {
  RacerSceneBuilder b;
  b.Stand(-2, 0).Stand(2, 0).Road(-10, 60).End({0, 0, 50}).Podium(-2, 55).Podium(2, 55);
  return b.Text();
}

TEST(BasketGrid, FillsRowsThenLayers) {
  // W 2, H 3: one layer of six at x -0.15 / 0.15, z -0.1 / 0.15 / 0.4; the seventh
  // starts the next layer 0.08 higher.
  struct Case {
    int n;
    Vector3 p;
  } cases[] = {{0, {-0.15f, 0, -0.1f}},     {1, {0.15f, 0, -0.1f}},     {2, {-0.15f, 0, 0.15f}},
               {3, {0.15f, 0, 0.15f}},      {4, {-0.15f, 0, 0.4f}},     {5, {0.15f, 0, 0.4f}},
               {6, {-0.15f, 0.08f, -0.1f}}, {13, {0.15f, 0.16f, -0.1f}}};
  for (const Case& c : cases) {
    // Brick 13 with width 2 and height 3: 13 / 6 gives layer 2, so y is 0.16; the remainder 1 is
    // the second column of the first row, so x is 0.15 and z is -0.1.
    Vector3 p = Role::BasketSlot(c.n, 2, 3);
    EXPECT_NEAR(p.x, c.p.x, 1e-5f) << "brick " << c.n;
    EXPECT_NEAR(p.y, c.p.y, 1e-5f) << "brick " << c.n;
    EXPECT_NEAR(p.z, c.p.z, 1e-5f) << "brick " << c.n;
  }
}

TEST(BasketGrid, AddedBricksSitInTheirSlotsUnderTheBasket) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p && p->character);
  Character* ch = p->character.get();
  // Fixing the grid here makes a layer six bricks whatever the model's own values are, so the
  // seventh brick (index 6) opens the second layer.
  ch->BasketWidth = 2;
  ch->BasketHeight = 3;
  for (int i = 0; i < 7; ++i) p->AddBrick();
  ASSERT_EQ(p->BrickCount(), 7);
  EXPECT_EQ(p->score, 7);
  GameObject* seventh = p->GetBricks()[6].get();
  // The slot is a position local to the basket, so the checks below hold only with the basket as
  // direct parent.
  EXPECT_EQ(seventh->transform().parent(), &ch->Basket->transform());
  Vector3 lp = seventh->transform().localPosition();
  EXPECT_NEAR(lp.y, 0.08f, 1e-5f);
  EXPECT_NEAR(lp.x, -0.15f, 1e-5f);
  EXPECT_EQ(seventh->transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(seventh->GetComponent<BoxCollider>()->enabled);
  EXPECT_EQ(ch->GetAnimatorState(), static_cast<int>(CharacterState::RUN_BRICK));
}

TEST(Hurt, CountTable) {
  // m = min(n, max(5, ceil(n x 0.3))), the product in single precision (50 -> 16).
  struct Case {
    // Up to 5 bricks all are lost, since the floor of 5 is capped by n. 17 is the first count here
    // whose share passes the floor: 5.1, rounded up to 6. In single precision 20 x 0.3 rounds to
    // exactly 6 and stays 6, but 50 x 0.3 lands just above 15 and rounds up to 16; computing in
    // double with a 0.3 literal would give 15.
    int n, m;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {10, 5}, {16, 5}, {17, 6}, {20, 6}, {50, 16}};
  for (const Case& c : cases) EXPECT_EQ(Role::HurtCount(c.n), c.m) << c.n << " bricks";
}

TEST(Props, TwoShoesExtendAndKeepTheLargerFactor) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  // The first pair is the stronger one, so the weaker second pair must add its 2 seconds without
  // lowering the factor to 1.3.
  p->UseProp(GameConst::PropShoes, 3, 1.8f);
  f.Run(60);  // one second of Play
  EXPECT_TRUE(p->isPropAccel);
  p->UseProp(GameConst::PropShoes, 2, 1.3f);
  EXPECT_NEAR(p->accelTotalTime, 5, 1e-5f);
  EXPECT_FLOAT_EQ(p->accelFactor, 1.8f);
  EXPECT_NEAR(p->accelTime, 1.0f, 0.02f);  // the elapsed time goes on
  EXPECT_TRUE(p->particleFlame->isPlaying());
  // One of the 5 seconds has passed, so four remain; the 5 extra frames keep the check clear of
  // rounding in the summed frame times.
  f.Run(4 * 60 + 5);
  EXPECT_FALSE(p->isPropAccel);
  EXPECT_FLOAT_EQ(p->accelFactor, 1);
  EXPECT_FALSE(p->particleFlame->isPlaying());
}

TEST(Props, SecondCloudOnlyExtends) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p && p->character);
  f.Play();
  p->UseProp(GameConst::PropCloud, 2);
  EXPECT_EQ(p->character->GetAnimatorState(), static_cast<int>(CharacterState::CLOUD_UP));
  EXPECT_TRUE(p->cloud->activeSelf());
  // Gravity is off for as long as the cloud lasts and must come back when it ends, which is
  // checked further down.
  EXPECT_FALSE(p->GetComponent<Rigidbody>()->useGravity);
  f.Run(45);  // the rising clip ends and raises its event
  EXPECT_EQ(p->character->GetAnimatorState(), static_cast<int>(CharacterState::CLOUD_STAND));
  p->UseProp(GameConst::PropCloud, 2);
  EXPECT_EQ(p->character->GetAnimatorState(), static_cast<int>(CharacterState::CLOUD_STAND))
      << "no second rise";
  EXPECT_NEAR(p->noBrickTotalTime, 4, 1e-5f);
  // The two clouds make 4 seconds in all, and 45 frames of them are already used, so 240 more
  // frames end well past the limit.
  f.Run(4 * 60);
  EXPECT_FALSE(p->isPropNoBrick);
  EXPECT_FALSE(p->cloud->activeSelf());
  EXPECT_TRUE(p->GetComponent<Rigidbody>()->useGravity);
  f.Run(45);  // the landing clip ends
  // With no bricks carried, the landing leads to the empty-handed run.
  EXPECT_EQ(p->character->GetAnimatorState(), static_cast<int>(CharacterState::RUN_EMPTY));
}

TEST(Props, BuffMayDoubleBricksAndScoreFollows) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p);
  f.Play();
  // The 100 seconds cannot run out here, because no frame runs while the bricks are added.
  p->UseProp(GameConst::PropBrickBuff, 100);
  LogCapture log;
  for (int i = 0; i < 40; ++i) p->AddBrick();
  // Each extra brick logs one line, so the log gives the exact number to add to the 40. Doubling
  // is a matter of chance, hence the wide bounds of 6 to 34 below rather than one fixed count.
  int doubled = log.Count("道具额外添加了一个砖块");
  EXPECT_GT(doubled, 5);
  EXPECT_LT(doubled, 35);
  EXPECT_EQ(p->BrickCount(), 40 + doubled);
  EXPECT_EQ(p->score, 40 + doubled);
}

TEST(Skin, OutOfRangeKeepsTheModel) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p && p->character);
  Character* before = p->character.get();
  LogCapture log;
  // The total is the first index past the end: the last valid skin is 23, and 24 must be refused
  // just like -1.
  p->ShowSkin(GameConst::SkinTotalCount);
  p->ShowSkin(-1);
  EXPECT_TRUE(log.Has("ShowSkin Error Skin:24"));
  EXPECT_TRUE(log.Has("ShowSkin Error Skin:-1"));
  EXPECT_EQ(p->character.get(), before);
}

TEST(Skin, ReplacesTheModelFacingForward) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p && p->character);
  Character* before = p->character.get();
  p->ShowSkin(0);
  ASSERT_TRUE(p->character);
  EXPECT_NE(p->character.get(), before);
  // The old model is read through a raw pointer after the swap, so ShowSkin may mark it destroyed
  // but must not have freed it by this point.
  EXPECT_TRUE(before->IsDestroyed());
  EXPECT_EQ(p->character->transform()->parent(), p->transform());
  // The model sits half a turn round in the racer's own space; a new skin has to be given the same
  // turn or it would run backwards.
  EXPECT_NEAR(p->character->transform()->localEulerAngles().y, 180, 1e-3f);
  EXPECT_EQ(p->character->GetAnimatorState(), static_cast<int>(CharacterState::RUN_EMPTY));
}

TEST(Character, CloudVisibilityByState) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p && p->character && p->cloud);
  Character* ch = p->character.get();
  ch->ShowAnimator(static_cast<int>(CharacterState::CLOUD_UP));
  EXPECT_TRUE(p->cloud->activeSelf());
  ch->ShowAnimator(static_cast<int>(CharacterState::CLOUD_STAND));
  EXPECT_TRUE(p->cloud->activeSelf());
  ch->ShowAnimator(static_cast<int>(CharacterState::JUMP));
  EXPECT_FALSE(p->cloud->activeSelf());
  // The state after the landing depends on the brick count at the moment of the call: none gives
  // the empty run, and the one brick added below gives the carrying run.
  ch->OnCloudDown();
  EXPECT_EQ(ch->GetAnimatorState(), static_cast<int>(CharacterState::RUN_EMPTY));
  p->AddBrick();
  ch->OnCloudDown();
  EXPECT_EQ(ch->GetAnimatorState(), static_cast<int>(CharacterState::RUN_BRICK));
}

TEST(RobotRules, ShortCutBrickEstimate) {
  RacerFixture f(FlatScene());
  f.Play();
  Robot* r = f.AddRobot(4, 0);
  ASSERT_TRUE(r);
  GameObject* sc = scene::Create("sc");
  // The brick count must exceed a limit that grows with the z scale: 5 fails and 6 passes at scale
  // 2, 15 fails and 16 passes at scale 3, ten more for one more unit. At scale 1 a robot with no
  // bricks at all may go.
  struct Case {
    float zScale;
    int bricks;
    bool ok;
  } cases[] = {{1, 0, true}, {2, 5, false}, {2, 6, true}, {3, 15, false}, {3, 16, true}};  // bricks only grow
  for (const Case& c : cases) {
    sc->transform().setLocalScale(Vector3(1, 1, c.zScale));
    while (r->BrickCount() < c.bricks) r->AddBrick();
    EXPECT_EQ(r->CanWalkShortCut(sc), c.ok) << "z scale " << c.zScale << ", " << c.bricks << " bricks";
  }
}

TEST(RobotRules, SearchSectorEdges) {
  // InArea is static and needs no racer; the fixture supplies the world in which the two objects
  // are created. The first stays at the origin, unrotated, so it looks along +z.
  RacerFixture f(FlatScene());
  GameObject* a = scene::Create("from");
  GameObject* b = scene::Create("to");
  // Exactly the radius away: outside; exactly half the angle off: inside.
  b->transform().setPosition(Vector3(0, 0, 10));
  EXPECT_FALSE(Robot::InArea(a->transform(), b->transform(), 90, 10));
  EXPECT_TRUE(Robot::InArea(a->transform(), b->transform(), 90, 10.01f));
  // The offset (5, 5) is 45 degrees off, half of 90, and about 7.07 away, so only the angle is at
  // its limit.
  b->transform().setPosition(Vector3(5, 0, 5));
  EXPECT_TRUE(Robot::InArea(a->transform(), b->transform(), 90, 10));
  // This is about 46.1 degrees off and still only 7.2 away, so the angle alone puts it outside.
  b->transform().setPosition(Vector3(5.2f, 0, 5));
  EXPECT_FALSE(Robot::InArea(a->transform(), b->transform(), 90, 10));
  // Directly behind at distance 3: being near is not enough.
  b->transform().setPosition(Vector3(0, 0, -3));
  EXPECT_FALSE(Robot::InArea(a->transform(), b->transform(), 90, 10));
}

TEST(RobotRules, AreaMaskBits) {
  RacerFixture f(FlatScene());
  f.Play();
  Robot* r = f.AddRobot(4, 0);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->isAreaOpen(31));
  EXPECT_FALSE(r->isAreaOpen(4));
  // Area 31 is the top bit of a 32-bit mask, the sign bit if the mask is signed, so the test
  // compares it with an unsigned constant and against zero rather than asking for a positive
  // value.
  EXPECT_NE(r->navMeshAgent->areaMask & 0x80000000u, 0u);
  r->SetAreaOpen(36, true);  // 36 mod 32 = 4
  EXPECT_TRUE(r->isAreaOpen(4));
  r->SetAreaOpen(4, false);
  EXPECT_FALSE(r->isAreaOpen(4));
  // Opening the shortcut area while the agent is stopped says so and plans anyway.
  r->SetRobotState(RobotNavState::WAIT);
  LogCapture log;
  r->SetAreaOpen(4, true);
  EXPECT_TRUE(log.Has("SetAreaOpen AREA_SHORTCUT Current is Shop AutoNav ?????"));
}

TEST(RobotRules, DebugSectorMesh) {
  RacerFixture f(FlatScene());
  f.Play();
  Robot* r = f.AddRobot(4, 0);
  ASSERT_TRUE(r);
  r->DrawAttackSector(*r->transform(), Vector3(4, 0, 0), 60, 10);
  GameObject* area = scene::Find("RobotAiArea");
  ASSERT_TRUE(area);
  MeshRenderer* mr = area->GetComponent<MeshRenderer>();
  ASSERT_TRUE(mr && mr->builtMesh());
  EXPECT_EQ(mr->builtMesh()->vertices.size(), 101u);  // the centre and 100 rim points
  // The triangles fan out from the centre: 100 rim points make 99 triangles, or 297 indices, which
  // is 3 x 101 - 6.
  EXPECT_EQ(mr->builtMesh()->indices.size(), 3u * 101 - 6);
  EXPECT_EQ(mr->color(), Color(1, 0, 0, 1));
  r->DrawAttackSector(*r->transform(), Vector3(4, 0, 0), 60, 10);  // reuses the object
  int areas = 0;
  for (GameObject* go : f.engine().world().AllObjects())
    areas += !go->IsDestroyed() && go->name == "RobotAiArea";
  EXPECT_EQ(areas, 1);
}

TEST(PlayerFlags, TestBrickNeverRunsOut) {
  // The player starts without bricks before a gap 20 units long, which it could cross only by
  // jumping if the flag did not keep it supplied.
  RacerSceneBuilder b;
  b.Stand(0, 0)
      .Stand(4, 0)
      .Road(-10, 20)
      .Lane(20, 40)
      .Road(40, 120)
      .End({0, 0, 110})
      .Podium(-2, 115)
      .Podium(2, 115);
  RacerFixture f(b.Text());
  Player* p = f.player();
  ASSERT_TRUE(p);
  p->testBrick = true;
  f.Play();
  LogCapture log;
  // z 45 lies beyond the gap's far edge at 40, so reaching it means the whole gap was crossed.
  ASSERT_TRUE(f.RunUntil([&] { return p->transform()->position().z > 45; }, 400));
  EXPECT_FALSE(log.Has("没有砖块，需要跳起"));
  EXPECT_EQ(p->roleState, RoleState::PLAY);
}

// The distance to the finish follows the finish point when its parent moves it.
TEST(Finish, ReachedWhenTheFinishAreaIsMovedToTheRacer) {
  RacerFixture f(FlatScene());
  Player* p = f.player();
  ASSERT_TRUE(p && f.mgr()->levelEnd);
  f.Play();
  f.Run(2);
  EXPECT_GT(p->disEnd, 40.0f);
  Transform& area = *f.mgr()->levelEnd->transform();
  // Only the parent moves. The finish point is its child with no offset of its own, so it ends up
  // 0.5 in front of the racer; a finish position cached at the start would still read more than
  // 40.
  area.setPosition(p->transform()->position() + Vector3(0, 0, 0.5f));
  f.Run(1);
  EXPECT_LT(p->disEnd, 1.0f);
  // Arrival is handled in the same frame that measures the short distance, so the racer has
  // already left PLAY.
  EXPECT_NE(p->roleState, RoleState::PLAY);
}

// The name label turns with the main camera, and with the next one when that camera
// loses its tag, goes away, or is switched off.
TEST(PlayerLabel, FacesTheMainCameraAndItsReplacements) {
  RacerSceneBuilder b;
  b.Stand(-2, 0).Stand(2, 0).Road(-10, 60).End({0, 0, 50}).Podium(-2, 55).Podium(2, 55);
  b.Object({{"name", "Cam1"},
            {"tag", "MainCamera"},
            {"rot", {10, 30, 0}},
            {"components", {{{"type", "Camera"}}}}});
  RacerFixture f(b.Text());
  Player* p = f.player();
  ASSERT_TRUE(p && p->nameCanvas);
  Transform& label = p->nameCanvas->transform();
  Camera* cam1 = f.engine().world().FindObjectOfType<Camera>();
  ASSERT_TRUE(cam1);
  // One frame has to run before each comparison, as the label takes its rotation during the frame.
  // At every check exactly one camera is tagged, active and enabled, and the two rotations differ
  // widely, so following the wrong one fails.
  auto facing = [&](Camera* cam) {
    f.Run(1);
    return Quaternion::Angle(label.rotation(), cam->transform()->rotation()) < 0.01f;
  };
  EXPECT_TRUE(facing(cam1));

  GameObject* go2 = scene::Create("Cam2");
  go2->transform().setEulerAngles(Vector3(0, -50, 0));
  auto* cam2 = go2->AddComponent<Camera>();
  cam1->gameObject()->tag = "Untagged";
  go2->tag = "MainCamera";
  EXPECT_TRUE(facing(cam2));

  // Untagged, the first camera is only the fallback: a tagged one comes first.
  cam1->gameObject()->tag = "MainCamera";
  go2->SetActive(false);
  EXPECT_TRUE(facing(cam1));
  go2->SetActive(true);
  // Here both cameras carry the tag and both objects are active; switching off the component alone
  // must be enough to pass the label on to the second.
  cam1->enabled = false;
  EXPECT_TRUE(facing(cam2));
  scene::Destroy(go2);
  cam1->enabled = true;
  EXPECT_TRUE(facing(cam1));
}

}  // namespace
}  // namespace isle::test
