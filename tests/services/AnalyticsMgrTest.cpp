// Analytics reports as the stand-in records them, read back from its store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/analytics/AnalyticsStore.h"
#include "services/AnalyticsMgr.h"
#include "support/FaultFolder.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// With an empty dataDir the engine records in memory, so tests that look at a file on disk, or
// carry reports from one engine to the next, pass a folder through here. The seed and the assets
// folder keep their defaults.
test::TestEngineOptions InFolder(const std::string& dir) {
  test::TestEngineOptions o;
  o.dataDir = dir;
  return o;
}

// kind, subject and detail of every record: what a report says, without its times.
std::vector<std::string> Reports(const std::vector<AnalyticsRecord>& records) {
  std::vector<std::string> out;
  for (auto& r : records) out.push_back(r.kind + " " + r.subject + " " + r.detail);
  return out;
}

TEST(AnalyticsMgrTest, BuildSettingsHaveTheirForm) {
  // The length check has to stop the test first: an empty id would pass the character check, since
  // find_first_not_of finds nothing in it. Lower-case hex digits fail.
  ASSERT_EQ(AnalyticsMgr::AnalyticsAppId.size(), 32u);
  EXPECT_EQ(AnalyticsMgr::AnalyticsAppId.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_FALSE(AnalyticsMgr::AnalyticsChannel.empty());
}

TEST(AnalyticsMgrTest, InitStartsTrackingWithAnAnonymousDeviceAccount) {
  test::TestEngine engine;
  LogCapture log;
  AnalyticsMgr::Init();
  EXPECT_TRUE(log.Has("AnalyticsMgr Start ..."));
  // The id is read twice because it has to stay the same between calls: the account row expected
  // below is built from it.
  const std::string device = AnalyticsSdk::DeviceId();
  EXPECT_EQ(device, AnalyticsSdk::DeviceId());
  EXPECT_EQ(Reports(AnalyticsSdk::Records()),
            (std::vector<std::string>{"track_start " + AnalyticsMgr::AnalyticsAppId + " {\"channel\":\"" +
                                          AnalyticsMgr::AnalyticsChannel + "\"}",
                                      "account " + device + " {}", "account_type anonymous {}"}));
}

TEST(AnalyticsMgrTest, MissionsAndEventsAreRecordedInOrder) {
  test::TestEngine engine;
  AnalyticsMgr::OnMissionBegin(7);
  AnalyticsMgr::OnMissionCompleted(7);
  AnalyticsMgr::OnEvent("Level7", "7");
  AnalyticsMgr::OnMissionFailed(8);
  AnalyticsMgr::OnEvent("X3AD3", "X3AD3");
  auto records = AnalyticsSdk::Records();
  EXPECT_EQ(Reports(records),
            (std::vector<std::string>{"mission_begin 7 {}", "mission_completed 7 {}",
                                      "event Level7 {\"Value\":\"7\"}", "mission_failed 8 {\"cause\":\"\"}",
                                      "event X3AD3 {\"Value\":\"X3AD3\"}"}));
  // Ids start at 1 and rise by one without gaps, so the fifth record, at index 4, has id 5. The
  // time has 24 characters: 10 for the date, the T, 12 for the time down to milliseconds, and the
  // Z.
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].id, static_cast<int64_t>(i + 1));
    EXPECT_EQ(records[i].time.size(), 24u) << records[i].time;  // 2024-05-01T12:00:00.123Z
  }
}

TEST(AnalyticsMgrTest, EachEngineWithoutDataFolderStartsEmpty) {
  {
    // The inner block destroys this engine before the next one is built, so the empty store below
    // shows that nothing stays behind in the process.
    test::TestEngine engine;
    AnalyticsMgr::OnMissionBegin(1);
    EXPECT_EQ(AnalyticsSdk::Records().size(), 1u);
  }
  test::TestEngine engine;
  EXPECT_TRUE(AnalyticsSdk::Records().empty());
}

TEST(AnalyticsMgrTest, TheDataFolderKeepsReportsAcrossRunsAndTheReaderPrintsThem) {
  test::TempDir dir;
  {
    // Each block is one run: its engine is gone at the closing brace, before the next run, or the
    // reader further down, opens the same folder.
    test::TestEngine engine(InFolder(dir.path()));
    AnalyticsMgr::OnMissionBegin(3);
    // Sixty frames of 1/60 s bring the game time to about 1.0, which the failed mission's record
    // must carry; the tolerance in that check leaves room for rounding.
    engine->RunFrames(60);
    AnalyticsMgr::OnMissionFailed(3);
  }
  {
    test::TestEngine engine(InFolder(dir.path()));
    AnalyticsMgr::OnMissionBegin(3);
  }
  const std::string path = AnalyticsStore::PathIn(dir.path());
  std::vector<AnalyticsRecord> records;
  std::string why;
  ASSERT_TRUE(AnalyticsStore::ReadFile(path, records, why)) << why;
  EXPECT_EQ(Reports(records),
            (std::vector<std::string>{"mission_begin 3 {}", "mission_failed 3 {\"cause\":\"\"}",
                                      "mission_begin 3 {}"}));
  EXPECT_NEAR(records[1].gameTime, 1.0, 1e-3);
  std::ostringstream printed;
  AnalyticsStore::Print(records, printed);
  std::string first;
  // The temporary stream lives until the end of this statement, and the line is copied into first.
  // Its fields are separated by tabs: id, time, game time with three decimals, kind, subject,
  // detail.
  std::getline(std::istringstream(printed.str()), first);
  EXPECT_EQ(first, "1\t" + records[0].time + "\t0.000\tmission_begin\t3\t{}");
  std::ostringstream out, err;
  // The folder reader returns 0 and writes the same text as Print. A folder without a store
  // returns 1 and explains itself on err; out is compared before that call.
  EXPECT_EQ(AnalyticsStore::PrintFolder(dir.path(), out, err), 0);
  EXPECT_EQ(out.str(), printed.str());
  EXPECT_EQ(AnalyticsStore::PrintFolder(dir.path() + "/nowhere", out, err), 1);
  EXPECT_NE(err.str().find("no analytics recorded yet"), std::string::npos);
}

// A file that is not a database is set aside and a fresh store records (the next
// run reads the report back); it is not left in the way of every later run.
TEST(AnalyticsMgrTest, ABrokenStoreFileIsSetAsideAndAFreshOneRecords) {
  test::TempDir dir;
  const std::string path = AnalyticsStore::PathIn(dir.path());
  {
    // Binary mode keeps the file at exactly 4096 bytes, the size that the file set aside must
    // still have at the end.
    std::ofstream f(path, std::ios::binary);
    f << std::string(4096, 'x');
  }
  std::vector<AnalyticsRecord> records;
  std::string why;
  // Reading fails with a reason but must leave the file in place, because the engine below still
  // has to find it damaged under its own name.
  EXPECT_FALSE(AnalyticsStore::ReadFile(path, records, why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(AnalyticsStore::ReadFile(dir.path() + "/missing.sqlite", records, why));
  {
    test::TestEngine engine(InFolder(dir.path()));
    // The capture starts after the engine is built, so the message it holds comes from the first
    // report and not from the engine's start.
    LogCapture log;
    AnalyticsMgr::OnMissionBegin(5);
    EXPECT_TRUE(log.HasPrefix("Analytics store " + path +
                              " is damaged (file is not a database); set aside as " + path + ".damaged-"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  }
  ASSERT_TRUE(AnalyticsStore::ReadFile(path, records, why)) << why;
  EXPECT_EQ(Reports(records), std::vector<std::string>{"mission_begin 5 {}"});
  int setAside = 0;
  // The names carry a varying ending, so they are matched by their beginning: rfind with position
  // 0 can only match at the start. Exactly one such file may exist.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("analytics.sqlite.damaged-", 0) == 0) {
      ++setAside;
      EXPECT_EQ(std::filesystem::file_size(e.path()), 4096u) << "kept as it was";
    }
  EXPECT_EQ(setAside, 1);
}

// A sound store in a folder that cannot be written is not damage: it is left as it
// is and the run records in memory.
TEST(AnalyticsMgrTest, AStoreInAReadOnlyFolderIsLeftAsItIsAndTheRunRecordsInMemory) {
  test::FaultFolder folder(1024 * 1024);
  if (!folder.ok()) GTEST_SKIP() << "no file system to make read-only: " << folder.why();
  // The temporary store is destroyed at the end of this statement. It must be closed before the
  // remount, since Linux refuses to make a mount read-only while a file on it is open for writing.
  const std::string path = AnalyticsStore::PathIn(folder.path());
  { AnalyticsStore(path).Write("mission_begin", "1", "{}", 0); }
  ASSERT_TRUE(folder.SetReadOnly(true));
  LogCapture log;
  AnalyticsStore store(path);
  EXPECT_TRUE(log.HasPrefix("Analytics store " + path + " cannot be opened (read-only"));
  EXPECT_TRUE(store.Write("mission_begin", "2", "{}", 0));
  // Mission 1 is missing here because the store in memory starts empty and copies nothing from the
  // file. The file, read below, in turn holds no trace of mission 2.
  EXPECT_EQ(Reports(store.ReadAll()), std::vector<std::string>{"mission_begin 2 {}"});
  std::vector<AnalyticsRecord> records;
  std::string why;
  ASSERT_TRUE(AnalyticsStore::ReadFile(path, records, why)) << why;
  EXPECT_EQ(Reports(records), std::vector<std::string>{"mission_begin 1 {}"});
  EXPECT_TRUE(folder.SetReadOnly(false));
}

}  // namespace
}  // namespace isle
