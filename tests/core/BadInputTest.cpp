// Levels played on bad input: saved values at the ends of their range, a start line
// with fewer than two stands, racer templates that are missing or cut short. Each
// must log what is wrong, play on as far as it can (or stop, when the level cannot
// be raced), and keep what was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "core/GameMgr.h"
#include "core/Global.h"
#include "core/LevelStart.h"
#include "core/MatchFixture.h"
#include "core/PlayerSaver.h"
#include "core/SaturatingAdd.h"
#include "platform/Log.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/Util.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;
using GameSaveData::PlayerSaver;
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(BadInputTest, SumsOfSavedAmountsStopAtTheEndsOfTheRange) {
  struct Case {
    int a, b, sum;
  } cases[] = {{1, 2, 3},     {kMax, 1, kMax},  {kMax - 10, 360, kMax}, {kMin, -1, kMin},
               {-50, 60, 10}, {kMax, kMin, -1}, {kMin + 5, -6, kMin},   {0, kMax, kMax}};
  for (const Case& c : cases) EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// A store altered from outside: the last level there is and a balance at the top
// or below zero (a debt reads as 0). Paying a rank and winning must neither wrap nor
// lose the level.
TEST(BadInputTest, LevelAndCoinsAtTheEndsOfTheRangePlayWithoutWrapping) {
  struct Case {
    int level, coin, coinAfterFirstPlace;
  } cases[] = {
      {kMax, kMax - 10, kMax}, {kMax, kMax, kMax}, {kMax - 1, -50, 60}, {3, kMin, 60}};  // a debt reads as 0
  for (const Case& c : cases) {
    SCOPED_TRACE("LevelId " + std::to_string(c.level) + ", Coin " + std::to_string(c.coin));
    MatchScene s(StandScene(2), c.level);
    ASSERT_TRUE(s.loaded());
    PlayerSaver::SetCoin(c.coin);
    const std::string scene = Global::Instance().GetNextLevelSceneName();
    const int number = std::stoi(scene);
    if (c.level < 6) {
      EXPECT_EQ(number, c.level);
    } else {
      EXPECT_TRUE(number >= 6 && number <= 25) << scene;
    }
    s.Prepare();
    ASSERT_NE(s.mgr().player, nullptr);
    EXPECT_EQ(s.mgr().GetRoleNum(), 2);
    s.mgr().AddRank(1, "Player", true);  // two racers: first place pays 60
    EXPECT_EQ(PlayerSaver::GetCoin(), c.coinAfterFirstPlace);
    s.mgr().GameOver(true);
    EXPECT_EQ(PlayerSaver::GetLevelId(), c.level == kMax ? kMax : c.level + 1);
    s.engine().RunFrames(10);
  }
  EXPECT_EQ(Util::ShortNum(-50), "-50");
}

// One stand: the player races alone, is paid as the only racer, and the level runs
// through the countdown to the race.
TEST(BadInputTest, StartLineWithOneStandRacesThePlayerAlone) {
  LogCapture log;
  MatchScene s(StandScene(1), 9);
  ASSERT_TRUE(s.loaded());
  s.Prepare();
  EXPECT_EQ(s.mgr().GetRoleNum(), 1);
  ASSERT_NE(s.mgr().player, nullptr);
  s.mgr().StartGame();
  ASSERT_TRUE(s.RunUntil([&] { return s.mgr().gameState == GameState::Play; }, 60 * 10));
  EXPECT_TRUE(s.mgr().robots.empty());
  EXPECT_EQ(s.mgr().GetCoinByRank(1), 60);
  EXPECT_EQ(s.mgr().player->roleState, RoleState::PLAY);
  s.engine().RunFrames(120);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

// A copy of the game's assets with one template replaced (empty text: removed).
class DamagedAssets {
 public:
  DamagedAssets(const std::string& templatePath, const std::string& text, bool remove = false) {
    fs::copy(GameAssetsDir() + "/templates", dir_.path() + "/templates", fs::copy_options::recursive);
    fs::copy(GameAssetsDir() + "/StaticData", dir_.path() + "/StaticData", fs::copy_options::recursive);
    fs::copy(GameAssetsDir() + "/animators", dir_.path() + "/animators", fs::copy_options::recursive);
    fs::create_directories(dir_.path() + "/audio");
    const std::string file = dir_.path() + "/templates/" + templatePath + ".json";
    if (remove)
      fs::remove(file);
    else
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
};

std::string Truncated(const std::string& templatePath) {
  std::ifstream in(GameAssetsDir() + "/templates/" + templatePath + ".json", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.substr(0, text.size() / 2);
}

// The start line of StandScene(4) on a level of four racers, built in an engine
// reading the damaged assets.
struct DamagedLevel {
  explicit DamagedLevel(const DamagedAssets& assets) : eng(TestEngineOptions{1, "", assets.path()}) {
    auto empty = [](const char* name) {
      return [name](World& w, Transform* parent) { return w.CreateObject(name, parent); };
    };
    eng->resources().RegisterTemplate("ui/StartUI", empty("StartUI"));
    eng->resources().RegisterTemplate("ui/BalanceUI", empty("BalanceUI"));
    PlayerSaver::SetLevelId(1);
    loaded = eng.LoadSceneText(StandScene(4));
  }
  GameMgr& mgr() { return *GameMgr::Instance(); }
  TestEngine eng;
  bool loaded = false;
};

// A racer template that is cut short, not JSON, missing, or without its racer: the
// level cannot be raced as made, so the game stops with one line naming the file
// (the player's at once, a robot's when the first robot is due), and the saved
// progress is untouched.
TEST(BadInputTest, BrokenRacerTemplateStopsTheGameWithOneLine) {
  struct Case {
    const char* path;
    const char* label;
    std::string text;
    bool remove;
    std::string error;  // prefix of the one error line
  } cases[] = {
      {"model/Robot", "truncated", Truncated("model/Robot"), false,
       "Template model/Robot could not be loaded from "},
      {"model/Robot", "not JSON", "robot", false, "Template model/Robot could not be loaded from "},
      {"model/Robot", "missing", "", true, "Template model/Robot could not be loaded from "},
      {"model/Player", "truncated", Truncated("model/Player"), false,
       "Template model/Player could not be loaded from "},
      {"model/Player", "no racer", R"({"name": "Player"})", false,
       "GameMgr: template model/Player has no Player racer; the game stops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.label);
    DamagedAssets assets(c.path, c.text, c.remove);
    LogCapture log;
    DamagedLevel level(assets);
    ASSERT_TRUE(level.loaded);
    PlayerSaver::SetCoin(40);
    level.eng->Frame();
    if (level.mgr().player) level.mgr().StartGame();
    // Frames stop at the failure; the limit turns a hang into a failed test.
    level.eng->RunFrames(60 * 20);
    EXPECT_TRUE(level.eng->failed());
    EXPECT_LT(level.eng->frameCount(), 60 * 20);
    ASSERT_EQ(log.CountLevel(LogLevel::Error), 1) << log.texts().back();
    std::string line;
    for (const auto& l : log.lines())
      if (l.level == LogLevel::Error) line = l.text;
    EXPECT_EQ(line.substr(0, c.error.size()), c.error);
    if (line.find("could not be loaded") != std::string::npos) {
      EXPECT_NE(line.find(assets.path() + "/templates/" + c.path + ".json: "), std::string::npos) << line;
    }
    EXPECT_EQ(PlayerSaver::GetLevelId(), 1);
    EXPECT_EQ(PlayerSaver::GetCoin(), 40);
  }
}

}  // namespace
}  // namespace isle::test
