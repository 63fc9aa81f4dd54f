#pragma once
// Navigation meshes and agents on Recast/Detour (placeholder interface).
#include <string>
namespace isle {
class Engine;
class NavWorld {
 public:
  explicit NavWorld(Engine& engine);
  ~NavWorld();
  // Frame step 5: agents move.
  void Update(float dt);
  // After a scene is built: the mesh is built from its walkable surfaces.
  void OnSceneLoaded(const std::string& scene);
 private:
  Engine& engine_;
};
}  // namespace isle
