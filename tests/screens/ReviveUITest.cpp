// The revive offer over the real "ui/ReviveUI" template, opened by the player's
// first fall during a race: countdown, refusal, revive, late rewards.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Rigidbody.h"
#include "platform/Tween.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/BalanceUI.h"
#include "screens/ReviveUI.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenScene.h"

namespace isle::test {
namespace {

class ReviveUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<ScreenScene>();
    ASSERT_TRUE(s->loaded());
    s->Prepare();
    s->ui().Pop();  // the start screen goes with the tap
    ASSERT_TRUE(s->Play());
    player = s->mgr().player.get();
    ASSERT_TRUE(player);
    player->OnDie();  // the first fall opens the offer
    revive = OpenScreen<ReviveUI>("ReviveUI");
    ASSERT_TRUE(revive);
    ASSERT_EQ(player->roleState, RoleState::WAIT_REVIVE);
  }
  BalanceUI* Result() { return OpenScreen<BalanceUI>("BalanceUI"); }
  std::unique_ptr<ScreenScene> s;
  Player* player = nullptr;
  ReviveUI* revive = nullptr;
};

TEST_F(ReviveUITest, CountdownFillsDownAndEndsTheRaceAfterReviveTime) {
  ASSERT_FLOAT_EQ(revive->reviveTime, 5.0f);
  s->Frame(150);  // 2.5 s
  EXPECT_NEAR(revive->takeTime, 2.5f, 1e-3f);
  EXPECT_NEAR(revive->proImg->fillAmount, 0.5f, 1e-3f);
  s->Frame(148);  // 4.97 s: still open
  EXPECT_TRUE(s->ui().HasUI("ReviveUI"));
  LogCapture log;
  s->Frame(4);  // past 5 s
  EXPECT_FALSE(s->ui().HasUI("ReviveUI"));
  EXPECT_EQ(log.Count("ReviveUI 不复活，直接死亡。。。"), 1);
  EXPECT_EQ(player->roleState, RoleState::DIE);
  BalanceUI* result = Result();
  ASSERT_TRUE(result);
  EXPECT_FALSE(s->mgr().isWin);
}

TEST_F(ReviveUITest, RefusalEndsTheRaceWithTheLossPanel) {
  LogCapture log;
  revive->OnNoReviveClick();
  revive->Balance();  // the countdown ending on the same frame
  EXPECT_EQ(log.Count("ReviveUI 不复活，直接死亡。。。"), 1);
  EXPECT_EQ(s->ui().Names(), (std::vector<std::string>{"GameUI", "BalanceUI"}));
  EXPECT_EQ(player->roleState, RoleState::DIE);
  Rigidbody* rb = player->gameObject()->GetComponent<Rigidbody>();
  ASSERT_TRUE(rb);
  EXPECT_TRUE(rb->freezeRotationX && rb->freezeRotationY && rb->freezeRotationZ);
  // Ranked last and paid the last place.
  ASSERT_TRUE(s->mgr().GetPlayerRank());
  EXPECT_EQ(s->mgr().GetPlayerRank()->rank, s->mgr().GetRoleNum());
  s->Frame();
  BalanceUI* result = Result();
  ASSERT_TRUE(result);
  EXPECT_TRUE(screen::IsShown(result->loseObj));
  EXPECT_FALSE(screen::IsShown(result->winObj));
}

TEST_F(ReviveUITest, VideoRevivesTheRacerOnTheRoad) {
  revive->OnAdShow();
  revive->OnAdFailed();
  revive->OnAdClosed();
  EXPECT_TRUE(s->ui().HasUI("ReviveUI"));
  int bricks = player->BrickCount();
  revive->OnAdCompleted();
  EXPECT_FALSE(s->ui().HasUI("ReviveUI"));
  EXPECT_TRUE(player->isRevive);
  EXPECT_EQ(player->roleState, RoleState::PLAY);
  EXPECT_EQ(player->BrickCount(), bricks + Player::ReviveBricks);
  EXPECT_FALSE(Result());
}

TEST_F(ReviveUITest, RevivePaidThroughTheAdServiceWhileTheCountdownRuns) {
  revive->OnReviveClick();
  ASSERT_TRUE(s->RunUntil([&] { return player->isRevive; }, 200));
  EXPECT_FALSE(s->ui().HasUI("ReviveUI"));
}

// A video that loads for 4 s and plays for 3 s, against a 5 s offer: the countdown
// runs while the video loads and stands still, with the whole game, while it is on
// screen, so the revive still pays. Neither the pause nor a tap on the covered offer
// ends the hold.
TEST_F(ReviveUITest, GameStandsStillWhileTheVideoIsOnScreenNotWhileItLoads) {
  ConfigureAds(4.0f, 3.0f);
  // A robot stands still here (no navigation mesh); a falling body and a timer move.
  Robot* robot = s->mgr().robots.empty() ? nullptr : s->mgr().robots.front().get();
  ASSERT_TRUE(robot);
  bool timer = false;
  s->engine().tweens().DelayedCall(5.0f, [&] { timer = true; });
  revive->OnReviveClick();
  s->Frame(60);  // loading: the game and the countdown run
  EXPECT_NEAR(revive->takeTime, 1.0f, 0.02f);
  EXPECT_FALSE(s->engine().videoOnScreen());
  ASSERT_TRUE(s->RunUntil([&] { return s->engine().videoOnScreen(); }, 240));
  EXPECT_TRUE(AdOverlay::Current().rewarded);
  const float taken = revive->takeTime;
  EXPECT_NEAR(taken, 4.0f, 0.05f);
  const double time = s->engine().time();
  robot->transform()->setPosition(Vector3(0, 30, 0));
  const Vector3 robotAt = robot->transform()->position();

  // The covered refuse button gets no tap; pausing and resuming does not end the hold.
  Button* refuse = nullptr;
  for (Button* b : revive->gameObject()->GetComponentsInChildren<Button>())
    if (b->onClickCall == "OnNoReviveClick") refuse = b;
  ASSERT_TRUE(refuse);
  InputSample press;
  press.pointer = RectTransform::Of(refuse->gameObject())->ComputeScreenRect().center();
  press.pointerDown = true;
  s->engine().input().Feed(press);
  s->Frame();
  press.pointerDown = false;
  s->engine().input().Feed(press);
  s->Frame();
  s->engine().SetPaused(true);
  s->Frame(10);
  s->engine().SetPaused(false);
  s->Frame(150);  // 2.7 s into the video in all

  EXPECT_TRUE(s->engine().videoOnScreen());
  EXPECT_FLOAT_EQ(revive->takeTime, taken);
  EXPECT_EQ(s->engine().time(), time);
  EXPECT_EQ(robot->transform()->position(), robotAt);
  EXPECT_FALSE(timer);
  EXPECT_TRUE(s->ui().HasUI("ReviveUI"));
  EXPECT_EQ(player->roleState, RoleState::WAIT_REVIVE);

  // The reward revives the racer; the closed video lets the game run on.
  ASSERT_TRUE(s->RunUntil([&] { return player->isRevive; }, 40));
  EXPECT_FALSE(s->ui().HasUI("ReviveUI"));
  EXPECT_FALSE(s->engine().videoOnScreen());
  s->Frame(30);
  EXPECT_NEAR(s->engine().time() - time, 0.5, 0.02);
  EXPECT_LT(robot->transform()->position().y, robotAt.y);
  s->Frame(40);
  EXPECT_TRUE(timer);
}

TEST_F(ReviveUITest, RevivePaidAfterRefusalDoesNothing) {
  revive->OnReviveClick();
  revive->OnNoReviveClick();
  s->Frame(200);  // the video would have paid by now
  EXPECT_FALSE(player->isRevive);
  EXPECT_EQ(player->roleState, RoleState::DIE);
  EXPECT_TRUE(s->ui().HasUI("BalanceUI"));
}

}  // namespace
}  // namespace isle::test
