// The preferences store: integers and strings with defaults, wrong-type reads, a
// damaged file set aside, and values that outlive the store object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

TEST(PrefsTest, IntegersAndStringsWithDefaults) {
  // SQLite keeps a database named ":memory:" in RAM, so the store starts empty and leaves no file.
  PrefsStore store(":memory:");
  EXPECT_EQ(store.GetInt("missing", 42), 42);
  EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
  EXPECT_FALSE(store.HasKey("missing"));
  // The lowest int is spelled as a subtraction because 2147483648 does not fit an int: -2147483648
  // would have a wider type, and the list would have no single element type.
  for (int v : {0, -1, 2147483647, -2147483647 - 1}) {
    store.SetInt("n", v);
    EXPECT_EQ(store.GetInt("n", 5), v);
  }
  // The length 3 keeps the zero byte; without it the string would end at "a". The empty string
  // must come back as itself, not as the default "x".
  for (const std::string& s :
       {std::string(""), std::string("0|5|12"), std::string("小明"), std::string("a\0b", 3)}) {
    store.SetString("s", s);
    EXPECT_EQ(store.GetString("s", "x"), s);
  }
  store.DeleteKey("s");
  EXPECT_FALSE(store.HasKey("s"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("n"));
}

TEST(PrefsTest, ValueOfTheOtherTypeReadsAsDefaultWithOneWarning) {
  LogCapture log;
  PrefsStore store(":memory:");
  store.SetString("Coin", "lots");
  store.SetInt("Name", 3);
  // Six wrong-type reads over two keys give two warnings, so one for each key.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(store.GetInt("Coin", 0), 0);
    EXPECT_EQ(store.GetString("Name", "Player"), "Player");
  }
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2) << "said once, not at every read";
  // A write of the other type replaces the value.
  store.SetInt("Coin", 12);
  EXPECT_EQ(store.GetInt("Coin", 0), 12);
}

TEST(PrefsTest, ValuesOutliveTheStoreObject) {
  test::TempDir dir;
  std::string path = dir.path() + "/prefs.sqlite";
  {
    // The block destroys this store before the next one opens, so the values can only come from
    // the file.
    PrefsStore store(path);
    store.SetInt("LevelId", 7);
    store.SetString("Name", "Kwame");
  }
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("LevelId", 1), 7);
  EXPECT_EQ(again.GetString("Name"), "Kwame");
  EXPECT_TRUE(again.setAsidePath().empty());
}

TEST(PrefsTest, DamagedFileIsSetAsideWithAnErrorAndAFreshStoreBegins) {
  test::TempDir dir;
  std::string path = dir.path() + "/prefs.sqlite";
  {
    std::ofstream out(path, std::ios::binary);
    out << "this is not a database, just some text that happens to be here";
    for (int i = 0; i < 200; ++i) out << "garbage" << i;
  }
  LogCapture log;
  PrefsStore store(path);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  ASSERT_FALSE(store.setAsidePath().empty());
  EXPECT_TRUE(fs::exists(store.setAsidePath()));  // kept, not deleted
  EXPECT_EQ(store.path(), path);
  EXPECT_EQ(store.GetInt("LevelId", 1), 1);
  store.SetInt("LevelId", 3);
  EXPECT_EQ(store.GetInt("LevelId", 1), 3);
  // Opened while the first store is still alive, so the 3 must already be in the file and not wait
  // for that store's end.
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("LevelId", 1), 3);
}

TEST(PrefsTest, EngineStoreLivesInTheDataFolder) {
  test::TempDir dir;
  {
    test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
    // Prefs calls name no store; the value must land in the running engine's data folder for the
    // second engine to find it.
    Prefs::SetInt("Coin", 99);
  }
  EXPECT_TRUE(fs::exists(dir.path() + "/prefs.sqlite"));
  test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
  EXPECT_EQ(Prefs::GetInt("Coin"), 99);
}

}  // namespace
}  // namespace isle
