// Whole runs read back from the analytics store: a level played by the autopilot
// through the real screens (won, and given up as lost) records its mission and its
// events and nothing else; coin draws in the real store report on even counts only.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameMgr.h"
#include "core/PlayerSaver.h"
#include "devtools/Autopilot.h"
#include "platform/Navigation.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "screens/ScreenScene.h"
#include "screens/StartUI.h"
#include "screens/StoreUI.h"
#include "services/AnalyticsMgr.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

using GameSaveData::PlayerSaver;

// kind, subject and detail of every record after the first `skip`.
std::vector<std::string> Reports(size_t skip = 0) {
  std::vector<std::string> out;
  auto records = AnalyticsSdk::Records();
  for (size_t i = skip; i < records.size(); ++i)
    out.push_back(records[i].kind + " " + records[i].subject + " " + records[i].detail);
  return out;
}

bool HasMissionEnd() {
  for (const auto& r : AnalyticsSdk::Records())
    if (r.kind == "mission_completed" || r.kind == "mission_failed") return true;
  return false;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct PlayedLevel {
  bool finished = false;
  bool win = false;
  int64_t frames = 0;                // frames of the race, start screen to result
  int savedLevel = 0;                // the saved level afterwards
  std::vector<std::string> reports;  // after the three rows of the tracking start
};

// Boots analytics as the boot scene does, then lets the autopilot play the test
// track at the saved level `level`. A short time limit makes it give the level up.
PlayedLevel PlayLevel(int level, uint64_t seed, float timeLimit) {
  PlayedLevel out;
  TestEngine eng(TestEngineOptions{seed, "", ""});
  AnalyticsMgr::Init();
  const size_t boot = AnalyticsSdk::Records().size();
  EXPECT_EQ(boot, 3u);
  PlayerSaver::SetLevelId(level);
  AutopilotOptions ao;
  ao.seed = seed;
  ao.levels = 1;
  ao.levelTimeLimit = timeLimit;
  ao.rankingWait = 2.0f;
  ao.emit = [](const std::string&) {};
  auto pilot = Autopilot::Install(eng.engine(), ao);
  if (!eng.LoadSceneText(ReadText(TestAssetsDir() + "/scenes/RaceTrack.json"))) return out;
  eng->navigation().Build();
  out.finished = eng.RunUntil([&] { return pilot->done(); }, 60 * 60 * 3);
  if (!out.finished) return out;
  out.win = pilot->results().front().win;
  out.frames = pilot->results().front().frames;
  // The result screen reports as it opens, which may come a little after the finish.
  eng.RunUntil(HasMissionEnd, 60 * 10);
  for (int i = 0; i < 30; ++i) eng->Frame();
  out.reports = Reports(boot);
  out.savedLevel = PlayerSaver::GetLevelId();
  return out;
}

TEST(AnalyticsEndToEnd, WonLevelRecordsBeginCompletedAndItsLevelEvent) {
  PlayedLevel p = PlayLevel(7, 7, 300.0f);
  ASSERT_TRUE(p.finished);
  ASSERT_TRUE(p.win) << "the autopilot is expected to finish the test track with this seed";
  EXPECT_GT(p.frames, 60 * 4) << "a whole race, not a shortcut";
  EXPECT_EQ(p.reports, (std::vector<std::string>{"mission_begin 7 {}", "mission_completed 7 {}",
                                                 "event Level7 {\"Value\":\"7\"}"}));
  EXPECT_EQ(p.savedLevel, 8);
}

TEST(AnalyticsEndToEnd, LostLevelRecordsBeginAndFailedWithTheSameId) {
  PlayedLevel p = PlayLevel(7, 7, 2.0f);
  ASSERT_TRUE(p.finished);
  ASSERT_FALSE(p.win);
  EXPECT_EQ(p.reports, (std::vector<std::string>{"mission_begin 7 {}", "mission_failed 7 {\"cause\":\"\"}"}));
  EXPECT_EQ(p.savedLevel, 7);
}

TEST(AnalyticsEndToEnd, CoinDrawsReportOnEvenCountsOnly) {
  ScreenScene s;
  ASSERT_TRUE(s.loaded());
  ScreenScene::SetCollection({0}, {0});
  PlayerSaver::SetCoin(100000);
  s.Prepare();
  OpenScreen<StartUI>("StartUI")->onStoreClick();
  s.Frame();
  StoreUI* store = OpenScreen<StoreUI>("StoreUI");
  ASSERT_TRUE(store);
  const size_t before = AnalyticsSdk::Records().size();

  // Skin page, then the brick page: the page counters and the overall counter.
  store->OnDrawClick();
  EXPECT_EQ(Reports(before), std::vector<std::string>{});
  store->OnDrawClick();
  store->OnPageUnCheck(1);
  store->OnDrawClick();
  store->OnDrawClick();
  EXPECT_EQ(Reports(before),
            (std::vector<std::string>{
                "event LuckySkin2 {\"Value\":\"LuckySkin2\"}", "event Lucky2 {\"Value\":\"Lucky2\"}",
                "event LuckyBrick2 {\"Value\":\"LuckyBrick2\"}", "event Lucky4 {\"Value\":\"Lucky4\"}"}));

  // A draw that cannot start (too few coins) counts nothing and reports nothing.
  PlayerSaver::SetCoin(0);
  const size_t full = AnalyticsSdk::Records().size();
  store->OnDrawClick();
  store->OnDrawClick();
  EXPECT_EQ(Reports(full), std::vector<std::string>{});
  EXPECT_EQ(PlayerSaver::GetCoinBuy(), 4);
}

}  // namespace
}  // namespace isle::test
