// The in-race HUD over the game's "ui/GameUI" template, on a headless level.
#include <gtest/gtest.h>

#include "core/MatchFixture.h"
#include "platform/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/GameUI.h"
#include "screens/RankView.h"
#include "screens/UIMgr.h"

namespace isle::test {
namespace {

using GameSaveData::PlayerSaver;

// Gives null both when the HUD is not open and when its object lacks the component, so SetUp
// asserts the result before a test uses it.
GameUI* Hud() {
  Transform* t = UIMgr::Instance()->FindUI("GameUI");
  return t ? t->gameObject()->GetComponent<GameUI>() : nullptr;
}

class GameUITest : public ::testing::Test {
 protected:
  // A level of 5 racers (LevelId 3), prepared, its HUD set up.
  void SetUp() override {
    s = std::make_unique<MatchScene>(StandScene(8), 3);
    // The balance is saved before Prepare and the first frame because the HUD reads it during its
    // own set-up; set later, the display would not start at 1234.
    PlayerSaver::SetCoin(1234);
    s->Prepare();
    s->engine().Frame();
    hud = Hud();
    ASSERT_TRUE(hud);
  }
  // StartGame does not reach Play at once: the start sequence runs over many frames, so this steps
  // the engine until the state changes, for at most 600.
  void Play() {
    s->mgr().StartGame();
    ASSERT_TRUE(s->RunUntil([&] { return s->mgr().gameState == GameState::Play; }, 600));
  }
  std::unique_ptr<MatchScene> s;
  GameUI* hud = nullptr;
};

TEST_F(GameUITest, SetUpShowsPlainBalanceAndHidesRanking) {
  EXPECT_EQ(hud->coinTxt->text, "1234");
  EXPECT_EQ(hud->CoinCount(), 1234);
  EXPECT_FALSE(hud->rankNode->activeSelf());
}

// ShowCoin and UpdateCoin write the same text differently. ShowCoin shortens 5678 to "5.6K",
// cutting the digits off rather than rounding to 5.7. UpdateCoin adds to the running count and
// shows it in full, never past the saved balance: 5678 + 500 = 6178 is held at 5700, while 5700 +
// 50 = 5750 stays below 5760 and is kept.
TEST_F(GameUITest, CoinDisplayFormatsAndCaps) {
  PlayerSaver::SetCoin(5678);
  hud->ShowCoin();
  EXPECT_EQ(hud->coinTxt->text, "5.6K");
  PlayerSaver::SetCoin(5700);
  hud->UpdateCoin(500);  // would pass the saved balance
  EXPECT_EQ(hud->coinTxt->text, "5700");
  EXPECT_EQ(hud->CoinCount(), 5700);
  PlayerSaver::SetCoin(5760);
  hud->UpdateCoin(50);
  EXPECT_EQ(hud->coinTxt->text, "5750");
}

TEST_F(GameUITest, ScoreAndRacerCount) {
  s->mgr().player->score = 7;
  hud->ShowScore();
  EXPECT_EQ(hud->scoreTxt->text, "分数:7");
  // Each robot's creation refreshes the count, but a racer counts as alive only
  // after its own set-up on the next frame; the start of play shows the full field.
  Play();
  EXPECT_EQ(hud->peopleTxt->text, "5");
}

TEST_F(GameUITest, LiveRankingRowsFollowTheRace) {
  Play();
  GameMgr& mgr = s->mgr();
  mgr.player->roleName = "Me";
  std::vector<Robot*> robots;
  for (auto& r : mgr.robots) robots.push_back(r.get());
  for (size_t i = 0; i < robots.size(); ++i) robots[i]->roleName = std::string("R").append(std::to_string(i));
  // Place the racers by distance each frame; the HUD re-sorts after the racers' own steps.
  auto standings = [&](float me, std::vector<float> others) {
    mgr.player->disEnd = me;
    for (size_t i = 0; i < robots.size(); ++i) robots[i]->disEnd = others[i];
    s->engine().Frame();
    // The racers' steps inside the frame can overwrite disEnd, so the distances are set a second
    // time and OnUpdate is called directly, which ranks exactly the values given here.
    mgr.player->disEnd = me;
    for (size_t i = 0; i < robots.size(); ++i) robots[i]->disEnd = others[i];
    hud->OnUpdate();
  };
  // Sorted by distance left this is 10, 20, 30, 40, 50, so the player comes fourth. R3 at 50 gets
  // no row, and place 4 is written without the "#" that the first three places carry.
  standings(40, {10, 20, 30, 50});  // fourth
  EXPECT_EQ(hud->myRankTxt->text, "4");
  EXPECT_EQ(hud->rankNames[0]->text, "R0");
  EXPECT_EQ(hud->rankNames[1]->text, "R1");
  EXPECT_EQ(hud->rankNames[2]->text, "R2");
  EXPECT_EQ(hud->rankNames[3]->text, "Me");
  // Only the top three rows have a pair of backgrounds; with the player in the fourth, all three
  // show the one for other racers.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(hud->myRankBgs[i]->gameObject()->activeSelf());
    EXPECT_TRUE(hud->otherRankBgs[i]->gameObject()->activeSelf());
  }
  // 25 falls between R1 at 20 and R2 at 30, so the player takes the third row and that row swaps
  // its background.
  standings(25, {10, 20, 30, 50});  // third
  EXPECT_EQ(hud->myRankTxt->text, "#3");
  EXPECT_EQ(hud->rankNames[2]->text, "Me");
  EXPECT_TRUE(hud->myRankBgs[2]->gameObject()->activeSelf());
  EXPECT_FALSE(hud->otherRankBgs[2]->gameObject()->activeSelf());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(hud->rankCoins[i]->text, "");
  // A finished robot stays ahead of anyone still running.
  robots[3]->rank = 1;
  // The player is nearest at 1, yet R3 at 50 leads because it holds a finishing place; distance
  // decides only among those still running.
  standings(1, {10, 20, 30, 50});
  EXPECT_EQ(hud->rankNames[0]->text, "R3");
  EXPECT_EQ(hud->myRankTxt->text, "#2");
}

// Every widget the HUD drives is wired in the shipped template, without load warnings.
TEST(GameUITemplateTest, TemplateWiresEveryWidget) {
  TestEngine eng;
  // The capture has to exist before Instantiate, or warnings logged while the template loads would
  // be missed.
  LogCapture log;
  GameObject* go = eng->resources().Instantiate("ui/GameUI", nullptr);
  ASSERT_TRUE(go);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning) + log.CountLevel(LogLevel::Error), 0);
  GameUI* hud = go->GetComponent<GameUI>();
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->coinImg && hud->coinTxt && hud->peopleTxt && hud->scoreTxt && hud->myRankTxt);
  EXPECT_TRUE(hud->timerCountDown && hud->readyObj && hud->rankNode);
  EXPECT_FALSE(hud->timerCountDown->activeSelf());
  EXPECT_FALSE(hud->readyObj->activeSelf());
  // Sizes are asserted, not just expected, because the loops below index up to these counts. The
  // fourth row has a name and a coin text but no backgrounds.
  ASSERT_EQ(hud->myRankBgs.size(), 3u);
  ASSERT_EQ(hud->otherRankBgs.size(), 3u);
  ASSERT_EQ(hud->rankNames.size(), 4u);
  ASSERT_EQ(hud->rankCoins.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(hud->myRankBgs[i] && hud->otherRankBgs[i]);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(hud->rankNames[i] && hud->rankCoins[i]);
}

TEST(RankViewTest, RankLabels) {
  TestEngine eng;
  GameObject* row = eng->world().CreateObject("Row");
  RankView* view = row->AddComponent<RankView>();
  Color gold{1, 0.8f, 0.2f, 1};
  auto label = [&](const char* name) {
    Text* t = eng->world().CreateObject(name, &row->transform())->AddComponent<Text>();
    t->color = gold;
    return t;
  };
  view->rankTxt = label("Rank");
  view->nameTxt = label("Name");
  view->coinTxt = label("Coin");
  // A rank of zero or less reads "#?", 1 to 3 get a "#", and later places show the bare number.
  // White marks the rows outside the top three. The coin text depends on the amount alone: rank -1
  // with 30 still shows "+30", and 0 shows nothing.
  struct Case {
    int rank, coin;
    const char* rankText;
    bool white;
    const char* coinText;
  } cases[] = {{0, 0, "#?", true, ""},      {-1, 30, "#?", true, "+30"}, {1, 60, "#1", false, "+60"},
               {2, 50, "#2", false, "+50"}, {3, 1, "#3", false, "+1"},   {5, 0, "5", true, ""}};
  for (const Case& c : cases) {
    // Starting from gold each time keeps the white of one case from leaking into the next, as from
    // rank -1 to rank 1.
    view->rankTxt->color = gold;
    view->ShowRank(c.rank, "Ann", c.coin);
    EXPECT_EQ(view->rankTxt->text, c.rankText) << c.rank;
    EXPECT_EQ(view->rankTxt->color == Color::white(), c.white) << c.rank;
    EXPECT_EQ(view->nameTxt->text, "Ann");
    EXPECT_EQ(view->coinTxt->text, c.coinText) << c.rank;
  }
}

}  // namespace
}  // namespace isle::test
