// The five screen templates as laid out on the phone's portrait screen: every
// widget lies on the screen, buttons are big enough to tap, and the store's lists
// hold their 24 items each.
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UISystem.h"
#include "racers/Player.h"
#include "screens/BalanceUI.h"
#include "screens/GameUI.h"
#include "screens/ScreenScene.h"
#include "screens/StartUI.h"
#include "screens/StoreUI.h"

namespace isle::test {
namespace {

// Whether t is the content of a scroll view or lies inside it (clipped by its viewport).
bool InScrollContent(Transform* t) {
  for (Transform* p = t->parent(); p; p = p->parent())
    if (auto* sr = p->gameObject()->GetComponent<ScrollRect>(); sr && sr->content) return true;
  return false;
}

void CheckScreen(Engine& engine, const std::string& name) {
  SCOPED_TRACE(name);
  Transform* root = UIMgr::Instance()->FindUI(name);
  ASSERT_TRUE(root) << name << " is not open";
  engine.ui().Layout();
  Vector2 screen = engine.input().screenSize();
  Rect bounds(-1, -1, screen.x + 2, screen.y + 2);
  // The reference canvas is 1920 px high: 120 reference px on this screen.
  float minButton = 120.0f * screen.y / 1920.0f - 0.5f;
  int buttons = 0;
  for (RectTransform* r : root->gameObject()->GetComponentsInChildren<RectTransform>()) {
    Rect sr = r->ComputeScreenRect();
    if (!InScrollContent(r->transform())) {
      EXPECT_TRUE(bounds.Contains({sr.xMin(), sr.yMin()}) && bounds.Contains({sr.xMax(), sr.yMax()}))
          << r->gameObject()->name << " leaves the screen";
    }
    if (r->gameObject()->GetComponent<Button>()) {
      ++buttons;
      EXPECT_GE(sr.height, minButton) << r->gameObject()->name << " is too small to tap";
    }
  }
  EXPECT_GT(buttons, 0);
}

TEST(ScreenLayoutTest, EveryScreenFitsThePortraitScreen) {
  ScreenScene s;
  ASSERT_TRUE(s.loaded());
  s.Prepare();
  ASSERT_GT(s.engine().input().screenSize().y, 0);
  CheckScreen(s.engine(), "StartUI");
  OpenScreen<StartUI>("StartUI")->onStoreClick();
  s.Frame(40);  // the opening slide has ended
  CheckScreen(s.engine(), "StoreUI");
  StoreUI* store = OpenScreen<StoreUI>("StoreUI");
  EXPECT_EQ(store->skinChooses.size(), 24u);
  EXPECT_EQ(store->skinShades.size(), 24u);
  EXPECT_EQ(store->brickChooses.size(), 24u);
  EXPECT_EQ(store->brickShades.size(), 24u);
  for (auto& item : store->brickItems) EXPECT_TRUE(item && item->gameObject()->GetComponent<Button>());
  for (auto& item : store->skinItems) EXPECT_TRUE(item && item->gameObject()->GetComponent<Button>());

  s.ui().Pop();  // the store
  s.ui().Pop();  // the start screen
  ASSERT_TRUE(s.Play());
  s.mgr().player->OnDie();
  s.Frame();
  CheckScreen(s.engine(), "ReviveUI");
  s.ui().Pop();
  s.mgr().GameOver(false);
  s.Frame(120);
  CheckScreen(s.engine(), "BalanceUI");
  BalanceUI* b = OpenScreen<BalanceUI>("BalanceUI");
  EXPECT_GE(b->proPoints.size(), 9u);
  EXPECT_GE(b->toChapters.size(), b->fromChapters.size());
}

TEST(ScreenLayoutTest, HudKeepsItsTextReadableOnAWideScreen) {
  struct Case {
    float canvasScale, smallestFont, hudScale;
  } cases[] = {{1.0f, 30, 1.0f}, {0.5f, 30, 1.0f}, {0.375f, 30, 14.0f / 11.25f}, {0.2f, 0, 1.0f}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(GameUI::ReadableScale(c.canvasScale, c.smallestFont), c.hudScale) << c.canvasScale;

  // A landscape window: the canvas follows the height (720 px for 1920 reference px).
  for (Vector2 screen : {Vector2{1280, 720}, Vector2{1080, 1920}}) {
    SCOPED_TRACE(screen.x);
    ScreenScene s;
    ASSERT_TRUE(s.loaded());
    s.engine().input().setScreenSize(screen);
    s.Prepare();
    Transform* hud = UIMgr::Instance()->FindUI("GameUI");
    ASSERT_TRUE(hud);
    s.ui().Pop();  // the start screen: the HUD alone, with its ranking
    GameUI* game = hud->gameObject()->GetComponent<GameUI>();
    game->ShowGameRank();
    for (auto& name : game->rankNames) name->text = "Racer";
    s.Frame();
    int texts = 0;
    for (const UIDrawCommand& c : s.engine().ui().BuildDrawList()) {
      if (c.kind != UIDrawCommand::Kind::Text) continue;
      ++texts;
      EXPECT_GE(c.fontSize, GameUI::MinTextPixels - 0.01f) << c.source->name;
      EXPECT_TRUE(c.rect.xMin() >= -1 && c.rect.xMax() <= screen.x + 1 && c.rect.yMin() >= -1 &&
                  c.rect.yMax() <= screen.y + 1)
          << c.source->name << " leaves the screen";
    }
    EXPECT_GE(texts, 7);
  }
}

// The HUD keeps its canvas from frame to frame: moved under another canvas, it takes
// that one's scale, and with the canvas gone it keeps the scale it had.
TEST(ScreenLayoutTest, HudFollowsTheCanvasItIsUnder) {
  ScreenScene s;
  ASSERT_TRUE(s.loaded());
  s.engine().input().setScreenSize({1280, 720});
  s.Prepare();
  Transform* hud = UIMgr::Instance()->FindUI("GameUI");
  ASSERT_TRUE(hud);
  s.Frame();
  const float wide = hud->localScale().x;
  EXPECT_GT(wide, 1.0f);  // the height-matched canvas draws the texts too small
  GameObject* other = s.engine().world().CreateObject("ByWidth");
  other->AddComponent<Canvas>()->matchWidthOrHeight = 0;  // 1280 px for 1080 reference px
  hud->SetParent(&other->transform(), false);
  s.Frame();
  EXPECT_FLOAT_EQ(hud->localScale().x, 1.0f);
  scene::Destroy(other->GetComponent<Canvas>());
  s.engine().input().setScreenSize({400, 1920});  // narrow: that canvas would scale the HUD up
  s.Frame();
  EXPECT_FLOAT_EQ(hud->localScale().x, 1.0f);
}

}  // namespace
}  // namespace isle::test
