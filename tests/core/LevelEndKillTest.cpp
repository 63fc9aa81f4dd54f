// A level's end is saved in one commit: the game plays one level headless with the
// autopilot and is killed with SIGKILL right before its first commit, then (from a
// fresh folder) right before its second, and so on until a run ends by itself. After
// every kill the store shows the level either not finished, or finished and paid;
// never paid and not finished (that would let the level be replayed and paid again).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

// Runs one level; the exit status as waitpid gives it.
int RunOneLevel(const std::string& dataDir, int seed, int killAtCommit) {
  const fs::path exe = fs::path(ISLE_BINARY_DIR) / "src/app/islepavers";
  pid_t pid = fork();
  if (pid == 0) {
    FILE* out = std::freopen("/dev/null", "w", stdout);
    FILE* err = std::freopen("/dev/null", "w", stderr);
    (void)out, (void)err;
    if (killAtCommit > 0) setenv("ISLE_PREFS_KILL_AT_COMMIT", std::to_string(killAtCommit).c_str(), 1);
    const std::string s = std::to_string(seed);
    execl(exe.c_str(), exe.c_str(), "--headless", "--autoplay", "--levels", "1", "--seed", s.c_str(),
          "--data-dir", dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(LevelEndKill, KillBeforeEveryCommitOfALevelLeavesItUnfinishedOrFinishedAndPaid) {
  ASSERT_TRUE(fs::exists(fs::path(ISLE_BINARY_DIR) / "src/app/islepavers"));
  struct Case {
    const char* label;
    int seed;
    int commits;  // of the whole run: the level's end, then the first place's sprint payout
  } cases[] = {{"first place, with the sprint", 2, 2}, {"second place", 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int k = 1;
    for (;; ++k) {
      SCOPED_TRACE("killed before commit " + std::to_string(k));
      ASSERT_LE(k, 20) << "the run never ended by itself";
      TempDir dir;
      const int status = RunOneLevel(dir.path(), c.seed, k);
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
      ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
      LogCapture log;
      PrefsStore store((fs::path(dir.path()) / "prefs.sqlite").string());
      EXPECT_TRUE(store.setAsidePath().empty());
      EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
      const int level = store.GetInt("LevelId", 1);
      const int coin = store.GetInt("Coin", 0);
      if (level == 1) {
        EXPECT_EQ(coin, 0) << "paid, but the level is not finished";
      } else {
        EXPECT_EQ(level, 2);
        EXPECT_GE(coin, 30) << "finished, but not paid";
      }
      if (!killed) {
        EXPECT_EQ(level, 2);
        break;
      }
    }
    EXPECT_EQ(k - 1, c.commits) << "commits before the run ended by itself";
  }
}

}  // namespace
}  // namespace isle::test
