#pragma once
// The store: the player's skins and brick styles on two pages, owned items to
// choose from (the waiting racer changes at once) and the lucky draw of an item not
// owned yet, paid with coins or by a video. Every choice and draw is saved through
// the collection at once.
//
// Set-up: binds the tabs and the item buttons, opens the skin page centred on the
// skin in use. Per frame, only until they are all there: the items' pictures
// (ItemPictures), a few a frame, the page shown first. The list centring glides on
// the tween clock and the closing runs on the screen's animation (StoreAnimCtrl).
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/UIHandler.h"
#include "services/IAdResultListener.h"

namespace isle {

class Button;
class Image;
class RectTransform;
class ScrollRect;
class StoreAnimCtrl;
class Text;

class StoreUI : public Behaviour, public UIHandler, public IAdResultListener {
 public:
  ISLE_TYPE(StoreUI)
  Ref<StoreAnimCtrl> animCtrl;                 // relay of the screen's animation
  std::vector<Ref<Button>> pageCheckBtns;      // tabs in their selected look, one per page
  std::vector<Ref<Button>> pageUnCheckBtns;    // tabs in their unselected look
  Ref<ScrollRect> skinScrollRect;              // the list of skins
  Ref<ScrollRect> brickScrollRect;             // the list of brick styles
  Ref<Text> drawCoinTxt;                       // coin price of a draw on this page
  std::vector<Ref<Image>> skinChooses;         // selection frame per skin
  std::vector<Ref<Image>> skinShades;          // shade per skin, over those not owned
  std::vector<Ref<RectTransform>> skinItems;   // skin items, each with a button
  std::vector<Ref<Image>> brickChooses;        // selection frame per brick style
  std::vector<Ref<Image>> brickShades;         // shade per brick style
  std::vector<Ref<RectTransform>> brickItems;  // brick items, each with a button
  int _pageCheck = 0;                          // page shown: 0 skins, otherwise bricks

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  bool OnUIEvent(const std::string& call, const std::string& text) override;

  void ShowPageButtons();
  void ShowSkinChoose();
  void ShowBrickChoose();
  void OnPageCheck(int btnIndex);
  void OnPageUnCheck(int btnIndex);
  // Chooses an owned item for use; an item not owned does nothing.
  void OnSkinClick(int btnIndex);
  void OnBrickClick(int btnIndex);
  // The lucky draw paid with coins.
  void OnDrawClick();
  // Draws a random item not owned of this page and puts it in use. takeCoin is not used.
  void StartDraw(int takeCoin);
  // Asks for the draw video.
  void OnAdClick();
  void OnCloseClick();
  // Glides the list so that target comes to the middle of its viewport.
  void CenterItem(ScrollRect* scrollRect, RectTransform* target);
  // World position of the centre of a widget's rectangle, whatever its pivot.
  static Vector3 GetWidgetWorldPoint(RectTransform* target);
  // The normalized position CenterItem glides to.
  static Vector2 CenterTarget(ScrollRect* scrollRect, RectTransform* target);

  void OnAdShow() override {}
  // The draw video paid: a free draw, counted.
  void OnAdCompleted() override;
  void OnAdFailed() override {}
  void OnAdClosed() override {}

  // A draw video that pays after the store has closed: a random item not owned of
  // that page goes straight into the collection (and onto the waiting racer).
  static void LateVideoDraw(int page);

 private:
  bool IsBrickPage() const { return _pageCheck != 0; }
  std::vector<int> FreeIndexes() const;
  static void CountVideoDraw();

  Tween _skinCenter;   // the skin list's running glide
  Tween _brickCenter;  // the brick list's running glide
  bool _closing = false;
  bool _picturesDone = false;  // every item picture is there (or nothing can draw)
  // Item pictures drawn per frame until they are all there.
  static constexpr int PicturesPerFrame = 6;
  void MakePictures();
};

}  // namespace isle
