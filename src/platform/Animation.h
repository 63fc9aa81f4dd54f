#pragma once
// Animators, clips and clip events (placeholder interface).
namespace isle {
class Engine;
class AnimationSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem();
  // Frame step 5: animations advance and raise their clip events.
  void Update(float dt);
 private:
  Engine& engine_;
};
}  // namespace isle
