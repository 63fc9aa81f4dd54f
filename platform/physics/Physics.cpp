// The physics world: its set-up, the layer matrix, registration of colliders and
// bodies, the step and the bodies' live state.
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "physics/PhysicsInternal.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace isle {

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(engine), impl_(std::make_unique<Impl>(*this, engine.options().physics)) {
  for (unsigned& m : layerMatrix_) m = 0xFFFFFFFFu;
  setGravity(gravity_);
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& e : impl_->entries) {
    e->collider->physics_ = nullptr;
    e->collider->entry_ = nullptr;
  }
  for (auto& b : impl_->bodies) {
    b->rb->physics_ = nullptr;
    b->rb->body_ = nullptr;
  }
}

void PhysicsWorld::setGravity(Vector3 g) {
  gravity_ = g;
  impl_->world->setGravity(ToBt(g));
  for (auto& b : impl_->bodies)
    if (b->inWorld) b->body->setGravity(b->rb->useGravity ? ToBt(g) : btVector3(0, 0, 0));
  impl_->WakeAll();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning("Physics layer out of range: " + std::to_string(a) + ", " + std::to_string(b));
    return;
  }
  unsigned ma = 1u << a, mb = 1u << b;
  if (collide) {
    layerMatrix_[a] |= mb;
    layerMatrix_[b] |= ma;
  } else {
    layerMatrix_[a] &= ~mb;
    layerMatrix_[b] &= ~ma;
  }
  impl_->refilterAll = true;
  impl_->structureDirty = true;
  impl_->entriesDirty = true;
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layerMatrix_[a] >> b) & 1u;
}

int PhysicsWorld::activeColliderCount() const {
  int n = 0;
  for (auto& e : impl_->entries) n += e->inWorld;
  for (auto& b : impl_->bodies) n += b->inWorld ? static_cast<int>(b->members.size()) : 0;
  return n;
}

int PhysicsWorld::activeBodyCount() const {
  int n = 0;
  for (auto& b : impl_->bodies) n += b->inWorld;
  return n;
}

// ---- Bullet's objects ----

int& PhysicsWorld::Impl::OrderIndexOf(btCollisionObject* o) {
  if (o->getUserIndex() == kBody) return static_cast<PhysicsBody*>(o->getUserPointer())->orderIndex;
  return static_cast<PhysicsEntry*>(o->getUserPointer())->orderIndex;
}

void PhysicsWorld::Impl::BalanceTrees() {
  for (int i = 0; i < 2; ++i) {
    btDbvt& tree = broadphase.m_sets[i];
    if (tree.m_leaves <= balancedLeaves[i] + balancedLeaves[i] / 4 + 64) continue;
    tree.optimizeTopDown();
    balancedLeaves[i] = tree.m_leaves;
    ++boxEpoch;  // queries walk the new tree: answers kept from the old one are stale
  }
}

void PhysicsWorld::Impl::NoteStatic(const btCollisionObject* o) {
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  lowestStatic = std::min(lowestStatic, static_cast<float>(lo.y()));
}

[[gnu::always_inline]] inline void PhysicsWorld::Impl::RestIfFallen(PhysicsBody& b) {
  // Without a level's statics (lowestStatic infinite) nothing is below anything.
  if (!b.inWorld || b.kinematic || !b.body->isActive() || !std::isfinite(lowestStatic)) return;
  btRigidBody& body = *b.body;
  const float floor = lowestStatic - (b.members.empty() ? kShapelessDepth : kFallenDepth);
  if (body.getWorldTransform().getOrigin().y() >= floor) return;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::AddToWorld(btCollisionObject* o) {
  world->addCollisionObject(o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  ++boxEpoch;
  if (Apart(o)) {
    // Its broadphase proxy stays; the array (where it came last) lets it go.
    world->getCollisionObjectArray().pop_back();
    o->setWorldArrayIndex(-1);
  }
  OrderIndexOf(o) = static_cast<int>(order.size());
  order.push_back(o);
}

void PhysicsWorld::Impl::AddToWorld(btRigidBody* b) {
  world->addRigidBody(b);
  ++boxEpoch;
  OrderIndexOf(b) = static_cast<int>(order.size());
  order.push_back(b);
}

void PhysicsWorld::Impl::RemoveFromWorld(btCollisionObject* o) {
  const int realIndex = o->getWorldArrayIndex();
  world->removeCollisionObject(o);
  ++boxEpoch;
  ForgetOrder(o, Apart(o), realIndex);
}

void PhysicsWorld::Impl::RemoveFromWorld(btRigidBody* b) {
  const int realIndex = b->getWorldArrayIndex();
  world->removeRigidBody(b);
  ++boxEpoch;
  ForgetOrder(b, false, realIndex);
}

// Bullet has just removed o (from its array at realIndex unless apart). In the full
// order the last object takes o's place; the real array is brought to that order
// with the objects kept apart left out.
void PhysicsWorld::Impl::ForgetOrder(btCollisionObject* o, bool apart, int realIndex) {
  int& index = OrderIndexOf(o);
  const int i = index;
  index = -1;
  if (i < 0 || i >= static_cast<int>(order.size())) return;
  btCollisionObject* last = order.back();
  order[static_cast<size_t>(i)] = last;
  order.pop_back();
  if (last == o) return;
  OrderIndexOf(last) = i;
  if (!tuning.staticsApart) return;
  btCollisionObjectArray& arr = world->getCollisionObjectArray();
  const int n = arr.size();
  const bool lastApart = Apart(last);
  if (!apart && lastApart && realIndex >= 0 && realIndex < n) {
    // Bullet moved its own last object into o's slot, but in the full order a static
    // took it: the others only close up.
    btCollisionObject* moved = arr[realIndex];
    for (int k = realIndex; k + 1 < n; ++k) {
      arr[k] = arr[k + 1];
      arr[k]->setWorldArrayIndex(k);
    }
    arr[n - 1] = moved;
    moved->setWorldArrayIndex(n - 1);
  } else if (apart && !lastApart && n > 0) {
    // A static left and the last object overall (the array's last) takes its place:
    // among the others it comes after those before that place.
    int k = 0;
    for (int q = 0; q < i; ++q) k += !Apart(order[static_cast<size_t>(q)]);
    btCollisionObject* moved = arr[n - 1];
    for (int q = n - 1; q > k; --q) {
      arr[q] = arr[q - 1];
      arr[q]->setWorldArrayIndex(q);
    }
    arr[k] = moved;
    moved->setWorldArrayIndex(k);
  }
  // Otherwise (o not apart, the last one not apart either) Bullet's own swap is the
  // full order's.
}

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
  ++impl_->changes;
  ++impl_->colliderRegistrations;
  auto e = std::make_unique<PhysicsEntry>();
  e->collider = c;
  e->owner = c->gameObject();
  c->entry_ = e.get();
  c->id_ = impl_->nextColliderId++;
  auto& owned = impl_->entriesOf[e->owner];
  if (owned.empty()) ++impl_->ownerSlots[Impl::OwnerSlot(e->owner)];
  owned.push_back(e.get());
  impl_->watchedFields[&c->enabled] = e.get();
  impl_->watchedFields[&c->isTrigger] = e.get();
  if (e->owner) impl_->watchedLayers[&e->owner->layer] = e->owner;
  impl_->newEntries.push_back(e.get());
  impl_->CollidersChangedOn(c->gameObject());
  Impl::CountCollider(*e, 1);
  e->storeIndex = impl_->entryStore.size();
  impl_->entries.push_back(e.get());
  impl_->entryStore.push_back(std::move(e));
  impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Collider* c) {
  ++impl_->changes;
  ++impl_->colliderRegistrations;
  auto& v = impl_->entries;
  // Entries stay in registration order, so their colliders' ids ascend.
  auto it = std::lower_bound(v.begin(), v.end(), c->id_,
                             [](const auto& e, unsigned long long id) { return e->collider->id_ < id; });
  if (it != v.end() && (*it)->collider != c) it = v.end();
  if (it != v.end()) {
    if ((*it)->inWorld) {
      impl_->WakeNear((*it)->object.get());  // what rested on it falls
      impl_->RemoveFromWorld((*it)->object.get());
    }
    auto& stale = impl_->staleEntries;
    stale.erase(std::remove(stale.begin(), stale.end(), *it), stale.end());
    std::erase(impl_->followers, *it);
    std::erase(impl_->newEntries, *it);
    std::erase(impl_->reevaluate, *it);
    Impl::CountCollider(**it, -1);
    if ((*it)->parked) --impl_->parkedCount;
    if (auto of = impl_->entriesOf.find((*it)->owner); of != impl_->entriesOf.end()) {
      std::erase(of->second, *it);
      if (of->second.empty()) {
        --impl_->ownerSlots[Impl::OwnerSlot(of->first)];
        impl_->entriesOf.erase(of);
        impl_->watchedLayers.erase(&(*it)->owner->layer);
      }
    }
    for (const void* field : {static_cast<const void*>(&c->enabled), static_cast<const void*>(&c->isTrigger)})
      if (auto f = impl_->watchedFields.find(field); f != impl_->watchedFields.end() && f->second == *it)
        impl_->watchedFields.erase(f);
    const size_t place = (*it)->storeIndex;
    v.erase(it);
    auto& store = impl_->entryStore;
    std::swap(store[place], store.back());
    store[place]->storeIndex = place;
    store.pop_back();
  }
  impl_->CollidersChangedOn(c->gameObject());
  c->entry_ = nullptr;
  c->physics_ = nullptr;
  // Forget its contacts: no exit is reported for a collider that is gone.
  auto& pairs = impl_->pairs;
  const size_t pairCount = pairs.size();
  pairs.erase(
      std::remove_if(pairs.begin(), pairs.end(), [c](const PhysicsPair& p) { return p.a == c || p.b == c; }),
      pairs.end());
  if (pairs.size() != pairCount) impl_->pairsFromKeys = false;
  for (auto& b : impl_->bodies)
    if (std::find(b->members.begin(), b->members.end(), c) != b->members.end()) {
      // Rebuild without it at the next sync; the shape must not name it meanwhile.
      std::replace(b->members.begin(), b->members.end(), c, static_cast<Collider*>(nullptr));
      b->mass = -1;
    }
  impl_->structureDirty = true;
}

void PhysicsWorld::Register(Rigidbody* rb) {
  ++impl_->changes;
  auto b = std::make_unique<PhysicsBody>();
  b->rb = rb;
  rb->body_ = b.get();
  impl_->bodies.push_back(std::move(b));
  impl_->structureDirty = true;
  // The colliders under it may ride on it now.
  if (rb->gameObject()) impl_->ReevaluateSubtree(&rb->gameObject()->transform());
  // The body exists at once: velocity and forces set right after adding it apply.
  Sync(false, true);
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  ++impl_->changes;
  auto& v = impl_->bodies;
  auto it = std::find_if(v.begin(), v.end(), [rb](auto& b) { return b->rb == rb; });
  if (it != v.end()) {
    PhysicsBody* b = it->get();
    if (b->inWorld) {
      impl_->WakeNear(b->body.get());
      impl_->RemoveFromWorld(b->body.get());
    }
    auto& stale = impl_->staleBodies;
    stale.erase(std::remove(stale.begin(), stale.end(), b), stale.end());
    for (auto& e : impl_->entries) {
      if (e->wantOwner == b) e->wantOwner = nullptr;
      if (e->ownerBody == b) {
        // Its Bullet object names the body: drop it, it is rebuilt at the next sync.
        if (e->inWorld) {
          impl_->WakeNear(e->object.get());
          impl_->RemoveFromWorld(e->object.get());
        }
        e->inWorld = false;
        e->object.reset();
        e->ownerBody = nullptr;
        e->evaluated = false;
        impl_->reevaluate.push_back(e);
      }
    }
    v.erase(it);
  }
  // The colliders under it ride on another body now, or stand alone.
  if (rb->gameObject()) impl_->ReevaluateSubtree(&rb->gameObject()->transform());
  rb->body_ = nullptr;
  rb->physics_ = nullptr;
  impl_->structureDirty = true;
}

// ---- step ----

void PhysicsWorld::Step(float dt) {
  ++impl_->changes;
  Impl& m = *impl_;
  m.FreshenBoxes(0xFFFFFFFFu, true);
  Sync(true);
  for (auto& b : m.bodies) {
    Rigidbody* rb = b->rb;
    if (b->inWorld && !b->kinematic && !(rb->pendingForce_ == Vector3::zero())) {
      b->body->applyCentralForce(ToBt(rb->pendingForce_));
      b->body->activate();  // a pushed body wakes
    }
    rb->pendingForce_ = {};  // a force lasts one step, also for a body not simulated
    m.RestIfFallen(*b);
    b->awakeBeforeStep = b->inWorld && b->body->isActive();
  }
  m.triggerTouches.clear();
  m.BalanceTrees();
  m.world->stepSimulation(dt, 0, dt);
  ++m.boxEpoch;
  m.NoteFixedSet();

  // Poses back to the transforms, of the bodies the step may have moved: awake before
  // it or after it (a body falling asleep moved first, one woken by an awake neighbour
  // moves at once); one asleep throughout stays where it is.
  for (auto& b : m.bodies) {
    if (!b->inWorld || b->kinematic || !(b->awakeBeforeStep || b->body->isActive())) continue;
    Transform& t = b->rb->gameObject()->transform();
    const btTransform& x = b->body->getWorldTransform();
    const Quaternion rot = FromBt(x.getRotation());
    Vector3 pos = FromBt(x.getOrigin());
    if (b->plain) pos = pos - rot * b->centerScaled;  // the body sits at its shape's centre
    // A body the step left exactly where it was (a racer standing still) keeps its
    // transform's stamp: nothing riding on it, drawing it or probing near it has
    // anything new to take.
    if (!t.parent() && SameBits(t.localPosition(), pos) && SameBits(t.localRotation(), rot.normalized()))
      continue;
    t.SetPositionAndRotation(pos, rot);
    b->stamp = t.WorldChangeStamp();
  }
  // Colliders riding on those bodies (children, triggers) follow them at once, so
  // queries before the next step see them where the bodies are.
  for (PhysicsEntry* e : m.followers)
    if (e->inWorld && e->dynamicSide) {
      unsigned long long stamp = e->collider->gameObject()->transform().WorldChangeStamp();
      if (stamp == e->stamp) continue;
      e->object->setWorldTransform(PoseOf(e->collider->gameObject()->transform(), CenterOf(e->collider)));
      // The box waits for the first query that asks for its layer, or the next step.
      m.UpdateBox(*e, 0);
      e->stamp = stamp;
    }
  // The world lists the transforms just written back as moved; their bodies and the
  // colliders riding on them took their poses and stamps above, so the next sync need
  // not walk their subtrees (the other colliders there are not in the Bullet world, or
  // are parts of those bodies). Nothing else moves between the step's sync and here.
  engine_.world().DropMovedTransforms();
  m.syncedTransformStamp = Transform::LatestStamp();
  m.movesChecked = 0;  // the list the queries look at is empty again
  m.movedLayers = 0;

  ScanContacts();
}

// ---- Rigidbody's live state ----

Vector3 Rigidbody::velocity() const {
  return body_ && body_->inWorld ? FromBt(body_->body->getLinearVelocity()) : velocity_;
}
void Rigidbody::setVelocity(Vector3 v) {
  velocity_ = v;
  if (body_ && body_->inWorld) {
    body_->body->setLinearVelocity(ToBt(v));
    body_->body->activate(true);
  }
}
bool Rigidbody::IsSleeping() const {
  return body_ && body_->inWorld && body_->body->getActivationState() == ISLAND_SLEEPING;
}
Vector3 Rigidbody::angularVelocity() const {
  return body_ && body_->inWorld ? FromBt(body_->body->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::setAngularVelocity(Vector3 w) {
  angularVelocity_ = w;
  if (body_ && body_->inWorld) {
    body_->body->setAngularVelocity(ToBt(w));
    body_->body->activate(true);
  }
}

// ---- shortcuts ----

namespace Physics {
std::vector<Collider*> OverlapCapsule(Vector3 p0, Vector3 p1, float radius, unsigned layerMask) {
  return Engine::Current().physics().OverlapCapsule(p0, p1, radius, layerMask);
}
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask, RaycastHit* hit) {
  return Engine::Current().physics().Raycast(origin, direction, maxDistance, layerMask, hit);
}
void IgnoreLayerCollision(int a, int b, bool ignore) {
  Engine::Current().physics().SetLayerCollision(a, b, !ignore);
}
}  // namespace Physics

}  // namespace isle
