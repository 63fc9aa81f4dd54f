// The autopilot plays a whole race of the test track through the real input path and
// reports it as one JSON line; the same seed plays the same race.
//
// Golden file: tests/racers/golden/RaceTrack_seed7.jsonl holds the expected line, and
// on its second line the race's position hash: every racer's position (in creation
// order) once each race second, from the first frame of play until the report,
// rounded to whole millimetres and folded into a 64-bit FNV-1a hash. So drift that
// keeps the rank, the frames and the seconds (a physics or navigation shortcut that
// moves a racer a little) still shows. Millimetres, not raw floats, so the release
// build and the unoptimised sanitizer build (scripts/test-sanitize) agree.
// After a deliberate change of the race rules, the track or the autopilot, update it:
//   ISLE_UPDATE_GOLDEN=1 build-<you>/tests/test_racers --gtest_filter='Autoplay.*'
// and review the diff of the golden file before committing it, then bump the
// simulation version (Autoplay.GoldenLinesBelongToTheSimulationVersion says how).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "core/SimulationVersion.h"
#include "devtools/Autopilot.h"
#include "platform/Object.h"
#include "racers/RacerScene.h"
#include "racers/Role.h"

namespace isle::test {
namespace {

const std::string kGolden = std::string(ISLE_TEST_ASSETS_DIR) + "/../racers/golden/RaceTrack_seed7.jsonl";

struct Played {
  std::vector<std::string> lines;
  bool finished = false;
  uint64_t positionHash = 14695981039346656037ull;  // FNV-1a offset basis: nothing hashed
  int positionSamples = 0;                          // race seconds hashed
  std::string HashLine() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(positionHash));
    return nlohmann::json{{"positionHash", hex}, {"samples", positionSamples}}.dump();
  }
};

// Folds every racer's position, in whole millimetres, into the hash.
void HashPositions(Played& out) {
  auto fold = [&out](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      out.positionHash ^= static_cast<uint64_t>(v >> (8 * i)) & 0xffu;
      out.positionHash *= 1099511628211ull;
    }
  };
  for (Role* r : scene::FindObjectsOfType<Role>(true)) {
    const Vector3 p = r->transform()->position();
    fold(std::llround(static_cast<double>(p.x) * 1000.0));
    fold(std::llround(static_cast<double>(p.y) * 1000.0));
    fold(std::llround(static_cast<double>(p.z) * 1000.0));
  }
  ++out.positionSamples;
}

Played PlayRaceTrack(uint64_t seed, float skill = 0.8f) {
  Played out;
  std::string text = RacerFixture::ReadFile(TestAssetsDir() + "/scenes/RaceTrack.json");
  TestEngine eng(TestEngineOptions{seed, "", ""});
  AutopilotOptions ao;
  ao.seed = seed;
  ao.levels = 1;
  ao.skill = skill;
  ao.emit = [&out](const std::string& line) { out.lines.push_back(line); };
  auto pilot = Autopilot::Install(eng.engine(), ao);
  // After the autopilot's input, before the frame: each 60th frame of play (a race
  // second at the headless 60 frames a second) until the level is reported.
  int64_t playFrames = 0;
  eng->AddPreFrameHook([&out, &playFrames, pilot] {
    GameMgr* mgr = GameMgr::Instance();
    if (pilot->done() || !mgr || mgr->gameState != GameState::Play) return;
    if (playFrames++ % 60 == 0) HashPositions(out);
  });
  if (!eng.LoadSceneText(text)) return out;
  eng->navigation().Build();
  out.finished = eng.RunUntil([&] { return pilot->done(); }, 60 * 60 * 6);
  return out;
}

TEST(Autoplay, PlaysTheTestTrackAndReportsOneLine) {
  Played a = PlayRaceTrack(7);
  ASSERT_TRUE(a.finished);
  ASSERT_EQ(a.lines.size(), 1u);
  nlohmann::json j = nlohmann::json::parse(a.lines[0]);
  EXPECT_EQ(j["level"], 1);
  EXPECT_EQ(j["racers"], 4);
  EXPECT_GE(j["rank"].get<int>(), 1);
  EXPECT_LE(j["rank"].get<int>(), 4);
  EXPECT_GT(j["coinsAfter"].get<int>(), j["coinsBefore"].get<int>());
  EXPECT_GT(j["frames"].get<int>(), 60 * 4) << "the start sequence alone takes over 3 s";
  ASSERT_TRUE(j["ranking"].is_array());
  bool playerListed = false;
  for (auto& r : j["ranking"]) playerListed = playerListed || r["player"].get<bool>();
  EXPECT_TRUE(playerListed);
  // The revive: 0 or 1, and the seconds raced after it (null without one).
  ASSERT_TRUE(j.contains("revives") && j.contains("secondsAfterRevive"));
  EXPECT_EQ(j["secondsAfterRevive"].is_null(), j["revives"] == 0);

  // Golden: the same seed prints the same line.
  if (std::getenv("ISLE_UPDATE_GOLDEN")) {
    std::ofstream(kGolden) << a.lines[0] << "\n" << a.HashLine() << "\n";
    GTEST_SKIP() << "golden file updated: " << kGolden;
  }
  std::ifstream g(kGolden);
  std::string expected, expectedHash;
  std::getline(g, expected);
  std::getline(g, expectedHash);
  EXPECT_EQ(a.lines[0], expected) << "update with ISLE_UPDATE_GOLDEN=1 after a deliberate change";
  EXPECT_GT(a.positionSamples, 10);
  EXPECT_EQ(a.HashLine(), expectedHash)
      << "the racers drifted; update with ISLE_UPDATE_GOLDEN=1 after a deliberate change";
}

// Replays are refused across simulation versions, so a change that alters the golden
// lines must bump kSimulationVersion (src/core/SimulationVersion.h). Each version
// names the golden file it was made with (FNV-1a of its bytes); after an update of the
// golden lines, bump the version and add its row with the hash this test prints.
TEST(Autoplay, GoldenLinesBelongToTheSimulationVersion) {
  const std::map<uint32_t, std::string> goldenBySimulationVersion = {
      {1, "fb6ee1028640c31f"}, {2, "fb6ee1028640c31f"}, {3, "1a63ce64d877436c"},
      {4, "1a63ce64d877436c"}, {5, "1a63ce64d877436c"},
  };
  std::ifstream g(kGolden, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(g)), std::istreambuf_iterator<char>());
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  const auto row = goldenBySimulationVersion.find(kSimulationVersion);
  ASSERT_NE(row, goldenBySimulationVersion.end())
      << "no row for simulation version " << kSimulationVersion << "; add {" << kSimulationVersion << ", \""
      << hex << "\"}";
  EXPECT_EQ(row->second, hex)
      << "the golden lines changed: bump kSimulationVersion in src/core/SimulationVersion.h "
         "to "
      << kSimulationVersion + 1 << " and add {" << kSimulationVersion + 1 << ", \"" << hex
      << "\"} to this table";
}

TEST(Autoplay, SameSeedSameLine) {
  Played a = PlayRaceTrack(11);
  Played b = PlayRaceTrack(11);
  ASSERT_EQ(a.lines.size(), 1u);
  ASSERT_EQ(b.lines.size(), 1u);
  EXPECT_EQ(a.lines[0], b.lines[0]);
  EXPECT_EQ(a.HashLine(), b.HashLine());
}

// On the test track the robots are quick: a sharp pilot wins two or three of these six
// seeds, a sloppier one often none.
TEST(Autoplay, WinsSomeAndLosesSome) {
  int wins = 0, losses = 0;
  for (uint64_t seed = 7; seed <= 12; ++seed) {
    Played p = PlayRaceTrack(seed, 1.0f);
    ASSERT_EQ(p.lines.size(), 1u) << "seed " << seed;
    nlohmann::json j = nlohmann::json::parse(p.lines[0]);
    if (j["rank"].get<int>() == 1)
      ++wins;
    else
      ++losses;
  }
  EXPECT_GT(wins, 0);
  EXPECT_GT(losses, 0);
}

// The program itself: `islepavers --headless --autoplay --levels 2` on an assets
// folder whose level scenes are the test track prints one JSON line per level on
// standard output (the log goes to standard error), the same twice for one seed.
std::string RunProgram(const std::string& assets, const std::string& data, int seed) {
  std::string cmd = std::string(ISLE_BINARY_DIR) +
                    "/src/app/islepavers --headless --autoplay --levels 2 --seed " + std::to_string(seed) +
                    " --assets " + assets + " --data-dir " + data + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(Autoplay, ProgramPrintsOneLinePerLevel) {
  namespace fs = std::filesystem;
  const fs::path exe = fs::path(ISLE_BINARY_DIR) / "src/app/islepavers";
  if (!fs::exists(exe)) GTEST_SKIP() << "build the islepavers target first";
  TempDir dir;
  const fs::path assets = fs::path(dir.path()) / "assets";
  fs::create_directories(assets / "scenes");
  for (const auto& e : fs::directory_iterator(GameAssetsDir()))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), assets / e.path().filename());
  fs::copy_file(fs::path(GameAssetsDir()) / "scenes/Boot.json", assets / "scenes/Boot.json");
  for (int i = 1; i <= 25; ++i)
    fs::copy_file(fs::path(TestAssetsDir()) / "scenes/RaceTrack.json",
                  assets / "scenes" / (std::to_string(i) + ".json"));

  std::string a = RunProgram(assets.string(), dir.path() + "/a", 5);
  std::string b = RunProgram(assets.string(), dir.path() + "/b", 5);
  EXPECT_EQ(a, b);
  std::istringstream lines(a);
  std::string line;
  int n = 0, expectedLevel = 1;
  while (std::getline(lines, line)) {
    nlohmann::json j = nlohmann::json::parse(line);
    ++n;
    // Levels follow the saved progress: a win goes on, a loss repeats the level.
    EXPECT_EQ(j["level"].get<int>(), expectedLevel);
    EXPECT_EQ(j["scene"].get<std::string>(), std::to_string(expectedLevel));
    if (j["win"].get<bool>()) ++expectedLevel;
  }
  EXPECT_EQ(n, 2);
}

}  // namespace
}  // namespace isle::test
