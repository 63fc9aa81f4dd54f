/*
 * Gives the scene manager its list of scenes and brings up the boot scene, saving a requested
 * level first so that whatever runs in that scene already reads it.
 */
#include "core/GameSetup.h"

#include "core/PlayerSaver.h"
#include "platform/BuildSettings.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"

namespace isle {

std::vector<std::string> BuildList() {
  std::vector<std::string> list{ISLE_BOOT_SCENE};
  for (int i = 1; i <= 25; ++i) list.push_back(std::to_string(i));
  return list;
}

bool PrepareBoot(Engine& engine, std::optional<int> level) {
  engine.scenes().SetBuildList(BuildList());
  if (level) GameSaveData::PlayerSaver::SetLevelId(*level);
  engine.scenes().LoadScene(ISLE_BOOT_SCENE);
  // Carries out the load requested above, so the comparison below sees its outcome.
  engine.scenes().ProcessPending();
  return engine.scenes().currentScene() == ISLE_BOOT_SCENE;
}

}  // namespace isle
