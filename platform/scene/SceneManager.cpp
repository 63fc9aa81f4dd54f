#include "platform/SceneManager.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace isle {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

void SceneManager::LoadScene(const std::string& name) {
  if (std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end()) {
    engine_.Fail("Scene '" + name + "' is not in the build list");
    return;
  }
  pending_ = name;
}

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    engine_.Fail("Scene index " + std::to_string(buildIndex) + " is not in the build list");
    return;
  }
  pending_ = buildList_[buildIndex];
}

void SceneManager::ProcessPending() {
  if (pending_.empty()) return;
  std::string name = std::move(pending_);
  pending_.clear();
  World& world = engine_.world();
  std::string why;
  // A scene that cannot be built is not asked for again: the game cannot go on
  // without it, and the current scene stays until the program ends.
  if (!engine_.resources().CheckScene(name, why)) {
    engine_.Fail("Scene " + name + " could not be loaded from " +
                 engine_.resources().AssetPath("scenes/" + name + ".json") + ": " + why);
    return;
  }
  world.ClearScene();
  engine_.tweens().Clear();
  if (!engine_.resources().LoadCheckedScene(name, world))
    engine_.Fail("Scene " + name + " is broken; it was left empty");
  current_ = name;
  ++loadCount_;
  for (auto& fn : loaded_) fn(name);
}

}  // namespace isle
