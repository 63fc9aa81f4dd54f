// Store faults that are not damage, each caused for real: a full disk (a small tmpfs),
// a read-only folder (a read-only mount, which stops root too), a lock held by
// another connection, a data folder that is a file. The file is never set aside or
// changed; the game plays on with what it could read; the next write after the fault
// is gone saves the changes, and only the keys this process changed.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "support/FaultFolder.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool LogMentions(const LogCapture& log, LogLevel level, const std::string& a, const std::string& b) {
  for (const auto& line : log.lines())
    if (line.level == level && line.text.find(a) != std::string::npos &&
        line.text.find(b) != std::string::npos)
      return true;
  return false;
}

bool AnythingSetAside(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().find("damaged") != std::string::npos) return true;
  return false;
}

// A player's progress as an earlier run leaves it: closed cleanly, or killed
// mid-run (its write-ahead log and index still beside the file).
void WriteProgress(const std::string& path, bool killed) {
  auto write = [&](PrefsStore& store) {
    store.SetInt("LevelId", 17);
    store.SetInt("Coin", 500);
    store.SetString("Name", "Ада");
  };
  if (!killed) {
    PrefsStore store(path);
    write(store);
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    write(*new PrefsStore(path));  // the store is never closed:
    _exit(0);                      // the process ends as if killed
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(fs::exists(path + "-wal"));
}

struct Progress {
  int level, coin;
  std::string name;
};
Progress ReadProgress(const std::string& path) {
  PrefsStore store(path);
  return {store.GetInt("LevelId", 1), store.GetInt("Coin", 0), store.GetString("Name", "Player")};
}

TEST(PrefsFaultTest, FullDiskKeepsTheFilePlaysOnAndSavesOnceThereIsRoom) {
  struct Case {
    const char* label;
    bool fullAtStart;  // full before the store opens, or filling up during play
  } cases[] = {{"full before the start", true}, {"fills up during play", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::FaultFolder disk(256 * 1024);
    if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
    const std::string path = disk.path() + "/prefs.sqlite";
    WriteProgress(path, false);
    const std::string before = ReadAll(path);
    if (c.fullAtStart) disk.Fill();
    LogCapture log;
    {
      PrefsStore store(path);
      if (!c.fullAtStart) disk.Fill();
      EXPECT_TRUE(store.setAsidePath().empty());
      EXPECT_EQ(store.GetInt("LevelId", 1), 17);
      EXPECT_EQ(store.GetInt("Coin", 0), 500);
      // A level won and paid on the full disk.
      store.SetInt("Coin", 540);
      store.SetInt("LevelId", 18);
      EXPECT_EQ(store.GetInt("Coin", 0), 540);
      EXPECT_EQ(store.GetInt("LevelId", 1), 18);
      EXPECT_TRUE(store.HasUnsavedChanges());
      EXPECT_TRUE(LogMentions(log, LogLevel::Error, "Preferences store " + path, "disk full"));
      EXPECT_EQ(log.CountLevel(LogLevel::Error), 1) << "one line for the fault, not one per write";
      EXPECT_EQ(ReadAll(path), before) << "the file is left as it is";
      EXPECT_FALSE(AnythingSetAside(disk.path()));
      // Room again: the next write saves everything that waited.
      disk.Free();
      store.SetString("Name", "Kofi");
      EXPECT_FALSE(store.HasUnsavedChanges());
      EXPECT_TRUE(LogMentions(log, LogLevel::Info, "Preferences store " + path, "saves again"));
    }
    Progress p = ReadProgress(path);
    EXPECT_EQ(p.level, 18);
    EXPECT_EQ(p.coin, 540);
    EXPECT_EQ(p.name, "Kofi");
  }
}

TEST(PrefsFaultTest, ReadOnlyFolderKeepsTheFileAndSavesOnceWritable) {
  struct Case {
    const char* label;
    bool killed;
  } cases[] = {{"store closed cleanly", false}, {"store left by a killed run", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::FaultFolder folder(1024 * 1024);
    if (!folder.ok()) GTEST_SKIP() << "no file system to make read-only: " << folder.why();
    const std::string path = folder.path() + "/prefs.sqlite";
    WriteProgress(path, c.killed);
    const std::string before = ReadAll(path);
    ASSERT_TRUE(folder.SetReadOnly(true));
    LogCapture log;
    {
      PrefsStore store(path);
      EXPECT_TRUE(store.setAsidePath().empty());
      EXPECT_EQ(store.GetInt("LevelId", 1), 17);
      EXPECT_EQ(store.GetInt("Coin", 0), 500);
      EXPECT_EQ(store.GetString("Name", "Player"), "Ада");
      store.SetInt("Coin", 540);
      EXPECT_EQ(store.GetInt("Coin", 0), 540);
      EXPECT_TRUE(store.HasUnsavedChanges());
      EXPECT_TRUE(LogMentions(log, LogLevel::Error, "Preferences store " + path, "read-only"));
      EXPECT_EQ(ReadAll(path), before);
      ASSERT_TRUE(folder.SetReadOnly(false));
      store.SetInt("LevelId", 18);
      EXPECT_FALSE(store.HasUnsavedChanges());
    }
    EXPECT_FALSE(AnythingSetAside(folder.path()));
    Progress p = ReadProgress(path);
    EXPECT_EQ(p.level, 18);
    EXPECT_EQ(p.coin, 540);
    EXPECT_EQ(p.name, "Ада");
  }
}

// Another program holds the write lock (reads still work): the first write waits the
// busy time, then the game plays on in memory; once the lock is gone the keys this
// run changed are written, and the value the other program stored meanwhile stays.
TEST(PrefsFaultTest, WriteLockHeldElsewhereWaitsThenPlaysOnAndNeverOverwritesOthers) {
  test::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite";
  WriteProgress(path, false);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE kv SET v=30 WHERE k='LevelId'", nullptr, nullptr, nullptr),
      SQLITE_OK);
  LogCapture log;
  {
    PrefsStore store(path);
    EXPECT_EQ(store.GetInt("LevelId", 1), 17);
    const auto start = std::chrono::steady_clock::now();
    store.SetInt("Coin", store.GetInt("Coin", 0) + 40);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900)) << "the busy time";
    store.SetInt("CoinBuy", 1);
    EXPECT_EQ(store.GetInt("Coin", 0), 540);
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_TRUE(LogMentions(log, LogLevel::Error, "Preferences store " + path, "locked by another program"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store.SetInt("ADaward", 2);
    EXPECT_FALSE(store.HasUnsavedChanges());
  }
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("LevelId", 1), 30) << "the other program's value is kept";
  EXPECT_EQ(again.GetInt("Coin", 0), 540);
  EXPECT_EQ(again.GetInt("CoinBuy", 0), 1);
  EXPECT_EQ(again.GetInt("ADaward", 0), 2);
}

// A lock that keeps readers out too: nothing can be read, so the game plays on with
// defaults, and a key it could not read is never written (the default would replace
// real progress); a key it only wrote is saved once the lock is gone.
TEST(PrefsFaultTest, StoreLockedForReadingPlaysOnDefaultsAndNeverWritesWhatItCouldNotRead) {
  test::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite";
  WriteProgress(path, false);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Its first commit lies in the write-ahead log, so the file alone is not the truth.
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode=EXCLUSIVE; UPDATE kv SET v=25 WHERE k='LevelId'; "
                         "BEGIN EXCLUSIVE; UPDATE kv SET v=30 WHERE k='LevelId'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  LogCapture log;
  {
    PrefsStore store(path);
    EXPECT_TRUE(store.setAsidePath().empty());
    EXPECT_TRUE(LogMentions(log, LogLevel::Error, "Preferences store " + path, "locked by another program"));
    EXPECT_EQ(store.GetInt("LevelId", 1), 1);
    EXPECT_EQ(store.GetInt("Coin", 0), 0);
    store.SetInt("LevelId", 2);  // a level won on defaults
    store.SetInt("Coin", 60);
    EXPECT_EQ(store.GetInt("LevelId", 1), 2);
    EXPECT_TRUE(LogMentions(log, LogLevel::Warning, "LevelId could not be read", "memory only"));
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store.SetString("Name", "Kofi");  // never read: the player's own choice
  }
  Progress p = ReadProgress(path);
  EXPECT_EQ(p.level, 30);
  EXPECT_EQ(p.coin, 500);
  EXPECT_EQ(p.name, "Kofi");
}

TEST(PrefsFaultTest, DataFolderThatIsAFilePlaysOnInMemoryAndLeavesTheFile) {
  test::TempDir dir;
  const std::string data = dir.path() + "/isle-pavers";
  std::ofstream(data) << "a file where the data folder should be";
  LogCapture log;
  test::TestEngine engine({.seed = 1, .dataDir = data, .assetsDir = {}});
  EXPECT_TRUE(LogMentions(log, LogLevel::Error, "Preferences store " + data + "/prefs.sqlite",
                          "the data folder " + data + " is a file"));
  Prefs::SetInt("Coin", Prefs::GetInt("Coin", 0) + 40);
  Prefs::SetInt("Coin", Prefs::GetInt("Coin", 0) + 40);
  EXPECT_EQ(Prefs::GetInt("Coin", 0), 80);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(ReadAll(data), "a file where the data folder should be");
  EXPECT_TRUE(engine->prefs().setAsidePath().empty());
}

// The whole game on a full disk: it says so on standard error naming the file and the
// cause, plays its level, and leaves the saved progress exactly as it was; once there
// is room again the next run goes on from that progress.
TEST(PrefsFaultTest, GameOnAFullDiskSaysSoOnStandardErrorAndKeepsTheProgress) {
  test::FaultFolder disk(1024 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "no small file system to fill: " << disk.why();
  test::TempDir outside;
  const std::string errFile = outside.path() + "/stderr.txt";
  auto play = [&] {
    const fs::path exe = fs::path(ISLE_BINARY_DIR) / "src/app/islepavers";
    pid_t pid = fork();
    if (pid == 0) {
      FILE* out = std::freopen("/dev/null", "w", stdout);
      FILE* err = std::freopen(errFile.c_str(), "w", stderr);
      (void)out, (void)err;
      execl(exe.c_str(), exe.c_str(), "--headless", "--autoplay", "--levels", "1", "--seed", "3",
            "--data-dir", disk.path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  };
  const std::string path = disk.path() + "/prefs.sqlite";
  ASSERT_EQ(play(), 0);
  const Progress first = ReadProgress(path);
  ASSERT_EQ(first.level, 2);
  const std::string before = ReadAll(path);

  disk.Fill();
  EXPECT_TRUE(WIFEXITED(play())) << "the game ends by itself, no crash";
  const std::string err = ReadAll(errFile);
  EXPECT_NE(err.find("Preferences store " + path + " cannot"), std::string::npos) << err;
  EXPECT_NE(err.find("disk full"), std::string::npos) << err;
  EXPECT_EQ(ReadAll(path), before) << "the saved progress is left as it was";
  EXPECT_FALSE(AnythingSetAside(disk.path()));

  disk.Free();
  ASSERT_EQ(play(), 0);
  const Progress after = ReadProgress(path);
  EXPECT_EQ(after.level, first.level + 1);
  EXPECT_GT(after.coin, first.coin);
}

}  // namespace
}  // namespace isle
