// Crash safety of a whole game: the program plays headless with the autopilot and is
// killed with SIGKILL at random moments, twenty times in a row on one data folder.
// After every kill the store must open as it is (not set aside as damaged), and the
// progress it holds must not fall behind what the program had already reported:
// each result line is printed after the level's saves were committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

struct Reported {
  int level = 0;       // the last level reported finished
  bool win = false;    // whether it was won (the saved level then moved past it)
  int coinsAfter = 0;  // the balance the report gave
  bool any = false;
};

// The last complete result line of out (a kill may cut the final line short).
Reported LastReport(const fs::path& out) {
  Reported r;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("level")) continue;
    r.level = j["level"].get<int>();
    r.win = j["win"].get<bool>();
    r.coinsAfter = j["coinsAfter"].get<int>();
    r.any = true;
  }
  return r;
}

// Waits until out holds a complete result line; returns how long that took (zero when
// none came within limit).
std::chrono::milliseconds WaitForReport(const fs::path& out, std::chrono::milliseconds limit) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < limit) {
    if (LastReport(out).any)
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::chrono::milliseconds{0};
}

TEST(AutoplayKill, TwentyKillsAtRandomMomentsLoseNothingCommitted) {
  const fs::path exe = fs::path(ISLE_BINARY_DIR) / "src/app/islepavers";
  ASSERT_TRUE(fs::exists(exe)) << exe;
  TempDir dir;
  RandomSource rng(20261223);
  int reportedRuns = 0;
  std::chrono::milliseconds firstReport{0};
  Reported best;  // the furthest progress any run reported
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path out = fs::path(dir.path()) / ("out" + std::to_string(run) + ".jsonl");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FILE* f = std::freopen(out.c_str(), "w", stdout);
      FILE* e = std::freopen("/dev/null", "w", stderr);
      (void)f, (void)e;
      std::string seed = std::to_string(run + 1);
      execl(exe.c_str(), exe.c_str(), "--headless", "--autoplay", "--levels", "1000", "--seed", seed.c_str(),
            "--data-dir", dir.path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (run == 0) {
      // The first run measures how long this build on this machine takes to report a
      // level (a quarter of a second in a release build, many times that under the
      // sanitizers), so the later kills land before and after finished levels alike.
      firstReport = WaitForReport(out, std::chrono::seconds(120));
      ASSERT_GT(firstReport.count(), 0) << "no level was reported within two minutes";
    } else {
      const double share = rng.Range(0.05f, 4.0f);
      std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::milliseconds>(firstReport * share));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the program ended by itself";

    Reported r = LastReport(out);
    if (r.any) {
      ++reportedRuns;
      if (r.level > best.level || (r.level == best.level && r.win)) best = r;
    }
    LogCapture log;
    PrefsStore store((fs::path(dir.path()) / "prefs.sqlite").string());
    EXPECT_TRUE(store.setAsidePath().empty()) << "the store was found damaged";
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    if (best.any) {
      const int minLevel = best.win ? best.level + 1 : best.level;
      EXPECT_GE(store.GetInt("LevelId", 1), minLevel);
      // Coins only grow while the autopilot races (it never buys).
      EXPECT_GE(store.GetInt("Coin", 0), best.coinsAfter);
    }
  }
  // The kills must have landed both before and after finished levels to mean much.
  EXPECT_GE(reportedRuns, 2);
}

}  // namespace
}  // namespace isle::test
