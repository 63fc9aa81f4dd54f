#pragma once
// Advances every active animator once a frame (frame step 5), in the order they were
// created, and caches controller files by path so models share them.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace isle {

class Engine;
class Animator;
struct AnimatorController;

class AnimationSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem();
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // Frame step 5: animations advance and raise their clip events.
  void Update(float dt);
  // The controller at a resource path (cached); null when the file is missing or
  // broken, which stops the game (Engine::Fail) with one line naming the file.
  std::shared_ptr<const AnimatorController> LoadController(const std::string& path);
  // A controller built in code, found by LoadController under this path.
  void RegisterController(const std::string& path, std::shared_ptr<const AnimatorController> c);

 private:
  friend class Animator;
  void Register(Animator* a);
  void Unregister(Animator* a);

  Engine& engine_;
  std::vector<Animator*> animators_;  // creation order
  std::vector<Animator*> pass_;       // Update's copy of animators_ (its storage)
  unsigned long long removals_ = 0;   // Unregister calls so far
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

}  // namespace isle
