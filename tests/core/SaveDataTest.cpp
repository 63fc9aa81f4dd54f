// Saved player data and settings: keys, defaults, the id list encoding, and what a
// damaged id list or value reads as.
#include <gtest/gtest.h>

#include "core/PlayerSaver.h"
#include "core/SettingSaver.h"
#include "platform/Prefs.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using GameSaveData::PlayerSaver;
using GameSaveData::SettingSaver;
using Ids = std::vector<int>;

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
  for (const char* key : {"Name", "LevelId", "Coin", "Skins", "Bricks", "CurSkin", "SettingAudio"})
    EXPECT_FALSE(Prefs::HasKey(key)) << key;
  EXPECT_TRUE(log.Has("拥有皮肤:0"));
  EXPECT_TRUE(log.Has("拥有砖块ID:0"));
}

TEST_F(SaveDataTest, EachOperationUsesItsOwnKey) {
  struct Case {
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
  int value = 100;
  for (const Case& c : cases) {
    c.set(++value);
    EXPECT_EQ(Prefs::GetInt(c.key, -999), value) << c.key;
  }
  value = 100;
  for (const Case& c : cases) EXPECT_EQ(c.get(), ++value) << c.key;  // no two share a key
  PlayerSaver::SetName("小明 Ωmega");
  EXPECT_EQ(Prefs::GetString("Name"), "小明 Ωmega");
  EXPECT_EQ(PlayerSaver::GetName(), "小明 Ωmega");
}

TEST_F(SaveDataTest, IdListsEncodeJoinedByBarAndDecodeInOrder) {
  PlayerSaver::SetSkins({0, 5, 12});
  EXPECT_EQ(Prefs::GetString("Skins"), "0|5|12");
  log.Clear();
  EXPECT_EQ(PlayerSaver::GetSkins(), (Ids{0, 5, 12}));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"拥有皮肤:0", "拥有皮肤:5", "拥有皮肤:12"}));
  PlayerSaver::SetBricks({3});
  EXPECT_EQ(Prefs::GetString("Bricks"), "3");
  EXPECT_EQ(PlayerSaver::GetBricks(), Ids{3});
  EXPECT_TRUE(log.Has("拥有砖块ID:3"));
  PlayerSaver::SetBricks({});
  EXPECT_EQ(Prefs::GetString("Bricks", "absent"), "");
  EXPECT_EQ(PlayerSaver::EncodeIds({-4, 23, 0}), "-4|23|0");
}

TEST_F(SaveDataTest, DamagedIdListKeepsThePiecesThatParseWithAWarning) {
  struct Case {
    const char* stored;
    Ids expected;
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
  EXPECT_EQ(Prefs::GetInt("SettingAudio", -9), 0);
  EXPECT_FALSE(SettingSaver::IsAudioOpen());
  SettingSaver::SetAudioOpen(true);
  EXPECT_EQ(Prefs::GetInt("SettingAudio", -9), 1);
  struct Case {
    int stored;
    bool on;
  } cases[] = {{7, true}, {1, true}, {0, false}, {-1, false}};
  for (const Case& c : cases) {
    Prefs::SetInt("SettingAudio", c.stored);
    Prefs::SetInt("SettingVibrate", c.stored);
    EXPECT_EQ(SettingSaver::IsAudioOpen(), c.on) << c.stored;
    EXPECT_EQ(SettingSaver::IsVibrateOpen(), c.on) << c.stored;
  }
  SettingSaver::SetVibrateOpen(false);
  EXPECT_EQ(Prefs::GetInt("SettingVibrate", -9), 0);
}

TEST_F(SaveDataTest, ValueOfTheWrongTypeReadsAsTheDefault) {
  Prefs::SetString("Coin", "lots");
  Prefs::SetInt("Name", 5);
  Prefs::SetInt("Skins", 5);
  EXPECT_EQ(PlayerSaver::GetCoin(), 0);
  EXPECT_EQ(PlayerSaver::GetName(), "Player");
  EXPECT_EQ(PlayerSaver::GetSkins(), Ids{0});
  EXPECT_GE(log.CountLevel(LogLevel::Warning), 3);
}

TEST(SaveDataStoreTest, ValuesSurviveReopeningTheStore) {
  test::TempDir dir;
  {
    test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
    PlayerSaver::SetCoin(1234);
    PlayerSaver::SetSkins({0, 9});
    PlayerSaver::SetName("Amara");
  }
  test::TestEngine engine({.seed = 1, .dataDir = dir.path(), .assetsDir = {}});
  EXPECT_EQ(PlayerSaver::GetCoin(), 1234);
  EXPECT_EQ(PlayerSaver::GetSkins(), (Ids{0, 9}));
  EXPECT_EQ(PlayerSaver::GetName(), "Amara");
}

}  // namespace
}  // namespace isle
