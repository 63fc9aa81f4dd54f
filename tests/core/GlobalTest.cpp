// The skin and brick collection: loading, purchases, selections, the draw price,
// and a saved collection altered from outside.
#include <gtest/gtest.h>

#include "core/GameConst.h"
#include "core/Global.h"
#include "core/PlayerSaver.h"
#include "platform/Prefs.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using GameSaveData::PlayerSaver;
using Ids = std::vector<int>;

// Every test starts with its own engine and log capture, and SetUp then loads the collection. The
// Global instance is shared by the whole process, so Init has to replace whatever the previous
// test left in it. Tests that need other saved data write it first and call Init again, which
// stands in for a restart of the game.
struct GlobalTest : ::testing::Test {
  test::TestEngine engine;
  LogCapture log;
  Global& g = Global::Instance();
  void SetUp() override { g.Init(); }
};

TEST_F(GlobalTest, FreshDataOwnsTheDefaultsOnly) {
  EXPECT_EQ(g.ownSkinValues(), Ids{0});
  EXPECT_EQ(g.ownBrickValues(), Ids{0});
  EXPECT_EQ(g.curSkin, 0);
  EXPECT_EQ(g.curBrick, 0);
  EXPECT_EQ(g.OwnSkinCount(), 1);
  EXPECT_EQ(g.OwnBrickCount(), 1);
  EXPECT_EQ(g.DrawCoinTake(g.OwnSkinCount()), 300);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
  EXPECT_FALSE(Prefs::HasKey("Skins"));  // a clean load writes nothing
}

TEST_F(GlobalTest, UnownedSavedSelectionFallsBackToTheDefaultAndIsSaved) {
  // These writes go to the store only; g keeps what SetUp loaded until Init runs again.
  PlayerSaver::SetSkins({0, 3});
  PlayerSaver::SetCurSkin(7);
  PlayerSaver::SetBricks({0, 4});
  PlayerSaver::SetCurBrick(4);
  g.Init();
  EXPECT_EQ(g.curSkin, 0);
  EXPECT_EQ(PlayerSaver::GetCurSkin(), 0);
  EXPECT_TRUE(log.Has("Global 不拥有当前皮肤：7"));
  EXPECT_EQ(g.curBrick, 4);  // owned: kept
  PlayerSaver::SetCurBrick(9);
  g.Init();
  EXPECT_EQ(g.curBrick, 0);
  EXPECT_EQ(PlayerSaver::GetCurBrick(), 0);
  EXPECT_TRUE(log.Has("Global 不拥有当前砖块：9"));
}

TEST_F(GlobalTest, BuyingAddsInOrderSavesAndRefusesBadOrRepeatedIds) {
  EXPECT_TRUE(g.BuySkin(5));
  EXPECT_EQ(g.ownSkinValues(), (Ids{0, 5}));
  EXPECT_EQ(Prefs::GetString("Skins"), "0|5");
  EXPECT_EQ(g.curSkin, 0);  // buying does not select
  EXPECT_FALSE(g.BuySkin(5));
  EXPECT_TRUE(log.Has("重复添加皮肤:5"));
  // Ids run from 0 to 23, so 24 and -1 are the nearest values outside on either side, and 23 below
  // is the last one accepted.
  EXPECT_FALSE(g.BuySkin(24));
  EXPECT_TRUE(log.Has("错误皮肤ID:24"));
  EXPECT_FALSE(g.BuySkin(-1));
  EXPECT_TRUE(log.Has("错误皮肤ID:-1"));
  EXPECT_TRUE(g.BuySkin(23));
  EXPECT_EQ(Prefs::GetString("Skins"), "0|5|23");

  EXPECT_FALSE(g.BuyBrick(24));
  EXPECT_TRUE(log.Has("错误砖块ID:24"));
  EXPECT_FALSE(g.BuyBrick(0));
  EXPECT_TRUE(log.Has("重复添加砖块:0"));
  EXPECT_TRUE(g.BuyBrick(11));
  EXPECT_EQ(Prefs::GetString("Bricks"), "0|11");
  EXPECT_EQ(g.OwnBrickCount(), 2);

  g.Init();  // what was bought is what loads
  EXPECT_EQ(g.ownSkinValues(), (Ids{0, 5, 23}));
  EXPECT_EQ(g.ownBrickValues(), (Ids{0, 11}));
}

TEST_F(GlobalTest, SelectingNeedsOwnership) {
  g.UseSkin(3);
  EXPECT_EQ(g.curSkin, 0);
  EXPECT_TRUE(log.Has("不拥有此皮肤：3"));
  // A refused selection must not reach the store either, so the key is still absent.
  EXPECT_FALSE(Prefs::HasKey("CurSkin"));
  g.BuySkin(3);
  g.UseSkin(3);
  EXPECT_EQ(g.curSkin, 3);
  EXPECT_EQ(PlayerSaver::GetCurSkin(), 3);

  // Compared with a count taken here, not with zero, because the steps above may already have
  // logged errors.
  int errors = log.CountLevel(LogLevel::Error);
  g.UseBrick(9);
  EXPECT_EQ(g.curBrick, 0);
  EXPECT_FALSE(Prefs::HasKey("CurBrick"));
  EXPECT_EQ(log.CountLevel(LogLevel::Error), errors);  // refused quietly
  g.BuyBrick(9);
  g.UseBrick(9);
  EXPECT_EQ(g.curBrick, 9);
  EXPECT_EQ(PlayerSaver::GetCurBrick(), 9);
}

TEST_F(GlobalTest, DrawPriceRisesByFiveHundredUpToFiveThousand) {
  // The price is 300 + 500 * (count - 1), capped at 5000: 10 owned gives 4800, and 11 would give
  // 5300, so it stays at 5000.
  const int expected[] = {300, 800, 1300, 1800, 2300, 2800, 3300, 3800, 4300, 4800, 5000, 5000};
  for (int count = 1; count <= 12; ++count) EXPECT_EQ(g.DrawCoinTake(count), expected[count - 1]) << count;
  EXPECT_EQ(g.DrawCoinTake(24), 5000);
  EXPECT_EQ(g.DrawCoinTake(2147483647), 5000);  // no wrap-around below the cap
}

TEST_F(GlobalTest, DamagedSavedListsGetTheDefaultBackAndLoseRepeats) {
  // For "5|x|7" the unreadable part is skipped and the missing default 0 goes in front, giving 0,
  // 5, 7. For "0|99|-2|3" the ids outside 0 to 23 are dropped.
  struct Case {
    const char* stored;
    Ids owned;
    const char* saved;
  } cases[] = {
      {"", {0}, "0"},
      {"abc", {0}, "0"},
      {"5|x|7", {0, 5, 7}, "0|5|7"},
      {"0|5|5", {0, 5}, "0|5"},
      {"0|99|-2|3", {0, 3}, "0|3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Written as raw text through Prefs, since PlayerSaver's setter takes a list of ids and could
    // not produce "abc" or "5|x|7".
    Prefs::SetString("Skins", c.stored);
    Prefs::SetString("Bricks", c.stored);
    g.Init();
    EXPECT_EQ(g.ownSkinValues(), c.owned);
    EXPECT_EQ(g.ownBrickValues(), c.owned);
    // The repaired list is saved back, not just held in memory.
    EXPECT_EQ(Prefs::GetString("Skins"), c.saved);
    EXPECT_TRUE(g.IsOwnSkin(g.curSkin));
    EXPECT_TRUE(g.IsOwnBrick(g.curBrick));
  }
}

TEST(GameConstTest, SkinNamesByIndex) {
  // One name for each id from 0 to 23; the samples below would show an entry inserted or dropped,
  // which shifts later names.
  EXPECT_EQ(GameConst::SkinNames.size(), 24u);
  EXPECT_EQ(GameConst::SkinNames[0], "aoteman1");
  EXPECT_EQ(GameConst::SkinNames[9], "fczlm1");
  EXPECT_EQ(GameConst::SkinNames[15], "qingnian1");
  EXPECT_EQ(GameConst::SkinNames[23], "shengdanlaoren3");
}

}  // namespace
}  // namespace isle
