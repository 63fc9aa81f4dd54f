// The result screen over the real "ui/BalanceUI" template and its row templates:
// theme pictures, chapter bar and marks, win and loss panels, the rank list with
// placeholders, the treble video and OK.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/LevelEnd.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "racers/Character.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/BalanceUI.h"
#include "screens/GameUI.h"
#include "screens/RankView.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenScene.h"

namespace isle::test {
namespace {

using GameSaveData::PlayerSaver;

struct Row {
  std::string kind, rank, name, coin;
};

class BalanceUITest : public ::testing::Test {
 protected:
  // A level of 5 racers (4 robots) with the race on.
  void Start(int levelId = 3) {
    s = std::make_unique<ScreenScene>(levelId);
    ASSERT_TRUE(s->loaded());
    s->Prepare();
    s->ui().Pop();  // the start screen
    ASSERT_TRUE(s->Play());
    for (size_t i = 0; i < s->mgr().robots.size(); ++i)
      s->mgr().robots[i]->roleName = std::string("R").append(std::to_string(i));
  }
  // Opens the result screen as a pusher does, for a given reported level.
  BalanceUI* Open(int curLevelId) {
    if (s->ui().HasUI("BalanceUI")) {
      s->ui().Pop();
      s->Frame();
    }
    Transform* t = s->ui().Push("BalanceUI");
    BalanceUI* b = t ? t->gameObject()->GetComponent<BalanceUI>() : nullptr;
    if (!b) return nullptr;
    b->Init(curLevelId);
    b->UpdateShowRank();
    s->Frame();  // set-up
    return b;
  }
  std::vector<Row> Rows(BalanceUI* b) {
    std::vector<Row> out;
    for (Transform* ch : b->rankContainer->transform().children()) {
      GameObject* go = ch->gameObject();
      if (go->IsDestroyed()) continue;
      RankView* v = go->GetComponent<RankView>();
      out.push_back({go->name, v->rankTxt->text, v->nameTxt->text, v->coinTxt->text});
    }
    return out;
  }
  int ShownIndex(const std::vector<Ref<Image>>& pics) {
    int shown = -1, count = 0;
    for (size_t i = 0; i < pics.size(); ++i)
      if (screen::IsShown(pics[i])) {
        shown = static_cast<int>(i);
        ++count;
      }
    return count == 1 ? shown : -2;
  }
  bool FillBar(BalanceUI* b) {
    return s->RunUntil([&] { return b->isOver(); }, 200);
  }
  std::unique_ptr<ScreenScene> s;
};

TEST_F(BalanceUITest, ThemePicturesOfThisLevelAndTheNext) {
  Start();
  s->mgr().AddRank(2, s->mgr().player->roleName, true);
  struct Case {
    int level, from, to;
  } cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 0}, {4, 0, 1}, {7, 3, 0}, {10, 2, 3}};
  for (const Case& c : cases) {
    LogCapture log;
    BalanceUI* b = Open(c.level);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->fromChapters.size(), 4u);
    EXPECT_EQ(ShownIndex(b->fromChapters), c.from) << "level " << c.level;
    EXPECT_EQ(ShownIndex(b->toChapters), c.to) << "level " << c.level;
    EXPECT_TRUE(
        log.Has("Cur Scene:" + std::to_string(c.from + 1) + " Nxt Scene:" + std::to_string(c.to + 1)));
  }
}

TEST_F(BalanceUITest, LosingLevelOneShowsFirstChapterAndLastPlaceCoins) {
  Start(1);  // 4 racers
  s->mgr().GameOver(false);
  s->Frame();
  BalanceUI* b = OpenScreen<BalanceUI>("BalanceUI");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->curLevelId(), 0);
  EXPECT_TRUE(screen::IsShown(b->loseObj));
  EXPECT_FALSE(screen::IsShown(b->winObj));
  EXPECT_EQ(b->failCoinText->text, "30");
  EXPECT_EQ(b->curLevelTxt->text, "1");
  EXPECT_EQ(b->nxtLevelTxt->text, "2");
  EXPECT_FLOAT_EQ(b->toPercent(), 10.0f);
  EXPECT_NEAR(b->proBar->rect().width, 0.98f * 5.6f, 0.05f);  // one step of a 560 px bar so far
  ASSERT_TRUE(FillBar(b));
  EXPECT_NEAR(b->proBar->rect().width, 56.0f, 0.01f);
  EXPECT_TRUE(screen::IsShown(b->proPoints[0]));
  for (size_t k = 1; k < b->proPoints.size(); ++k) EXPECT_FALSE(screen::IsShown(b->proPoints[k])) << k;
  EXPECT_FALSE(b->proTail->color == b->proColor);
  auto events = EventIds();
  EXPECT_EQ(std::find(events.begin(), events.end(), "Level0"), events.end());  // no win report
}

TEST_F(BalanceUITest, ChapterBarFillsToTheEndAndStartsTheNextChapter) {
  Start();
  s->mgr().AddRank(1, s->mgr().player->roleName, true);
  BalanceUI* b = Open(9);
  EXPECT_FLOAT_EQ(b->toPercent(), 100.0f);
  // The marks come one by one as the fill passes them.
  int shownBefore = 0;
  for (int frame = 0; frame < 200 && !b->isOver(); ++frame) {
    s->Frame();
    int shown = 0;
    for (auto& p : b->proPoints) shown += screen::IsShown(p) ? 1 : 0;
    EXPECT_LE(shown - shownBefore, 1);
    EXPECT_GE(shown, std::min(9, static_cast<int>(b->fromPercent() / 10.0f)));
    shownBefore = shown;
  }
  ASSERT_TRUE(b->isOver());
  EXPECT_EQ(shownBefore, 9);
  EXPECT_TRUE(b->proTail->color == b->proColor);
  EXPECT_EQ(b->curLevelTxt->text, "1");

  b = Open(10);
  EXPECT_EQ(b->curLevelTxt->text, "2");
  EXPECT_EQ(b->nxtLevelTxt->text, "3");
  EXPECT_FLOAT_EQ(b->toPercent(), 10.0f);
}

TEST_F(BalanceUITest, WinPanelShowsThePlaceAndReportsTheLevel) {
  Start();  // saved level 3
  s->mgr().isWin = true;
  s->mgr().AddRank(3, s->mgr().player->roleName, true);
  BalanceUI* b = Open(2);
  EXPECT_TRUE(screen::IsShown(b->winObj));
  EXPECT_FALSE(screen::IsShown(b->loseObj));
  EXPECT_EQ(b->winRankText->text, "#3");
  auto events = EventIds();
  EXPECT_NE(std::find(events.begin(), events.end(), "Level2"), events.end());
  bool completed = false;
  for (const auto& r : AnalyticsSdk::Records())
    completed |= r.kind == "mission_completed" && r.subject == "2";
  EXPECT_TRUE(completed);

  s->mgr().AddRank(4, s->mgr().player->roleName, true);  // the newest record counts
  b = Open(2);
  EXPECT_EQ(b->winRankText->text, "4");
}

TEST_F(BalanceUITest, RankListFillsWithPlaceholdersAndThePlayerRow) {
  Start();
  GameMgr& mgr = s->mgr();
  ASSERT_EQ(mgr.GetRoleNum(), 5);
  mgr.AddRank(1, "R0", false);
  mgr.GameOver(false);  // the player is last: place 5
  s->Frame();
  BalanceUI* b = OpenScreen<BalanceUI>("BalanceUI");
  ASSERT_TRUE(b);
  std::vector<std::string> names = b->randRankNames();
  ASSERT_EQ(names.size(), 4u);  // every robot once, a finished one included
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"R0", "R1", "R2", "R3"}));
  std::vector<Row> rows = Rows(b);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].kind, "RankItem");
  EXPECT_EQ(rows[0].rank, "#1");
  EXPECT_EQ(rows[0].name, "R0");
  EXPECT_EQ(rows[0].coin, "+60");
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(rows[i].kind, "RankItem");
    EXPECT_EQ(rows[i].rank, "#?");
    EXPECT_EQ(rows[i].name, names[static_cast<size_t>(i)]);
    EXPECT_EQ(rows[i].coin, "");
  }
  EXPECT_EQ(rows[4].kind, "MyRankItem");
  EXPECT_EQ(rows[4].rank, "5");
  EXPECT_EQ(rows[4].name, mgr.player->roleName);
  EXPECT_EQ(rows[4].coin, "+30");

  // A racer ranked while the screen is open drops that place's placeholder; its name
  // gives way to a robot not listed yet. The rows follow at the next rebuild.
  std::vector<std::string> before = b->randRankNames();  // [n0, n1, n2, n3]
  mgr.AddRank(2, before[2], false);
  std::vector<std::string> after = b->randRankNames();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  // Place 2's entry n1 went; n2, now ranked, became n1, the one robot missing.
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[3]);
  b->UpdateShowRank();
  rows = Rows(b);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1].rank, "#2");
  EXPECT_EQ(rows[1].name, before[2]);
  EXPECT_EQ(rows[1].coin, "+52");
}

TEST_F(BalanceUITest, RebuildKeepsMatchingRowsAndShowsWhatAFreshBuildShows) {
  Start();  // 5 racers
  GameMgr& mgr = s->mgr();
  BalanceUI* b = Open(2);  // nobody ranked: five placeholders and the player's row after them
  ASSERT_EQ(Rows(b).size(), 6u);
  auto live = [&] {
    std::vector<GameObject*> out;
    for (Transform* ch : b->rankContainer->transform().children())
      if (!ch->gameObject()->IsDestroyed()) out.push_back(ch->gameObject());
    return out;
  };
  auto colours = [&] {
    std::vector<Color> out;
    for (GameObject* go : live()) out.push_back(go->GetComponent<RankView>()->rankTxt->color);
    return out;
  };
  const std::vector<GameObject*> first = live();
  const std::vector<Color> placeholderColours = colours();

  // A robot takes place 3: the same kinds of row at the same places, so every row
  // stays, and the white placeholder at place 3 turns into a podium row.
  mgr.AddRank(3, "R0", false);
  b->UpdateShowRank();
  s->Frame();
  EXPECT_EQ(live(), first);
  EXPECT_EQ(Rows(b)[2].rank, "#3");
  EXPECT_NE(colours()[2], placeholderColours[2]);

  // The player takes place 2: its row moves into the list and the rows from there on
  // change kind.
  mgr.AddRank(2, mgr.player->roleName, true);
  b->UpdateShowRank();
  s->Frame();
  const std::vector<GameObject*> again = live();
  ASSERT_EQ(again.size(), 5u);
  EXPECT_EQ(again[0], first[0]);
  EXPECT_NE(again[1], first[1]);
  const std::vector<Row> kept = Rows(b);
  const std::vector<Color> keptColours = colours();

  // Every row built anew from the same records shows the same.
  for (GameObject* go : again) scene::Destroy(go);
  b->UpdateShowRank();
  s->Frame();
  const std::vector<Row> fresh = Rows(b);
  ASSERT_EQ(kept.size(), fresh.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(kept[i].kind, fresh[i].kind) << i;
    EXPECT_EQ(kept[i].rank, fresh[i].rank) << i;
    EXPECT_EQ(kept[i].name, fresh[i].name) << i;
    EXPECT_EQ(kept[i].coin, fresh[i].coin) << i;
  }
  EXPECT_EQ(keptColours, colours());
}

TEST_F(BalanceUITest, WinnerSeesTheRobotsThatReachedTheirPodiumsDuringTheSprint) {
  Start();  // 5 racers
  GameMgr& mgr = s->mgr();
  for (int i = 0; i < 5; ++i) {
    GameObject* stand = scene::Create("Podium" + std::to_string(i));
    stand->transform().setPosition({2.0f * static_cast<float>(i), 0, 50});
    mgr.levelEnd->stands.push_back(stand);
  }
  Player* p = mgr.player.get();
  p->RunToEndStand();
  ASSERT_EQ(p->roleState, RoleState::END_SPRINT);
  Robot* second = mgr.robots[1].get();
  Robot* third = mgr.robots[3].get();
  second->RunToEndStand();
  third->RunToEndStand();
  auto onPodium = [](Robot* r) {
    return r->character && r->character->GetAnimatorState() == static_cast<int>(CharacterState::VICTORY);
  };
  // Both arrive while the winner is still sprinting: no result screen to tell yet.
  ASSERT_TRUE(s->RunUntil([&] { return onPodium(second) && onPodium(third); }, 900));
  EXPECT_FALSE(s->ui().HasUI("BalanceUI"));
  p->GamePlayerEnd();
  s->Frame();
  BalanceUI* b = OpenScreen<BalanceUI>("BalanceUI");
  ASSERT_TRUE(b);
  std::vector<Row> rows = Rows(b);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].kind, "MyRankItem");
  EXPECT_EQ(rows[0].rank, "#1");
  EXPECT_EQ(rows[1].kind, "RankItem");
  EXPECT_EQ(rows[1].rank, "#2");
  EXPECT_EQ(rows[1].name, "R1");
  EXPECT_EQ(rows[1].coin, "+52");
  EXPECT_EQ(rows[2].rank, "#3");
  EXPECT_EQ(rows[2].name, "R3");
  EXPECT_EQ(rows[2].coin, "+45");
  EXPECT_EQ(rows[3].rank, "#?");
  EXPECT_EQ(rows[4].rank, "#?");
}

TEST_F(BalanceUITest, PlacesPastThePlaceholdersShowNoName) {
  Start();
  s->mgr().AddRank(1, s->mgr().player->roleName, true);
  BalanceUI* b = Open(2);
  std::vector<Row> rows = Rows(b);
  ASSERT_EQ(rows.size(), 5u);  // built to the end
  EXPECT_EQ(rows[0].kind, "MyRankItem");
  EXPECT_EQ(rows[0].rank, "#1");
  EXPECT_EQ(rows[3].name, b->randRankNames()[3]);
  EXPECT_EQ(rows[4].rank, "#?");
  EXPECT_EQ(rows[4].name, "");
  EXPECT_EQ(b->GenRandomRank(0), "");
  EXPECT_EQ(b->GenRandomRank(99), "");
}

TEST_F(BalanceUITest, PlayerOutsideTheListIsAppended) {
  Start();
  s->mgr().AddRank(6, s->mgr().player->roleName, true);
  LogCapture log;
  BalanceUI* b = Open(2);
  EXPECT_TRUE(log.Has("不在前10 =》6"));
  std::vector<Row> rows = Rows(b);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[5].kind, "MyRankItem");
  EXPECT_EQ(rows[5].rank, "6");
}

TEST_F(BalanceUITest, TreblePaysOncePerCompletedVideo) {
  Start();  // 5 racers
  GameMgr& mgr = s->mgr();
  mgr.AddRank(2, mgr.player->roleName, true);
  BalanceUI* b = Open(2);
  int coins = PlayerSaver::GetCoin();
  ASSERT_EQ(mgr.GetCoinByRank(2), 52);
  b->OnAdFailed();
  b->OnAdClosed();
  EXPECT_EQ(PlayerSaver::GetCoin(), coins);
  EXPECT_TRUE(screen::IsShown(b->trebleBtn));
  b->OnAdCompleted();
  EXPECT_EQ(PlayerSaver::GetCoin(), coins + 156);
  EXPECT_FALSE(screen::IsShown(b->trebleBtn));
  EXPECT_EQ(PlayerSaver::GetAdBalanceAward(), 1);
  b->OnAdCompleted();  // a second video that was already loading
  EXPECT_EQ(PlayerSaver::GetCoin(), coins + 312);
  EXPECT_EQ(PlayerSaver::GetAdBalanceAward(), 2);
  auto events = EventIds();
  EXPECT_NE(std::find(events.begin(), events.end(), "X3AD1"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "X3AD2"), events.end());
  GameUI* hud = OpenScreen<GameUI>("GameUI");
  EXPECT_EQ(hud->CoinCount(), PlayerSaver::GetCoin());
}

TEST_F(BalanceUITest, TrebleAfterOkReachesTheSavedBalanceInTheNextLevel) {
  Start();
  s->engine().scenes().SetBuildList({"Boot", "1", "2", "3"});
  GameMgr* level = &s->mgr();
  level->AddRank(2, level->player->roleName, true);
  BalanceUI* b = Open(2);
  int coins = PlayerSaver::GetCoin();
  LogCapture log;
  ConfigureAds(2.5f);  // the video comes after the next level has loaded (it holds the game)
  b->OnAdCLick();
  b->OnOkCLick();
  b->OnOkCLick();  // a second tap loads nothing more
  EXPECT_FALSE(screen::IsShown(b->elements));
  EXPECT_TRUE(screen::IsShown(b->bg));
  ASSERT_TRUE(s->RunUntil([&] { return GameMgr::Instance() && GameMgr::Instance() != level; }, 120));
  EXPECT_EQ(log.Count("Start Scene (Balance):3"), 1);
  EXPECT_EQ(log.Count("加载完成。。。"), 1);
  ASSERT_TRUE(s->RunUntil([&] { return PlayerSaver::GetCoin() != coins; }, 300));
  EXPECT_TRUE(log.Has("BalanceUI: treble paid after the result screen closed"));
  EXPECT_EQ(PlayerSaver::GetCoin(), coins + 156);
  EXPECT_EQ(PlayerSaver::GetAdBalanceAward(), 1);
}

}  // namespace
}  // namespace isle::test
