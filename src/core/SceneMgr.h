#pragma once
// Replaces the current scene by another one of the build list. The engine swaps the
// scene after the current frame; fun runs at once, inside the call, so it runs
// before any object of the new scene exists.
#include <functional>
#include <string>

#include "core/SingletonProvider.h"

namespace isle {

class SceneMgr : public SingletonProvider<SceneMgr> {
 public:
  SceneMgr() = default;
  void LoadScene(const std::string& name, const std::function<void()>& fun);
  // By position in the build list (the boot scene is 0).
  void LoadScene(int id, const std::function<void()>& fun);
};

}  // namespace isle
