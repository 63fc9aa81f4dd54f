#include "devtools/GroundSampler.h"

#include <bit>

#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Physics.h"
#include "platform/World.h"

namespace isle {

namespace {
constexpr float kRayTop = 3.0f;     // height the ray starts at, world units
constexpr float kRayLength = 4.5f;  // world units down
// Points remembered at most (about 1 MB); past it the memory starts again.
constexpr size_t kMaxRemembered = 40000;
}  // namespace

void GroundSampler::Clear() {
  road_.clear();
  roadHit_.clear();
  cacheable_ = false;
  checkedFrame_ = -1;
  changedAt_ = 0;
}

void GroundSampler::ReadRoad(std::vector<RoadEntry>& out, bool& cacheable) const {
  static const unsigned roadMask = Layers::GetMask({"Road"});
  out.clear();
  cacheable = true;
  for (Collider* c : Engine::Current().world().FindObjectsOfType<Collider>(true)) {
    const GameObject* go = c->gameObject();
    if (!go || go->layer < 0 || go->layer > 31 || !((1u << go->layer) & roadMask)) continue;
    RoadEntry e{};
    e.collider = c;
    e.id = c->id();
    e.stamp = c->transform()->WorldChangeStamp();
    e.flags = (c->enabled ? 1u : 0u) | (go->activeInHierarchy() ? 2u : 0u) | (c->isTrigger ? 4u : 0u) |
              (c->IsDestroyed() || go->IsDestroyed() ? 8u : 0u);
    e.kind = c->shapeKind();
    e.fields[0] = c->center.x;
    e.fields[1] = c->center.y;
    e.fields[2] = c->center.z;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      e.fields[3] = box->size.x;
      e.fields[4] = box->size.y;
      e.fields[5] = box->size.z;
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
      e.fields[3] = cap->radius;
      e.fields[4] = cap->height;
    } else {
      cacheable = false;  // a shape whose fields are not read here: ask every time
    }
    out.push_back(e);
  }
}

void GroundSampler::CheckRoad() {
  Engine& engine = Engine::Current();
  const World& world = engine.world();
  // Within one frame, with no transform moved and nothing created, switched or
  // destroyed, the road is as it was at the last check.
  if (checkedFrame_ == engine.frameCount() && checkedStamp_ == Transform::LatestStamp() &&
      checkedStructure_ == world.structureStamp() && checkedActivity_ == world.activityStamp() &&
      checkedDestroys_ == world.destroyStamp())
    return;
  bool cacheable = false;
  ReadRoad(scratch_, cacheable);
  const bool hitTriggers = engine.physics().queriesHitTriggers;
  if (!cacheable || scratch_ != road_ || hitTriggers != queriesHitTriggers_) {
    // Some field edits reach the physics world only at its next step: answers are
    // remembered again once a step has run on the road as it is now.
    roadHit_.clear();
    changedAt_ = engine.time();
  }
  road_.swap(scratch_);
  cacheable_ = cacheable && engine.time() - changedAt_ + 1e-9 >= engine.fixedDeltaTime();
  queriesHitTriggers_ = hitTriggers;
  checkedFrame_ = engine.frameCount();
  checkedStamp_ = Transform::LatestStamp();
  checkedStructure_ = world.structureStamp();
  checkedActivity_ = world.activityStamp();
  checkedDestroys_ = world.destroyStamp();
}

bool GroundSampler::HasGround(Vector3 p) {
  static const unsigned roadMask = Layers::GetMask({"Road"});
  static const unsigned paveMask = Layers::GetMask({"PaveBrick"});
  const Vector3 from(p.x, kRayTop, p.z);
  // A ray under both layers hits when a ray under either does: split, the road half
  // can be remembered.
  CheckRoad();
  bool road = false;
  if (cacheable_) {
    const uint64_t key =
        (static_cast<uint64_t>(std::bit_cast<uint32_t>(p.x)) << 32) | std::bit_cast<uint32_t>(p.z);
    if (roadHit_.size() >= kMaxRemembered) roadHit_.clear();
    auto [it, added] = roadHit_.try_emplace(key, false);
    if (added) it->second = Physics::Raycast(from, Vector3::down(), kRayLength, roadMask);
    road = it->second;
  } else {
    road = Physics::Raycast(from, Vector3::down(), kRayLength, roadMask);
  }
  return road || Physics::Raycast(from, Vector3::down(), kRayLength, paveMask);
}

}  // namespace isle
