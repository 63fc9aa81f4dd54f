// The camera rig's modes: waiting view, store glides (quick open and close), the
// game-start glide with per-component angles, follow, freeze on death, the turn to
// the finish and the score-block glide that ends following for good.
#include <gtest/gtest.h>

#include "core/GameMgr.h"
#include "core/LevelEnd.h"
#include "core/ScoreEnd.h"
#include "course/CameraMgr.h"
#include "platform/World.h"
#include "racers/Player.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A match controller, a player with its three camera anchors, a finish point and a
// score block, all with their own per-frame logic switched off: the test drives
// the game state and the player's state by hand.
struct CameraFixture : ::testing::Test {
  test::TestEngine engine;
  GameMgr* mgr = nullptr;
  Player* player = nullptr;
  CameraMgr* rig = nullptr;
  ScoreEnd* block = nullptr;
  GameObject* wait = nullptr;
  GameObject* store = nullptr;
  GameObject* visual = nullptr;

  void SetUp() override {
    World& w = engine->world();
    GameObject* mgrObj = w.CreateObject("GameMgr");
    mgr = mgrObj->AddComponent<GameMgr>();
    mgr->enabled = false;

    GameObject* racer = w.CreateObject("Player");
    racer->transform().setPosition({0, 0, 0});
    player = racer->AddComponent<Player>();
    player->enabled = false;
    wait = Anchor("WaitPoint", racer, {0, 4, -8}, {20, 350, 0});
    store = Anchor("StorePoint", racer, {3, 2, 4}, {10, 350, 0});
    visual = Anchor("VisualPoint", racer, {0, 6, -10}, {30, 10, 0});
    player->waitPoint = Ref<GameObject>(wait);
    player->storePoint = Ref<GameObject>(store);
    player->visualPoint = Ref<GameObject>(visual);
    mgr->player = Ref<Player>(player);

    GameObject* endObj = w.CreateObject("LevelEnd");
    auto* end = endObj->AddComponent<LevelEnd>();
    end->enabled = false;
    GameObject* endPoint = w.CreateObject("EndPoint");
    endPoint->transform().setPosition({40, 0, 100});
    end->endPoint = Ref<GameObject>(endPoint);
    mgr->levelEnd = Ref<LevelEnd>(end);

    GameObject* blockObj = w.CreateObject("ScoreBlock");
    block = blockObj->AddComponent<ScoreEnd>();
    block->visualPoint = Ref<GameObject>(Anchor("BlockView", blockObj, {5, 8, 120}, {40, 0, 0}));

    GameObject* cam = w.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({100, 100, 100});
    rig = cam->AddComponent<CameraMgr>();
  }

  GameObject* Anchor(const char* name, GameObject* parent, Vector3 pos, Vector3 euler) {
    GameObject* a = engine->world().CreateObject(name, &parent->transform());
    a->transform().setPosition(pos);
    a->transform().setEulerAngles(euler);
    return a;
  }
  Transform& Cam() { return rig->gameObject()->transform(); }
};

TEST_F(CameraFixture, WithoutAPlayerSetGameMgrLogsAndLeavesTheCamera) {
  LogCapture log;
  mgr->player = nullptr;
  rig->SetGameMgr(mgr);
  EXPECT_TRUE(log.Has("ERROR 111"));
  EXPECT_EQ(Cam().position(), Vector3(100, 100, 100));
  engine->RunFrames(3);  // no player: placement does nothing, silently
  EXPECT_EQ(Cam().position(), Vector3(100, 100, 100));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(CameraFixture, WaitingViewHoldsWhileTheGameWaits) {
  rig->SetGameMgr(mgr);
  ExpectNear(Cam().position(), wait->transform().position());
  ExpectNear(rig->originalAngles(), wait->transform().eulerAngles());
  ExpectNear(Cam().eulerAngles(), wait->transform().eulerAngles());
  player->gameObject()->transform().setPosition({20, 0, 0});  // anchors move away
  engine->RunFrames(10);
  ExpectNear(Cam().position(), {0, 4, -8});
}

TEST_F(CameraFixture, StoreGlideStartsFromTheWaitingViewAndDoesNotTurn) {
  rig->SetGameMgr(mgr);
  Vector3 angles = Cam().eulerAngles();
  Cam().setPosition({50, 50, 50});
  rig->MoveStoreNear();
  engine->Frame();
  ExpectNear(Cam().position(), wait->transform().position());  // the first frame shows the start
  int frames = 1;
  while (rig->isMoveStoreNear() && frames < 100) {
    engine->Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 40, 1);       // 2/3 s at 1.5 per second
  EXPECT_TRUE(rig->isStoreMove());  // stays set until the glide back is over
  // At (or, by the last step below 1, just short of) the store view.
  Vector3 p = Cam().position();
  EXPECT_LT(Vector3::Distance(p, store->transform().position()), 0.3f);
  ExpectNear(Cam().eulerAngles(), angles);
  // A store glide blocks the other modes, also in play.
  mgr->gameState = GameState::Play;
  engine->RunFrames(5);
  ExpectNear(Cam().position(), p);
}

TEST_F(CameraFixture, QuickStoreOpenAndCloseRetargetsTheRunningGlide) {
  rig->SetGameMgr(mgr);
  rig->MoveStoreNear();
  engine->RunFrames(12);  // part way out
  Vector3 partWay = Cam().position();
  rig->MoveStoreAway();
  EXPECT_TRUE(rig->isMoveStoreNear());  // the glide-out flag is served first
  EXPECT_TRUE(rig->isMoveStoreAway());
  engine->Frame();
  ExpectNear(Cam().position(), partWay);  // restarted from where the camera was
  EXPECT_TRUE(engine.RunUntil([&] { return !rig->isMoveStoreNear(); }, 100));
  EXPECT_TRUE(rig->isStoreMove());
  EXPECT_TRUE(rig->isMoveStoreAway());
  engine->Frame();  // the glide back finds its parameter at 1: lands on the waiting view
  EXPECT_FALSE(rig->isStoreMove());
  EXPECT_FALSE(rig->isMoveStoreAway());
  ExpectNear(Cam().position(), wait->transform().position(), 1e-4f);
}

TEST_F(CameraFixture, GameStartGlideTurnsPerComponentTheLongWayThenFollows) {
  rig->SetGameMgr(mgr);  // yaw 350
  mgr->gameState = GameState::Start;
  rig->MoveAway();        // to yaw 10: 340 degrees down, not 20 up
  engine->RunFrames(31);  // the 31st frame applies parameter 30/60
  EXPECT_NEAR(Cam().eulerAngles().y, 180, 0.5f);
  EXPECT_NEAR(Cam().eulerAngles().x, 25, 0.5f);
  EXPECT_TRUE(rig->isMoveStartGame());
  EXPECT_TRUE(engine.RunUntil([&] { return !rig->isMoveStartGame(); }, 60));
  engine->Frame();  // following now: exactly on the racing view
  ExpectNear(Cam().position(), visual->transform().position(), 1e-4f);
  ExpectNear(Cam().eulerAngles(), visual->transform().eulerAngles(), 1e-2f);
}

TEST_F(CameraFixture, PlayFollowsTheVisualPointHard) {
  rig->SetGameMgr(mgr);
  mgr->gameState = GameState::Play;
  player->roleState = RoleState::PLAY;
  // Running straight, then turning, then straight again: the camera keeps the turn.
  const float yaws[] = {0, 0, 20, 20, 35, 35, 0};
  for (int i = 0; i < 7; ++i) {
    player->gameObject()->transform().SetPositionAndRotation({0, 0, static_cast<float>(i) * 3},
                                                             Quaternion::Euler(0, yaws[i], 0));
    engine->Frame();
    ExpectNear(Cam().position(), visual->transform().position(), 1e-4f);
    EXPECT_LT(Quaternion::Angle(Cam().rotation(), visual->transform().rotation()), 0.05f) << "frame " << i;
  }
}

TEST_F(CameraFixture, DeathFreezesTheCameraAndAFinishTurnsItToTheEndPoint) {
  rig->SetGameMgr(mgr);
  mgr->gameState = GameState::Play;
  player->roleState = RoleState::PLAY;
  engine->Frame();
  Vector3 atDeath = Cam().position();
  Vector3 angles = Cam().eulerAngles();
  player->roleState = RoleState::DIE;
  player->gameObject()->transform().setPosition({0, -5, 10});
  engine->RunFrames(10);
  ExpectNear(Cam().position(), atDeath);
  ExpectNear(Cam().eulerAngles(), angles);

  player->roleState = RoleState::END;
  engine->RunFrames(120);
  ExpectNear(Cam().position(), atDeath);  // the position stays
  Vector3 toEnd = (Vector3{40, 0, 100} - atDeath).normalized();
  ExpectNear(Cam().forward(), toEnd, 1e-2f);
}

TEST_F(CameraFixture, ScoreBlockGlideReachesTheBlockInAThirdOfASecondAndStopsFollowing) {
  rig->SetGameMgr(mgr);
  mgr->gameState = GameState::Play;
  player->roleState = RoleState::END_SPRINT;
  engine->Frame();
  rig->MoveScoreEnd(block, 2.5f);
  EXPECT_FLOAT_EQ(rig->moveTotalTime(), 2.5f);
  engine->RunFrames(10);  // parameter 0.5: halfway
  Vector3 from = visual->transform().position();
  Vector3 to = block->visualPoint->transform().position();
  ExpectNear(Cam().position(), Vector3::Lerp(from, to, 0.5f), 1e-2f);
  engine->RunFrames(10);
  ExpectNear(Cam().position(), to, 1e-4f);
  ExpectNear(Cam().eulerAngles(), {40, 0, 0}, 1e-2f);
  // Whatever the player does now, the camera stays on the block.
  for (RoleState s : {RoleState::PLAY, RoleState::DIE, RoleState::END}) {
    player->roleState = s;
    player->gameObject()->transform().setPosition({9, 0, 9});
    engine->RunFrames(5);
    ExpectNear(Cam().position(), to, 1e-4f);
  }
  EXPECT_TRUE(rig->isMoveScoreEnd());
}

TEST_F(CameraFixture, MainFindsTheRigAndAGoneControllerStopsPlacement) {
  EXPECT_EQ(CameraMgr::Main(), rig);
  rig->SetGameMgr(mgr);
  mgr->gameState = GameState::Play;
  engine->world().Destroy(mgr->gameObject());
  engine->Frame();
  Vector3 p = Cam().position();
  player->gameObject()->transform().setPosition({30, 0, 0});
  engine->RunFrames(3);
  EXPECT_EQ(Cam().position(), p);
}

TEST_F(CameraFixture, PlayerWithoutAnchorsWarnsAndEveryModeHoldsStill) {
  LogCapture log;
  player->visualPoint = nullptr;
  player->waitPoint = nullptr;
  player->storePoint = nullptr;
  rig->SetGameMgr(mgr);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 3);
  EXPECT_EQ(Cam().position(), Vector3(100, 100, 100));
  rig->MoveStoreNear();
  engine->RunFrames(50);
  rig->MoveStoreAway();
  engine->RunFrames(50);
  mgr->gameState = GameState::Start;
  rig->MoveAway();
  engine->RunFrames(70);
  mgr->gameState = GameState::Play;
  engine->RunFrames(5);
  ExpectNear(Cam().position(), {100, 100, 100});
}

}  // namespace
}  // namespace isle
