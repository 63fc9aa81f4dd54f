// The physics world's sync: brings the Bullet world in step with the components and
// transforms before each step and before queries (bodies first, then the colliders
// that stand alone).
#include <algorithm>
#include <cstdlib>
#include <string>

#include "physics/PhysicsInternal.h"
#include "platform/Engine.h"
#include "platform/World.h"

namespace isle {

namespace {
bool UsableRigidbody(const Rigidbody* rb) { return AliveAndActive(rb); }
// A collider switched off or destroyed and outside the Bullet world: a sync has nothing
// to do for it (every pass leaves it as it is), so moves need not list it (the bricks a
// racer carries).
bool Idle(const PhysicsEntry& e) { return !e.inWorld && (!e.collider->enabled || e.collider->IsDestroyed()); }
// Whether SyncEntry leaves a collider as it is in a sync that places nothing anew (not
// SyncPass::topo): outside the Bullet world it stays out, as it was last placed, when
// it is part of its body's shape (a racer's own capsule) or not active.
bool StaysOut(const PhysicsEntry& e) {
  return !e.inWorld && e.evaluated && (!e.active || (e.sameObjectAsBody && !e.collider->isTrigger));
}
unsigned LayerBit(int layer) { return layer >= 0 && layer <= 31 ? 1u << layer : 0u; }

bool Named(const std::string& list, const char* name) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (list.compare(start, end - start, name) == 0) return true;
    start = end + 1;
  }
  return false;
}
}  // namespace

namespace {
bool SameVector(Vector3 v, const float* at) { return v.x == at[0] && v.y == at[1] && v.z == at[2]; }
bool SameOtherShape(const Collider* c, const ShapeKey& key);
// Whether a collider's fields still give the shape key it was given, at the scale in
// that key: KeyOf(c, that scale) == key, read without making the key for boxes and
// capsules (the kind of a collider never changes). Those two (nearly every collider)
// are compared in place: this runs for every member of every resting body at every
// sync.
[[gnu::always_inline]] inline bool SameShape(const Collider* c, const ShapeKey& key) {
  const float* f = key.f;
  if (key.type == 1)
    return SameVector(static_cast<const BoxCollider*>(c)->size, f) && SameVector(c->center, f + 3);
  if (key.type == 2) {
    const auto* cap = static_cast<const CapsuleCollider*>(c);
    return cap->radius == f[0] && cap->height == f[1] && SameVector(cap->ResolvedCenter(), f + 3);
  }
  return SameOtherShape(c, key);
}
bool SameOtherShape(const Collider* c, const ShapeKey& key) {
  const float* f = key.f;
  auto same = SameVector;
  if (key.type == 3) {
    // The key's size fields stay zero for a hull; its scale compares with itself unless
    // it is not a number.
    const auto& vertices = static_cast<const MeshCollider*>(c)->vertices;
    if (!same(c->center, f + 3) || vertices.size() != key.vertexCount ||
        !same(Vector3(f[6], f[7], f[8]), f + 6))
      return false;
    float sum = 0;
    for (const Vector3& v : vertices) sum += v.x * 1.3f + v.y * 1.7f + v.z * 1.9f;
    return sum == key.vertexSum;
  }
  return KeyOf(c, Vector3(f[6], f[7], f[8])) == key;
}
// Whether SyncBody would leave b as it is, given that no watched field, activity,
// registration, destroy or the gravity changed since the last pass over all bodies.
// Called for every body at every sync, so it lives here, next to its one caller.
bool BodyUnchanged(const PhysicsBody& b) {
  if (!b.inWorld || !b.body || b.colliderCompsStale) return false;
  const GameObject* go = b.rb->gameObject();
  if (b.componentCount != go->components().size() || go->transform().WorldChangeStamp() != b.stamp)
    return false;
  // The colliders' sizes send no notice; the body's scale is the one in their keys
  // (it has not moved).
  const size_t n = b.members.size();
  Collider* const* members = b.members.data();
  const ShapeKey* keys = b.memberKeys.data();
  for (size_t i = 0; i < n; ++i)
    if (!members[i] || !SameShape(members[i], keys[i])) return false;
  return true;
}
// Whether KeyOf(c, scale) == key: the same shape at the same scale.
[[gnu::always_inline]] inline bool SameKey(const Collider* c, Vector3 scale, const ShapeKey& key) {
  return scale.x == key.f[6] && scale.y == key.f[7] && scale.z == key.f[8] && SameShape(c, key);
}
}  // namespace

PhysicsTuning PhysicsTuning::FromEnvironment() {
  const char* text = std::getenv("ISLE_PHYSICS_OFF");
  return WithOff(text ? text : "");
}

PhysicsTuning PhysicsTuning::WithOff(const std::string& off) {
  PhysicsTuning t;
  t.deferBoxes = !Named(off, "deferBoxes");
  t.stepBoxes = !Named(off, "stepBoxes");
  t.triggerTest = !Named(off, "triggerTest");
  t.plainShapes = !Named(off, "plainShapes");
  t.deferPairs = !Named(off, "deferPairs");
  t.capsuleBox = !Named(off, "capsuleBox");
  t.queryCache = !Named(off, "queryCache");
  t.sleep = !Named(off, "sleep");
  t.staticsApart = !Named(off, "staticsApart");
  t.lazyQuerySync = !Named(off, "lazyQuerySync");
  t.stepPasses = !Named(off, "stepPasses");
  return t;
}

namespace {
// Updates a record's broadphase box, or, when boxes are deferred and keepMask leaves its
// layer out, marks it stale (once) on the given list.
template <class Record>
void UpdateOrDefer(Record& r, btCollisionObject* object, std::vector<Record*>& stale, unsigned& staleLayers,
                   bool defer, unsigned keepMask, btCollisionWorld& world, unsigned long long& boxEpoch) {
  const unsigned bit = LayerBit(object->getUserIndex2());
  if (defer && !(keepMask & bit)) {
    if (!r.staleBox) {
      r.staleBox = true;
      stale.push_back(&r);
      staleLayers |= bit;
    }
    return;
  }
  r.staleBox = false;
  world.updateSingleAabb(object);
  ++boxEpoch;
}
}  // namespace

void PhysicsWorld::Impl::UpdateBox(PhysicsEntry& e, unsigned keepMask) {
  UpdateOrDefer(e, e.object.get(), staleEntries, staleLayers, tuning.deferBoxes, keepMask, *world, boxEpoch);
}

void PhysicsWorld::Impl::UpdateBox(PhysicsBody& b, unsigned keepMask) {
  UpdateOrDefer(b, b.body.get(), staleBodies, staleLayers, tuning.deferBoxes, keepMask, *world, boxEpoch);
}

namespace {
// Brings the stale boxes on layers of mask up to date and keeps the others on the list;
// objectOf gives a record's Bullet object, leaveToStep whether the step's own box pass
// will set the box. Returns the layers still stale.
template <class Record, class ObjectOf, class LeaveToStep>
unsigned FreshenList(std::vector<Record*>& list, unsigned mask, btCollisionWorld& world, ObjectOf objectOf,
                     LeaveToStep leaveToStep, unsigned long long& boxEpoch) {
  unsigned left = 0;
  size_t kept = 0;
  for (Record* r : list) {
    if (!r->staleBox) continue;
    btCollisionObject* object = objectOf(*r);
    if (!r->inWorld || !object) {
      r->staleBox = false;  // it gets a fresh box when it joins the world again
      continue;
    }
    const unsigned bit = LayerBit(object->getUserIndex2());
    if (!(mask & bit)) {
      list[kept++] = r;
      left |= bit;
      continue;
    }
    r->staleBox = false;
    if (!leaveToStep(*r)) {
      world.updateSingleAabb(object);
      ++boxEpoch;
    }
  }
  list.resize(kept);
  return left;
}
}  // namespace

void PhysicsWorld::Impl::FreshenBoxes(unsigned mask, bool beforeStep) {
  if (!(staleLayers & mask)) return;
  const bool stepSets = beforeStep && tuning.stepBoxes;
  // The step's own box pass sets the boxes of awake bodies (a body moved by code is
  // woken).
  const unsigned bodiesLeft = FreshenList(
      staleBodies, mask, *world, [](PhysicsBody& b) -> btCollisionObject* { return b.body.get(); },
      [stepSets](PhysicsBody& b) { return stepSets && b.body->isActive(); }, boxEpoch);
  // Colliders riding on bodies stay awake like them; statics sleep and need it here.
  const unsigned entriesLeft = FreshenList(
      staleEntries, mask, *world, [](PhysicsEntry& e) -> btCollisionObject* { return e.object.get(); },
      [stepSets](PhysicsEntry& e) { return stepSets && e.dynamicSide; }, boxEpoch);
  staleLayers = bodiesLeft | entriesLeft;
}

void PhysicsWorld::Impl::WakeNear(btVector3 lo, btVector3 hi) {
  // Resting contacts lie within the shapes' margins; a little more covers them.
  const btVector3 reach(0.05f, 0.05f, 0.05f);
  // The sleeping bodies a box test of the broadphase would find: those whose boxes in
  // its trees meet the box (only the few bodies are looked at, not the level's trees).
  const btDbvtVolume box = btDbvtVolume::FromMM(lo - reach, hi + reach);
  for (const auto& b : bodies) {
    if (!b->inWorld || b->body->getActivationState() != ISLAND_SLEEPING) continue;
    const auto* proxy = static_cast<const btDbvtProxy*>(b->body->getBroadphaseHandle());
    if (proxy && proxy->leaf && Intersect(proxy->leaf->volume, box)) b->body->activate();
  }
}

void PhysicsWorld::Impl::WakeNear(btCollisionObject* o) {
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  if (const btBroadphaseProxy* p = o->getBroadphaseHandle()) {
    lo.setMin(p->m_aabbMin);
    hi.setMax(p->m_aabbMax);
  }
  WakeNear(lo, hi);
}

void PhysicsWorld::Impl::WakeAll() {
  for (auto& b : bodies)
    if (b->inWorld && b->body->getActivationState() == ISLAND_SLEEPING) b->body->activate();
}

void PhysicsWorld::Impl::ReevaluateSubtree(Transform* root) {
  walk.clear();
  if (root->colliderCount() != 0) walk.push_back(root);
  while (!walk.empty()) {
    Transform* w = walk.back();
    walk.pop_back();
    if (const auto* of = EntriesOf(w->gameObject()))
      for (PhysicsEntry* e : *of) {
        e->evaluated = false;
        reevaluate.push_back(e);
      }
    WalkChildren(w);
  }
}

void PhysicsWorld::Impl::UnparkChanged() {
  const unsigned long long now = WatchedChanges::count;
  if (parkedCount != 0 && now != parkWatched) {
    const bool listed = WatchedChanges::Since(parkWatched, [&](const void* field) {
      if (auto it = watchedFields.find(field); it != watchedFields.end()) Unpark(*it->second);
    });
    if (!listed)
      for (auto& e : entries) Unpark(*e);
  }
  parkWatched = now;
}

bool PhysicsWorld::Impl::SyncCanWait(unsigned mask) {
  const World& w = owner.engine_.world();
  // Only moves: what a sync does for anything else is not looked at here.
  if (!synced || !bodiesPassed || entriesDirty || refilterAll || !newEntries.empty() || !reevaluate.empty() ||
      WatchedChanges::count != bodiesWatched || w.componentDestroyStamp() != bodiesDestroyed ||
      owner.gravity_ != bodiesGravity)
    return false;
  const std::vector<Transform*>& moved = w.MovedSoFar();
  if (movesChecked < moved.size() && movedLayers != ~0u) NoteMovedLayers(moved);
  return (movedLayers & mask) == 0;
}

[[gnu::noinline]] void PhysicsWorld::Impl::NoteMovedLayers(const std::vector<Transform*>& moved) {
  for (; movesChecked < moved.size() && movedLayers != ~0u; ++movesChecked) {
    Transform* t = moved[movesChecked];
    walk.clear();
    if (t && t->colliderCount() != 0) walk.push_back(t);
    while (!walk.empty()) {
      Transform* at = walk.back();
      walk.pop_back();
      if (const auto* of = EntriesOf(at->gameObject()))
        for (const PhysicsEntry* e : *of) {
          if (Idle(*e)) continue;
          if (!e->evaluated) {
            movedLayers = ~0u;  // its place is not known yet
            break;
          }
          // A body moves with the colliders that form it.
          if (e->wantOwner) movedLayers |= LayerBit(e->wantOwner->layer);
          if (!StaysOut(*e)) movedLayers |= LayerBit(e->layer) | LayerBit(e->collider->gameObject()->layer);
        }
      WalkChildren(at);
    }
  }
}

void PhysicsWorld::SyncIfChanged(unsigned boxMask) {
  if (impl_->structureDirty || impl_->syncedActivity != engine_.world().activityStamp() ||
      (impl_->syncedTransformStamp != Transform::LatestStamp() &&
       !(impl_->tuning.lazyQuerySync && impl_->SyncCanWait(boxMask))))
    Sync(false, true, boxMask);
  impl_->FreshenBoxes(boxMask, false);
}

// Keep in step with SyncIfChanged: queries skip their sync when this holds (also when
// only other layers moved and the sync may wait).
bool PhysicsWorld::SyncIsCurrent(unsigned boxMask) const {
  return !impl_->structureDirty && impl_->syncedActivity == engine_.world().activityStamp() &&
         (impl_->syncedTransformStamp == Transform::LatestStamp() ||
          (impl_->tuning.lazyQuerySync && impl_->SyncCanWait(boxMask))) &&
         !(impl_->staleLayers & boxMask);
}

void PhysicsWorld::Sync(bool checkFields, bool onlyMoved, unsigned boxMask) {
  Impl& m = *impl_;
  Impl::SyncPass s;
  s.checkFields = checkFields;
  s.boxMask = boxMask;
  // The step's sync (checkFields) leaves the boxes of awake objects to Bullet's step.
  s.bulletBoxes = checkFields && m.tuning.stepBoxes;
  s.moved = m.syncedTransformStamp != Transform::LatestStamp();
  s.refilter = m.refilterAll;
  // Activity changes name their objects: the colliders in those subtrees are placed
  // again, unless a change named none.
  const bool activityKnown = engine_.world().TakeActivityChanges(m.activityTransforms);
  const bool activityChanged = m.syncedActivity != engine_.world().activityStamp();
  s.topo = m.entriesDirty || s.refilter || (activityChanged && !activityKnown);
  m.refilterAll = false;
  if (s.refilter) m.WakeAll();  // pairs may come or go anywhere
  const bool haveMovedSince = m.synced;
  m.syncStartStamp = Transform::LatestStamp();
  m.synced = true;
  s.structureStamp = engine_.world().structureStamp();
  // The transforms moved since the last sync began (the world lists them as they move).
  engine_.world().TakeMovedTransforms(m.movedTransforms);
  m.movesChecked = 0;
  m.movedLayers = 0;
  ++m.syncSerial;
  s.serial = m.syncSerial;
  s.movedKnown = haveMovedSince;
  // The colliders on the moved transforms and their descendants: found without looking
  // at every collider.
  std::vector<PhysicsEntry*>& list = m.movedEntries;
  list.clear();
  m.UnparkChanged();
  if (haveMovedSince && s.moved) {
    for (Transform* t : m.movedTransforms) {
      m.walk.clear();
      if (t->colliderCount() != 0) m.walk.push_back(t);
      while (!m.walk.empty()) {
        Transform* w = m.walk.back();
        m.walk.pop_back();
        if (const auto* of = m.EntriesOf(w->gameObject()))
          for (PhysicsEntry* e : *of) {
            if (Idle(*e)) {
              m.Park(*e);
            } else if (e->listedInSync != m.syncSerial && !(!s.topo && StaysOut(*e))) {
              e->listedInSync = m.syncSerial;
              list.push_back(e);
            }
          }
        m.WalkChildren(w);
      }
    }
  }

  if (activityChanged && !s.topo)
    for (Transform* t : m.activityTransforms) m.ReevaluateSubtree(t);

  // Bodies first: which colliders they own decides which colliders stand alone. A
  // sync passes over the bodies that cannot have changed since the last pass over all
  // of them: nothing registered, left, was destroyed or switched activity, no watched
  // field (the bodies' settings, layers, colliders' switches) and not the gravity
  // changed; of the others only those that moved or whose colliders' sizes changed are
  // looked at.
  const unsigned long long watchedBefore = WatchedChanges::count;
  const unsigned long long destroyedBefore = engine_.world().componentDestroyStamp();
  const bool quickBodies = haveMovedSince && m.bodiesPassed && !s.refilter && !m.structureDirty &&
                           !activityChanged && watchedBefore == m.bodiesWatched &&
                           destroyedBefore == m.bodiesDestroyed && gravity_ == m.bodiesGravity;
  s.settingsKept = quickBodies;
  for (auto& bp : m.bodies)
    if (!quickBodies || !BodyUnchanged(*bp)) m.SyncBody(*bp, s);
  m.bodiesPassed = true;
  m.bodiesWatched = watchedBefore;
  m.bodiesDestroyed = destroyedBefore;
  m.bodiesGravity = gravity_;

  // Colliders registered since and those to be placed again (also under the bodies
  // that came, went or changed just now): listed like the moved ones.
  for (auto* pending : {&m.newEntries, &m.reevaluate}) {
    for (PhysicsEntry* e : *pending)
      if (e->listedInSync != m.syncSerial) {
        e->listedInSync = m.syncSerial;
        list.push_back(e);
      }
    pending->clear();
  }

  // Colliders that stand alone: statics, triggers, and colliders of child objects.
  // Every collider is looked at when their places may have changed without a list of
  // them (the layer matrix, an activity change naming no object) and when a pass over
  // all would act on changes that are not listed: at every step, and at a query's sync
  // where colliders, bodies or activity changed, it takes the watched fields (enabled,
  // trigger flag, layer) changed since such changes were last applied, and the
  // colliders destroyed alone. Otherwise the colliders moved, registered, in changed
  // subtrees or with changed fields are enough, and at a step the followers of bodies,
  // whose sizes it compares.
  const unsigned long long watched = WatchedChanges::count;
  // Destroyed objects are in the activity list; a component destroyed alone is not.
  const unsigned long long destroyed = engine_.world().componentDestroyStamp();
  auto listChangedFields = [&] {
    auto add = [&](PhysicsEntry* e) {
      if (e->listedInSync != m.syncSerial) {
        e->listedInSync = m.syncSerial;
        list.push_back(e);
      }
    };
    return WatchedChanges::Since(m.appliedWatched, [&](const void* field) {
      if (auto it = m.watchedFields.find(field); it != m.watchedFields.end()) {
        add(it->second);
      } else if (auto lt = m.watchedLayers.find(field); lt != m.watchedLayers.end()) {
        if (auto of = m.entriesOf.find(lt->second); of != m.entriesOf.end())
          for (PhysicsEntry* e : of->second) add(e);
      }
    });
  };
  bool light = false;
  if (haveMovedSince && !s.topo) {
    if (checkFields)
      light = destroyed == m.syncedDestroy && listChangedFields();
    else if (!m.structureDirty && !activityChanged && !s.bodiesChanged)
      light = onlyMoved;
    else
      light = onlyMoved && destroyed == m.appliedDestroy && listChangedFields();
    if (light && (checkFields || !onlyMoved || m.structureDirty || activityChanged || s.bodiesChanged)) {
      m.appliedWatched = watched;
      m.appliedDestroy = destroyed;
    }
  }
  if (light && checkFields)
    for (PhysicsEntry* e : m.followers)
      if (e->listedInSync != m.syncSerial) {
        e->listedInSync = m.syncSerial;
        list.push_back(e);
      }
  if (light) {
    // Nothing was added, removed, re-parented or switched: only the colliders whose
    // transform or an ancestor's moved since the last sync began can need work, in
    // creation order, the order of the full pass. A switched-off collider outside the
    // Bullet world has nothing to do until it is switched on (the step sees that).
    // Bricks at rest cost nothing here.
    std::sort(list.begin(), list.end(), [](const PhysicsEntry* a, const PhysicsEntry* b) {
      return a->collider->id_ < b->collider->id_;
    });
    for (PhysicsEntry* ep : list) {
      PhysicsEntry& e = *ep;
      if (!e.inWorld && (!e.collider->enabled || e.collider->IsDestroyed())) continue;
      m.SyncEntry(e, s);
    }
  } else {
    for (auto& ep : m.entries) m.SyncEntry(*ep, s);
    m.appliedWatched = watched;
    m.appliedDestroy = destroyed;
    m.followersStale = true;
  }
  if (m.followersStale) {
    m.followers.clear();
    for (auto& ep : m.entries)
      if (ep->dynamicSide) m.followers.push_back(ep);
    m.followersStale = false;
  }
  if (checkFields) m.syncedDestroy = m.appliedDestroy = destroyed;
  m.entriesDirty = false;
  m.syncedTransformStamp = Transform::LatestStamp();
  m.syncedActivity = engine_.world().activityStamp();
  m.structureDirty = false;
}

void PhysicsWorld::Impl::SyncBody(PhysicsBody& b, SyncPass& s) {
  Rigidbody* rb = b.rb;
  GameObject* go = rb->gameObject();
  if (!UsableRigidbody(rb)) {
    if (b.inWorld) {
      WakeNear(b.body.get());  // what rested on it falls
      rb->velocity_ = FromBt(b.body->getLinearVelocity());
      rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
      RemoveFromWorld(b.body.get());
      b.inWorld = false;
      s.bodiesChanged = true;
      ReevaluateSubtree(&go->transform());
    }
    return;
  }
  // The solid colliders of the body's own object, in component order.
  if (b.colliderCompsStale || b.componentCount != go->components().size()) {
    b.colliderComps.clear();
    for (auto& comp : go->components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->entry_) b.colliderComps.push_back(c);
    b.colliderCompsStale = false;
    b.componentCount = go->components().size();
  }
  Vector3 scale = go->transform().lossyScale();
  // The solid colliders now against the body's members, without gathering them: most
  // syncs find them unchanged.
  bool sameMembers = b.body != nullptr;
  size_t n = 0;
  for (Collider* c : b.colliderComps) {
    if (!sameMembers) break;
    if (c->IsDestroyed() || !c->enabled || c->isTrigger || !c->entry_) continue;
    // The key holds the centre, so equal keys mean equal centres too.
    sameMembers = n < b.members.size() && b.members[n] == c && SameKey(c, scale, b.memberKeys[n]);
    ++n;
  }
  sameMembers = sameMembers && n == b.members.size();
  float mass = rb->isKinematic ? 0.0f : std::max(static_cast<float>(rb->mass), 1e-4f);
  // A lone collider is carried as the body's own shape, placed at its centre, when
  // that moves nothing: its centre is the object's origin, or the body cannot turn
  // (then where its centre of mass lies makes no difference).
  auto plainFor = [&](const std::vector<Vector3>& memberCenters) {
    return tuning.plainShapes && memberCenters.size() == 1 &&
           (memberCenters[0] == Vector3::zero() ||
            (rb->freezeRotationX && rb->freezeRotationY && rb->freezeRotationZ));
  };
  bool rebuild = !sameMembers || mass != b.mass || rb->isKinematic != b.kinematic || go->layer != b.layer ||
                 plainFor(b.memberCenters) != b.plain || s.refilter;
  if (rebuild) {
    members.clear();
    keys.clear();
    centers.clear();
    for (Collider* c : b.colliderComps) {
      if (c->IsDestroyed() || !c->enabled || c->isTrigger || !c->entry_) continue;
      members.push_back(c);
      keys.push_back(KeyOf(c, scale));
      centers.push_back(CenterOf(c));
    }
    s.bodiesChanged = true;
    RebuildBody(b, mass, plainFor(centers), scale);
  }
  const bool added = !b.inWorld;
  if (added) {
    s.bodiesChanged = true;
    ReevaluateSubtree(&go->transform());
    AddToWorld(b.body.get());
    b.inWorld = true;
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  }
  // Per-body settings that need no rebuild; a sleeping body wakes when its gravity
  // changes. They come from watched fields and the world's gravity: a pass that knows
  // those unchanged since the last pass over all bodies leaves a body it did not make
  // anew as that pass set it.
  if (!s.settingsKept || rebuild || added) {
    const btVector3 gravity = rb->useGravity && !rb->isKinematic ? ToBt(owner.gravity_) : btVector3(0, 0, 0);
    if (gravity != b.body->getGravity()) {
      b.body->setGravity(gravity);
      b.body->activate();
    }
    b.body->setAngularFactor(btVector3(rb->freezeRotationX ? 0.f : 1.f, rb->freezeRotationY ? 0.f : 1.f,
                                       rb->freezeRotationZ ? 0.f : 1.f));
    const float linearDamping = Mathf::Clamp01(rb->drag), angularDamping = Mathf::Clamp01(rb->angularDrag);
    if (linearDamping != b.body->getLinearDamping() || angularDamping != b.body->getAngularDamping())
      b.body->setDamping(linearDamping, angularDamping);
  }
  unsigned long long stamp = go->transform().WorldChangeStamp();
  if (stamp != b.stamp) {
    // Moved by code: take the body there, keep its velocity.
    b.body->setWorldTransform(PoseOf(go->transform(), b.center));
    b.body->activate(true);
    if (s.bulletBoxes)
      b.staleBox = false;
    else
      UpdateBox(b, s.boxMask);
    b.stamp = stamp;
  }
}

// A body's Bullet object made anew for its solid colliders (members, keys and centers
// as the sync just gathered them), keeping its velocities.
void PhysicsWorld::Impl::RebuildBody(PhysicsBody& b, float mass, bool plain, Vector3 scale) {
  Rigidbody* rb = b.rb;
  GameObject* go = rb->gameObject();
  Vector3 vel = b.inWorld ? FromBt(b.body->getLinearVelocity()) : rb->velocity_;
  Vector3 ang = b.inWorld ? FromBt(b.body->getAngularVelocity()) : rb->angularVelocity_;
  if (b.inWorld) {
    WakeNear(b.body.get());
    RemoveFromWorld(b.body.get());
  }
  b.inWorld = false;
  b.childShapes.clear();
  b.compound = std::make_unique<btCompoundShape>();
  for (size_t i = 0; i < members.size(); ++i) {
    auto shape = MakeShape(members[i], scale);
    b.compound->addChildShape(
        btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(centers[i], scale))), shape.get());
    b.childShapes.push_back(std::move(shape));
  }
  // The inertia is the compound's in both cases (a box round the shapes).
  btVector3 inertia(mass, mass, mass);
  if (!members.empty() && mass > 0) b.compound->calculateLocalInertia(mass, inertia);
  b.plain = plain;
  b.center = plain ? centers[0] : Vector3::zero();
  b.centerScaled = Vector3::Scale(b.center, scale);
  btCollisionShape* bodyShape =
      plain ? b.childShapes[0].get() : static_cast<btCollisionShape*>(b.compound.get());
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, bodyShape, inertia);
  b.body = std::make_unique<btRigidBody>(info);
  b.restKnown = false;
  b.body->setUserIndex(kBody);
  b.body->setUserPointer(&b);
  b.body->setUserIndex2(go->layer);
  b.body->setWorldTransform(PoseOf(go->transform(), b.center));
  if (rb->isKinematic)
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  // No gyroscopic term (Bullet adds an implicit one by default): the racers' rotations
  // are frozen and a tumbling brick does not show it, but each awake body paid for it
  // at every step.
  b.body->setFlags(b.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  // A body at rest may sleep (then the step leaves it out) unless it is moved by code
  // (kinematic): a body moved, pushed, or whose support goes or moves is woken (see
  // WakeNear). It sleeps after half a second (kSleepDelay) below Bullet's usual
  // thresholds (0.8 m/s, 1 rad/s), so a pile of bricks that only jitters settles instead
  // of staying awake.
  if (rb->isKinematic || !tuning.sleep) b.body->setActivationState(DISABLE_DEACTIVATION);
  b.body->setLinearVelocity(ToBt(vel));
  b.body->setAngularVelocity(ToBt(ang));
  b.members = members;
  b.memberKeys = keys;
  b.memberCenters = centers;
  b.mass = mass;
  b.kinematic = rb->isKinematic;
  b.layer = go->layer;
  b.stamp = go->transform().WorldChangeStamp();
}

// The rigid body a collider moves with, as Collider::attachedRigidbody() finds it (the
// first live one on the nearest object up the chain that has one), looked up among the
// registered bodies instead of casting every component up the chain.
Rigidbody* PhysicsWorld::Impl::BodyOf(const GameObject* go, SyncPass& s) {
  if (!s.bodyObjectsBuilt) {
    bodyObjects.clear();
    for (auto& bp : bodies)
      if (!bp->rb->IsDestroyed()) bodyObjects.try_emplace(bp->rb->gameObject(), bp->rb);
    s.bodyObjectsBuilt = true;
  }
  if (bodyObjects.empty()) return nullptr;
  for (const GameObject* g = go; g;) {
    if (auto it = bodyObjects.find(g); it != bodyObjects.end()) return it->second;
    const Transform* parent = g->transform().parent();
    g = parent ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

// One collider that stands alone: in or out of the Bullet world, rebuilt when its
// shape, owner, trigger flag or layer changed, moved when its transform did.
void PhysicsWorld::Impl::SyncEntry(PhysicsEntry& e, SyncPass& s) {
  Collider* c = e.collider;
  auto takeOut = [&] {
    if (e.inWorld) {
      WakeNear(e.object.get());
      RemoveFromWorld(e.object.get());
      e.inWorld = false;
    }
  };
  if (c->IsDestroyed() || !c->enabled) {
    takeOut();
    return;
  }
  GameObject* go = c->gameObject();
  if (s.topo || !e.evaluated) {
    // Where the collider belongs; only changes with activity, parents or bodies.
    e.evaluated = true;
    e.active = AliveAndActive(c);
    Rigidbody* rb = e.active ? BodyOf(go, s) : nullptr;
    if (rb && !UsableRigidbody(rb)) rb = nullptr;
    PhysicsBody* owner = rb ? rb->body_ : nullptr;
    if (owner && !owner->inWorld) owner = nullptr;
    e.wantOwner = owner;
    e.sameObjectAsBody = owner && rb->gameObject() == c->gameObject();
  }
  if (!e.active || (e.sameObjectAsBody && !c->isTrigger)) {
    takeOut();
    return;
  }
  bool structural = !e.object || s.refilter || e.wantOwner != e.ownerBody || c->isTrigger != e.trigger ||
                    go->layer != e.layer;
  unsigned long long stamp = e.stamp;
  if (structural || !e.inWorld || (s.moved && (!s.movedKnown || e.listedInSync == s.serial)))
    stamp = go->transform().WorldChangeStamp();
  // Size and centre edits of a static collider are seen when it moves, is switched
  // back on or re-activated; those of colliders riding on bodies every step.
  if (structural || stamp != e.stamp || !e.inWorld || (s.checkFields && e.dynamicSide)) {
    e.scale = stamp != e.stamp || structural ? go->transform().lossyScale() : e.scale;
    if (!SameKey(c, e.scale, e.key)) {
      structural = true;
      e.key = KeyOf(c, e.scale);
    }
  }
  if (structural) {
    takeOut();
    e.shape = MakeShape(c, e.scale);
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setUserIndex(kEntry);
    e.object->setUserPointer(&e);
    e.object->setUserIndex2(go->layer);
    int flags = c->isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= e.wantOwner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    e.object->setCollisionFlags(flags);
    e.ownerBody = e.wantOwner;
    if (e.dynamicSide != (e.wantOwner != nullptr)) followersStale = true;
    e.dynamicSide = e.wantOwner != nullptr;
    e.trigger = c->isTrigger;
    e.layer = go->layer;
    e.stamp = 0;
  }
  if (!e.inWorld || stamp != e.stamp) {
    e.object->setWorldTransform(PoseOf(go->transform(), CenterOf(c)));
    // A static that moves (its box still where it was) or appears wakes the bodies
    // sleeping on or in it; followers of bodies move with awake bodies, which Bullet
    // handles.
    if (!e.dynamicSide) {
      WakeNear(e.object.get());
      NoteStatic(e.object.get());
    }
  }
  if (!e.inWorld) {
    AddToWorld(e.object.get());
    // Statics sleep so steps skip them; followers of bodies stay awake for contacts.
    e.object->setActivationState(e.dynamicSide ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    e.inWorld = true;
  } else if (stamp != e.stamp) {
    if (s.bulletBoxes && e.dynamicSide)
      e.staleBox = false;
    else
      UpdateBox(e, s.boxMask);
  }
  e.stamp = stamp;
}

}  // namespace isle
