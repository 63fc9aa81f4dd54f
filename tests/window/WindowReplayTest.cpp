// A race recorded in a real window (under a private Xvfb), whose frames take the
// measured frame times, replays headless to the same positions and result lines.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "app/Program.h"
#include "core/SimulationVersion.h"
#include "platform/Replay.h"
#include "window/XvfbDisplay.h"

namespace isle::test {
namespace {

TEST(WindowReplay, ARaceRecordedInAWindowReplaysHeadlessAsRecorded) {
  if (!std::filesystem::exists(ProgramPath())) GTEST_SKIP() << "islepavers is not built";
  XvfbDisplay xvfb;
  if (!xvfb.available()) GTEST_SKIP() << "Window tests need Xvfb: " << xvfb.why();
  TempDir dir;
  const std::string assets = MakeTrackAssets(dir.path());
  const std::string file = dir.path() + "/window.islereplay";
  // The autopilot taps start and steers through the window's input path; the frames
  // run at the window's measured frame times (no fixed step: not a screenshot run).
  std::ostringstream cmd;
  cmd << ProgramPath() << " --autoplay --frames 240 --seed 9 --window 270x480 --assets " << assets
      << " --data-dir " << dir.path() << "/data --record " << file << " >" << dir.path() << "/rec.out 2>"
      << dir.path() << "/rec.err";
  ASSERT_EQ(std::system(cmd.str().c_str()), 0) << ReadWhole(dir.path() + "/rec.err");
  ASSERT_EQ(ReadWhole(dir.path() + "/rec.err").find("running headless"), std::string::npos)
      << "no window opened";

  ReplayFile recorded;
  std::string why;
  ASSERT_TRUE(ReplayFile::Load(file, kSimulationVersion, recorded, why)) << why;
  ASSERT_EQ(recorded.frames.size(), 240u);
  std::set<uint32_t> steps;
  for (const ReplayFrame& f : recorded.frames) steps.insert(std::bit_cast<uint32_t>(f.dt));
  EXPECT_GT(steps.size(), 10u) << "the window's measured frame times, not one fixed step";
  EXPECT_EQ(recorded.frames.back().screen.x, 270.0f);
  EXPECT_FALSE(recorded.header.at("headless").get<bool>());

  const ProgramRun replay = RunGame(
      {"--headless", "--replay", file, "--assets", assets, "--data-dir", dir.path() + "/data"}, dir.path());
  EXPECT_EQ(replay.exitCode, 0) << replay.err;
  EXPECT_NE(replay.err.find("240 frames played as recorded"), std::string::npos) << replay.err;
  EXPECT_EQ(replay.out, ReadWhole(dir.path() + "/rec.out"));
}

}  // namespace
}  // namespace isle::test
