#include "core/MonoController.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/World.h"

namespace isle {

ISLE_COMPONENT(MonoController)

void MonoController::OnCreate() {
  // Persistent from the start: a scene load in the frame that created the host
  // must not take it away before its first frame.
  scene::DontDestroyOnLoad(gameObject());
}

void MonoController::OnStart() { scene::DontDestroyOnLoad(gameObject()); }

void MonoController::OnUpdate() {
  if (!updateEvent.empty()) {
    auto snapshot = updateEvent;  // changes made by a listener count from next frame
    for (auto& fn : snapshot) fn();
  }
  for (auto& r : addedRoutines_) routines_.push_back(std::move(r));
  addedRoutines_.clear();
  if (!routines_.empty()) {
    auto running = std::move(routines_);
    routines_.clear();
    for (auto& r : running)
      if (r && r()) routines_.push_back(std::move(r));
  }
}

void MonoController::AddUpdateListener(const UpdateListener& fun) { updateEvent.push_back(fun); }

void MonoController::RemoveUpdateListener(const UpdateListener& fun) {
  auto it = std::find(updateEvent.rbegin(), updateEvent.rend(), fun);
  if (it != updateEvent.rend()) updateEvent.erase(std::next(it).base());
}

void MonoController::StartCoroutine(Routine routine) {
  if (routine) addedRoutines_.push_back(std::move(routine));
}

void MonoController::RegisterRoutine(const std::string& name, std::function<Routine(Ref<Object>)> factory) {
  namedRoutines_[name] = std::move(factory);
}

void MonoController::StartCoroutine(const std::string& name) { StartCoroutine(name, Ref<Object>()); }

void MonoController::StartCoroutine(const std::string& name, Ref<Object> arg) {
  auto it = namedRoutines_.find(name);
  if (it == namedRoutines_.end() || !it->second) {
    Log::Warning("MonoController has no routine named " + name);
    return;
  }
  StartCoroutine(it->second(std::move(arg)));
}

}  // namespace isle
