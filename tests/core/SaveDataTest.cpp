// Saved player data and settings: keys, defaults, the id list encoding, and what a
// damaged id list or value reads as.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/PlayerSaver.h"
#include "core/SettingSaver.h"
#include "platform/Prefs.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using GameSaveData::PlayerSaver;
using GameSaveData::SettingSaver;
using Ids = std::vector<int>;

// Checks what PlayerSaver and SettingSaver write to the preference store and what they make of
// values they would not write themselves. The fixture tests go through Prefs on one engine's
// store, comparing raw keys with the typed getters. The store tests close the engine and reopen
// the same folder, and one of them edits the SQLite file in between, since Prefs cannot produce
// such values. The log matters as much as the result: a damaged value must be reported, and a good
// one must not be.
struct SaveDataTest : ::testing::Test {
  test::TestEngine engine;
  LogCapture log;
};

TEST_F(SaveDataTest, FreshStoreReadsEveryDefaultAndWritesNothing) {
  EXPECT_EQ(PlayerSaver::GetName(), "Player");
  EXPECT_EQ(PlayerSaver::GetLevelId(), 1);
  EXPECT_EQ(PlayerSaver::GetCoin(), 0);
  EXPECT_EQ(PlayerSaver::GetCoinLevel(), 1);
  EXPECT_EQ(PlayerSaver::GetBalanceLevel(), 1);
  EXPECT_EQ(PlayerSaver::GetScore(), 0);
  EXPECT_EQ(PlayerSaver::GetSkins(), Ids{0});
  EXPECT_EQ(PlayerSaver::GetBricks(), Ids{0});
  EXPECT_EQ(PlayerSaver::GetCurSkin(), 0);
  EXPECT_EQ(PlayerSaver::GetCurBrick(), 0);
  EXPECT_EQ(PlayerSaver::GetAdDraw(), 0);
  EXPECT_EQ(PlayerSaver::GetAdBalanceAward(), 0);
  EXPECT_EQ(PlayerSaver::GetCoinBuySkin(), 0);
  EXPECT_EQ(PlayerSaver::GetCoinBuyBrick(), 0);
  EXPECT_EQ(PlayerSaver::GetCoinBuy(), 0);
  EXPECT_TRUE(SettingSaver::IsAudioOpen());
  EXPECT_TRUE(SettingSaver::IsVibrateOpen());
  // Checked after the getters have run, so a getter that stored its default on first read would be
  // caught.
  for (const char* key : {"Name", "LevelId", "Coin", "Skins", "Bricks", "CurSkin", "SettingAudio"})
    EXPECT_FALSE(Prefs::HasKey(key)) << key;
  EXPECT_TRUE(log.Has("拥有皮肤:0"));
  EXPECT_TRUE(log.Has("拥有砖块ID:0"));
}

TEST_F(SaveDataTest, EachOperationUsesItsOwnKey) {
  struct Case {
    // The key is spelled out because renaming it would lose players' saved values; it need not
    // match the method, as with "ADaward" for SetAdDraw.
    const char* key;
    void (*set)(int);
    int (*get)();
  } cases[] = {
      {"LevelId", PlayerSaver::SetLevelId, PlayerSaver::GetLevelId},
      {"Coin", PlayerSaver::SetCoin, PlayerSaver::GetCoin},
      {"CoinLevel", PlayerSaver::SetCoinLevel, PlayerSaver::GetCoinLevel},
      {"BalanceLevel", PlayerSaver::SetBalanceLevel, PlayerSaver::GetBalanceLevel},
      {"Score", PlayerSaver::SetScore, PlayerSaver::GetScore},
      {"CurSkin", PlayerSaver::SetCurSkin, PlayerSaver::GetCurSkin},
      {"CurBrick", PlayerSaver::SetCurBrick, PlayerSaver::GetCurBrick},
      {"ADaward", PlayerSaver::SetAdDraw, PlayerSaver::GetAdDraw},
      {"AdBalanceAward", PlayerSaver::SetAdBalanceAward, PlayerSaver::GetAdBalanceAward},
      {"CoinBuySkin", PlayerSaver::SetCoinBuySkin, PlayerSaver::GetCoinBuySkin},
      {"CoinBuyBrick", PlayerSaver::SetCoinBuyBrick, PlayerSaver::GetCoinBuyBrick},
      {"CoinBuy", PlayerSaver::SetCoinBuy, PlayerSaver::GetCoinBuy},
  };
  // The twelve setters store 101 to 112, a different number under each key.
  int value = 100;
  for (const Case& c : cases) {
    c.set(++value);
    // The fallback -999 is outside the values written, so a missing key cannot pass for a stored
    // one.
    EXPECT_EQ(Prefs::GetInt(c.key, -999), value) << c.key;
  }
  value = 100;
  // Reads begin after all the writes. If LevelId and Coin shared a key, LevelId would now read 102
  // instead of 101.
  for (const Case& c : cases) EXPECT_EQ(c.get(), ++value) << c.key;  // no two share a key
  // Multi-byte characters have to come back unchanged.
  PlayerSaver::SetName("小明 Ωmega");
  EXPECT_EQ(Prefs::GetString("Name"), "小明 Ωmega");
  EXPECT_EQ(PlayerSaver::GetName(), "小明 Ωmega");
}

TEST_F(SaveDataTest, IdListsEncodeJoinedByBarAndDecodeInOrder) {
  PlayerSaver::SetSkins({0, 5, 12});
  EXPECT_EQ(Prefs::GetString("Skins"), "0|5|12");
  // The whole log is compared below, so earlier lines must go; reading the list logs one line per
  // id, in list order.
  log.Clear();
  EXPECT_EQ(PlayerSaver::GetSkins(), (Ids{0, 5, 12}));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"拥有皮肤:0", "拥有皮肤:5", "拥有皮肤:12"}));
  PlayerSaver::SetBricks({3});
  EXPECT_EQ(Prefs::GetString("Bricks"), "3");
  EXPECT_EQ(PlayerSaver::GetBricks(), Ids{3});
  EXPECT_TRUE(log.Has("拥有砖块ID:3"));
  PlayerSaver::SetBricks({});
  EXPECT_EQ(Prefs::GetString("Bricks", "absent"), "");
  // Encoding neither sorts the ids nor rejects a negative one.
  EXPECT_EQ(PlayerSaver::EncodeIds({-4, 23, 0}), "-4|23|0");
}

TEST_F(SaveDataTest, DamagedIdListKeepsThePiecesThatParseWithAWarning) {
  struct Case {
    const char* stored;
    Ids expected;
    // A damaged list gives one warning per read, not one per bad piece: "|" splits into two empty
    // pieces and still logs one. A leading zero is accepted, so "07" reads as 7, but a leading
    // space or plus sign drops that piece.
    bool warns;
  } cases[] = {
      {"0|5|12", {0, 5, 12}, false},
      {"-3", {-3}, false},
      {"", {}, true},
      {"0|x|7", {0, 7}, true},
      {"0||7", {0, 7}, true},
      {"|", {}, true},
      {"0|5|", {0, 5}, true},
      {"+5|07|3", {7, 3}, true},  // a plus sign is not written by the game
      {"1.5|2", {2}, true},
      {" 4|9", {9}, true},
      {"99999999999|1", {1}, true},  // out of 32-bit range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    log.Clear();
    Prefs::SetString("Skins", c.stored);
    EXPECT_EQ(PlayerSaver::GetSkins(), c.expected);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), c.warns ? 1 : 0);
  }
}

TEST_F(SaveDataTest, SwitchesStoreOneOrZeroAndReadAboveZeroAsOn) {
  SettingSaver::SetAudioOpen(false);
  // The fallback -9 tells a stored 0 apart from a missing key.
  EXPECT_EQ(Prefs::GetInt("SettingAudio", -9), 0);
  EXPECT_FALSE(SettingSaver::IsAudioOpen());
  SettingSaver::SetAudioOpen(true);
  EXPECT_EQ(Prefs::GetInt("SettingAudio", -9), 1);
  struct Case {
    int stored;
    bool on;
  } cases[] = {{7, true}, {1, true}, {0, false}, {-1, false}};
  // Both switches follow the same rule: 7 reads as on although the game writes 1, and -1 reads as
  // off.
  for (const Case& c : cases) {
    Prefs::SetInt("SettingAudio", c.stored);
    Prefs::SetInt("SettingVibrate", c.stored);
    EXPECT_EQ(SettingSaver::IsAudioOpen(), c.on) << c.stored;
    EXPECT_EQ(SettingSaver::IsVibrateOpen(), c.on) << c.stored;
  }
  SettingSaver::SetVibrateOpen(false);
  EXPECT_EQ(Prefs::GetInt("SettingVibrate", -9), 0);
}

TEST_F(SaveDataTest, StringKeysHoldingAnotherTypeReadAsTheDefault) {
  Prefs::SetInt("Name", 5);
  Prefs::SetInt("Skins", 5);
  // The number is not turned into text: the name reads as "Player", not "5", and the skin list as
  // the default 0, not 5.
  EXPECT_EQ(PlayerSaver::GetName(), "Player");
  EXPECT_EQ(PlayerSaver::GetSkins(), Ids{0});
  EXPECT_GE(log.CountLevel(LogLevel::Warning), 2);
}

// Values another program (or an older build) left in the store, as SQL literals: an
// integer in text or as a whole real reads as the number; anything else reads as the
// default with a warning naming the key; a value out of the key's range reads at the
// nearest end with a warning. Reading writes nothing back.
TEST(SaveDataStoreTest, StoredValuesOfTheWrongTypeOrRangeReadSafelyAndStayStored) {
  struct Case {
    const char* key;
    // Pasted into the UPDATE as it stands, so the quoting picks the type: '12' is text, 12.0 a
    // real and x'0C000000' a blob.
    const char* stored;  // SQL literal
    // A plain function pointer; the switch getters return bool, so captureless lambdas convert
    // them to int to fit.
    int (*get)();
    // LevelId is held between 1 and 2147483647, so -5 reads as 1 and 99999999999 as 2147483647.
    // Coin stops at 0, but CoinBuy may be negative and keeps its -3.
    int expected;
    bool warns;
  } cases[] = {
      {"LevelId", "'12'", PlayerSaver::GetLevelId, 12, false},
      {"LevelId", "12.0", PlayerSaver::GetLevelId, 12, false},
      {"LevelId", "'12.0'", PlayerSaver::GetLevelId, 12, false},
      {"LevelId", "7.9", PlayerSaver::GetLevelId, 1, true},
      {"LevelId", "x'0C000000'", PlayerSaver::GetLevelId, 1, true},
      {"LevelId", "'twelve'", PlayerSaver::GetLevelId, 1, true},
      {"LevelId", "''", PlayerSaver::GetLevelId, 1, true},
      {"LevelId", "' 12'", PlayerSaver::GetLevelId, 1, true},
      {"LevelId", "0", PlayerSaver::GetLevelId, 1, true},
      {"LevelId", "-5", PlayerSaver::GetLevelId, 1, true},
      {"LevelId", "99999999999", PlayerSaver::GetLevelId, 2147483647, true},
      {"LevelId", "'99999999999999999999999'", PlayerSaver::GetLevelId, 2147483647, true},
      {"LevelId", "1e300", PlayerSaver::GetLevelId, 2147483647, true},
      {"Coin", "-40", PlayerSaver::GetCoin, 0, true},
      {"Coin", "'4321'", PlayerSaver::GetCoin, 4321, false},
      {"Coin", "-99999999999", PlayerSaver::GetCoin, 0, true},
      {"CoinBuy", "'-3'", PlayerSaver::GetCoinBuy, -3, false},
      {"CurSkin", "NULL", PlayerSaver::GetCurSkin, 0, true},
      {"SettingAudio", "7", [] { return int(SettingSaver::IsAudioOpen()); }, 1, false},
      {"SettingAudio", "'7'", [] { return int(SettingSaver::IsAudioOpen()); }, 1, false},
      {"SettingAudio", "-1", [] { return int(SettingSaver::IsAudioOpen()); }, 0, false},
      {"SettingAudio", "0.5", [] { return int(SettingSaver::IsAudioOpen()); }, 1, true},  // default: on
      {"SettingVibrate", "'0'", [] { return int(SettingSaver::IsVibrateOpen()); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored);
    test::TempDir dir;
    const std::string path = dir.path() + "/prefs.sqlite";
    {
      test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
      // The UPDATE below changes existing rows only, so without this write it would match nothing.
      // The block then ends the engine before the file is opened directly.
      Prefs::SetInt(c.key, 0);  // creates the store and the row
    }
    // Runs one statement on a connection of its own and returns the first column of the first row,
    // or an empty string if there is none, as after an UPDATE. The text is copied before
    // sqlite3_finalize, which frees it, and the statement is finalized before sqlite3_close, which
    // refuses to close while one is open.
    auto sql = [&](const std::string& statement) {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, statement.c_str(), -1, &s, nullptr);
      std::string out;
      if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      sqlite3_finalize(s);
      sqlite3_close(db);
      return out;
    };
    sql(std::string("UPDATE kv SET v=") + c.stored + " WHERE k='" + c.key + "'");
    // Records type and value together: if a read rewrote the text '12' as a number, text:'12'
    // would become integer:12 and the final comparison would fail.
    const std::string before =
        sql(std::string("SELECT typeof(v) || ':' || quote(v) FROM kv WHERE k='") + c.key + "'");
    {
      test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
      // Created after the engine, so messages from start-up do not count towards the warnings.
      LogCapture log;
      EXPECT_EQ(c.get(), c.expected);
      // The second read must give the same value without another warning, since the count below
      // covers both.
      EXPECT_EQ(c.get(), c.expected);
      EXPECT_EQ(log.CountLevel(LogLevel::Warning), c.warns ? 1 : 0);
      if (c.warns) {
        // The first line logged has to be the one that names the key.
        EXPECT_NE(log.texts().front().find(c.key), std::string::npos) << log.texts().front();
      }
    }
    // Compared after the second engine is gone, so anything written while it shut down would show
    // too.
    EXPECT_EQ(sql(std::string("SELECT typeof(v) || ':' || quote(v) FROM kv WHERE k='") + c.key + "'"), before)
        << "a read never writes the value back";
  }
  // Play that changes the value writes it as an integer.
  test::TempDir dir;
  test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
  Prefs::SetString("LevelId", "7.9");
  // 7.9 is not a whole number, so the level reads as the default 1 and 2 is stored in its place,
  // now as an integer.
  PlayerSaver::SetLevelId(PlayerSaver::GetLevelId() + 1);
  EXPECT_EQ(PlayerSaver::GetLevelId(), 2);
  EXPECT_EQ(Prefs::GetInt("LevelId", -1), 2);
}

TEST(SaveDataStoreTest, ValuesSurviveReopeningTheStore) {
  test::TempDir dir;
  {
    test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
    PlayerSaver::SetCoin(1234);
    PlayerSaver::SetSkins({0, 9});
    PlayerSaver::SetName("Amara");
  }
  // The first engine has been destroyed by now, so these values come from the folder on disk. Each
  // differs from its default, so a lost write cannot go unnoticed.
  test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
  EXPECT_EQ(PlayerSaver::GetCoin(), 1234);
  EXPECT_EQ(PlayerSaver::GetSkins(), (Ids{0, 9}));
  EXPECT_EQ(PlayerSaver::GetName(), "Amara");
}

}  // namespace
}  // namespace isle
