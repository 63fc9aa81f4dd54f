/*
 * Passes a scene change to the current engine's scene manager, then calls the caller's function,
 * skipping an empty one.
 */
#include "core/SceneMgr.h"

#include "platform/Engine.h"
#include "platform/SceneManager.h"

namespace isle {

void SceneMgr::LoadScene(const std::string& name, const std::function<void()>& fun) {
  Engine::Current().scenes().LoadScene(name);
  if (fun) fun();
}

void SceneMgr::LoadScene(int id, const std::function<void()>& fun) {
  Engine::Current().scenes().LoadScene(id);
  if (fun) fun();
}

}  // namespace isle
