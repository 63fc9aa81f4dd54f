// The match controller driven through Wait, Start and Play on headless level scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/LevelEnd.h"
#include "core/LevelStart.h"
#include "core/MatchFixture.h"
#include "platform/Log.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/GameUI.h"
#include "screens/UIMgr.h"

namespace isle::test {
namespace {

using GameSaveData::PlayerSaver;

GameUI* Hud() {
  Transform* t = UIMgr::Instance()->FindUI("GameUI");
  return t ? t->gameObject()->GetComponent<GameUI>() : nullptr;
}

// Which stand a position is on: the stand with its x and z.
int StandAt(const GameMgr& mgr, Vector3 p) {
  for (int i = 0; i < mgr.levelStart->StandCount(); ++i) {
    Vector3 s = mgr.levelStart->Stand(i)->position();
    if (std::fabs(s.x - p.x) < 1e-4f && std::fabs(s.z - p.z) < 1e-4f) return i;
  }
  return -1;
}
int StandOf(const GameMgr& mgr, const Role* role) { return StandAt(mgr, role->transform()->position()); }

TEST(GameMgrTest, RacerCountFollowsLevelCappedByStands) {
  struct Case {
    int levelId, stands, racers;
  } cases[] = {{1, 8, 4}, {2, 8, 4}, {3, 8, 5}, {6, 8, 6}, {9, 8, 8}, {30, 8, 8}, {7, 5, 5}, {0, 8, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("LevelId " + std::to_string(c.levelId) + ", " + std::to_string(c.stands) + " stands");
    MatchScene s(StandScene(c.stands), c.levelId);
    ASSERT_TRUE(s.loaded());
    s.Prepare();
    EXPECT_EQ(s.mgr().GetRoleNum(), c.racers);
    EXPECT_EQ(s.mgr().roleRanks.size(), 1u);  // the player only, until the tap
    s.mgr().StartGame();
    ASSERT_TRUE(s.RunUntil([&] { return s.mgr().gameState == GameState::Play; }, 60 * 10));
    EXPECT_EQ(s.mgr().robots.size(), static_cast<size_t>(c.racers - 1));
    EXPECT_EQ(s.mgr().roleRanks.size(), static_cast<size_t>(c.racers));
  }
}

TEST(GameMgrTest, PreparationPlacesPlayerAndOpensScreens) {
  LogCapture log;
  MatchScene s(ReadTestScene("MatchLevel"), 1);
  ASSERT_TRUE(s.loaded());
  EXPECT_EQ(s.mgr().gameState, GameState::Wait);
  EXPECT_TRUE(s.mgr().isWin);
  s.Prepare();
  GameMgr& mgr = s.mgr();
  EXPECT_TRUE(log.Has("GameMgr Start ..."));
  EXPECT_FLOAT_EQ(mgr.roleVelocity, 10);
  EXPECT_FLOAT_EQ(mgr.roleAccFactor, 1.2f);
  EXPECT_TRUE(log.Has("Player站位:" + std::to_string(mgr.PlayerStandIndex())));
  ASSERT_TRUE(mgr.player);
  EXPECT_EQ(mgr.player->roleState, RoleState::WAIT);
  EXPECT_EQ(StandOf(mgr, mgr.player.get()), mgr.PlayerStandIndex());
  // Height 0 although the stands are half a metre up; the stand's turn.
  Vector3 p = mgr.player->transform()->position();
  EXPECT_FLOAT_EQ(p.y, 0);
  EXPECT_NEAR(mgr.player->transform()->eulerAngles().y, 10, 1e-3);
  EXPECT_EQ(UIMgr::Instance()->Names(), (std::vector<std::string>{"GameUI", "StartUI"}));
  // Racers start alive after their own set-up on the next frame.
  s.engine().Frame();
  EXPECT_TRUE(mgr.player->isAlive);
  EXPECT_EQ(mgr.GetAliveRoleCount(), 1);
}

TEST(GameMgrTest, PlayerNeverStandsOnTheLastStand) {
  // n = 4: stand 0 twice as likely, stands 1 and 2 once each, stand 3 never.
  std::vector<int> hits(4, 0);
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    MatchScene s(StandScene(8), 1, seed);
    s.Prepare();
    ASSERT_EQ(s.mgr().GetRoleNum(), 4);
    hits[s.mgr().PlayerStandIndex()]++;
  }
  EXPECT_EQ(hits[3], 0);
  EXPECT_GT(hits[1], 0);
  EXPECT_GT(hits[2], 0);
  EXPECT_GT(hits[0], hits[1]);
  EXPECT_GT(hits[0], hits[2]);
}

// Robots appear one by one on the stands the player left free, in increasing
// order, 0 to 0.6 s apart; the first inside StartGame itself.
TEST(GameMgrTest, RobotsFillRemainingStandsInOrder) {
  bool sawStand2 = false;
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    LogCapture log;
    MatchScene s(StandScene(8), 3, seed);  // 5 racers
    s.Prepare();
    GameMgr& mgr = s.mgr();
    int playerStand = mgr.PlayerStandIndex();
    mgr.StartGame();
    EXPECT_EQ(mgr.gameState, GameState::Start);
    ASSERT_EQ(mgr.robots.size(), 1u);
    std::vector<double> created{s.engine().time()};
    std::vector<Vector3> placed{mgr.robots[0]->transform()->position()};
    while (mgr.robots.size() < 4 && s.engine().frameCount() < 600) {
      size_t before = mgr.robots.size();
      s.engine().Frame();
      if (mgr.robots.size() > before) {
        created.push_back(s.engine().time());
        placed.push_back(mgr.robots.back()->transform()->position());
      }
    }
    ASSERT_EQ(mgr.robots.size(), 4u);
    for (size_t i = 1; i < created.size(); ++i) {
      EXPECT_GE(created[i] - created[i - 1], 0.0);
      EXPECT_LE(created[i] - created[i - 1], 0.6 + 1.0 / 60 + 1e-6);
    }
    std::vector<int> expected;
    for (int i = 0; i < 5; ++i)
      if (i != playerStand) expected.push_back(i);
    std::vector<int> got;
    for (const Vector3& p : placed) got.push_back(StandAt(mgr, p));
    for (auto& r : mgr.robots) {
      EXPECT_EQ(r->roleState, RoleState::WAIT);
      EXPECT_EQ(r->navState, RobotNavState::WAIT);
    }
    for (const Vector3& p : placed) EXPECT_NEAR(p.y, 0, 1e-3);  // on the road, not on the raised stand
    EXPECT_EQ(got, expected);
    EXPECT_EQ(log.Count("机器人创建完毕"), 1);
    if (playerStand == 2) {
      sawStand2 = true;
      EXPECT_EQ(got, (std::vector<int>{0, 1, 3, 4}));
    }
    // The player first, then the robots in creation order.
    ASSERT_EQ(mgr.roleRanks.size(), 5u);
    EXPECT_EQ(mgr.roleRanks[0].get(), static_cast<Role*>(mgr.player.get()));
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(mgr.roleRanks[i + 1].get(), static_cast<Role*>(mgr.robots[i].get()));
  }
  EXPECT_TRUE(sawStand2);
}

TEST(GameMgrTest, CountdownShowsThenReleasesRacers) {
  LogCapture log;
  MatchScene s(ReadTestScene("MatchLevel"), 1);
  s.Prepare();
  GameMgr& mgr = s.mgr();
  mgr.StartGame();
  ASSERT_TRUE(s.RunUntil([&] { return log.Has("机器人创建完毕"); }, 600));
  double t0 = s.engine().time();
  GameUI* hud = Hud();
  ASSERT_TRUE(hud);
  // At 0 s both displays show and the race waits.
  EXPECT_TRUE(hud->timerCountDown->activeSelf());
  EXPECT_TRUE(hud->readyObj->activeSelf());
  EXPECT_FALSE(hud->rankNode->activeSelf());
  ASSERT_TRUE(s.RunUntil([&] { return s.engine().time() - t0 >= 3.0 - 1.0 / 120; }, 600));
  EXPECT_EQ(mgr.gameState, GameState::Start);
  // At 3 s play begins and the ready display goes.
  ASSERT_TRUE(s.RunUntil([&] { return mgr.gameState == GameState::Play; }, 10));
  EXPECT_NEAR(s.engine().time() - t0, 3.0, 1.5 / 60);
  EXPECT_FALSE(hud->readyObj->activeSelf());
  EXPECT_TRUE(hud->timerCountDown->activeSelf());
  EXPECT_TRUE(hud->rankNode->activeSelf());
  EXPECT_EQ(mgr.player->roleState, RoleState::PLAY);
  for (auto& r : mgr.robots) {
    EXPECT_EQ(r->roleState, RoleState::PLAY);
    EXPECT_EQ(r->navState, RobotNavState::AUTO);
  }
  // At 4 s the countdown display goes too.
  ASSERT_TRUE(s.RunUntil([&] { return !hud->timerCountDown->activeSelf(); }, 120));
  EXPECT_NEAR(s.engine().time() - t0, 4.0, 1.5 / 60);
}

TEST(GameMgrTest, StartGameTwiceCreatesRobotsOnce) {
  MatchScene s(StandScene(8), 1);
  s.Prepare();
  s.mgr().StartGame();
  s.mgr().StartGame();
  ASSERT_TRUE(s.RunUntil([&] { return s.mgr().gameState == GameState::Play; }, 600));
  EXPECT_EQ(s.mgr().robots.size(), 3u);
}

TEST(GameMgrTest, CoinsByRankTable) {
  const std::vector<std::vector<int>> table = {
      {60, 50, 40, 30},
      {60, 52, 45, 37, 30},
      {60, 54, 48, 42, 36, 30},
      {60, 55, 50, 45, 40, 35, 30},
      {60, 55, 51, 47, 42, 38, 34, 30},
      {60, 56, 52, 48, 45, 41, 37, 33, 30},
      {60, 56, 53, 50, 46, 43, 40, 36, 33, 30},
  };
  for (const auto& row : table) {
    int n = static_cast<int>(row.size());
    SCOPED_TRACE("n = " + std::to_string(n));
    MatchScene s(StandScene(n), 2 * (n - 4) + 1);
    s.Prepare();
    ASSERT_EQ(s.mgr().GetRoleNum(), n);
    for (int rank = 1; rank <= n; ++rank) EXPECT_EQ(s.mgr().GetCoinByRank(rank), row[rank - 1]) << rank;
  }
}

TEST(GameMgrTest, AddRankKeepsNewestFirstAndPaysThePlayer) {
  MatchScene s(StandScene(8), 3);  // 5 racers
  s.Prepare();
  s.engine().Frame();  // the HUD's set-up
  GameMgr& mgr = s.mgr();
  PlayerSaver::SetCoin(100);
  Hud()->ShowCoin();
  EXPECT_FALSE(mgr.GetPlayerRank());
  EXPECT_FALSE(mgr.GetRank(1));

  mgr.AddRank(1, "Ann", false);
  mgr.AddRank(2, "Bob", false);
  EXPECT_EQ(PlayerSaver::GetCoin(), 100);  // robots earn nothing
  mgr.AddRank(3, "Me", true);
  EXPECT_EQ(PlayerSaver::GetCoin(), 145);
  EXPECT_EQ(Hud()->CoinCount(), 145);
  ASSERT_EQ(mgr.ranks.size(), 3u);
  EXPECT_EQ(mgr.ranks.front().name, "Me");

  auto second = mgr.GetRank(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->name, "Bob");
  EXPECT_FALSE(second->isPlayer);
  EXPECT_FALSE(mgr.GetRank(4));
  auto me = mgr.GetPlayerRank();
  ASSERT_TRUE(me);
  EXPECT_EQ(me->rank, 3);
  EXPECT_EQ(me->name, "Me");
  // A later record of the same place wins the look-up.
  mgr.AddRank(1, "Cat", false);
  EXPECT_EQ(mgr.GetRank(1)->name, "Cat");
}

TEST(GameMgrTest, GameOverLossRanksPlayerLastOnce) {
  MatchScene s(StandScene(8), 3);  // 5 racers
  s.Prepare();
  s.engine().Frame();
  GameMgr& mgr = s.mgr();
  mgr.player->roleName = "Me";
  PlayerSaver::SetCoin(0);
  mgr.GameOver(false);
  EXPECT_FALSE(mgr.isWin);
  EXPECT_TRUE(UIMgr::Instance()->HasUI("BalanceUI"));
  auto me = mgr.GetPlayerRank();
  ASSERT_TRUE(me);
  EXPECT_EQ(me->rank, 5);
  EXPECT_EQ(me->name, "Me");
  EXPECT_EQ(PlayerSaver::GetCoin(), 30);
  EXPECT_EQ(PlayerSaver::GetLevelId(), 3);

  mgr.GameOver(false);  // the second death path while the result screen shows
  EXPECT_EQ(mgr.ranks.size(), 1u);
  EXPECT_EQ(PlayerSaver::GetCoin(), 30);
  EXPECT_EQ(UIMgr::Instance()->Names(), (std::vector<std::string>{"GameUI", "StartUI", "BalanceUI"}));
}

TEST(GameMgrTest, GameOverWinAdvancesLevel) {
  MatchScene s(StandScene(8), 3);
  s.Prepare();
  s.mgr().GameOver(true);
  EXPECT_TRUE(s.mgr().isWin);
  EXPECT_EQ(PlayerSaver::GetLevelId(), 4);
  EXPECT_TRUE(s.mgr().ranks.empty());
}

// The player's finish advances the saved level while the level still runs; the
// count must stay the one the level started with, or the result list gains a racer
// who never ran and the coins paid differ from those shown.
TEST(GameMgrTest, RacerCountStaysFixedAfterTheSavedLevelAdvances) {
  MatchScene s(StandScene(8), 2);  // 4 racers; level 3 would start 5
  s.Prepare();
  GameMgr& mgr = s.mgr();
  ASSERT_EQ(mgr.GetRoleNum(), 4);
  int coinBefore = mgr.GetCoinByRank(2);
  PlayerSaver::SetLevelId(PlayerSaver::GetLevelId() + 1);  // as the finish does
  EXPECT_EQ(mgr.GetRoleNum(), 4);
  EXPECT_EQ(mgr.GetCoinByRank(2), coinBefore);
  EXPECT_EQ(mgr.GetCoinByRank(2), 50);
  // A loss after that still ranks the player in the last place of this level.
  PlayerSaver::SetCoin(0);
  mgr.GameOver(false);
  EXPECT_EQ(mgr.GetPlayerRank()->rank, 4);
  EXPECT_EQ(PlayerSaver::GetCoin(), 30);
}

TEST(GameMgrTest, SceneWithoutStandsIsReportedNotCrashed) {
  LogCapture log;
  MatchScene s(StandScene(0), 1);
  s.Prepare();
  EXPECT_EQ(s.mgr().GetRoleNum(), 0);
  EXPECT_FALSE(s.mgr().player);
  EXPECT_GE(log.CountLevel(LogLevel::Error), 1);
  s.mgr().StartGame();
  s.engine().RunFrames(300);
  EXPECT_TRUE(s.mgr().robots.empty());
}

}  // namespace
}  // namespace isle::test
