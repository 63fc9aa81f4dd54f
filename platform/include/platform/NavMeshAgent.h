#pragma once
// Walks its object along the navigation mesh towards a destination, avoiding other
// agents. Each frame (frame step 5) the agent writes only x and z of its object's
// position and turns it about the up axis at angularSpeed; the height is left to
// physics, so a robot on a lane over a floorless gap falls. An object moved directly
// (teleport, a scripted walk while the agent is stopped) takes the agent with it.
//
// The area mask has bit i for area i (bit 31 is the top bit); paths only cross
// areas whose bit is set.
#include <cstdint>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Reflect.h"

namespace isle {

class NavWorld;

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A computed path: its corner points and the mesh polygons it crosses.
class NavMeshPath {
 public:
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  std::vector<Vector3> corners;  // world space, start to end
  void ClearCorners() {
    corners.clear();
    polys_.clear();
    status = NavMeshPathStatus::PathInvalid;
  }

 private:
  friend class NavWorld;
  std::vector<uint32_t> polys_;
  Vector3 end_{};
  uint32_t builtFor_ = 0;  // mesh generation the polygons belong to
};

class NavMeshAgent : public Component {
 public:
  ISLE_TYPE(NavMeshAgent)
  ~NavMeshAgent() override;
  void Reflect(FieldVisitor& v) override;

  float speed = 3.5f;               // metres per second
  float angularSpeed = 120.0f;      // degrees per second
  float acceleration = 8.0f;        // metres per second squared
  float radius = 0.5f;              // metres, for avoidance
  float height = 2.0f;              // metres
  float stoppingDistance = 0.0f;    // metres
  bool isStopped = false;           // keeps the destination but does not move (see NavTuning)
  bool updateRotation = true;       // turn the object towards its walking direction
  unsigned areaMask = 0xFFFFFFFFu;  // bit i allows area i

  // Plans a path to target; false when no position on the mesh is near it.
  bool SetDestination(Vector3 target);
  Vector3 destination() const { return destination_; }
  // Computes a path to target under the current area mask without using it.
  bool CalculatePath(Vector3 target, NavMeshPath& path);
  // Follows path from now on; true when it was accepted.
  bool SetPath(const NavMeshPath& path);
  void ResetPath();
  bool hasPath() const;
  bool pathPending() const;
  // Distance left along the path, metres (0 with no path).
  float remainingDistance() const;
  // Current velocity on the mesh, metres per second.
  Vector3 velocity() const;
  // Places the agent (and its object's x and z) at the nearest mesh point.
  bool Warp(Vector3 position);
  bool isOnNavMesh() const;

 protected:
  void OnAttached() override;
  void OnDetached() override;

 private:
  friend class NavWorld;
  NavWorld* nav_ = nullptr;
  int crowdIndex_ = -1;      // slot in the crowd, -1 when not on the mesh
  uint32_t generation_ = 0;  // mesh generation of crowdIndex_
  Vector3 destination_{};
  bool hasDestination_ = false;
  Vector3 lastWritten_{};  // the position the agent last gave its object
  float appliedSpeed_ = -1, appliedAccel_ = -1;
  unsigned appliedFlags_ = 0;
  int appliedFilter_ = -1;
  // The mesh point last found for a destination: the same point under the same
  // polygon flags on the same mesh finds the same polygon again.
  Vector3 targetAsked_{};
  unsigned targetFlags_ = 0;
  uint32_t targetGeneration_ = 0;  // 0: nothing remembered
  uint32_t targetRef_ = 0;
  Vector3 targetOnMesh_{};
  // The destination of the request the crowd holds for this agent, while it stands
  // (cleared when the agent is placed anew, its path reset or the agent leaves the crowd).
  bool requestLive_ = false;
  Vector3 requested_{};
  int requestFilter_ = -1;
  // Stopped and without a target of its own in the crowd (NavTuning::idleWhenStopped).
  bool idle_ = false;
  // The facing last turned toward and the velocity (x, z) it was made from: the crowd
  // keeps an agent's velocity between its steering steps.
  bool faceKnown_ = false;
  float faceVelX_ = 0, faceVelZ_ = 0;
  Quaternion face_{};
};

}  // namespace isle
