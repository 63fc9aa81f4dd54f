#include "core/Global.h"

#include <algorithm>
#include <cstdint>

#include "core/GameConst.h"
#include "core/PlayerSaver.h"
#include "core/SeededRandom.h"
#include "platform/Log.h"

namespace isle {

using GameSaveData::PlayerSaver;

namespace {
bool Contains(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }

// A list altered outside the game may lack the default item, repeat an id or hold
// ids out of range; the default item is owned from the start, so put it back first
// and drop the rest, saving the repaired list.
bool Repair(std::vector<int>& owned, int defaultId, int total, const char* what) {
  std::vector<int> fixed;
  if (!Contains(owned, defaultId)) fixed.push_back(defaultId);
  for (int id : owned)
    if (id >= 0 && id < total && !Contains(fixed, id)) fixed.push_back(id);
  if (fixed == owned) return false;
  Log::Warning(std::string("Saved ") + what + " list " + PlayerSaver::EncodeIds(owned) + " repaired to " +
               PlayerSaver::EncodeIds(fixed));
  owned = std::move(fixed);
  return true;
}
}  // namespace

void Global::Init() {
  _ownSkinValues = PlayerSaver::GetSkins();
  if (Repair(_ownSkinValues, GameConst::SkinDefault, GameConst::SkinTotalCount, "skin"))
    PlayerSaver::SetSkins(_ownSkinValues);
  curSkin = PlayerSaver::GetCurSkin();
  if (!IsOwnSkin(curSkin)) {
    Log::Error("Global 不拥有当前皮肤：" + std::to_string(curSkin));
    PlayerSaver::SetCurSkin(GameConst::SkinDefault);
    curSkin = GameConst::SkinDefault;
  }
  _ownBrickValues = PlayerSaver::GetBricks();
  if (Repair(_ownBrickValues, GameConst::BrickDefault, GameConst::BrickTotalCount, "brick"))
    PlayerSaver::SetBricks(_ownBrickValues);
  curBrick = PlayerSaver::GetCurBrick();
  if (!IsOwnBrick(curBrick)) {
    Log::Error("Global 不拥有当前砖块：" + std::to_string(curBrick));
    PlayerSaver::SetCurBrick(GameConst::BrickDefault);
    curBrick = GameConst::BrickDefault;
  }
}

bool Global::IsOwnSkin(int skin) const { return Contains(_ownSkinValues, skin); }
bool Global::IsOwnBrick(int brick) const { return Contains(_ownBrickValues, brick); }

bool Global::BuySkin(int skinId) {
  if (skinId < 0 || skinId >= GameConst::SkinTotalCount) {
    Log::Error("错误皮肤ID:" + std::to_string(skinId));
    return false;
  }
  if (IsOwnSkin(skinId)) {
    Log::Error("重复添加皮肤:" + std::to_string(skinId));
    return false;
  }
  _ownSkinValues.push_back(skinId);
  PlayerSaver::SetSkins(_ownSkinValues);
  return true;
}

void Global::UseSkin(int skinId) {
  if (!IsOwnSkin(skinId)) {
    Log::Error("不拥有此皮肤：" + std::to_string(skinId));
    return;
  }
  curSkin = skinId;
  PlayerSaver::SetCurSkin(skinId);
}

bool Global::BuyBrick(int brickId) {
  if (brickId < 0 || brickId >= GameConst::BrickTotalCount) {
    Log::Error("错误砖块ID:" + std::to_string(brickId));
    return false;
  }
  if (IsOwnBrick(brickId)) {
    Log::Error("重复添加砖块:" + std::to_string(brickId));
    return false;
  }
  _ownBrickValues.push_back(brickId);
  PlayerSaver::SetBricks(_ownBrickValues);
  return true;
}

void Global::UseBrick(int brickId) {
  if (!IsOwnBrick(brickId)) return;
  curBrick = brickId;
  PlayerSaver::SetCurBrick(brickId);
}

int Global::DrawCoinTake(int count) const {
  // In 64 bits so a huge count cannot wrap below the cap.
  int64_t price = static_cast<int64_t>(count) * 500 - 200;
  return static_cast<int>(std::min<int64_t>(price, 5000));
}

std::string Global::GetNextLevelSceneName() const { return SceneNameForLevel(PlayerSaver::GetLevelId()); }

std::string Global::SceneNameForLevel(int levelId) {
  Log::Info("当前的关卡是:" + std::to_string(levelId));
  if (levelId < 1) {
    // Only a damaged store holds this; level 1's scene always exists.
    Log::Warning("LevelId " + std::to_string(levelId) + " is below 1; playing the scene of level 1");
    return "1";
  }
  if (levelId < 6) return std::to_string(levelId);
  // Signed 32-bit product with wrap-around: from level 2175 on the seed is negative.
  auto seed = static_cast<int32_t>(static_cast<uint32_t>(levelId) * 987654u);
  SeededRandom random(seed);
  return std::to_string(random.Next() % 20 + 6);
}

}  // namespace isle
