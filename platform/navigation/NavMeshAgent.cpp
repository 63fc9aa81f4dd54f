/*
 * The component's side of a navigation agent: it keeps the settings and the wanted destination,
 * and leaves paths and movement to NavWorld. nav_ is set from attaching to detaching. Being
 * registered is not yet being on the mesh: that also takes a crowdIndex_ of zero or more.
 */
#include "platform/NavMeshAgent.h"

#include "platform/Engine.h"
#include "platform/Navigation.h"

namespace isle {

ISLE_COMPONENT(NavMeshAgent)

NavMeshAgent::~NavMeshAgent() {
  // NavWorld holds raw pointers to its agents. If it was destroyed first, it has already cleared
  // nav_.
  if (nav_) nav_->Unregister(this);
}

void NavMeshAgent::Reflect(FieldVisitor& v) {
  v.Field("speed", speed);
  v.Field("angularSpeed", angularSpeed);
  v.Field("acceleration", acceleration);
  v.Field("radius", radius);
  v.Field("height", height);
  v.Field("stoppingDistance", stoppingDistance);
  v.Field("isStopped", isStopped);
  v.Field("updateRotation", updateRotation);
  v.Field("enabled", enabled);
  // The mask travels as an int and is stored back afterwards: all 32 bits set goes out as -1 and
  // returns unchanged.
  int mask = static_cast<int>(areaMask);
  v.Field("areaMask", mask);
  areaMask = static_cast<unsigned>(mask);
}

void NavMeshAgent::OnAttached() {
  if (!Engine::HasCurrent() || nav_) return;
  nav_ = &navigation();
  nav_->Register(this);
  lastWritten_ = transform()->position();
}

void NavMeshAgent::OnDetached() {
  if (nav_) nav_->Unregister(this);
  nav_ = nullptr;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  destination_ = target;
  hasDestination_ = true;
  // An agent outside the crowd keeps its destination, which is requested once it joins. Until then
  // the answer is only whether a mesh exists.
  if (!nav_ || !nav_->SyncAgent(this)) return nav_ && nav_->hasMesh();
  return nav_->RequestTarget(this);
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) {
  if (!nav_) {
    path.ClearCorners();
    return false;
  }
  return nav_->CalculatePath(transform()->position(), target, areaMask, path);
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) { return nav_ && nav_->ApplyPath(this, path); }

void NavMeshAgent::ResetPath() {
  if (nav_) nav_->ResetAgentPath(this);
}

bool NavMeshAgent::hasPath() const { return nav_ && nav_->AgentHasPath(this); }
bool NavMeshAgent::pathPending() const { return nav_ && nav_->AgentPathPending(this); }
float NavMeshAgent::remainingDistance() const { return nav_ ? nav_->AgentRemaining(this) : 0.0f; }
Vector3 NavMeshAgent::velocity() const { return nav_ ? nav_->AgentVelocity(this) : Vector3{}; }
bool NavMeshAgent::isOnNavMesh() const { return nav_ && crowdIndex_ >= 0; }

bool NavMeshAgent::Warp(Vector3 position) {
  Transform* t = transform();
  // Height is kept: a warp to (5, 9, 2) from height 1 ends at (5, 1, 2). The transform moves even
  // when the teleport then fails.
  t->setPosition({position.x, t->position().y, position.z});
  return nav_ && nav_->TeleportAgent(this, t->position());
}

}  // namespace isle
