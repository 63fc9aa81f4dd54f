// Replays of the program itself: a recorded autoplay of five levels plays back to the
// same result lines, byte for byte, and the same position hash, without touching the
// saved data; a replay whose input was changed is caught going otherwise; a broken
// file is refused before anything is played.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/Program.h"
#include "core/SimulationVersion.h"
#include "platform/Replay.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

// Every file of a folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = ReadWhole(e.path().string());
  return out;
}

// The hash named by "... position hash <hex>)" in the log.
std::string LoggedHash(const std::string& err) {
  std::smatch m;
  return std::regex_search(err, m, std::regex("position hash ([0-9a-f]{16})")) ? m[1].str() : "";
}

// An assets folder whose level scenes are all the test track (short races), and a
// recorded autoplay on it.
class ReplayProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ProgramPath())) GTEST_SKIP() << "build the islepavers target first";
    MakeTrackAssets(dir_.path());
  }
  // Records an autoplay of this many levels into File(); its run.
  void Record(int levels) {
    recorded_ = RunGame({"--headless", "--autoplay", "--levels", std::to_string(levels), "--seed", "5",
                         "--skill", "0.4", "--assets", Assets(), "--data-dir", Data(), "--record", File()},
                        dir_.path());
    ASSERT_EQ(recorded_.exitCode, 0) << recorded_.err;
  }
  std::string Assets() const { return dir_.path() + "/assets"; }
  std::string Data() const { return dir_.path() + "/data"; }
  std::string File() const { return dir_.path() + "/run.islereplay"; }
  ProgramRun Replay(const std::string& file) const {
    return RunGame({"--headless", "--replay", file, "--assets", Assets(), "--data-dir", Data()}, dir_.path());
  }

  TempDir dir_;
  ProgramRun recorded_;
};

TEST_F(ReplayProgram, AutoplayOfFiveLevelsReplaysToTheSameLinesAndPositionsWithoutTouchingTheSave) {
  ASSERT_NO_FATAL_FAILURE(Record(5));
  int lines = 0;
  for (char c : recorded_.out) lines += c == '\n';
  ASSERT_EQ(lines, 5) << recorded_.out;
  const std::string hash = LoggedHash(recorded_.err);
  ASSERT_FALSE(hash.empty()) << recorded_.err;
  const auto saved = Contents(Data());

  const ProgramRun replay = Replay(File());
  EXPECT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_EQ(replay.out, recorded_.out);
  EXPECT_EQ(LoggedHash(replay.err), hash);
  EXPECT_EQ(Contents(Data()), saved) << "a replay must leave the player's data folder as it was";
  // A compact file: a small header and a few bytes a second of play.
  EXPECT_LT(fs::file_size(File()), 40'000u);
}

TEST_F(ReplayProgram, AReplayWhoseInputWasChangedIsCaughtGoingOtherwise) {
  ASSERT_NO_FATAL_FAILURE(Record(2));
  ReplayFile file;
  std::string why;
  ASSERT_TRUE(ReplayFile::Load(File(), kSimulationVersion, file, why)) << why;
  // The finger lifted for a stretch of the middle of the run: no steering there.
  const size_t n = file.frames.size();
  int lifted = 0;
  for (size_t i = n / 3; i < n / 2; ++i) {
    lifted += file.frames[i].input.pointerDown;
    file.frames[i].input.pointerDown = false;
  }
  ASSERT_GT(lifted, 100);
  const std::string changed = dir_.path() + "/changed.islereplay";
  ASSERT_TRUE(file.Save(changed, why)) << why;
  const ProgramRun replay = Replay(changed);
  EXPECT_EQ(replay.exitCode, 1) << replay.err;
  EXPECT_TRUE(replay.err.find("went otherwise") != std::string::npos ||
              replay.err.find("differ from the recorded") != std::string::npos)
      << replay.err;
}

TEST_F(ReplayProgram, ABrokenFileIsRefusedBeforeAnythingIsPlayed) {
  ASSERT_NO_FATAL_FAILURE(Record(1));
  const std::string good = ReadWhole(File());
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  std::string otherSim = good;
  otherSim[12] = static_cast<char>(otherSim[12] + 1);
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() * 2 / 3), "refused: truncated"},
      {"another simulation version", otherSim, "refused: recorded with simulation version"},
      {"damaged", good.substr(0, 36) + std::string(good.size() - 36, 'x'), "refused: damaged"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.path() + "/broken.islereplay";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    const ProgramRun replay = Replay(path);
    EXPECT_EQ(replay.exitCode, 1) << c.what;
    EXPECT_EQ(replay.out, "") << c.what << ": no result line of a refused replay";
    EXPECT_NE(replay.err.find(c.message), std::string::npos) << c.what << ": " << replay.err;
    EXPECT_NE(replay.err.find(path), std::string::npos) << c.what << ": the message names the file";
  }
  const ProgramRun missing = Replay(dir_.path() + "/none.islereplay");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot be read"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace isle::test
