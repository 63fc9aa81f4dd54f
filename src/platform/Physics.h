#pragma once
// 3D physics on Bullet (placeholder interface; the colliders, rigid bodies, triggers
// and overlap queries come with the physics work).
namespace isle {
class Engine;
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  // One fixed step, followed by its trigger and collision hooks.
  void Step(float dt);
 private:
  Engine& engine_;
};
}  // namespace isle
