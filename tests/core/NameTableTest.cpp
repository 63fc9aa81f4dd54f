// The rival name table: reading, lookups, and every way the file can be wrong --
// each must log an error naming the file, keep the valid rows and still run the
// completion step (the boot waits on it).
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "core/StaticDataHelper.h"
#include "core/StaticNameMgr.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// Feeds the name table hand-written files and checks the rows kept, the errors logged and the
// completion step. SetUp points the process-wide StaticDataFilePath at a temporary folder, Write
// puts NameConfig.json there, and Init reads it into the StaticNameMgr singleton. Path and table
// are both shared by the whole process, so tests set or clear the path before calling Init. The
// later tests work without this fixture, to check the computed path and the shipped table.
struct NameTableTest : ::testing::Test {
  test::TestEngine engine;
  test::TempDir dir;
  LogCapture log;
  StaticNameMgr& names = StaticNameMgr::Instance();

  void SetUp() override { StaticDataHelper::StaticDataFilePath = dir.path() + "/"; }
  // An empty path makes the next Init compute the default again; a leftover one would point later
  // tests at a deleted temporary folder.
  void TearDown() override { StaticDataHelper::StaticDataFilePath.clear(); }
  void Write(const std::string& text) {
    std::ofstream(dir.path() + "/NameConfig.json", std::ios::binary) << text;
  }
  // Runs Init and reports whether the completion step ran (once).
  bool InitRanAction() {
    // The count is read as soon as Init returns, so the step has to run inside the call, and
    // running it twice fails as well.
    int calls = 0;
    names.Init([&calls] { ++calls; });
    return calls == 1;
  }
  bool ErrorNamesFile() const {
    for (auto& l : log.lines())
      if (l.level == LogLevel::Error && l.text.find("NameConfig.json") != std::string::npos) return true;
    return false;
  }
};

TEST_F(NameTableTest, RowsByIdAndNoneForAnUnknownId) {
  // The unknown field "extra" is ignored without an error, as the zero error count below confirms.
  Write(R"({"Items":[{"id":1000,"name":"A"},{"id":1001,"name":"B","extra":true}]})");
  EXPECT_TRUE(InitRanAction());
  EXPECT_EQ(names.GetTotal(), 2);
  ASSERT_NE(names.GetById(1001), nullptr);
  EXPECT_EQ(names.GetById(1001)->name, "B");
  EXPECT_EQ(names.GetById(999), nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(NameTableTest, EmptyItemsGiveNoRowsAndStillComplete) {
  Write(R"({"Items":[]})");
  EXPECT_TRUE(InitRanAction());
  EXPECT_EQ(names.GetTotal(), 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST_F(NameTableTest, BrokenFilesLogTheFileKeepValidRowsAndComplete) {
  struct Case {
    const char* label;
    const char* text;  // null: no file at all
    // In the last case six of eight entries are dropped: a text id, a missing id, a missing name,
    // a fractional id, an id beyond 32 bits and a bare number. Ids 1000 and 1001 remain, one on
    // each side of the bad ones.
    int rows;
  } cases[] = {
      {"missing", nullptr, 0},
      {"not JSON", "{\"Items\":[{\"id\":1000,", 0},
      {"no Items", R"({"Rows":[{"id":1000,"name":"A"}]})", 0},
      {"Items not an array", R"({"Items":{"id":1000}})", 0},
      {"top level array", R"([{"id":1000,"name":"A"}])", 0},
      {"bad rows among good", R"({"Items":[{"id":1000,"name":"A"},{"id":"x","name":"B"},{"name":"C"},
          {"id":1003},{"id":1.5,"name":"D"},{"id":99999999999,"name":"E"},7,{"id":1001,"name":"F"}]})",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, the error from an earlier case would satisfy ErrorNamesFile for a later one.
    log.Clear();
    // Removes the previous case's file, so that a null text really means no file; a failed removal
    // does not matter.
    std::remove((dir.path() + "/NameConfig.json").c_str());
    if (c.text) Write(c.text);
    EXPECT_TRUE(InitRanAction());
    EXPECT_EQ(names.GetTotal(), c.rows);
    EXPECT_TRUE(ErrorNamesFile());
  }
  // Relies on the case with good rows being last in the array, as the table still holds what that
  // case read.
  EXPECT_EQ(names.GetById(1001)->name, "F");
}

TEST_F(NameTableTest, RepeatedIdKeepsTheFirstRow) {
  Write(R"({"Items":[{"id":1000,"name":"First"},{"id":1001,"name":"B"},{"id":1000,"name":"Second"}]})");
  EXPECT_TRUE(InitRanAction());
  EXPECT_EQ(names.GetTotal(), 2);
  // The repeated id is logged as an error and its later row dropped, leaving two rows and the name
  // First.
  EXPECT_EQ(names.GetById(1000)->name, "First");
  EXPECT_TRUE(ErrorNamesFile());
}

TEST_F(NameTableTest, ReadingAgainReplacesTheTable) {
  Write(R"({"Items":[{"id":1000,"name":"A"},{"id":1001,"name":"B"}]})");
  names.Init(nullptr);
  Write(R"({"Items":[{"id":1000,"name":"Z"}]})");
  // A null completion step is allowed. The total of 1 afterwards shows that row 1001 went away
  // rather than being merged.
  names.Init(nullptr);
  EXPECT_EQ(names.GetTotal(), 1);
  EXPECT_EQ(names.GetById(1000)->name, "Z");
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST(StaticDataPathTest, PathIsTheAssetsStaticDataFolderAndIsLogged) {
  test::TestEngine engine;
  LogCapture log;
  // The path is computed only while it is empty, so it is cleared to force that step here.
  StaticDataHelper::StaticDataFilePath.clear();
  StaticNameMgr::Instance().Init(nullptr);
  std::string expected = test::GameAssetsDir() + "/StaticData/";
  EXPECT_EQ(StaticDataHelper::StaticDataFilePath, expected);
  EXPECT_TRUE(log.Has("File Path:" + expected));
  StaticNameMgr::Instance().Init(nullptr);
  EXPECT_EQ(log.Count("File Path:" + expected), 1);  // computed once
  StaticDataHelper::StaticDataFilePath.clear();
}

TEST(StaticDataPathTest, FolderAddressPerPlatform) {
  EXPECT_EQ(StaticDataHelper::FolderFor(true, "/data/app/base.apk", "") + "NameConfig.json",
            "jar:file:///data/app/base.apk!/assets/StaticData/NameConfig.json");
  // The two folder cases differ in the trailing slash, and both must end up with exactly one
  // before StaticData.
  EXPECT_EQ(StaticDataHelper::FolderFor(false, "", "/opt/game/assets"), "/opt/game/assets/StaticData/");
  EXPECT_EQ(StaticDataHelper::FolderFor(false, "", "/opt/game/assets/"), "/opt/game/assets/StaticData/");
}

TEST(ShippedNameTableTest, AtLeastFortyDistinctNamesFromThousandWithoutGaps) {
  test::TestEngine engine;
  LogCapture log;
  StaticDataHelper::StaticDataFilePath.clear();
  auto& names = StaticNameMgr::Instance();
  names.Init(nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
  ASSERT_GE(names.GetTotal(), 40);
  std::set<std::string> distinct;
  // Ids are unique in the table, so finding one row for each of the GetTotal() ids from 1000 up
  // leaves no gap and no row outside that range.
  for (int i = 0; i < names.GetTotal(); ++i) {
    const StaticName* row = names.GetById(1000 + i);
    ASSERT_NE(row, nullptr) << 1000 + i;
    EXPECT_FALSE(row->name.empty());
    distinct.insert(row->name);
  }
  // The set merges equal names, so a single repeat makes it smaller than the row count.
  EXPECT_EQ(static_cast<int>(distinct.size()), names.GetTotal());
  StaticDataHelper::StaticDataFilePath.clear();
}

}  // namespace
}  // namespace isle
