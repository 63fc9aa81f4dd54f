#pragma once
// The player's progress, purchases and counters in the preferences store. The only
// code that knows these keys: every getter reads the store, every setter writes it
// at once (the store commits before it returns, or at the end of an open
// Prefs::Transaction). Nothing is cached. Integers stored as text or as whole reals
// read as their number; a value that does not convert reads as the default with a
// warning and stays stored until play writes the key.
#include <string>
#include <vector>

#include "platform/Prefs.h"

namespace isle::GameSaveData {

// Everything saved while one exists is committed together when the outermost one
// ends, so a kill leaves all of it saved or none of it (a level's end: its coins and
// the level's advance).
using SaveTransaction = Prefs::Transaction;

class PlayerSaver {
 public:
  PlayerSaver() = delete;

  static std::string GetName();  // "Name", default "Player"
  static void SetName(const std::string& name);
  static int GetLevelId();  // "LevelId", default 1; a stored value below 1 reads as 1
  static void SetLevelId(int combatId);
  static int GetCoin();  // "Coin", default 0; a stored value below 0 reads as 0
  static void SetCoin(int coin);
  static int GetCoinLevel();  // "CoinLevel", default 1 (reserved)
  static void SetCoinLevel(int coinLevel);
  static int GetBalanceLevel();  // "BalanceLevel", default 1 (reserved)
  static void SetBalanceLevel(int balanceLevel);
  static int GetScore();  // "Score", default 0 (reserved)
  static void SetScore(int score);

  // "Skins": owned skin ids in order of acquisition, default [SkinDefault]. Logs
  // "拥有皮肤:" + id for each decoded id.
  static std::vector<int> GetSkins();
  static void SetSkins(const std::vector<int>& skins);
  static int GetCurSkin();  // "CurSkin", default SkinDefault
  static void SetCurSkin(int skin);
  // "Bricks": owned brick style ids, default [BrickDefault]. Logs "拥有砖块ID:" + id.
  static std::vector<int> GetBricks();
  static void SetBricks(const std::vector<int>& bricks);
  static int GetCurBrick();  // "CurBrick", default BrickDefault
  static void SetCurBrick(int skin);

  static int GetAdDraw();  // "ADaward": draws paid with a video
  static void SetAdDraw(int count);
  static int GetAdBalanceAward();  // "AdBalanceAward": rewards trebled with a video
  static void SetAdBalanceAward(int count);
  static int GetCoinBuySkin();  // "CoinBuySkin": skin draws paid with coins
  static void SetCoinBuySkin(int count);
  static int GetCoinBuyBrick();  // "CoinBuyBrick": brick draws paid with coins
  static void SetCoinBuyBrick(int count);
  static int GetCoinBuy();  // "CoinBuy": draws of either kind paid with coins
  static void SetCoinBuy(int count);

  // Id list text: decimal ids joined by "|" ("0|5|12"); empty for no ids.
  static std::string EncodeIds(const std::vector<int>& ids);
  // The ids of an id list, in order. A piece that is not a decimal 32-bit integer
  // (or an empty text) is skipped with a warning naming the key; the others are kept.
  static std::vector<int> DecodeIds(const std::string& text, const std::string& key);
};

}  // namespace isle::GameSaveData
