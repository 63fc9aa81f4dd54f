// The store over the real "ui/StoreUI" template, opened from the start screen:
// pages, choosing owned items, the coin draw and its counters, the video draw (also
// after the store has closed), centring the lists, the closing animation, and the
// items' pictures with the locked look over those not owned.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameConst.h"
#include "course/CameraMgr.h"
#include "platform/Log.h"
#include "platform/RenderTexture.h"
#include "platform/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "racers/Character.h"
#include "racers/Player.h"
#include "screens/GameUI.h"
#include "screens/ItemPictures.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenScene.h"
#include "screens/StartUI.h"
#include "screens/StoreUI.h"

namespace isle::test {
namespace {

using GameSaveData::PlayerSaver;

class StoreUITest : public ::testing::Test {
 protected:
  // Saved collection before the level loads; the store opened from the start screen.
  void Open(const std::vector<int>& skins = {0}, const std::vector<int>& bricks = {0}, int coins = 0,
            int curSkin = 0, int curBrick = 0) {
    s = std::make_unique<ScreenScene>();
    ASSERT_TRUE(s->loaded());
    PlayerSaver::SetCurSkin(curSkin);
    PlayerSaver::SetCurBrick(curBrick);
    ScreenScene::SetCollection(skins, bricks);
    PlayerSaver::SetCoin(coins);
    s->Prepare();
    OpenScreen<StartUI>("StartUI")->onStoreClick();
    s->Frame();
    store = OpenScreen<StoreUI>("StoreUI");
    ASSERT_TRUE(store);
    ASSERT_EQ(store->skinItems.size(), 24u);
    ASSERT_EQ(store->brickItems.size(), 24u);
  }
  static std::vector<int> Shown(const std::vector<Ref<Image>>& imgs) {
    std::vector<int> out;
    for (size_t i = 0; i < imgs.size(); ++i)
      if (screen::IsShown(imgs[i])) out.push_back(static_cast<int>(i));
    return out;
  }
  static std::vector<int> AllBut(std::vector<int> except, int n = 24) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
      if (std::find(except.begin(), except.end(), i) == except.end()) out.push_back(i);
    return out;
  }
  std::string RacerSkin() {
    Player* p = s->mgr().player.get();
    return p && p->character ? p->character->gameObject()->name : "<none>";
  }
  // Horizontal distance of an item's centre from the middle of its list's viewport.
  float OffCentre(ScrollRect* list, RectTransform* item) {
    s->engine().ui().Layout();
    return item->WorldCenter().x - list->viewRect()->WorldCenter().x;
  }
  int Count(const std::string& id) {
    auto ev = EventIds();
    return static_cast<int>(std::count(ev.begin(), ev.end(), id));
  }
  std::unique_ptr<ScreenScene> s;
  StoreUI* store = nullptr;
};

// What the widget layer paints inside an item, in paint order: the sprite names of
// its images.
std::vector<std::string> PaintedSprites(Engine& engine, RectTransform* item) {
  std::vector<std::string> out;
  for (const UIDrawCommand& c : engine.ui().BuildDrawList()) {
    if (c.kind != UIDrawCommand::Kind::Image || c.sprite.empty() || !c.source) continue;
    for (const Transform* t = &c.source->transform(); t; t = t->parent())
      if (t == item->transform()) {
        out.push_back(c.sprite);
        break;
      }
  }
  return out;
}

TEST_F(StoreUITest, ItemsShowTheirPicturesWithTheLockedLookOverThoseNotOwned) {
  Open({0, 2}, {0, 5}, 0, 0, 0);
  // Headless nothing draws: no pictures are made, and the items keep their colours.
  EXPECT_FALSE(ItemPictures::Ensure(s->engine()));
  EXPECT_EQ(Sprites::Find(ItemPictures::SkinSprite(0)), nullptr);
  EXPECT_EQ(ItemPictures::drawnCount(), 0);

  struct Case {
    int skin;
    std::vector<std::string> painted;  // the item's pictures, bottom to top
  };
  const Case cases[] = {
      {0, {"ui/item_bg", "skin/aoteman1", "ui/choose_frame"}},           // owned and in use: framed
      {2, {"ui/item_bg", "skin/aoteman3"}},                              // owned
      {1, {"ui/item_bg", "skin/aoteman2", "ui/item_shade", "ui/lock"}},  // not owned: veiled and locked
  };
  for (const Case& c : cases) {
    store->CenterItem(store->skinScrollRect.get(), store->skinItems[c.skin].get());
    for (int i = 0; i < 90; ++i) s->Frame();
    EXPECT_EQ(PaintedSprites(s->engine(), store->skinItems[c.skin].get()), c.painted) << "skin " << c.skin;
  }
  store->OnPageUnCheck(1);
  for (int i = 0; i < 90; ++i) s->Frame();
  EXPECT_EQ(PaintedSprites(s->engine(), store->brickItems[1].get()),
            (std::vector<std::string>{"ui/item_bg", "brick/1", "ui/item_shade", "ui/lock"}));
  EXPECT_EQ(PaintedSprites(s->engine(), store->brickItems[5].get()),
            (std::vector<std::string>{"ui/item_bg", "brick/5"}));
}

TEST_F(StoreUITest, OpensOnTheSkinPageCentredOnTheSkinInUse) {
  Open({0, 12}, {0}, 0, 12);
  EXPECT_EQ(store->_pageCheck, 0);
  EXPECT_TRUE(screen::IsShown(store->skinScrollRect));
  EXPECT_FALSE(screen::IsShown(store->brickScrollRect));
  EXPECT_TRUE(screen::IsShown(store->pageCheckBtns[0]));
  EXPECT_FALSE(screen::IsShown(store->pageUnCheckBtns[0]));
  EXPECT_FALSE(screen::IsShown(store->pageCheckBtns[1]));
  EXPECT_TRUE(screen::IsShown(store->pageUnCheckBtns[1]));
  EXPECT_EQ(Shown(store->skinChooses), (std::vector<int>{12}));
  EXPECT_EQ(Shown(store->skinShades), AllBut({0, 12}));
  EXPECT_EQ(store->drawCoinTxt->text, "800");
  s->Frame(70);  // the glide lasts the target position in seconds (< 1 s)
  EXPECT_NEAR(OffCentre(store->skinScrollRect.get(), store->skinItems[12].get()), 0.0f, 2.0f);
}

TEST_F(StoreUITest, PageTabsSwitchAndRecentreEachList) {
  Open({0, 12}, {0, 1, 2, 13}, 0, 12, 13);
  s->Frame(70);
  LogCapture log;
  ASSERT_TRUE(store->pageUnCheckBtns[1]->Click());
  EXPECT_TRUE(log.Has("OnPageBrickChose:1"));
  EXPECT_EQ(store->_pageCheck, 1);
  EXPECT_FALSE(screen::IsShown(store->skinScrollRect));
  EXPECT_TRUE(screen::IsShown(store->brickScrollRect));
  EXPECT_TRUE(screen::IsShown(store->pageCheckBtns[1]));
  EXPECT_TRUE(screen::IsShown(store->pageUnCheckBtns[0]));
  EXPECT_EQ(Shown(store->brickChooses), (std::vector<int>{13}));
  EXPECT_EQ(Shown(store->brickShades), AllBut({0, 1, 2, 13}));
  EXPECT_EQ(store->drawCoinTxt->text, "1800");
  s->Frame(70);
  EXPECT_NEAR(OffCentre(store->brickScrollRect.get(), store->brickItems[13].get()), 0.0f, 2.0f);

  // The selected tab only logs.
  ASSERT_TRUE(store->pageCheckBtns[1]->Click());
  EXPECT_TRUE(log.Has("OnPageSkinChose:1"));
  EXPECT_EQ(store->_pageCheck, 1);

  // Back to the skins: the list comes back to the skin in use.
  store->skinScrollRect->SetNormalizedPosition({0, 1});
  ASSERT_TRUE(store->pageUnCheckBtns[0]->Click());
  EXPECT_EQ(store->_pageCheck, 0);
  EXPECT_TRUE(screen::IsShown(store->skinScrollRect));
  EXPECT_EQ(store->drawCoinTxt->text, "800");
  s->Frame(70);
  EXPECT_NEAR(OffCentre(store->skinScrollRect.get(), store->skinItems[12].get()), 0.0f, 2.0f);
}

TEST_F(StoreUITest, CentringGeometry) {
  Open();
  ScrollRect* list = store->skinScrollRect.get();
  // The centre of a widget whatever its pivot.
  RectTransform* item = store->skinItems[7].get();
  s->engine().ui().Layout();
  Vector3 expected = item->WorldCenter();
  item->pivot = {0.1f, 0.9f};
  s->engine().ui().Layout();
  Vector3 p = StoreUI::GetWidgetWorldPoint(item);
  EXPECT_NEAR(p.x, expected.x, 0.01f);
  EXPECT_NEAR(p.y, expected.y, 0.01f);
  // A horizontal list no taller than its viewport keeps its vertical position.
  list->SetNormalizedPosition({0.2f, 0.3f});
  s->engine().ui().Layout();
  Vector2 to = StoreUI::CenterTarget(list, store->skinItems[23].get());
  EXPECT_FLOAT_EQ(to.y, 0.3f);
  EXPECT_FLOAT_EQ(to.x, 1.0f);  // the far end, clamped
  EXPECT_FLOAT_EQ(StoreUI::CenterTarget(list, store->skinItems[0].get()).x, 0.0f);
  // An item at the left end is reached at once.
  list->SetNormalizedPosition({0.5f, 1});
  store->CenterItem(list, store->skinItems[1].get());
  EXPECT_FLOAT_EQ(list->normalizedPosition.x, 0.0f);
}

TEST_F(StoreUITest, ChoosingOwnedItemsDressesTheWaitingRacer) {
  Open({0, 3}, {0, 2});
  LogCapture log;
  Button* item3 = store->skinItems[3]->gameObject()->GetComponent<Button>();
  ASSERT_TRUE(item3->Click());
  EXPECT_TRUE(log.Has("Btn Index:3 Skin:3"));
  EXPECT_EQ(Global::Instance().curSkin, 3);
  EXPECT_EQ(PlayerSaver::GetCurSkin(), 3);
  EXPECT_EQ(Shown(store->skinChooses), (std::vector<int>{3}));
  EXPECT_EQ(RacerSkin(), GameConst::SkinNames[3]);
  // A shaded item does nothing.
  store->OnSkinClick(5);
  EXPECT_TRUE(log.Has("Btn Index:5 Skin:5"));
  EXPECT_EQ(Global::Instance().curSkin, 3);
  EXPECT_EQ(Shown(store->skinChooses), (std::vector<int>{3}));

  store->OnPageUnCheck(1);
  store->OnBrickClick(2);
  EXPECT_TRUE(log.Has("Btn Index:2 Skin:2"));
  EXPECT_EQ(Global::Instance().curBrick, 2);
  EXPECT_EQ(PlayerSaver::GetCurBrick(), 2);
  EXPECT_EQ(s->mgr().player->brickIndex, 2);
  EXPECT_EQ(Shown(store->brickChooses), (std::vector<int>{2}));
  store->OnBrickClick(9);
  EXPECT_EQ(s->mgr().player->brickIndex, 2);
}

TEST_F(StoreUITest, CoinDrawTakesThePriceAndRefreshesTheScreens) {
  Open({0}, {0}, 300);
  StartUI* start = OpenScreen<StartUI>("StartUI");
  GameUI* hud = OpenScreen<GameUI>("GameUI");
  EXPECT_TRUE(screen::IsShown(start->skinTip));
  store->OnDrawClick();
  EXPECT_EQ(PlayerSaver::GetCoin(), 0);
  ASSERT_EQ(Global::Instance().OwnSkinCount(), 2);
  int drawn = Global::Instance().ownSkinValues()[1];
  EXPECT_EQ(Global::Instance().curSkin, drawn);
  EXPECT_EQ(PlayerSaver::GetSkins().size(), 2u);  // saved at once
  EXPECT_EQ(RacerSkin(), GameConst::SkinNames[static_cast<size_t>(drawn)]);
  EXPECT_EQ(Shown(store->skinChooses), (std::vector<int>{drawn}));
  EXPECT_EQ(Shown(store->skinShades), AllBut({0, drawn}));
  EXPECT_EQ(store->drawCoinTxt->text, "800");
  EXPECT_FALSE(screen::IsShown(start->skinTip));
  EXPECT_EQ(hud->coinTxt->text, "0");
  EXPECT_EQ(PlayerSaver::GetCoinBuySkin(), 1);
  EXPECT_EQ(PlayerSaver::GetCoinBuy(), 1);

  // Too few coins: refused, nothing changes.
  PlayerSaver::SetCoin(799);
  LogCapture log;
  store->OnDrawClick();
  EXPECT_TRUE(log.Has("金币不足..."));
  EXPECT_EQ(PlayerSaver::GetCoin(), 799);
  EXPECT_EQ(Global::Instance().OwnSkinCount(), 2);
  EXPECT_EQ(PlayerSaver::GetCoinBuySkin(), 1);
  EXPECT_EQ(PlayerSaver::GetCoinBuy(), 1);
}

TEST_F(StoreUITest, BrickDrawPriceIsCappedAndShownOnTheBrickPage) {
  Open({0}, ScreenScene::FirstIds(12), 12000);
  store->OnPageUnCheck(1);
  EXPECT_EQ(store->drawCoinTxt->text, "5000");
  store->OnDrawClick();
  EXPECT_EQ(PlayerSaver::GetCoin(), 7000);
  EXPECT_EQ(Global::Instance().OwnBrickCount(), 13);
  int drawn = Global::Instance().ownBrickValues().back();
  EXPECT_GE(drawn, 12);
  EXPECT_EQ(s->mgr().player->brickIndex, drawn);
  EXPECT_EQ(Global::Instance().OwnSkinCount(), 1);  // only the page's kind
  EXPECT_EQ(store->drawCoinTxt->text, "5000");
}

TEST_F(StoreUITest, LastMissingSkinAndAFullPage) {
  Open(AllBut({17}), {0}, 20000);
  store->OnDrawClick();
  EXPECT_TRUE(Global::Instance().IsOwnSkin(17));
  EXPECT_EQ(Global::Instance().curSkin, 17);
  int coins = PlayerSaver::GetCoin();
  LogCapture log;
  store->OnDrawClick();
  EXPECT_TRUE(log.Has("没有空闲皮肤。。。"));
  EXPECT_EQ(PlayerSaver::GetCoin(), coins);
  EXPECT_EQ(PlayerSaver::GetCoinBuySkin(), 1);
  // A draw video still counts with nothing left to draw.
  store->OnAdCompleted();
  EXPECT_EQ(PlayerSaver::GetAdDraw(), 1);
  EXPECT_EQ(Count("ADaward1"), 1);
  EXPECT_EQ(Global::Instance().OwnSkinCount(), 24);
}

TEST_F(StoreUITest, DrawCountersSendEventsOnEvenCounts) {
  Open({0}, {0}, 100000);
  for (int i = 0; i < 4; ++i) store->OnDrawClick();
  EXPECT_EQ(PlayerSaver::GetCoinBuySkin(), 4);
  EXPECT_EQ(Count("LuckySkin1"), 0);
  EXPECT_EQ(Count("LuckySkin2"), 1);
  EXPECT_EQ(Count("LuckySkin3"), 0);
  EXPECT_EQ(Count("LuckySkin4"), 1);
  EXPECT_EQ(Count("Lucky2"), 1);
  EXPECT_EQ(Count("Lucky4"), 1);
  store->OnPageUnCheck(1);
  store->OnDrawClick();
  EXPECT_EQ(PlayerSaver::GetCoinBuyBrick(), 1);
  EXPECT_EQ(PlayerSaver::GetCoinBuy(), 5);
  EXPECT_EQ(Count("Lucky5"), 0);
  store->OnDrawClick();
  EXPECT_EQ(Count("LuckyBrick2"), 1);
  EXPECT_EQ(Count("Lucky6"), 1);
  // Video draws count on their own counter, every time.
  store->OnAdCompleted();
  store->OnAdCompleted();
  EXPECT_EQ(PlayerSaver::GetAdDraw(), 2);
  EXPECT_EQ(Count("ADaward1"), 1);
  EXPECT_EQ(Count("ADaward2"), 1);
  EXPECT_EQ(PlayerSaver::GetCoinBuy(), 6);
  EXPECT_EQ(Global::Instance().OwnBrickCount(), 5);
}

TEST_F(StoreUITest, VideoDrawIsFreeAndFailuresChangeNothing) {
  Open({0}, {0}, 50);
  store->OnAdFailed();
  store->OnAdClosed();
  store->OnAdShow();
  EXPECT_EQ(Global::Instance().OwnSkinCount(), 1);
  store->OnAdClick();
  ASSERT_TRUE(s->RunUntil([] { return PlayerSaver::GetAdDraw() == 1; }, 200));
  EXPECT_EQ(Global::Instance().OwnSkinCount(), 2);
  EXPECT_EQ(PlayerSaver::GetCoin(), 50);
}

TEST_F(StoreUITest, CloseAnimatesThenPopsAndMovesCameraBack) {
  Open();
  store->OnCloseClick();
  ASSERT_TRUE(CameraMgr::Main());
  EXPECT_TRUE(CameraMgr::Main()->isMoveStoreAway());
  EXPECT_TRUE(s->ui().HasUI("StoreUI"));
  ASSERT_TRUE(s->RunUntil([&] { return !s->ui().HasUI("StoreUI"); }, 60));
  EXPECT_EQ(s->ui().Names(), (std::vector<std::string>{"GameUI", "StartUI"}));
}

TEST_F(StoreUITest, VideoDrawAfterTheStoreClosedGoesIntoTheCollection) {
  Open({0}, {0, 1});
  ConfigureAds(1.5f);  // the video comes after the store has closed (it holds the game)
  store->OnPageUnCheck(1);
  store->OnAdClick();
  store->OnCloseClick();
  ASSERT_TRUE(s->RunUntil([&] { return !s->ui().HasUI("StoreUI"); }, 60));
  LogCapture log;
  ASSERT_TRUE(s->RunUntil([] { return PlayerSaver::GetAdDraw() == 1; }, 200));
  EXPECT_TRUE(log.HasPrefix("StoreUI: video draw paid after the store closed"));
  // A brick, the page that was shown, saved and in use on the waiting racer.
  EXPECT_EQ(Global::Instance().OwnBrickCount(), 3);
  EXPECT_EQ(PlayerSaver::GetBricks().size(), 3u);
  EXPECT_EQ(Global::Instance().OwnSkinCount(), 1);
  int drawn = Global::Instance().ownBrickValues().back();
  EXPECT_EQ(Global::Instance().curBrick, drawn);
  EXPECT_EQ(s->mgr().player->brickIndex, drawn);
  EXPECT_EQ(Count("ADaward1"), 1);
}

TEST_F(StoreUITest, LateVideoSkinKeepsTheCarriedBricksAndIsWornAtTheNextStart) {
  Open();
  ConfigureAds(6.0f, 0.5f);  // a slow video: it pays once the race is on
  store->OnAdClick();
  store->OnCloseClick();
  ASSERT_TRUE(s->RunUntil([&] { return !s->ui().HasUI("StoreUI"); }, 60));
  s->ui().Pop();  // the start screen
  ASSERT_TRUE(s->Play());
  ASSERT_EQ(PlayerSaver::GetAdDraw(), 0);
  Player* p = s->mgr().player.get();
  for (int i = 0; i < 8; ++i) p->AddBrick();
  std::vector<Ref<GameObject>> carried = p->GetBricks();
  const std::string before = RacerSkin();
  LogCapture log;
  ASSERT_TRUE(s->RunUntil([] { return PlayerSaver::GetAdDraw() == 1; }, 600));
  s->Frame();  // destroyed objects are gone at the frame's end
  // Saved at once and in use, but the running racer keeps its model and its bricks.
  const int drawn = Global::Instance().curSkin;
  EXPECT_NE(drawn, 0);
  EXPECT_EQ(PlayerSaver::GetCurSkin(), drawn);
  EXPECT_EQ(Global::Instance().OwnSkinCount(), 2);
  EXPECT_EQ(RacerSkin(), before);
  EXPECT_EQ(p->BrickCount(), 8);
  for (const Ref<GameObject>& b : carried) EXPECT_TRUE(b) << "a carried brick was destroyed";
  EXPECT_TRUE(log.Has("StoreUI: skin " + std::to_string(drawn) + " is worn from the next start"));

  // The next start screen: the level loads again and its racer wears the new skin.
  GameMgr* level = &s->mgr();
  s->engine().scenes().SetBuildList({"Boot", "1", "2", "3"});
  s->engine().scenes().LoadScene("3");
  ASSERT_TRUE(s->RunUntil(
      [&] { return GameMgr::Instance() && GameMgr::Instance() != level && GameMgr::Instance()->player; },
      120));
  s->Frame();
  EXPECT_EQ(RacerSkin(), GameConst::SkinNames[static_cast<size_t>(drawn)]);
}

}  // namespace
}  // namespace isle::test
