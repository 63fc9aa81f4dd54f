#pragma once
// The collection service: which skins and brick styles the player owns and which
// one of each is in use, purchases from the lucky draw and the draw's price, plus
// the level-to-scene rule. Lists are kept in memory and every change is written
// through to the saved data at once.
#include <string>
#include <vector>

#include "core/SingletonProvider.h"

namespace isle {

class Global : public SingletonProvider<Global> {
 public:
  Global() = default;

  // Loads owned items and selections from the saved data; a selection that is not
  // owned falls back to the default (and is saved so).
  void Init();

  bool IsOwnSkin(int skin) const;
  int OwnSkinCount() const { return static_cast<int>(_ownSkinValues.size()); }
  // Adds a skin bought in the draw; false (error line) for a bad or owned id.
  bool BuySkin(int skinId);
  // Selects an owned skin and saves the selection; an unowned one is refused.
  void UseSkin(int skinId);

  bool IsOwnBrick(int brick) const;
  int OwnBrickCount() const { return static_cast<int>(_ownBrickValues.size()); }
  bool BuyBrick(int brickId);
  void UseBrick(int brickId);

  // Coin price of a draw when count items of the drawn kind are owned.
  int DrawCoinTake(int count) const;

  // Name of the scene in which the saved LevelId is played: levels 1 to 5 in their
  // own scenes, later ones in "6".."25" by a generator seeded with the level.
  std::string GetNextLevelSceneName() const;
  // The same rule for a given level number.
  static std::string SceneNameForLevel(int levelId);

  const std::vector<int>& ownSkinValues() const { return _ownSkinValues; }
  const std::vector<int>& ownBrickValues() const { return _ownBrickValues; }

  bool isInit = false;  // set by the match controller once it has called Init
  int curSkin = 0;      // skin in use
  int curBrick = 0;     // brick style in use

 private:
  std::vector<int> _ownSkinValues;   // owned skin ids, in order of acquisition
  std::vector<int> _ownBrickValues;  // owned brick style ids, in order of acquisition
};

}  // namespace isle
