// Fuzz target: the saved id lists ("Skins", "Bricks"). Decoding any text must not
// fail; the ids it keeps must survive encoding and decoding again unchanged; and the
// collection service must load the text as a saved list into a consistent state
// (the default item owned, no repeats, nothing out of range, the selection owned).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/GameConst.h"
#include "core/Global.h"
#include "core/PlayerSaver.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

using namespace isle;
using GameSaveData::PlayerSaver;

namespace {
std::unique_ptr<Engine> g_engine;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckOwned(const std::vector<int>& owned, int defaultId, int total) {
  Check(std::find(owned.begin(), owned.end(), defaultId) != owned.end());
  for (size_t i = 0; i < owned.size(); ++i) {
    Check(owned[i] >= 0 && owned[i] < total);
    Check(std::find(owned.begin() + static_cast<std::ptrdiff_t>(i) + 1, owned.end(), owned[i]) ==
          owned.end());
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(std::getenv("ISLE_FUZZ_LOG") != nullptr);
  g_engine = std::make_unique<Engine>(EngineOptions{});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<int> ids = PlayerSaver::DecodeIds(text, "Skins");
  Check(PlayerSaver::DecodeIds(PlayerSaver::EncodeIds(ids), "Skins") == ids);

  // The same text as both saved lists, with a selection taken from the input.
  Prefs::SetString("Skins", text);
  Prefs::SetString("Bricks", text);
  int selection = ids.empty() ? static_cast<int>(size) : ids.back();
  Prefs::SetInt("CurSkin", selection);
  Prefs::SetInt("CurBrick", selection);
  Global& global = Global::Instance();
  global.Init();
  Check(global.IsOwnSkin(global.curSkin) && global.IsOwnBrick(global.curBrick));
  CheckOwned(PlayerSaver::GetSkins(), GameConst::SkinDefault, GameConst::SkinTotalCount);
  CheckOwned(PlayerSaver::GetBricks(), GameConst::BrickDefault, GameConst::BrickTotalCount);
  Check(global.OwnSkinCount() <= GameConst::SkinTotalCount);
  return 0;
}
