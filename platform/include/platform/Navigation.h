#pragma once
// The navigation mesh (Recast) and the agents walking on it (Detour crowd). The mesh
// is built from every active NavMeshSurface when a scene loads (Build can be called
// again after markers change). Areas 0-31 are kept on the polygons; an agent's 32-bit
// area mask turns into Detour polygon flags in one place (FlagsForMask), so any 16
// distinct areas in one scene are told apart exactly.
//
// Update (frame step 5): agents added or changed since the last frame are brought
// into the crowd, objects moved directly take their agents with them (along the mesh
// for a short move, placed anew otherwise), the crowd advances (steering on one frame in
// NavTuning::steerEvery, coasting on the others), and every walking agent writes x and z
// to its object and turns it.
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace isle {

class Engine;
class NavMeshAgent;
class NavMeshPath;

struct NavBuildSettings {
  float cellSize = 0.3f;        // metres per voxel across
  float cellHeight = 0.2f;      // metres per voxel up
  float agentHeight = 2.0f;     // metres of headroom needed
  float agentRadius = 0.3f;     // metres kept from walkable edges
  float agentMaxClimb = 0.6f;   // metres of step an agent walks up
  float agentMaxSlope = 45.0f;  // degrees
  int maxAgents = 64;
};

// Crowd work that may be left out, each part switchable on its own through
// NavWorld::tuning (all on by default; turning one off compares runs).
struct NavTuning {
  // A destination set again (within 1 cm, same area mask) keeps the request or path the
  // agent has, unless it was placed anew or its path failed since.
  bool keepSameRequest = true;
  // An object moved directly by a short way (up to 2 m) takes its agent along the mesh
  // surface, keeping its path, its request and its local boundary; a longer move or one
  // the surface does not reach places the agent anew (a fresh path to its destination).
  bool followShortMoves = true;
  // A stopped agent stays in the crowd as an obstacle (its place and zero velocity) but
  // has no target and no steering of its own; its destination is kept and planned again
  // when it walks on.
  bool idleWhenStopped = true;
  // The crowd steers (paths, corners, avoidance, neighbours) on one frame in this many;
  // on the frames between, walking agents coast: each goes on at its velocity along the
  // mesh surface. 1 steers every frame.
  int steerEvery = 3;
  // A coasting or followed agent whose new point lies in its corridor's first polygon
  // takes it there directly (the path as it is, the height of that polygon) instead of
  // searching along the surface: the same result for less work.
  bool quickCorridorMoves = true;
};

class NavWorld {
 public:
  explicit NavWorld(Engine& engine);
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Frame step 5: agents move.
  void Update(float dt);
  // After a scene is built: the mesh is built from its walkable surfaces.
  void OnSceneLoaded(const std::string& scene);
  // Builds the mesh from the active surfaces now; false (with a log line) when there
  // is nothing walkable or the build fails, and then no mesh exists.
  bool Build();
  bool hasMesh() const;
  int polyCount() const;
  // The last Build took the mesh from the cache file of the scene (EngineOptions::cacheDir)
  // instead of building it: the file held a mesh for the same walkable surfaces, build
  // settings and Recast/Detour build. A missing, stale or damaged file (the latter with
  // one warning) means a fresh build, saved for the next load.
  bool lastBuildFromCache() const;
  NavBuildSettings settings;
  NavTuning tuning;

  // A path between two points under an area mask (bit i for area i).
  bool CalculatePath(Vector3 from, Vector3 to, unsigned areaMask, NavMeshPath& path);
  // Nearest point on the mesh within a few metres; false when there is none.
  bool SamplePosition(Vector3 near, unsigned areaMask, Vector3& onMesh);

 private:
  friend class NavMeshAgent;
  struct Impl;
  void Register(NavMeshAgent* a);
  void Unregister(NavMeshAgent* a);
  // Puts an agent in the crowd if it should walk and is not there yet (or the
  // reverse); true when it is in the crowd afterwards.
  bool SyncAgent(NavMeshAgent* a);
  // SyncAgent's work for an agent wanted in the crowd whose parameters may have changed:
  // adds it, or hands the crowd its new parameters; flags are those of its area mask.
  bool HandOver(NavMeshAgent* a, unsigned short flags);
  bool RequestTarget(NavMeshAgent* a);
  bool ApplyPath(NavMeshAgent* a, const NavMeshPath& path);
  void ResetAgentPath(NavMeshAgent* a);
  bool TeleportAgent(NavMeshAgent* a, Vector3 pos);
  // Moves an agent in the crowd along the mesh surface to pos; false when that does not
  // reach pos (the caller then places it anew).
  bool FollowMove(NavMeshAgent* a, Vector3 pos);
  void RemoveFromCrowd(NavMeshAgent* a);
  // The frames between two steering steps: walking agents move on at their velocity.
  void CoastAgents(float dt);
  bool AgentHasPath(const NavMeshAgent* a) const;
  bool AgentPathPending(const NavMeshAgent* a) const;
  float AgentRemaining(const NavMeshAgent* a) const;
  Vector3 AgentVelocity(const NavMeshAgent* a) const;
  // The one place where an area mask becomes Detour's polygon flags.
  unsigned short FlagsForMask(unsigned areaMask) const;

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace isle
