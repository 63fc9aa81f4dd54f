/*
 * Holds one requested scene, by name or build index, until ProcessPending makes the change. A
 * later valid request replaces one still waiting, while a rejected request leaves it in place.
 */
#include "platform/SceneManager.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace isle {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

void SceneManager::LoadScene(const std::string& name) {
  if (std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end()) {
    Log::Error("Scene '" + name + "' is not in the build list; the current scene stays");
    return;
  }
  pending_ = name;
}

void SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Error("Scene index " + std::to_string(buildIndex) + " is not in the build list; the current scene stays");
    return;
  }
  pending_ = buildList_[buildIndex];
}

void SceneManager::ProcessPending() {
  if (pending_.empty()) return;
  // The request is taken out before the load, so one made by a loaded_ callback waits for the next
  // call.
  std::string name = std::move(pending_);
  pending_.clear();
  World& world = engine_.world();
  std::string why;
  // This check comes before ClearScene because afterwards there is no current scene left to keep.
  if (!engine_.resources().CheckScene(name, why)) {
    Log::Error("Scene " + name + " could not be loaded: " + why + "; the current scene stays");
    return;
  }
  world.ClearScene();
  engine_.tweens().Clear();
  if (!engine_.resources().LoadScene(name, world)) {
    Log::Error("Scene " + name + " is broken; it was left empty");
  }
  current_ = name;
  ++loadCount_;
  for (auto& fn : loaded_) fn(name);
}

}  // namespace isle
