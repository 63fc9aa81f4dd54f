#pragma once
// The build list (boot scene, then "1" to "25") and scene replacement: a load asked
// for during a frame happens after it; every object not marked persistent goes.
#include <functional>
#include <string>
#include <vector>

namespace isle {

class Engine;

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  void SetBuildList(std::vector<std::string> scenes) { buildList_ = std::move(scenes); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  // Replaces the current scene after this frame. A name not in the build list, or a
  // scene file that is missing or broken, stops the game (Engine::Fail) with one
  // error line naming the file; the current scene stays until then.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  const std::string& currentScene() const { return current_; }
  bool loadPending() const { return !pending_.empty(); }
  // Frame step 8 (and the first load): replace the scene now if one was asked for.
  void ProcessPending();
  // Called after each scene is built (navigation builds its mesh here).
  void AddLoadedListener(std::function<void(const std::string&)> fn) { loaded_.push_back(std::move(fn)); }
  int loadCount() const { return loadCount_; }

 private:
  Engine& engine_;
  std::vector<std::string> buildList_;
  std::string current_;
  std::string pending_;
  std::vector<std::function<void(const std::string&)>> loaded_;
  int loadCount_ = 0;
};

}  // namespace isle
