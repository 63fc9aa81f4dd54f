// The level-to-scene rule and its generator, and the process-wide service base.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/Global.h"
#include "core/PlayerSaver.h"
#include "core/SceneMgr.h"
#include "core/SeededRandom.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using GameSaveData::PlayerSaver;

struct LevelSceneTest : ::testing::Test {
  test::TestEngine engine;
  LogCapture log;
  std::string SceneFor(int level) {
    PlayerSaver::SetLevelId(level);
    return Global::Instance().GetNextLevelSceneName();
  }
};

TEST_F(LevelSceneTest, EveryListedLevelGivesItsScene) {
  // Levels 1 to 40 in order, as every player meets them.
  const char* expected[] = {"1",  "2",  "3",  "4",  "5",  "17", "18", "12", "13", "7",
                            "8",  "22", "23", "17", "18", "19", "13", "14", "8",  "9",
                            "23", "24", "18", "19", "13", "14", "15", "9",  "10", "24",
                            "25", "19", "20", "14", "15", "16", "10", "11", "25", "6"};
  for (int level = 1; level <= 40; ++level) EXPECT_EQ(SceneFor(level), expected[level - 1]) << level;
  // Far levels, including the first whose seed wraps to a negative value.
  struct Case {
    int level;
    const char* scene;
  } far[] = {{100, "17"}, {1000, "15"}, {2174, "19"}, {2175, "15"}};
  for (const Case& c : far) EXPECT_EQ(SceneFor(c.level), c.scene) << c.level;
}

TEST_F(LevelSceneTest, LogsTheLevelAndRepeatsForTheSameLevel) {
  PlayerSaver::SetLevelId(2175);
  std::string first = Global::Instance().GetNextLevelSceneName();
  std::string second = Global::Instance().GetNextLevelSceneName();
  EXPECT_EQ(first, second);
  EXPECT_EQ(log.Count("当前的关卡是:2175"), 2);
}

TEST_F(LevelSceneTest, ScenesOfLaterLevelsStayInSixToTwentyFive) {
  // Includes the extremes of the seed product's wrap-around.
  for (int level : {6, 2173, 2174, 2175, 2176, 100000, 2147483647, 1 << 30}) {
    int scene = std::stoi(Global::SceneNameForLevel(level));
    EXPECT_GE(scene, 6) << level;
    EXPECT_LE(scene, 25) << level;
  }
}

TEST_F(LevelSceneTest, LevelBelowOnePlaysLevelOnesSceneWithAWarning) {
  for (int level : {0, -1, -2147483647 - 1}) {
    log.Clear();
    EXPECT_EQ(SceneFor(level), "1") << level;
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << level;
  }
}

TEST(SeededRandomTest, SameSeedSameSequenceAndExtremeSeedsAreValid) {
  SeededRandom a(987654), b(987654);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(a.Next(), b.Next());
  // The smallest 32-bit value has no absolute value; it is treated as the largest.
  SeededRandom min(-2147483647 - 1), max(2147483647);
  for (int i = 0; i < 100; ++i) {
    int32_t r1 = min.Next(), r2 = max.Next();
    EXPECT_EQ(r1, r2);
    EXPECT_GE(r1, 0);
    EXPECT_LT(r1, 2147483647);
  }
  // A negative seed behaves like its absolute value.
  SeededRandom neg(-12345), pos(12345);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(neg.Next(), pos.Next());
}

struct Probe : SingletonProvider<Probe> {
  Probe() { ++constructed; }
  static inline std::atomic<int> constructed{0};
};

TEST(SingletonTest, SameInstanceEveryTimeAndFromEveryThread) {
  EXPECT_EQ(&Global::Instance(), &Global::Instance());
  EXPECT_EQ(&SceneMgr::Instance(), &SceneMgr::Instance());
  // First creation under contention still yields one object.
  std::vector<std::thread> threads;
  std::vector<Probe*> seen(8, nullptr);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = &Probe::Instance(); });
  for (auto& t : threads) t.join();
  for (Probe* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(Probe::constructed.load(), 1);
}

TEST(SingletonTest, GlobalOutlivesEnginesAndScenes) {
  Global* before = nullptr;
  {
    test::TestEngine e1;
    before = &Global::Instance();
  }
  test::TestEngine e2;
  EXPECT_EQ(&Global::Instance(), before);
}

}  // namespace
}  // namespace isle
