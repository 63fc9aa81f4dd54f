#pragma once
// The result screen that closes a level: the win panel with the player's place or
// the loss panel with the coins earned, the pictures of this level's theme and the
// next one, the chapter bar of ten marks, the rank list of all racers (placeholder
// names from the robots where nobody has finished yet), the treble-by-video button
// and OK, which loads the next level.
//
// Init (right after the push): the level number reported.
// Set-up: theme pictures, win or loss panel with its sound and analytics report,
// the chapter texts and the empty bar, then the rank list as it stands.
// Per frame: the bar grows by 0.98 percentage points until it reaches its target,
// showing each mark as the fill passes it and tinting the end mark at 100 %.
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIHandler.h"
#include "services/IAdResultListener.h"

namespace isle {

class Button;
class Image;
class RankView;
class Text;

class BalanceUI : public Behaviour, public UIHandler, public IAdResultListener {
 public:
  ISLE_TYPE(BalanceUI)
  Ref<GameObject> winObj;                   // win panel
  Ref<GameObject> loseObj;                  // loss panel
  Ref<Text> curLevelTxt;                    // number of the current chapter
  Ref<Text> nxtLevelTxt;                    // number of the next chapter
  std::vector<Ref<Image>> fromChapters;     // theme pictures of the reported level, one per theme
  std::vector<Ref<Image>> toChapters;       // theme pictures of the level after it
  Ref<RectTransform> proBar;                // the bar's fill; its width grows
  std::vector<Ref<Image>> proPoints;        // marks at 10 % ... 90 %
  Ref<Image> proHead;                       // start mark; no code touches it
  Ref<Image> proTail;                       // end mark, tinted at 100 %
  Color proColor{1.0f, 0.8f, 0.1f, 1.0f};   // tint of the end mark
  Ref<GameObject> rankContainer;            // parent of the rank rows (a layout group)
  std::string rankPfb = "ui/RankItem";      // row template for another racer or a placeholder
  std::string myRankPfb = "ui/MyRankItem";  // row template for the player
  Ref<Text> winRankText;                    // the player's place on a win
  Ref<Text> failCoinText;                   // coins earned on a loss
  Ref<Button> trebleBtn;                    // the treble-by-video button
  Ref<GameObject> elements;                 // all content; hidden by OK
  Ref<Image> bg;                            // cover shown by OK while the next level loads

  // Seconds from OK to the load of the next level.
  static constexpr float OkDelay = 0.8f;
  // Bar growth per frame, percentage points.
  static constexpr float BarStep = 0.98f;
  // Chance of a full-screen video after the next level has loaded.
  static constexpr float FullScreenChance = 0.55f;

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  bool OnUIEvent(const std::string& call, const std::string& text) override;

  // The level number the screen reports (the saved level minus 1).
  void Init(int fromLevel);
  // Rebuilds the rank list from the finishing records.
  void UpdateShowRank();
  // Placeholder name of position r (from 1); empty past the end of the list.
  std::string GenRandomRank(int r);
  bool IsInRandomRank(const std::string& name) const;
  // A racer was ranked r: drops that position's placeholder and keeps the name from
  // showing twice.
  void ReplaceRandomRankName(int r, const std::string& name);
  // Asks for the treble video.
  void OnAdCLick();
  // Hides the content and loads the next level after a short delay.
  void OnOkCLick();

  void OnAdShow() override {}
  // The treble paid: three times the rank coins on top.
  void OnAdCompleted() override;
  void OnAdFailed() override {}
  void OnAdClosed() override {}

  // Coins the treble pays now (three times the player's rank coins).
  int TrebleCoins() const;
  // Saves a treble of coins and counts it; also used when the screen is gone.
  static void PayTreble(int coins);

  float fromPercent() const { return _fromPercent; }
  float toPercent() const { return _toPercent; }
  bool isOver() const { return _isOver; }
  int curLevelId() const { return _curLevelId; }
  const std::vector<std::string>& randRankNames() const { return _randRankNames; }

 private:
  void ShowBarWidth(float percent);

  float _fromPercent = 0;                   // current fill, percent
  float _toPercent = 0;                     // target fill, percent
  float _barWidth = 0;                      // reference px, the width of a full bar
  Rect _barRect;                            // the bar's rectangle at set-up
  bool _isOver = false;                     // the fill has reached its target
  int _curLevelId = 0;                      // level number reported
  std::vector<std::string> _randRankNames;  // placeholder names by position
  bool _okTapped = false;                   // OK was tapped; the next level is on its way
  // The rank rows as last built, in list order, with the template each came from:
  // a later rebuild shows new records in them instead of building them again.
  struct Row {
    Ref<GameObject> object;
    Ref<RankView> view;
    std::string pfb;
  };
  std::vector<Row> _rows;
};

}  // namespace isle
