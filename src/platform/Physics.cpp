#include "platform/Physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Rigidbody.h"
#include "platform/World.h"

namespace isle {

namespace {

btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a Bullet object stands for: userIndex says which, userPointer points to it.
enum OwnerKind { kEntry = 1, kBody = 2 };

// The fields of a collider that shape its Bullet shape and place it; a change means
// a rebuild.
struct ShapeKey {
  int type = 0;
  float f[9] = {};  // 0-2 size or radius/height, 3-5 centre, 6-8 scale
  size_t vertexCount = 0;
  float vertexSum = 0;
  bool operator==(const ShapeKey& o) const {
    if (type != o.type || vertexCount != o.vertexCount || vertexSum != o.vertexSum) return false;
    for (int i = 0; i < 9; ++i)
      if (f[i] != o.f[i]) return false;
    return true;
  }
};

Vector3 CenterOf(const Collider* c) {
  if (c->shapeKind() == 2) return static_cast<const CapsuleCollider*>(c)->ResolvedCenter();
  return c->center;
}

ShapeKey KeyOf(const Collider* c, Vector3 scale) {
  ShapeKey k;
  k.type = c->shapeKind();
  Vector3 center = CenterOf(c);
  k.f[3] = center.x, k.f[4] = center.y, k.f[5] = center.z;
  k.f[6] = scale.x, k.f[7] = scale.y, k.f[8] = scale.z;
  if (k.type == 1) {
    auto* b = static_cast<const BoxCollider*>(c);
    k.f[0] = b->size.x, k.f[1] = b->size.y, k.f[2] = b->size.z;
  } else if (k.type == 2) {
    auto* cap = static_cast<const CapsuleCollider*>(c);
    k.f[0] = cap->radius, k.f[1] = cap->height;
  } else if (k.type == 3) {
    auto* m = static_cast<const MeshCollider*>(c);
    k.vertexCount = m->vertices.size();
    for (const Vector3& v : m->vertices) k.vertexSum += v.x * 1.3f + v.y * 1.7f + v.z * 1.9f;
  }
  return k;
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider* c, Vector3 scale) {
  Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  if (auto* b = dynamic_cast<const BoxCollider*>(c)) {
    Vector3 h = Vector3::Scale(b->size, s) * 0.5f;
    auto clampMin = [](float v) { return std::max(std::fabs(v), 1e-3f); };
    return std::make_unique<btBoxShape>(btVector3(clampMin(h.x), clampMin(h.y), clampMin(h.z)));
  }
  if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
    float r = std::max(std::fabs(cap->radius) * std::max(s.x, s.z), 1e-3f);
    float h = std::fabs(cap->height) * s.y;
    return std::make_unique<btCapsuleShape>(r, std::max(h - 2 * r, 0.0f));
  }
  auto hull = std::make_unique<btConvexHullShape>();
  const auto* m = dynamic_cast<const MeshCollider*>(c);
  if (m && !m->vertices.empty()) {
    for (const Vector3& v : m->vertices) hull->addPoint(ToBt(Vector3::Scale(v, s)), false);
  } else {
    for (int i = 0; i < 8; ++i)
      hull->addPoint(btVector3((i & 1 ? 0.5f : -0.5f) * s.x, (i & 2 ? 0.5f : -0.5f) * s.y,
                               (i & 4 ? 0.5f : -0.5f) * s.z),
                     false);
  }
  hull->recalcLocalAabb();
  return hull;
}

bool AliveAndActive(const Component* c) {
  return c && !c->IsDestroyed() && c->gameObject() && !c->gameObject()->IsDestroyed() &&
         c->gameObject()->activeInHierarchy();
}

}  // namespace

// One collider that stands alone in the Bullet world (not a part of a body's shape).
struct PhysicsEntry {
  Collider* collider = nullptr;
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCollisionShape> shape;
  PhysicsBody* ownerBody = nullptr;  // the attached body's record, when there is one
  bool inWorld = false;
  bool dynamicSide = false;  // moves with a rigid body: pairs with statics are wanted
  bool trigger = false;
  int layer = 0;
  ShapeKey key;
  Vector3 scale{1, 1, 1};
  unsigned long long stamp = 0;
  GameObject* owner = nullptr;  // the collider's object, fixed for its life
  // Where it belongs, re-evaluated when activity, parents or bodies change.
  bool evaluated = false;
  bool active = false;
  bool sameObjectAsBody = false;
  PhysicsBody* wantOwner = nullptr;
};

// One rigid body: the solid colliders of its object form a compound shape.
struct PhysicsBody {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<Collider*> members;  // in compound child order
  std::vector<ShapeKey> memberKeys;
  std::vector<Vector3> memberCenters;
  bool inWorld = false;
  float mass = -1;
  bool kinematic = false;
  int layer = 0;
  unsigned long long stamp = 0;
  // The collider components of its object in component order, destroyed or not, as
  // of the world's structure stamp colliderStamp (components only come and go then).
  std::vector<Collider*> colliderComps;
  unsigned long long colliderStamp = 0;
};

namespace {
PhysicsBody* OwnerBody(const btCollisionObject* o) {
  if (o->getUserIndex() == kBody) return static_cast<PhysicsBody*>(o->getUserPointer());
  if (o->getUserIndex() == kEntry) return static_cast<PhysicsEntry*>(o->getUserPointer())->ownerBody;
  return nullptr;
}
bool Dynamic(const btCollisionObject* o) {
  if (o->getUserIndex() == kBody) return true;
  if (o->getUserIndex() == kEntry) return static_cast<PhysicsEntry*>(o->getUserPointer())->dynamicSide;
  return false;
}

// The collider behind a Bullet object and the child index of a contact.
Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kEntry) return static_cast<PhysicsEntry*>(o->getUserPointer())->collider;
  if (o->getUserIndex() == kBody) {
    auto* b = static_cast<PhysicsBody*>(o->getUserPointer());
    if (b->members.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(b->members.size())) return b->members[childIndex];
    return b->members.front();
  }
  return nullptr;
}
}  // namespace

struct PhysicsWorld::Impl : btOverlapFilterCallback {
  explicit Impl(PhysicsWorld& o) : owner(o) {
    dispatcher = std::make_unique<btCollisionDispatcher>(&config);
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
    world->getPairCache()->setOverlapFilterCallback(this);
    // Static colliders are refreshed by hand when they move (see SyncEntry).
    world->setForceUpdateAllAabbs(false);
  }
  ~Impl() override {
    for (auto& e : entries)
      if (e->inWorld) world->removeCollisionObject(e->object.get());
    for (auto& b : bodies)
      if (b->inWorld) world->removeRigidBody(b->body.get());
  }

  // Pairs: at least one side moves with a body (static-static pairs are never
  // wanted), the two are not parts of the same body, and their layers collide.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!a || !b || !a->getUserIndex() || !b->getUserIndex()) return false;
    if (!Dynamic(a) && !Dynamic(b)) return false;
    PhysicsBody* ba = OwnerBody(a);
    if (ba && ba == OwnerBody(b)) return false;
    return owner.GetLayerCollision(a->getUserIndex2(), b->getUserIndex2());
  }

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<std::unique_ptr<PhysicsEntry>> entries;  // registration order
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  std::vector<Collider*> members;  // scratch: a body's solid colliders
  std::vector<ShapeKey> keys;      // scratch: their shape keys
  std::vector<Vector3> centers;    // scratch: their centres
  // scratch: each live body component with its object, in registration order
  std::vector<std::pair<const GameObject*, Rigidbody*>> bodyObjects;
  unsigned long long nextColliderId = 1;
  // Transform::LatestStamp() when the last sync began: a collider whose transform chain
  // carries a newer stamp was moved after that (the stamps only grow).
  unsigned long long syncStartStamp = 0;
  bool synced = false;  // a sync has run, so syncStartStamp means something
  unsigned long long syncedTransformStamp = 0;
  unsigned long long syncedActivity = 0;
  bool structureDirty = true;   // something registered or left since the last sync
  bool refilterAll = false;     // the layer matrix changed

  struct Pair {
    Collider* a = nullptr;  // lower id
    Collider* b = nullptr;
    bool trigger = false;
    Vector3 point, normalOnB;
  };
  std::map<std::pair<unsigned long long, unsigned long long>, Pair> pairs;  // last step's contacts
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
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

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
  auto e = std::make_unique<PhysicsEntry>();
  e->collider = c;
  e->owner = c->gameObject();
  c->entry_ = e.get();
  c->id_ = impl_->nextColliderId++;
  impl_->entries.push_back(std::move(e));
  impl_->structureDirty = true;
}

void PhysicsWorld::Unregister(Collider* c) {
  auto& v = impl_->entries;
  auto it = std::find_if(v.begin(), v.end(), [c](auto& e) { return e->collider == c; });
  if (it != v.end()) {
    if ((*it)->inWorld) impl_->world->removeCollisionObject((*it)->object.get());
    v.erase(it);
  }
  c->entry_ = nullptr;
  c->physics_ = nullptr;
  // Forget its contacts: no exit is reported for a collider that is gone.
  for (auto p = impl_->pairs.begin(); p != impl_->pairs.end();)
    p = (p->second.a == c || p->second.b == c) ? impl_->pairs.erase(p) : std::next(p);
  for (auto& b : impl_->bodies)
    if (std::find(b->members.begin(), b->members.end(), c) != b->members.end()) {
      // Rebuild without it at the next sync; the shape must not name it meanwhile.
      std::replace(b->members.begin(), b->members.end(), c, static_cast<Collider*>(nullptr));
      b->mass = -1;
    }
  impl_->structureDirty = true;
}

void PhysicsWorld::Register(Rigidbody* rb) {
  auto b = std::make_unique<PhysicsBody>();
  b->rb = rb;
  rb->body_ = b.get();
  impl_->bodies.push_back(std::move(b));
  impl_->structureDirty = true;
  // The body exists at once: velocity and forces set right after adding it apply.
  Sync(false);
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  auto& v = impl_->bodies;
  auto it = std::find_if(v.begin(), v.end(), [rb](auto& b) { return b->rb == rb; });
  if (it != v.end()) {
    PhysicsBody* b = it->get();
    if (b->inWorld) impl_->world->removeRigidBody(b->body.get());
    for (auto& e : impl_->entries) {
      if (e->wantOwner == b) e->wantOwner = nullptr;
      if (e->ownerBody == b) {
        // Its Bullet object names the body: drop it, it is rebuilt at the next sync.
        if (e->inWorld) impl_->world->removeCollisionObject(e->object.get());
        e->inWorld = false;
        e->object.reset();
        e->ownerBody = nullptr;
      }
      e->evaluated = false;
    }
    v.erase(it);
  }
  rb->body_ = nullptr;
  rb->physics_ = nullptr;
  impl_->structureDirty = true;
}

// ---- sync ----

namespace {

btTransform PoseOf(const Transform& t, Vector3 centerLocal) {
  Quaternion r = t.rotation();
  Vector3 p = t.position() + r * Vector3::Scale(centerLocal, t.lossyScale());
  return btTransform(ToBt(r), ToBt(p));
}

bool UsableRigidbody(const Rigidbody* rb) { return AliveAndActive(rb); }

}  // namespace

void PhysicsWorld::SyncIfChanged() {
  if (impl_->structureDirty || impl_->syncedTransformStamp != Transform::LatestStamp() ||
      impl_->syncedActivity != engine_.world().activityStamp())
    Sync(false, true);
}

void PhysicsWorld::Sync(bool checkFields, bool onlyMoved) {
  Impl& m = *impl_;
  btDiscreteDynamicsWorld& w = *m.world;
  const bool moved = m.syncedTransformStamp != Transform::LatestStamp();
  const bool refilter = m.refilterAll;
  bool topo = m.structureDirty || refilter || m.syncedActivity != engine_.world().activityStamp();
  m.refilterAll = false;
  const unsigned long long movedSince = m.syncStartStamp;
  const bool haveMovedSince = m.synced;
  m.syncStartStamp = Transform::LatestStamp();
  m.synced = true;
  const unsigned long long structureStamp = engine_.world().structureStamp();

  // Bodies first: which colliders they own decides which colliders stand alone.
  for (auto& bp : m.bodies) {
    PhysicsBody& b = *bp;
    Rigidbody* rb = b.rb;
    GameObject* go = rb->gameObject();
    if (!UsableRigidbody(rb)) {
      if (b.inWorld) {
        rb->velocity_ = FromBt(b.body->getLinearVelocity());
        rb->angularVelocity_ = FromBt(b.body->getAngularVelocity());
        w.removeRigidBody(b.body.get());
        b.inWorld = false;
        topo = true;
      }
      continue;
    }
    // The solid colliders of the body's own object, in component order.
    if (b.colliderStamp != structureStamp) {
      b.colliderComps.clear();
      for (auto& comp : go->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get())) b.colliderComps.push_back(c);
      b.colliderStamp = structureStamp;
    }
    std::vector<Collider*>& members = m.members;
    std::vector<ShapeKey>& keys = m.keys;
    std::vector<Vector3>& centers = m.centers;
    members.clear();
    keys.clear();
    centers.clear();
    Vector3 scale = go->transform().lossyScale();
    for (Collider* c : b.colliderComps) {
      if (c->IsDestroyed() || !c->enabled || c->isTrigger || !c->entry_) continue;
      members.push_back(c);
      keys.push_back(KeyOf(c, scale));
      centers.push_back(CenterOf(c));
    }
    float mass = rb->isKinematic ? 0.0f : std::max(rb->mass, 1e-4f);
    bool rebuild = !b.body || members != b.members || !(keys == b.memberKeys) ||
                   centers != b.memberCenters || mass != b.mass || rb->isKinematic != b.kinematic ||
                   go->layer != b.layer || refilter;
    if (rebuild) {
      topo = true;
      Vector3 vel = b.inWorld ? FromBt(b.body->getLinearVelocity()) : rb->velocity_;
      Vector3 ang = b.inWorld ? FromBt(b.body->getAngularVelocity()) : rb->angularVelocity_;
      if (b.inWorld) w.removeRigidBody(b.body.get());
      b.inWorld = false;
      b.childShapes.clear();
      b.compound = std::make_unique<btCompoundShape>();
      for (size_t i = 0; i < members.size(); ++i) {
        auto shape = MakeShape(members[i], scale);
        b.compound->addChildShape(
            btTransform(btQuaternion::getIdentity(), ToBt(Vector3::Scale(centers[i], scale))), shape.get());
        b.childShapes.push_back(std::move(shape));
      }
      btVector3 inertia(mass, mass, mass);
      if (!members.empty() && mass > 0) b.compound->calculateLocalInertia(mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
      b.body = std::make_unique<btRigidBody>(info);
      b.body->setUserIndex(kBody);
      b.body->setUserPointer(&b);
      b.body->setUserIndex2(go->layer);
      b.body->setWorldTransform(PoseOf(go->transform(), {}));
      if (rb->isKinematic)
        b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // Bodies never sleep: a body resting on a removed floor must fall.
      b.body->setActivationState(DISABLE_DEACTIVATION);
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
    if (!b.inWorld) {
      w.addRigidBody(b.body.get());
      b.inWorld = true;
      b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
    // Per-body settings that need no rebuild.
    b.body->setGravity(rb->useGravity && !rb->isKinematic ? ToBt(gravity_) : btVector3(0, 0, 0));
    b.body->setAngularFactor(btVector3(rb->freezeRotationX ? 0.f : 1.f, rb->freezeRotationY ? 0.f : 1.f,
                                       rb->freezeRotationZ ? 0.f : 1.f));
    b.body->setDamping(Mathf::Clamp01(rb->drag), Mathf::Clamp01(rb->angularDrag));
    unsigned long long stamp = go->transform().WorldChangeStamp();
    if (stamp != b.stamp) {
      // Moved by code: take the body there, keep its velocity.
      b.body->setWorldTransform(PoseOf(go->transform(), {}));
      b.body->activate(true);
      w.updateSingleAabb(b.body.get());
      b.stamp = stamp;
    }
  }

  // The rigid body a collider moves with, as Collider::attachedRigidbody() finds it
  // (the first live one on the nearest object up the chain that has one), looked up
  // among the registered bodies instead of casting every component up the chain.
  bool bodyObjectsBuilt = false;
  auto bodyOf = [&](const GameObject* go) -> Rigidbody* {
    if (!bodyObjectsBuilt) {
      m.bodyObjects.clear();
      for (auto& bp : m.bodies)
        if (!bp->rb->IsDestroyed()) m.bodyObjects.emplace_back(bp->rb->gameObject(), bp->rb);
      bodyObjectsBuilt = true;
    }
    for (const GameObject* g = go; g;) {
      for (const auto& [owner, rb] : m.bodyObjects)
        if (owner == g) return rb;
      const Transform* parent = g->transform().parent();
      g = parent ? parent->gameObject() : nullptr;
    }
    return nullptr;
  };

  // Colliders that stand alone: statics, triggers, and colliders of child objects.
  auto syncEntry = [&](PhysicsEntry& e) {
    Collider* c = e.collider;
    auto takeOut = [&] {
      if (e.inWorld) {
        w.removeCollisionObject(e.object.get());
        e.inWorld = false;
      }
    };
    if (c->IsDestroyed() || !c->enabled) {
      takeOut();
      return;
    }
    GameObject* go = c->gameObject();
    if (topo || !e.evaluated) {
      // Where the collider belongs; only changes with activity, parents or bodies.
      e.evaluated = true;
      e.active = AliveAndActive(c);
      Rigidbody* rb = e.active ? bodyOf(go) : nullptr;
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
    bool structural = !e.object || refilter || e.wantOwner != e.ownerBody || c->isTrigger != e.trigger ||
                      go->layer != e.layer;
    unsigned long long stamp = e.stamp;
    if (moved || structural || !e.inWorld) stamp = go->transform().WorldChangeStamp();
    // Size and centre edits of a static collider are seen when it moves, is switched
    // back on or re-activated; those of colliders riding on bodies every step.
    if (structural || stamp != e.stamp || !e.inWorld || (checkFields && e.dynamicSide)) {
      e.scale = stamp != e.stamp || structural ? go->transform().lossyScale() : e.scale;
      ShapeKey key = KeyOf(c, e.scale);
      if (!(key == e.key)) structural = true;
      e.key = key;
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
      e.dynamicSide = e.wantOwner != nullptr;
      e.trigger = c->isTrigger;
      e.layer = go->layer;
      e.stamp = 0;
    }
    if (!e.inWorld || stamp != e.stamp) e.object->setWorldTransform(PoseOf(go->transform(), CenterOf(c)));
    if (!e.inWorld) {
      w.addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      // Statics sleep so steps skip them; followers of bodies stay awake for contacts.
      e.object->setActivationState(e.dynamicSide ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
      e.inWorld = true;
    } else if (stamp != e.stamp) {
      w.updateSingleAabb(e.object.get());
    }
    e.stamp = stamp;
  };
  if (onlyMoved && haveMovedSince && !topo) {
    // Nothing was added, removed, re-parented or switched: only the colliders whose
    // transform or an ancestor's moved since the last sync began can need work, in
    // creation order, the order of the full pass. A switched-off collider outside the
    // Bullet world has nothing to do until it is switched on (the step sees that).
    for (auto& ep : m.entries) {
      PhysicsEntry& e = *ep;
      if (!e.inWorld && (!e.collider->enabled || e.collider->IsDestroyed())) continue;
      if (e.owner->transform().WorldChangeStamp() > movedSince) syncEntry(e);
    }
  } else {
    for (auto& ep : m.entries) syncEntry(*ep);
  }
  m.syncedTransformStamp = Transform::LatestStamp();
  m.syncedActivity = engine_.world().activityStamp();
  m.structureDirty = false;
}

// ---- step ----

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  Sync(true);
  for (auto& b : m.bodies) {
    Rigidbody* rb = b->rb;
    if (b->inWorld && !b->kinematic && !(rb->pendingForce_ == Vector3::zero()))
      b->body->applyCentralForce(ToBt(rb->pendingForce_));
    rb->pendingForce_ = {};  // a force lasts one step, also for a body not simulated
  }
  m.world->stepSimulation(dt, 0, dt);

  // Poses back to the transforms.
  for (auto& b : m.bodies) {
    if (!b->inWorld || b->kinematic) continue;
    Transform& t = b->rb->gameObject()->transform();
    const btTransform& x = b->body->getWorldTransform();
    t.SetPositionAndRotation(FromBt(x.getOrigin()), FromBt(x.getRotation()));
    b->stamp = t.WorldChangeStamp();
  }
  // Colliders riding on those bodies (children, triggers) follow them at once, so
  // queries before the next step see them where the bodies are.
  for (auto& e : m.entries)
    if (e->inWorld && e->dynamicSide) {
      unsigned long long stamp = e->collider->gameObject()->transform().WorldChangeStamp();
      if (stamp == e->stamp) continue;
      e->object->setWorldTransform(PoseOf(e->collider->gameObject()->transform(), CenterOf(e->collider)));
      m.world->updateSingleAabb(e->object.get());
      e->stamp = stamp;
    }
  m.syncedTransformStamp = Transform::LatestStamp();

  // Contacts of this step.
  std::map<std::pair<unsigned long long, unsigned long long>, Impl::Pair> now;
  int n = m.dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* man = m.dispatcher->getManifoldByIndexInternal(i);
    int best = -1;
    for (int j = 0; j < man->getNumContacts(); ++j)
      if (man->getContactPoint(j).getDistance() <= 0 &&
          (best < 0 || man->getContactPoint(j).getDistance() < man->getContactPoint(best).getDistance()))
        best = j;
    if (best < 0) continue;
    const btManifoldPoint& pt = man->getContactPoint(best);
    Collider* a = ColliderOf(man->getBody0(), pt.m_index0);
    Collider* b = ColliderOf(man->getBody1(), pt.m_index1);
    if (!a || !b || a == b) continue;
    Vector3 normalOnB = FromBt(pt.m_normalWorldOnB);
    Vector3 point = FromBt(pt.getPositionWorldOnB());
    if (a->id() > b->id()) {
      std::swap(a, b);
      normalOnB = -normalOnB;  // now from the new b towards the new a
    }
    auto key = std::make_pair(a->id(), b->id());
    if (now.count(key)) continue;
    now[key] = {a, b, a->isTrigger || b->isTrigger, point, normalOnB};
  }

  // Hooks run after the step, from lists: hooks may add or destroy colliders.
  World& world = engine_.world();
  std::vector<Impl::Pair> entered, left;
  for (auto& [key, p] : now)
    if (!m.pairs.count(key)) entered.push_back(p);
  for (auto& [key, p] : m.pairs)
    if (p.trigger && !now.count(key)) left.push_back(p);
  m.pairs = std::move(now);

  auto targets = [](Collider* c) {
    std::vector<GameObject*> out{c->gameObject()};
    if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != c->gameObject())
      out.push_back(rb->gameObject());
    return out;
  };
  auto usable = [](Collider* c) { return c->enabled && AliveAndActive(c); };
  for (const auto& p : entered) {
    if (p.trigger) {
      for (GameObject* o : targets(p.a))
        if (usable(p.b)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerEnter(*p.b); });
      for (GameObject* o : targets(p.b))
        if (usable(p.a)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerEnter(*p.a); });
    } else {
      Collision ca{Ref<Collider>(p.b), Ref<GameObject>(p.b->gameObject()), p.b->tag(), p.point, p.normalOnB};
      Collision cb{Ref<Collider>(p.a), Ref<GameObject>(p.a->gameObject()), p.a->tag(), p.point, -p.normalOnB};
      for (GameObject* o : targets(p.a)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnCollisionEnter(ca); });
      for (GameObject* o : targets(p.b)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnCollisionEnter(cb); });
    }
  }
  for (const auto& p : left) {
    // A side that went away (destroyed, disabled, hidden) reports no exit.
    if (!usable(p.a) || !usable(p.b)) continue;
    for (GameObject* o : targets(p.a)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerExit(*p.b); });
    for (GameObject* o : targets(p.b)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerExit(*p.a); });
  }
}

// ---- queries ----

namespace {

struct QueryFilter {
  unsigned mask;
  bool triggers;
  bool Accept(const btCollisionObject* o) const {
    if (!o->getUserIndex()) return false;
    int layer = o->getUserIndex2();
    if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) return false;
    if (o->getUserIndex() == kEntry) {
      const PhysicsEntry* e = static_cast<const PhysicsEntry*>(o->getUserPointer());
      if (!triggers && e->trigger) return false;
      // Switched off or destroyed since the last full sync: gone for queries at once.
      if (!e->collider->enabled || e->collider->IsDestroyed()) return false;
    }
    return true;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* self = nullptr;
  std::vector<Collider*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o != self && filter.Accept(o);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    (void)cp;
    bool selfIs0 = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = selfIs0 ? i1 : i0;
    if (Collider* c = ColliderOf(other, index)) found.push_back(c);
    return 0;
  }
};

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, unsigned layerMask) {
  SyncIfChanged();
  Vector3 axis = p1 - p0;
  float len = axis.magnitude();
  float r = std::max(radius, 1e-3f);
  btCapsuleShape shape(r, len);
  btQuaternion rot = btQuaternion::getIdentity();
  if (len > 1e-6f) {
    btVector3 from(0, 1, 0), to = ToBt(axis / len);
    btVector3 c = from.cross(to);
    float d = from.dot(to);
    if (d < -0.9999f)
      rot = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    else
      rot = btQuaternion(c.x(), c.y(), c.z(), 1.0f + d).normalized();
  }
  btCollisionObject q;
  q.setCollisionShape(&shape);
  q.setWorldTransform(btTransform(rot, ToBt((p0 + p1) * 0.5f)));
  OverlapCallback cb;
  cb.filter = {layerMask, queriesHitTriggers};
  cb.self = &q;
  impl_->world->contactTest(&q, cb);
  auto& f = cb.found;
  std::sort(f.begin(), f.end(), [](Collider* a, Collider* b) { return a->id() < b->id(); });
  f.erase(std::unique(f.begin(), f.end()), f.end());
  // A collider destroyed or switched off this frame is gone for queries at once.
  f.erase(std::remove_if(f.begin(), f.end(), [](Collider* c) { return !c->enabled || !AliveAndActive(c); }),
          f.end());
  return f;
}

namespace {
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
  QueryFilter filter;
  int childIndex = -1;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    childIndex = idx;
    return f;
  }
};
}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
                           RaycastHit* hit) {
  SyncIfChanged();
  Vector3 dir = direction.normalized();
  if (dir == Vector3::zero() || !(maxDistance > 0)) return false;
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  RayCallback cb(from, to);
  cb.filter = {layerMask, queriesHitTriggers};
  impl_->world->rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  Collider* c = ColliderOf(cb.m_collisionObject, cb.childIndex);
  if (!c) return false;
  if (hit) {
    hit->collider = c;
    hit->point = FromBt(cb.m_hitPointWorld);
    hit->normal = FromBt(cb.m_hitNormalWorld);
    hit->distance = cb.m_closestHitFraction * maxDistance;
  }
  return true;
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
