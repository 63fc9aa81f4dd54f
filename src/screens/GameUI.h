#pragma once
// The in-race HUD, open for the whole level: coin balance, the player's score,
// the number of racers, the countdown and ready displays before the start, and
// during play the live ranking (the three leading racers and the player's place).
//
// Set-up: shows the saved coin balance, hides the ranking panel.
// Per frame, while the panel is shown and the race is on: re-sorts the match
// controller's racer list (SortRank) and refreshes the three top rows and the
// player's own row. On a screen so wide that the canvas (scaled to the screen's
// height) would draw the HUD's smallest text below MinTextPixels, the HUD alone is
// scaled up to keep it readable; it still spans the screen.
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Canvas;
class Image;
class RectTransform;
class Role;
class Text;

class GameUI : public Behaviour {
 public:
  ISLE_TYPE(GameUI)
  Ref<Image> coinImg;                    // the coin icon; no code touches it
  Ref<Text> coinTxt;                     // coin balance
  Ref<Text> peopleTxt;                   // number of racers
  Ref<Text> scoreTxt;                    // the player's score
  Ref<GameObject> timerCountDown;        // the countdown display
  Ref<GameObject> readyObj;              // the ready display
  Ref<GameObject> rankNode;              // root of the live ranking panel
  std::vector<Ref<Image>> myRankBgs;     // per top row: background when it is the player's
  std::vector<Ref<Image>> otherRankBgs;  // per top row: background for another racer
  std::vector<Ref<Text>> rankNames;      // names: top rows 0 to 2, the player's row 3
  std::vector<Ref<Text>> rankCoins;      // coin column of the same rows; cleared in play
  Ref<Text> myRankTxt;                   // the player's current place

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  // Number of alive racers.
  void ShowPeople();
  // Saved coin balance in the short format.
  void ShowCoin();
  // Coins won (already saved): counts up, never past the saved balance; plain decimal.
  void UpdateCoin(int count);
  // "分数:" and the player's score.
  void ShowScore();
  void ShowGameRank();
  void HideGameRank();
  // Re-orders the match controller's racers by Compare (exchange sort, in place).
  void SortRank();
  // Whether a ranks before b: alive first, then finished by place, then nearer the finish.
  static bool Compare(const Role* a, const Role* b);

  int CoinCount() const { return _coinCount; }

  // The smallest height in screen pixels the HUD's texts are drawn at.
  static constexpr float MinTextPixels = 14.0f;
  // The HUD's own scale for a canvas scale factor (screen px per reference px) and
  // its smallest font size (reference px): 1, or more when the text would be smaller.
  static float ReadableScale(float canvasScale, float smallestFont);

 private:
  void ShowRankRows();
  void KeepReadable();

  int _coinCount = 0;       // coins currently displayed
  float _smallestFont = 0;  // reference px, the smallest text of the HUD (at set-up)
  // KeepReadable's canvas and own rectangle, as of the world's stamps below.
  Canvas* _canvas = nullptr;
  RectTransform* _rect = nullptr;
  unsigned long long _linksStructure = 0, _linksActivity = 0, _linksDestroyed = 0;
  std::vector<const Role*> _sorting;  // SortRank's scratch: the racers it sorts
  // The leaders, the player and the player's place the rank rows last showed: while
  // they stand, only the names are shown again (the rest depends on nothing else).
  const Role* _shownTop[3] = {nullptr, nullptr, nullptr};
  const Role* _shownPlayer = nullptr;
  int _shownPlace = -2;
};

}  // namespace isle
