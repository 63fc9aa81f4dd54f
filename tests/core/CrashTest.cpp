// A process killed in the middle of saving loses nothing it was told was written:
// a child writes coins and counters through PlayerSaver in a loop and reports each
// finished round on a pipe; the parent kills it with SIGKILL and reads the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/PlayerSaver.h"
#include "core/SettingSaver.h"
#include "platform/Prefs.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using GameSaveData::PlayerSaver;
using GameSaveData::SettingSaver;

// Written once before the loop, then each round writes every counter to the
// round's number, in this order.
void (*const kCounterSetters[])(int) = {PlayerSaver::SetCoin,          PlayerSaver::SetLevelId,
                                        PlayerSaver::SetCoinBuy,       PlayerSaver::SetCoinBuySkin,
                                        PlayerSaver::SetCoinBuyBrick,  PlayerSaver::SetAdDraw,
                                        PlayerSaver::SetAdBalanceAward};
int (*const kCounterGetters[])() = {PlayerSaver::GetCoin,          PlayerSaver::GetLevelId,
                                    PlayerSaver::GetCoinBuy,       PlayerSaver::GetCoinBuySkin,
                                    PlayerSaver::GetCoinBuyBrick,  PlayerSaver::GetAdDraw,
                                    PlayerSaver::GetAdBalanceAward};

[[noreturn]] void ChildWrites(const std::string& dataDir, int fd) {
  {
    test::TestEngine engine({.seed = 1, .dataDir = dataDir, .assetsDir = {}});
    PlayerSaver::SetName("Crash 测试");
    PlayerSaver::SetSkins({0, 5, 12});
    SettingSaver::SetAudioOpen(false);
    int zero = 0;
    if (write(fd, &zero, sizeof zero) != sizeof zero) _exit(2);
    for (int round = 1;; ++round) {
      for (auto set : kCounterSetters) set(round);
      if (write(fd, &round, sizeof round) != sizeof round) _exit(2);
    }
  }
}

TEST(CrashTest, EveryAcknowledgedWriteSurvivesSigkill) {
  test::TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    ChildWrites(dir.path(), fds[1]);
  }
  close(fds[1]);
  // Let it get well into the loop, then kill it at an arbitrary moment.
  int acked = -1, value = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (acked < 200 && std::chrono::steady_clock::now() < deadline) {
    if (read(fds[0], &value, sizeof value) != sizeof value) break;
    acked = value;
  }
  ASSERT_GE(acked, 1) << "the child never finished a round";
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // Rounds reported after the parent stopped reading are acknowledged too.
  while (read(fds[0], &value, sizeof value) == sizeof value) acked = value;
  close(fds[0]);

  LogCapture log;
  test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
  EXPECT_TRUE(engine->prefs().setAsidePath().empty()) << "the store was damaged";
  EXPECT_EQ(PlayerSaver::GetName(), "Crash 测试");
  EXPECT_EQ(PlayerSaver::GetSkins(), (std::vector<int>{0, 5, 12}));
  EXPECT_FALSE(SettingSaver::IsAudioOpen());
  // Each counter holds the last acknowledged round or the one in flight; written in
  // order, so a later counter is never ahead of an earlier one.
  int previous = acked + 1;
  for (size_t i = 0; i < std::size(kCounterGetters); ++i) {
    int v = kCounterGetters[i]();
    EXPECT_GE(v, acked) << "counter " << i;
    EXPECT_LE(v, previous) << "counter " << i;
    previous = v;
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace isle
