/*
 * Shows two collections as pages and changes them through Global, which holds what is owned and in
 * use. _pageCheck decides which lists, counts and prices the shared handlers work with. Coin and
 * video draws meet in StartDraw, which picks a free item, puts it in use and refreshes the page; a
 * video that pays without the screen goes through the static LateVideoDraw. Closing normally hands
 * over to the animator, whose last event pops the screen.
 */
#include "screens/StoreUI.h"

#include <algorithm>

#include "core/GameConst.h"
#include "core/GameMgr.h"
#include "core/Global.h"
#include "core/PlayerSaver.h"
#include "core/SaturatingAdd.h"
#include "course/CameraMgr.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "racers/Player.h"
#include "screens/AdRelay.h"
#include "screens/GameUI.h"
#include "screens/ItemPictures.h"
#include "screens/ScreenParts.h"
#include "screens/StartUI.h"
#include "screens/StoreAnimCtrl.h"
#include "screens/UIMgr.h"
#include "services/AdMgr.h"
#include "services/AnalyticsMgr.h"
#include "services/AudioConst.h"
#include "services/AudioMgr.h"

namespace isle {

using GameSaveData::PlayerSaver;

ISLE_COMPONENT(StoreUI)

namespace {
// Gives the level's player in any state, or null without a level; WearSkin checks for itself that
// the racer is still waiting.
Player* WaitingRacer() {
  GameMgr* mgr = GameMgr::Instance();
  return mgr ? mgr->player.get() : nullptr;
}
// Puts a skin or brick style in use (saved at once) on the player's racer. The racer
// changes its model at once only while it waits at the start line: a new model
// replaces the old one with the bricks in its basket, so a racer that is already
// running (a video draw that paid late) wears the new skin from the next start.
void WearSkin(int id) {
  Global::Instance().UseSkin(id);
  Player* p = WaitingRacer();
  if (!p) return;
  if (p->roleState == RoleState::WAIT)
    p->ShowSkin(id);
  else
    Log::Info("StoreUI: skin " + std::to_string(id) + " is worn from the next start");
}
// The choice goes to Global first, so it holds without a racer too. Unlike a skin, the style is
// set on the racer in any state, as only an index changes.
void UseBrickStyle(int id) {
  Global::Instance().UseBrick(id);
  if (Player* p = WaitingRacer()) p->brickIndex = id;
}
Button* ButtonOf(const Ref<RectTransform>& item) {
  RectTransform* r = item.get();
  return r ? r->gameObject()->GetComponent<Button>() : nullptr;
}
}  // namespace

void StoreUI::Reflect(FieldVisitor& v) {
  v.Field("animCtrl", animCtrl);
  v.Field("pageCheckBtns", pageCheckBtns);
  v.Field("pageUnCheckBtns", pageUnCheckBtns);
  v.Field("skinScrollRect", skinScrollRect);
  v.Field("brickScrollRect", brickScrollRect);
  v.Field("drawCoinTxt", drawCoinTxt);
  v.Field("skinChooses", skinChooses);
  v.Field("skinShades", skinShades);
  v.Field("skinItems", skinItems);
  v.Field("brickChooses", brickChooses);
  v.Field("brickShades", brickShades);
  v.Field("brickItems", brickItems);
}

void StoreUI::OnStart() {
  _pageCheck = 0;
  for (size_t i = 0; i < pageCheckBtns.size(); ++i) {
    int index = static_cast<int>(i);
    // The index is captured by value, since the loop variable is gone when the click comes. For
    // items the same index serves as the skin or brick id.
    if (Button* b = pageCheckBtns[i].get()) b->AddListener(this, [this, index] { OnPageCheck(index); });
    // At gives an empty handle when this list is shorter than the selected tabs, so the missing
    // partner is skipped.
    if (Button* b = screen::At(pageUnCheckBtns, i).get())
      b->AddListener(this, [this, index] { OnPageUnCheck(index); });
  }
  for (size_t i = 0; i < skinItems.size(); ++i) {
    int index = static_cast<int>(i);
    if (Button* b = ButtonOf(skinItems[i])) b->AddListener(this, [this, index] { OnSkinClick(index); });
  }
  for (size_t i = 0; i < brickItems.size(); ++i) {
    int index = static_cast<int>(i);
    if (Button* b = ButtonOf(brickItems[i])) b->AddListener(this, [this, index] { OnBrickClick(index); });
  }
  _pageCheck = 0;
  ShowPageButtons();
  MakePictures();
}

void StoreUI::OnUpdate() {
  if (!_picturesDone) MakePictures();
}

// The items' pictures: drawn once and kept, a few a frame, the items in view first.
// Without a window nothing draws and the items keep their plain colours.
void StoreUI::MakePictures() {
  if (!Camera::CanRender()) {
    _picturesDone = true;
    return;
  }
  Global& g = Global::Instance();
  // The order is worked out on each call, so after a change of page the next frame's pictures come
  // from the page now shown.
  std::vector<std::string> first =
      IsBrickPage() ? ItemPictures::PageOrder(true, g.curBrick) : ItemPictures::PageOrder(false, g.curSkin);
  _picturesDone = ItemPictures::Ensure(engine(), PicturesPerFrame, first);
}

bool StoreUI::OnUIEvent(const std::string& call, const std::string& /*text*/) {
  if (call == "OnDrawClick")
    OnDrawClick();
  else if (call == "OnAdClick")
    OnAdClick();
  else if (call == "OnCloseClick")
    OnCloseClick();
  else
    return false;
  return true;
}

void StoreUI::ShowPageButtons() {
  for (size_t i = 0; i < pageCheckBtns.size(); ++i) {
    bool current = static_cast<int>(i) == _pageCheck;
    screen::SetShown(pageCheckBtns[i], current);
    screen::SetShown(screen::At(pageUnCheckBtns, i), !current);
  }
  Global& g = Global::Instance();
  // A negative current id is raised to 0 and centres the first item. An id past the end gives a
  // null target, and CenterItem then leaves the list where it is.
  if (IsBrickPage()) {
    screen::SetShown(skinScrollRect, false);
    screen::SetShown(brickScrollRect, true);
    ShowBrickChoose();
    CenterItem(brickScrollRect.get(),
               screen::At(brickItems, static_cast<size_t>(std::max(0, g.curBrick))).get());
  } else {
    screen::SetShown(skinScrollRect, true);
    screen::SetShown(brickScrollRect, false);
    ShowSkinChoose();
    CenterItem(skinScrollRect.get(),
               screen::At(skinItems, static_cast<size_t>(std::max(0, g.curSkin))).get());
  }
}

// Price, frames and shades all depend on the collection, so this must run again after an item is
// added. Skins are matched to frames and shades by position.
void StoreUI::ShowSkinChoose() {
  Global& g = Global::Instance();
  if (drawCoinTxt) drawCoinTxt->text = std::to_string(g.DrawCoinTake(g.OwnSkinCount()));
  for (size_t i = 0; i < skinChooses.size(); ++i) {
    int id = static_cast<int>(i);
    screen::SetShown(skinChooses[i], id == g.curSkin);
    screen::SetShown(screen::At(skinShades, i), !g.IsOwnSkin(id));
  }
}

void StoreUI::ShowBrickChoose() {
  Global& g = Global::Instance();
  if (drawCoinTxt) drawCoinTxt->text = std::to_string(g.DrawCoinTake(g.OwnBrickCount()));
  for (size_t i = 0; i < brickChooses.size(); ++i) {
    int id = static_cast<int>(i);
    screen::SetShown(brickChooses[i], id == g.curBrick);
    screen::SetShown(screen::At(brickShades, i), !g.IsOwnBrick(id));
  }
}

// A click on the tab already selected changes nothing but is heard and logged.
void StoreUI::OnPageCheck(int btnIndex) {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  Log::Info("OnPageSkinChose:" + std::to_string(btnIndex));
}

void StoreUI::OnPageUnCheck(int btnIndex) {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  Log::Info("OnPageBrickChose:" + std::to_string(btnIndex));
  // ShowPageButtons centres the list again, so it runs only on a real change of page.
  if (btnIndex != _pageCheck) {
    _pageCheck = btnIndex;
    ShowPageButtons();
  }
}

void StoreUI::OnSkinClick(int btnIndex) {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  Log::Info("Btn Index:" + std::to_string(btnIndex) + " Skin:" + std::to_string(btnIndex));
  // The test comes before the frames are touched, so a click on a shaded item leaves the current
  // selection marked.
  if (!Global::Instance().IsOwnSkin(btnIndex)) return;
  for (size_t i = 0; i < skinChooses.size(); ++i)
    screen::SetShown(skinChooses[i], static_cast<int>(i) == btnIndex);
  WearSkin(btnIndex);
}

void StoreUI::OnBrickClick(int btnIndex) {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  Log::Info("Btn Index:" + std::to_string(btnIndex) + " Skin:" + std::to_string(btnIndex));
  if (!Global::Instance().IsOwnBrick(btnIndex)) return;
  for (size_t i = 0; i < brickChooses.size(); ++i)
    screen::SetShown(brickChooses[i], static_cast<int>(i) == btnIndex);
  UseBrickStyle(btnIndex);
}

// Ids come from the number of selection frames on the page, in rising order. With four frames and
// items 0 and 2 owned, the result is 1 and 3.
std::vector<int> StoreUI::FreeIndexes() const {
  Global& g = Global::Instance();
  std::vector<int> out;
  size_t n = IsBrickPage() ? brickChooses.size() : skinChooses.size();
  for (size_t i = 0; i < n; ++i) {
    int id = static_cast<int>(i);
    if (!(IsBrickPage() ? g.IsOwnBrick(id) : g.IsOwnSkin(id))) out.push_back(id);
  }
  return out;
}

void StoreUI::OnDrawClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  Global& g = Global::Instance();
  bool brick = IsBrickPage();
  // The price is fixed before the draw, because StartDraw raises the owned count it is based on.
  int price = g.DrawCoinTake(brick ? g.OwnBrickCount() : g.OwnSkinCount());
  if (PlayerSaver::GetCoin() < price) {
    Log::Warning("金币不足...");
    return;
  }
  // Checked before the coins are taken, so a full collection costs nothing; StartDraw's own check
  // would come too late for that.
  if (FreeIndexes().empty()) {
    Log::Warning(brick ? "没有空闲砖块。。。" : "没有空闲皮肤。。。");
    return;
  }
  PlayerSaver::SetCoin(PlayerSaver::GetCoin() - price);
  StartDraw(0);

  int pageCount = (brick ? PlayerSaver::GetCoinBuyBrick() : PlayerSaver::GetCoinBuySkin()) + 1;
  if (brick)
    PlayerSaver::SetCoinBuyBrick(pageCount);
  else
    PlayerSaver::SetCoinBuySkin(pageCount);
  // An event goes out at each second draw of this page: none at 1, "LuckySkin2" at 2, none at 3,
  // "LuckySkin4" at 4.
  if (pageCount % 2 == 0) {
    std::string id = (brick ? "LuckyBrick" : "LuckySkin") + std::to_string(pageCount);
    AnalyticsMgr::OnEvent(id, id);
  }
  // The other open screens show coins or depend on them, so they are refreshed after the new
  // balance and collection are stored. A screen that isn't open is skipped.
  if (GameUI* hud = screen::Find<GameUI>("GameUI")) hud->ShowCoin();
  if (StartUI* start = screen::Find<StartUI>("StartUI")) start->ShowTip();
  // This counter runs over both pages. After one skin draw and one brick draw each page stands at
  // 1 and has sent nothing, while the total is 2 and sends "Lucky2".
  int total = PlayerSaver::GetCoinBuy() + 1;
  PlayerSaver::SetCoinBuy(total);
  if (total % 2 == 0) {
    std::string id = "Lucky" + std::to_string(total);
    AnalyticsMgr::OnEvent(id, id);
  }
}

// Takes no payment itself: OnDrawClick has charged the coins before, and OnAdCompleted comes here
// for a paid video.
void StoreUI::StartDraw(int /*takeCoin*/) {
  bool brick = IsBrickPage();
  std::vector<int> free = FreeIndexes();
  if (free.empty()) {
    Log::Warning(brick ? "没有空闲砖块。。。" : "没有空闲皮肤。。。");
    return;
  }
  // Relies on Range leaving out its upper bound: with three free ids the position must be 0, 1 or
  // 2. The list must not be empty here.
  int id = free[static_cast<size_t>(Random::Range(0, static_cast<int>(free.size())))];
  Global& g = Global::Instance();
  if (brick) {
    // The item is put in use only when the purchase succeeds. The frames are redrawn afterwards,
    // so they show the new current id.
    if (g.BuyBrick(id)) UseBrickStyle(id);
    ShowBrickChoose();
    CenterItem(brickScrollRect.get(), screen::At(brickItems, static_cast<size_t>(id)).get());
    if (drawCoinTxt) drawCoinTxt->text = std::to_string(g.DrawCoinTake(g.OwnBrickCount()));
  } else {
    if (g.BuySkin(id)) WearSkin(id);
    ShowSkinChoose();
    CenterItem(skinScrollRect.get(), screen::At(skinItems, static_cast<size_t>(id)).get());
    if (drawCoinTxt) drawCoinTxt->text = std::to_string(g.DrawCoinTake(g.OwnSkinCount()));
  }
  AudioMgr::PlayEffect(AudioConst::AudioSkin);
}

void StoreUI::OnAdClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  // The page is copied at the click, because the late callback has no screen to ask. OnAdCompleted
  // uses the page shown when the reward arrives.
  int page = _pageCheck;
  AdMgr::Instance().ShowAd(AdType::RewardDraw, AdRelay::For(this, [page] { LateVideoDraw(page); }));
}

void StoreUI::CountVideoDraw() {
  // At the largest int the count stays there instead of overflowing. Each video draw sends its own
  // event, unlike the coin draws.
  int count = SaturatingAdd(PlayerSaver::GetAdDraw(), 1);
  PlayerSaver::SetAdDraw(count);
  std::string id = "ADaward" + std::to_string(count);
  AnalyticsMgr::OnEvent(id, id);
}

// The video is counted even when StartDraw finds no free item.
void StoreUI::OnAdCompleted() {
  StartDraw(0);
  CountVideoDraw();
}

void StoreUI::LateVideoDraw(int page) {
  Global& g = Global::Instance();
  bool brick = page != 0;
  // With no frames to count, the range of ids comes from the game's constants.
  int total = brick ? GameConst::BrickTotalCount : GameConst::SkinTotalCount;
  std::vector<int> free;
  for (int id = 0; id < total; ++id)
    if (!(brick ? g.IsOwnBrick(id) : g.IsOwnSkin(id))) free.push_back(id);
  if (free.empty()) {
    Log::Warning(brick ? "没有空闲砖块。。。" : "没有空闲皮肤。。。");
  } else {
    int id = free[static_cast<size_t>(Random::Range(0, static_cast<int>(free.size())))];
    Log::Info(std::string("StoreUI: video draw paid after the store closed; ") +
              (brick ? "brick " : "skin ") + std::to_string(id) + " added to the collection");
    if (brick ? g.BuyBrick(id) : g.BuySkin(id)) {
      if (brick)
        UseBrickStyle(id);
      else
        WearSkin(id);
    }
  }
  CountVideoDraw();
}

void StoreUI::OnCloseClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  // The flag is never reset, so further clicks during the closing clip play the sound but don't
  // start the closing or the camera move again.
  if (_closing) return;
  _closing = true;
  Animator* animator = animCtrl ? animCtrl->animator.get() : nullptr;
  if (animator) {
    // The screen stays on the stack while the clip plays; StoreAnimCtrl pops it at the end event.
    // Without an animator no such event would come, hence the direct pop below.
    animator->SetBool("Close", true);
  } else {
    Log::Warning("StoreUI: no closing animation; the store closes at once");
    UIMgr* ui = UIMgr::Instance();
    if (ui && ui->HasUI("StoreUI")) ui->Pop();
  }
  if (CameraMgr* cam = CameraMgr::Main()) cam->MoveStoreAway();
}

Vector3 StoreUI::GetWidgetWorldPoint(RectTransform* target) {
  if (!target) return Vector3::zero();
  Transform* t = target->transform();
  Rect r = target->rect();
  // The local position marks the pivot, so the way to the centre is added. At width 200, pivot x 0
  // adds 100, 0.5 adds nothing and 1 takes off 100.
  Vector3 local = t->localPosition() +
                  Vector3((0.5f - target->pivot.x) * r.width, (0.5f - target->pivot.y) * r.height, 0);
  return t->parent() ? t->parent()->TransformPoint(local) : local;
}

Vector2 StoreUI::CenterTarget(ScrollRect* scrollRect, RectTransform* target) {
  if (!scrollRect) return {0, 0};
  Vector2 current = scrollRect->normalizedPosition;
  RectTransform* own = RectTransform::Of(scrollRect->gameObject());
  RectTransform* view = scrollRect->viewRect();
  RectTransform* content = scrollRect->content.get();
  if (!own || !view || !content || !target) return current;
  Transform* space = own->transform();
  // Both centres are brought into the scroll view's own space, so their difference can be set
  // against the widths and heights below.
  Vector3 a = space->InverseTransformPoint(GetWidgetWorldPoint(target));
  Vector3 v = space->InverseTransformPoint(GetWidgetWorldPoint(view));
  Vector3 d = v - a;
  // Along an axis where the content is no bigger than the viewport nothing scrolls.
  float spanX = content->rect().width - view->rect().width;
  float spanY = content->rect().height - view->rect().height;
  // With content 1000 wide and a viewport of 400, the span is 600. A target 150 right of the
  // middle gives d.x = -150 and a change of -0.25, so a position of 0.5 becomes 0.75. The clamp
  // keeps items near an end from pulling the list past it.
  Vector2 change{spanX > 0 ? d.x / spanX : 0.0f, spanY > 0 ? d.y / spanY : 0.0f};
  return {std::clamp(current.x - change.x, 0.0f, 1.0f), std::clamp(current.y - change.y, 0.0f, 1.0f)};
}

void StoreUI::CenterItem(ScrollRect* scrollRect, RectTransform* target) {
  if (!scrollRect || !target) return;
  // Positions of widgets made this frame exist only after a layout pass.
  engine().ui().Layout();
  Vector2 to = CenterTarget(scrollRect, target);
  Tween& glide = scrollRect == brickScrollRect.get() ? _brickCenter : _skinCenter;
  // Each list has its own tween. The old glide is stopped first, or two of them would write the
  // same position.
  glide.Kill();
  // The glide lasts the horizontal target itself: at once to the left end, 1 s to the right end.
  float seconds = to.x;
  if (seconds <= 0) {
    scrollRect->SetNormalizedPosition(to);
    return;
  }
  // The tween's functions hold the list by a weak handle, since the store can close while the
  // glide is still running.
  Ref<ScrollRect> view(scrollRect);
  glide = Tweens().To(
      [view] {
        ScrollRect* s = view.get();
        return s ? Vector3(s->normalizedPosition.x, s->normalizedPosition.y, 0) : Vector3::zero();
      },
      [view](Vector3 p) {
        if (ScrollRect* s = view.get()) s->SetNormalizedPosition({p.x, p.y});
      },
      Vector3(to.x, to.y, 0), seconds, Ref<Object>(scrollRect));
}

}  // namespace isle
