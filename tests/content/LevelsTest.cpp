// The level content: the committed scenes, skins and pictures are what the generators write,
// every level scene passes the level checker's layout checks, the checker catches
// broken layouts (stands and podiums off the road, score blocks out of a straight
// sprint's reach, racers that end below the ground), and the first level races.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/GameMgr.h"
#include "core/PlayerSaver.h"
#include "devtools/LevelChecker.h"
#include "platform/Json.h"
#include "platform/Navigation.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path ToolsDir() { return fs::path(GameAssetsDir()) / ".." / "tools"; }

// Runs a generator into a fresh folder and compares every file it writes with the
// committed one.
void ExpectGeneratorCurrent(const std::string& script, const fs::path& committed) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  TempDir tmp;
  const std::string cmd = "python3 \"" + (ToolsDir() / script).string() + "\" \"" + tmp.path() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  int files = 0;
  for (const auto& e : fs::directory_iterator(tmp.path())) {
    ++files;
    const fs::path mine = committed / e.path().filename();
    ASSERT_TRUE(fs::exists(mine)) << mine << " is not committed; run tools/" << script;
    EXPECT_EQ(ReadAll(e.path()), ReadAll(mine))
        << mine << " differs from tools/" << script << "; run it again";
  }
  EXPECT_GT(files, 0);
}

TEST(Generators, CommittedLevelsAreCurrent) {
  ExpectGeneratorCurrent("make_levels.py", fs::path(GameAssetsDir()) / "scenes");
}

TEST(Generators, CommittedSkinsAreCurrent) {
  ExpectGeneratorCurrent("make_skins.py", fs::path(GameAssetsDir()) / "templates" / "character");
}

TEST(Generators, CommittedPicturesAreCurrent) {
  ExpectGeneratorCurrent("make_pictures.py", fs::path(GameAssetsDir()) / "sprites" / "ui");
}

// Layout problems only: error lines from elsewhere in the game (a screen template
// still missing, say) are the checker's business, not the level's layout.
std::vector<std::string> LayoutProblems(const LevelReport& r) {
  std::vector<std::string> out;
  for (const auto& p : r.problems)
    if (p.rfind("error while loading:", 0) != 0) out.push_back(p);
  return out;
}

TEST(Levels, EverySceneValidates) {
  LevelCheckOptions options;
  options.races = false;
  for (int n = 1; n <= 25; ++n) {
    LevelReport r = CheckLevel(std::to_string(n), options);
    EXPECT_TRUE(r.loads) << "level " << n;
    const auto problems = LayoutProblems(r);
    EXPECT_TRUE(problems.empty()) << "level " << n << ": " << (problems.empty() ? "" : problems.front());
    EXPECT_EQ(r.racers, std::min((n - 1) / 2 + 4, n < 15 ? 8 : 10)) << "level " << n;
  }
}

TEST(Levels, TheFirstLevelRaces) {
  LevelCheckOptions options;
  options.robotSeeds = {1};
  options.pilotSeeds = {};
  LevelReport r = CheckLevel("1", options);
  EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
  EXPECT_EQ(r.robotRaces, 1);
  EXPECT_EQ(r.robotsStarted, 3);
  EXPECT_GT(r.robotsFinished, 0);
  EXPECT_GT(r.medianRaceTime, 5.0);
  EXPECT_LT(r.medianRaceTime, 60.0);
  EXPECT_EQ(r.offWorld, 0);
  // The start spawners lie straight ahead of the leftmost stands, where the player
  // stands: even a player who gives no input runs through them and finishes first.
  EXPECT_EQ(r.idleRanks, std::vector<int>{1});
  // Straight on from the left edge and the right edge a winner reaches the first
  // block; from the middle of the line all ten.
  EXPECT_EQ(r.sprintBlocks, (std::vector<int>{1, 10, 1}));
  EXPECT_GE(r.firstStopSeconds, 0.0);
  EXPECT_LE(r.firstStopSeconds, 5.0);

  // The machine-readable line carries the figures under their names.
  const auto j = nlohmann::json::parse(ReportJson(r));
  for (const char* key : {"level", "racers", "robotsRaced", "robotsFinishing", "medianRaceSeconds",
                          "finishSpreadSeconds", "autopilotWins", "idleBestRank", "offWorld",
                          "bricklessCrossings", "shortcutTakes", "straightSprintBlocks"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["level"], 1);
  EXPECT_EQ(j["robotsRaced"], 3);
  EXPECT_EQ(j["idleBestRank"], 1);
  EXPECT_EQ(j["straightSprintBlocks"], 1);
  EXPECT_EQ(ReportJson(r).find('\n'), std::string::npos);
}

// The whole checker on edited copies of level 1 in a copy of the assets folder.
class BrokenAssets : public ::testing::Test {
 public:
  TempDir tmp;
  nlohmann::json level;
  void SetUp() override {
    fs::copy(GameAssetsDir(), tmp.path(), fs::copy_options::recursive);
    level = nlohmann::json::parse(ReadAll(fs::path(tmp.path()) / "scenes" / "1.json"));
  }
  // The children of the finish area whose names start with prefix.
  std::vector<nlohmann::json*> FinishChildren(const std::string& prefix) {
    std::vector<nlohmann::json*> out;
    for (auto& o : level["objects"])
      if (o.value("name", "") == "LevelEnd")
        for (auto& c : o["children"])
          if (c.value("name", "").rfind(prefix, 0) == 0) out.push_back(&c);
    return out;
  }
  LevelReport Check(int robotSeeds) {
    std::ofstream(fs::path(tmp.path()) / "scenes" / "1.json") << level.dump();
    LevelCheckOptions options;
    options.assetsDir = tmp.path();
    options.robotSeeds.clear();
    for (int s = 1; s <= robotSeeds; ++s) options.robotSeeds.push_back(static_cast<uint64_t>(s));
    options.pilotSeeds = {};
    options.races = robotSeeds > 0;
    return CheckLevel("1", options);
  }
};

TEST_F(BrokenAssets, ScoreBlocksBesideTheSprintAreReachedByNoStraightRun) {
  for (nlohmann::json* b : FinishChildren("Score")) (*b)["pos"][0] = 30;
  const LevelReport r = Check(0);
  EXPECT_EQ(r.straightSprintBlocks(), 0);
  EXPECT_EQ(r.sprintBlocks, (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(r.ok());
}

TEST_F(BrokenAssets, RacersWalkingToPodiumsOverTheWaterEndOffTheWorld) {
  // Every podium stands beyond the island's side. The idle player wins level 1 and
  // sprints over the score blocks (which does not count); the robots walk to their
  // podiums and fall: all of them but at most one (the race stops a few seconds after
  // the last finish) must be reported below the ground.
  for (nlohmann::json* p : FinishChildren("Podium")) (*p)["pos"][0] = 16;
  const LevelReport r = Check(1);
  EXPECT_GT(r.robotsFinished, 1);
  EXPECT_GE(r.offWorld, r.robotsFinished - 1);
  EXPECT_LE(r.offWorld, r.robotsFinished);
  EXPECT_FALSE(r.ok());
  bool reported = false;
  for (const auto& p : r.problems)
    reported = reported || p.rfind("no road under a racer's whole footprint on podium stand 1 ", 0) == 0;
  EXPECT_TRUE(reported);
}

// The checker on broken copies of level 1: each edit must be reported.
class BrokenLevel : public ::testing::Test {
 public:
  nlohmann::json level = nlohmann::json::parse(ReadAll(fs::path(GameAssetsDir()) / "scenes" / "1.json"));

  nlohmann::json* Object(const std::string& name) {
    for (auto& o : level["objects"])
      if (o.value("name", "") == name) return &o;
    return nullptr;
  }
  void Remove(const std::string& name) {
    auto& objs = level["objects"];
    for (size_t i = 0; i < objs.size(); ++i)
      if (objs[i].value("name", "") == name) {
        objs.erase(i);
        return;
      }
    FAIL() << "no object " << name;
  }
  std::vector<std::string> Validate() {
    TestEngine eng;
    GameSaveData::PlayerSaver::SetLevelId(1);
    EXPECT_TRUE(eng.LoadSceneText(level.dump()));
    eng->navigation().Build();
    eng.RunUntil([] { return GameMgr::Instance() && GameMgr::Instance()->IsPrepared(); }, 10);
    return ValidateLoadedLevel(eng.engine());
  }
  static bool Has(const std::vector<std::string>& problems, const std::string& prefix) {
    for (const auto& p : problems)
      if (p.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

TEST_F(BrokenLevel, TheUntouchedLevelPasses) { EXPECT_EQ(Validate(), std::vector<std::string>{}); }

TEST_F(BrokenLevel, EachFaultIsReported) {
  struct Case {
    const char* what;
    std::function<void(BrokenLevel&)> edit;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"gap lane removed", [](BrokenLevel& b) { b.Remove("Lane1"); }, "no road path from stand"},
      {"four stands",
       [](BrokenLevel& b) {
         auto& stands = (*b.Object("LevelStart"))["children"][0]["children"];
         stands.erase(stands.begin() + 4, stands.end());
       },
       "start stands: 4 < 8"},
      {"water removed", [](BrokenLevel& b) { b.Remove("Water"); }, "no water"},
      {"brick outside a spawner",
       [](BrokenLevel& b) {
         b.level["objects"].push_back({{"name", "Loose"}, {"template", "model/Brick"}, {"pos", {0, 0, 5}}});
       },
       "brick at"},
      {"three score blocks",
       [](BrokenLevel& b) {
         auto& comp = (*b.Object("LevelEnd"))["components"][0]["scoreEnds"];
         comp.erase(comp.begin() + 3, comp.end());
       },
       "score blocks: 3 < 5"},
      {"spawner over water", [](BrokenLevel& b) { (*b.Object("BrickMaker1"))["pos"][0] = 40; },
       "no road under the brick"},
      // Centre on the road, part of the footprint over the water.
      {"podium on the island's rim",
       [](BrokenLevel& b) {
         for (auto& c : (*b.Object("LevelEnd"))["children"])
           if (c["name"] == "Podium3") c["pos"][0] = 9.8;
       },
       "no road under a racer's whole footprint on podium stand 4 (Podium3)"},
      {"stand on the island's rim",
       [](BrokenLevel& b) {
         const double rim = (*b.Object("StartIsland"))["components"][0]["size"][0].get<double>() / 2 - 0.2;
         (*b.Object("LevelStart"))["children"][0]["children"][7]["pos"][0] = rim;
       },
       "no road under a racer's whole footprint on start stand Stand7"},
  };
  for (const Case& c : cases) {
    BrokenLevel::level = nlohmann::json::parse(ReadAll(fs::path(GameAssetsDir()) / "scenes" / "1.json"));
    c.edit(*this);
    const auto problems = Validate();
    EXPECT_TRUE(Has(problems, c.expected)) << c.what << ": expected \"" << c.expected << "\"";
  }
}

}  // namespace
}  // namespace isle::test
