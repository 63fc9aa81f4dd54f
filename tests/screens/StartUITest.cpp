// The start screen over the real "ui/StartUI" template: the draw tip, name entry,
// the sound switch, the prop video and the buttons that leave the screen.
#include <gtest/gtest.h>

#include "core/SettingSaver.h"
#include "course/CameraMgr.h"
#include "platform/Log.h"
#include "platform/TextLabel3D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UISystem.h"
#include "racers/Player.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenScene.h"
#include "screens/StartUI.h"

namespace isle::test {
namespace {

using GameSaveData::PlayerSaver;
using GameSaveData::SettingSaver;

// Each test gets its own scene, held by s, while start is only a plain pointer to the screen found
// in it. Once a test taps to start, that screen leaves the stack, so later checks go through s and
// no longer through start. A failed ASSERT in SetUp keeps the test body from running on a null
// start.
class StartUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    s = std::make_unique<ScreenScene>();
    ASSERT_TRUE(s->loaded());
    s->Prepare();
    start = OpenScreen<StartUI>("StartUI");
    ASSERT_TRUE(start);
  }
  std::string PlayerLabel() {
    Player* p = s->mgr().player.get();
    auto* label = p && p->nameTxt ? p->nameTxt->GetComponent<TextLabel3D>() : nullptr;
    return label ? label->text : "<none>";
  }
  std::unique_ptr<ScreenScene> s;
  StartUI* start = nullptr;
};

TEST_F(StartUITest, SetUpShowsSoundMarkTipAndVideoTag) {
  EXPECT_EQ(s->ui().Names(), (std::vector<std::string>{"GameUI", "StartUI"}));
  EXPECT_FALSE(screen::IsShown(start->audioClose));  // sound on by default
  EXPECT_FALSE(screen::IsShown(start->skinTip));     // no coins
  EXPECT_TRUE(screen::IsShown(start->propAdTag));
  EXPECT_TRUE(start->tapTxt);
}

TEST_F(StartUITest, TipMarkerFollowsCollectionAndCoins) {
  struct Case {
    int skins, bricks, coins;
    bool shown;
  } cases[] = {
      {1, 1, 299, false},    {1, 1, 300, true},   // DrawCoinTake(1) = 300
      {5, 1, 300, true},                          // the skin draw costs 2300, a brick draw 300
      {5, 6, 2299, false},   {5, 6, 2300, true},  // the skin draw is the cheaper one
      {24, 1, 99999, false},                      // skins complete: hidden whatever the coins
      {1, 24, 99999, false}, {23, 23, 5000, true}, {23, 23, 4999, false},
  };
  // One screen serves all rows, so each row rewrites both collections and the coins before ShowTip
  // works out the marker again. With 23 of each owned the price is at its cap of 5000, so 4999
  // coins hide the marker and 5000 show it.
  for (const Case& c : cases) {
    ScreenScene::SetCollection(ScreenScene::FirstIds(c.skins), ScreenScene::FirstIds(c.bricks));
    PlayerSaver::SetCoin(c.coins);
    start->ShowTip();
    EXPECT_EQ(screen::IsShown(start->skinTip), c.shown)
        << c.skins << " skins, " << c.bricks << " bricks, " << c.coins << " coins";
  }
}

TEST_F(StartUITest, NameEntryRefusesBlankAndSavesTrimmed) {
  PlayerSaver::SetName("Ann");
  start->OnChangeNameClick();
  EXPECT_EQ(start->nameInput->text, "Ann");
  EXPECT_TRUE(start->nameInput->isFocused());
  std::string roleName = s->mgr().player->roleName;
  {
    LogCapture log;
    // The blank text mixes spaces, a tab and a multi-byte character, so trimming plain spaces
    // alone would leave something to save. Setting it without notifying leaves the call below as
    // the one that runs the handler.
    start->nameInput->SetTextWithoutNotify(" \t\xE3\x80\x80 ");
    start->OnNameInputEnd("ignored");
    EXPECT_TRUE(log.Has("内容空"));
    EXPECT_EQ(PlayerSaver::GetName(), "Ann");
  }
  // The field's own text counts, not the argument.
  start->nameInput->SetTextWithoutNotify("  小明 Lee  ");
  start->OnNameInputEnd("");
  EXPECT_EQ(PlayerSaver::GetName(), "小明 Lee");
  EXPECT_EQ(PlayerLabel(), "小明 Lee");
  EXPECT_EQ(s->mgr().player->roleName, roleName);  // the ranking keeps the set-up name
}

TEST_F(StartUITest, NameTypedIntoTheFieldReachesTheHandler) {
  UISystem& ui = s->engine().ui();
  start->nameInput->SetTextWithoutNotify("");
  // The field needs the focus before typed text can reach it. Submit then ends the entry, and the
  // trimmed name must land both in the saved data and back in the field.
  start->nameInput->ActivateInputField();
  ui.TypeText("  Kim ");
  ui.Submit();
  EXPECT_EQ(PlayerSaver::GetName(), "Kim");
  EXPECT_EQ(start->nameInput->text, "Kim");
}

TEST_F(StartUITest, SoundToggleFollowsEachChange) {
  ASSERT_TRUE(SettingSaver::IsAudioOpen());
  start->OnSoundClick();
  EXPECT_FALSE(SettingSaver::IsAudioOpen());
  EXPECT_TRUE(screen::IsShown(start->audioClose));
  start->OnSoundClick();
  EXPECT_TRUE(SettingSaver::IsAudioOpen());
  EXPECT_FALSE(screen::IsShown(start->audioClose));
}

TEST_F(StartUITest, PropVideoSetsPermanentEffectAndHidesTag) {
  EXPECT_FALSE(s->mgr().permanentEffect);
  start->OnAdFailed();
  start->OnAdClosed();
  start->OnAdShow();
  EXPECT_FALSE(s->mgr().permanentEffect);
  EXPECT_TRUE(screen::IsShown(start->propAdTag));
  // The second reward must leave everything as the first did: the effect stays on and the tag
  // stays hidden.
  start->OnAdCompleted();
  start->OnAdCompleted();
  EXPECT_TRUE(s->mgr().permanentEffect);
  EXPECT_FALSE(screen::IsShown(start->propAdTag));
}

TEST_F(StartUITest, PropVideosRequestedTwiceBothPayThroughTheAdService) {
  start->OnAdClick();
  start->OnAdClick();
  // A video takes 0.2 s to load and 1 s to play, about 72 frames at 60 a second, so 300 leave
  // ample room. The wait ends as soon as the flag is set.
  ASSERT_TRUE(s->RunUntil([&] { return s->mgr().permanentEffect; }, 300));
  EXPECT_FALSE(screen::IsShown(start->propAdTag));
}

TEST_F(StartUITest, PropRewardAfterTheTapToStartStillCounts) {
  start->OnAdClick();
  start->OnTapClick();  // the screen goes while the video loads
  // From here on only the match controller is read, because the reward has to arrive without the
  // screen that asked for it.
  s->Frame();
  EXPECT_FALSE(s->ui().HasUI("StartUI"));
  ASSERT_TRUE(s->RunUntil([&] { return s->mgr().permanentEffect; }, 300));
}

TEST_F(StartUITest, TapPopsTheScreenAndStartsTheRace) {
  start->OnTapClick();
  EXPECT_EQ(s->ui().Names(), (std::vector<std::string>{"GameUI"}));
  // No frame has run since the tap, so the match is in Start; Play comes only after further
  // frames.
  EXPECT_EQ(s->mgr().gameState, GameState::Start);
}

TEST_F(StartUITest, StoreButtonOpensStoreAndMovesCameraNear) {
  // Bound by the template: a click on the button reaches the handler.
  Transform* btn = s->ui().FindUI("StartUI")->Find("StoreBtn");
  ASSERT_TRUE(btn);
  ASSERT_TRUE(btn->gameObject()->GetComponent<Button>()->Click());
  // The store opens on top and the start screen stays beneath it, ready for when the store closes.
  EXPECT_EQ(s->ui().Names(), (std::vector<std::string>{"GameUI", "StartUI", "StoreUI"}));
  ASSERT_TRUE(CameraMgr::Main());
  EXPECT_TRUE(CameraMgr::Main()->isMoveStoreNear());
}

}  // namespace
}  // namespace isle::test
