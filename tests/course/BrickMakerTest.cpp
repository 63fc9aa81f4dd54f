// Brick spawners: slots found at start, collection, refill timing on the tween
// clock, the loopTime guard and the double refill of a slot still pending.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "course/BrickMaker.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// A spawner with bricks B0..B3 in depth-first order (B2 under a grouping node),
// an inactive brick and an untagged child, neither of which becomes a slot.
std::string SpawnerScene(float loopTime) {
  return R"({"objects": [
    {"name": "Maker", "pos": [5, 0, 5], "components": [{"type": "BrickMaker", "loopTime": )" +
         std::to_string(loopTime) + R"(}],
     "children": [
       {"name": "B0", "tag": "Brick", "pos": [0, 0, 0]},
       {"name": "B1", "tag": "Brick", "pos": [1, 0, 0], "scale": [2, 2, 2]},
       {"name": "Group", "children": [
         {"name": "B2", "tag": "Brick", "pos": [2, 0, 0], "rot": [0, 90, 0]}]},
       {"name": "Hidden", "tag": "Brick", "active": false},
       {"name": "Sign"},
       {"name": "B3", "tag": "Brick", "pos": [3, 0, 0]}
     ]}
  ]})";
}

struct BrickMakerFixture : ::testing::Test {
  test::TestEngine engine;
  BrickMaker* maker = nullptr;

  void Load(float loopTime) {
    ASSERT_TRUE(engine.LoadSceneText(SpawnerScene(loopTime)));
    maker = engine->world().Find("Maker")->GetComponent<BrickMaker>();
    ASSERT_NE(maker, nullptr);
    engine->Frame();  // set-up runs before the first frame
  }
  GameObject* Brick(const std::string& path) { return engine->world().Find("Maker/" + path); }
  std::vector<std::string> BrickNames() {
    std::vector<std::string> names;
    for (Transform* t : maker->Bricks()) names.push_back(t->gameObject()->name);
    return names;
  }
  int BricksUnderMaker() {
    int n = 0;
    for (GameObject* go : engine->world().AllObjects())
      if (!go->IsDestroyed() && go->CompareTag("Brick") && go->transform().parent() == maker->transform())
        ++n;
    return n;
  }
};

TEST_F(BrickMakerFixture, SlotsAreActiveBricksInDepthFirstOrder) {
  Load(10);
  EXPECT_EQ(maker->SlotCount(), 4);
  EXPECT_EQ(maker->BrickCount(), 4);
  EXPECT_EQ(BrickNames(), (std::vector<std::string>{"B0", "B1", "B2", "B3"}));
  ASSERT_EQ(maker->BrickInfos().size(), 4u);
  EXPECT_EQ(maker->BrickInfos()[1].localScale, Vector3(2, 2, 2));
  EXPECT_NEAR(maker->BrickInfos()[2].localEulerAngles.y, 90, 1e-3f);
  EXPECT_EQ(maker->BrickInfos()[3].localPosition, Vector3(3, 0, 0));
}

TEST_F(BrickMakerFixture, CollBrickEmptiesTheSlotAndDestroysTheBrick) {
  Load(10);
  GameObject* b1 = Brick("B1");
  Ref<GameObject> handle(b1);
  maker->CollBrick(b1);
  EXPECT_FALSE(handle);
  EXPECT_EQ(maker->BrickCount(), 3);
  EXPECT_EQ(BrickNames(), (std::vector<std::string>{"B0", "B2", "B3"}));

  // A brick no slot holds is destroyed all the same; the slots do not change.
  GameObject* stray = engine->world().CreateObject("Stray", maker->transform());
  stray->tag = "Brick";
  Ref<GameObject> strayHandle(stray);
  maker->CollBrick(stray);
  EXPECT_FALSE(strayHandle);
  EXPECT_EQ(maker->BrickCount(), 3);

  for (const char* name : {"B0", "Group/B2", "B3"}) maker->CollBrick(Brick(name));
  EXPECT_EQ(maker->BrickCount(), 0);
  EXPECT_TRUE(maker->Bricks().empty());
}

TEST_F(BrickMakerFixture, CheckRefillsEmptySlotsFourHundredthsApartInSlotOrder) {
  Load(100);
  for (const char* name : {"B0", "Group/B2", "B3"}) maker->CollBrick(Brick(name));
  engine->Frame();  // release the collected bricks
  maker->CheckBrick();
  // Slot i of the k-th refill fills in the first frame whose clock reaches k x 0.04 s.
  int filledAt[4] = {-1, -1, -1, -1};
  for (int frame = 1; frame <= 12; ++frame) {
    engine->Frame();
    auto bricks = maker->Bricks();
    for (int slot = 0; slot < 4; ++slot) {
      bool occupied = false;
      for (Transform* t : bricks)
        if (t->localPosition() == maker->BrickInfos()[slot].localPosition) occupied = true;
      if (occupied && filledAt[slot] < 0) filledAt[slot] = frame;
    }
    // A slot emptied after the check waits for the next one.
    if (frame == 1) maker->CollBrick(Brick("B1"));
  }
  EXPECT_EQ(filledAt[0], 3);          // 0.04 s -> third frame (0.05 s)
  EXPECT_EQ(filledAt[2], 5);          // 0.08 s -> fifth frame (0.0833 s)
  EXPECT_EQ(filledAt[3], 8);          // 0.12 s -> eighth frame (0.1333 s)
  EXPECT_EQ(maker->BrickCount(), 3);  // B1 is still empty
  EXPECT_EQ(maker->SlotCount(), 4);
}

TEST_F(BrickMakerFixture, RefilledBrickTakesTheSlotPose) {
  Load(100);
  maker->CollBrick(Brick("Group/B2"));
  maker->CheckBrick();
  engine->RunFrames(4);
  ASSERT_EQ(maker->BrickCount(), 4);
  Transform* refill = maker->Bricks()[2];
  EXPECT_EQ(refill->parent(), maker->transform());  // a direct child, whatever the original's depth
  EXPECT_EQ(refill->gameObject()->tag, "Brick");
  EXPECT_EQ(refill->localPosition(), Vector3(2, 0, 0));
  EXPECT_NEAR(refill->localEulerAngles().y, 90, 1e-3f);
  EXPECT_EQ(refill->localScale(), Vector3(1, 1, 1));
}

TEST(BrickMakerLoop, TooSmallLoopTimeIsForcedToFiveSecondsWithOneError) {
  test::TestEngine engine;
  LogCapture log;
  ASSERT_TRUE(engine.LoadSceneText(SpawnerScene(0.5f)));
  auto* maker = engine->world().Find("Maker")->GetComponent<BrickMaker>();
  engine->Frame();
  EXPECT_FLOAT_EQ(maker->loopTime, 5);
  EXPECT_TRUE(log.Has("砖块制作器循环检测的时间太小，当前是0.5! 被强制设置为5秒"));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);

  maker->CollBrick(engine->world().Find("Maker/B0"));
  // The first check runs once makerTime reaches 5 s; the refill follows 0.04 s later.
  int frames = 0;
  while (maker->BrickCount() < 4 && frames < 600) {
    engine->Frame();
    ++frames;
  }
  float seconds = static_cast<float>(frames + 1) / 60.0f;  // + the set-up frame
  EXPECT_NEAR(seconds, 5.04f, 2.5f / 60.0f);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

TEST(BrickMakerLoop, SlotStillPendingAtTheNextCheckGetsASecondBrick) {
  // 30 empty slots: one check spreads them over 1.2 s, longer than loopTime (1 s), so
  // the last slots are scheduled again by the next check.
  test::TestEngine engine;
  std::string bricks;
  for (int i = 0; i < 30; ++i)
    bricks += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
              R"(", "tag": "Brick", "pos": [)" + std::to_string(i) + ", 0, 0]}";
  ASSERT_TRUE(engine.LoadSceneText(
      R"({"objects": [{"name": "Maker", "components": [{"type": "BrickMaker", "loopTime": 1}], "children": [)" +
      bricks + "]}]}"));
  auto* maker = engine->world().Find("Maker")->GetComponent<BrickMaker>();
  engine->Frame();
  for (Transform* t : maker->Bricks()) maker->CollBrick(t->gameObject());
  ASSERT_EQ(maker->BrickCount(), 0);
  engine->RunFrames(60 * 4);
  EXPECT_EQ(maker->BrickCount(), 30);
  int underMaker = 0;
  for (GameObject* go : engine->world().AllObjects())
    if (!go->IsDestroyed() && go->CompareTag("Brick") && go->transform().parent() == maker->transform())
      ++underMaker;
  EXPECT_GT(underMaker, 30);  // the earlier bricks of the twice-filled slots stay in the scene

  // An extra brick is no slot's, but can still be collected.
  GameObject* extra = nullptr;
  std::vector<Transform*> held = maker->Bricks();
  for (GameObject* go : engine->world().AllObjects()) {
    if (go->IsDestroyed() || !go->CompareTag("Brick") || go->transform().parent() != maker->transform())
      continue;
    if (std::find(held.begin(), held.end(), &go->transform()) == held.end()) extra = go;
  }
  ASSERT_NE(extra, nullptr);
  Ref<GameObject> handle(extra);
  maker->CollBrick(extra);
  EXPECT_FALSE(handle);
  EXPECT_EQ(maker->BrickCount(), 30);
}

}  // namespace
}  // namespace isle
