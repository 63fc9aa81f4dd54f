#pragma once
// What the physics world keeps inside: the Bullet objects behind colliders and bodies,
// the shape keys that decide rebuilds, and the world's private state. Only the physics
// source files include this header (it names Bullet).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Collider.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"

namespace isle {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a Bullet object stands for: userIndex says which, userPointer points to it.
// userIndex2 holds its layer; userIndex3 the bits of its shape's contact threshold once
// a query has needed it (kNoThreshold, Bullet's initial value, before).
enum PhysicsOwnerKind { kEntry = 1, kBody = 2 };
inline constexpr int kNoThreshold = -1;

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

// The local centre a collider's shape is placed at (capsules resolve their default).
Vector3 CenterOf(const Collider* c);
// The shape key of a collider under the given lossy scale.
ShapeKey KeyOf(const Collider* c, Vector3 scale);
// A new Bullet shape for a collider under the given lossy scale.
std::unique_ptr<btCollisionShape> MakeShape(const Collider* c, Vector3 scale);
// The collider's world pose: the transform's rotation, its position moved by the
// scaled local centre.
btTransform PoseOf(const Transform& t, Vector3 centerLocal);

// The inner box of a box-like shape (a box, or a hull of the eight corners of a box, the
// bricks' shape): its half extents in the shape's frame. The shape is that box grown by
// the shape's margin.
bool InnerBox(const btConvexShape* s, btVector3& half);
// Distance from a point to the box [-half, half].
btScalar PointBoxDistance(const btVector3& p, const btVector3& half);

// The contact of a capsule and a box-like shape in the usual case of a standing racer:
// the capsule's axis vertical, the box with one axis vertical, the capsule's lower
// segment end above that box's top face and inside its footprint (1 mm in from the
// inner box's edges). The closest points are then straight down: normal is the box's
// top face normal (from the box towards the capsule), point the spot on the box's
// surface (margin included) under the segment end, distance that end's height above
// the inner box less both margins (negative when they overlap), as Bullet's convex
// distance test puts it. Returns false for any other case (sides, edges, tilted
// shapes, the segment end within 1 mm of the inner box or inside it).
bool CapsuleOnBoxContact(const btCapsuleShape& capsule, const btTransform& capsulePose,
                         const btConvexShape& box, const btTransform& boxPose, btVector3& normal,
                         btVector3& point, btScalar& distance);
// Registers the capsule-box algorithm on a dispatcher for a capsule against a box and
// against a convex hull, both orders; the create functions it makes are kept in funcs
// (they must live as long as the dispatcher).
void RegisterCapsuleBox(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                        std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>>& funcs);

inline bool AliveAndActive(const Component* c) {
  return c && !c->IsDestroyed() && c->gameObject() && !c->gameObject()->IsDestroyed() &&
         c->gameObject()->activeInHierarchy();
}

// Bullet's world with two of its per-step passes cut to what they do here, with the
// same results: the unconstrained motion skips a sleeping body that did not move since
// it was last predicted at rest (its prediction would come out the same), and the
// predictive contacts, when no body asks for continuous collision, only reset the hit
// fractions (the motions Bullet predicts there go unused then).
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  bool cutPasses = true;  // PhysicsTuning::stepPasses

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
  void createPredictiveContacts(btScalar timeStep) override;
};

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
  bool staleBox = false;                // posed, but its broadphase box lags (see Impl::staleEntries)
  unsigned long long listedInSync = 0;  // the sync that last listed it as moved
  int orderIndex = -1;                  // place in Impl::order while in the world
  size_t storeIndex = 0;                // place in Impl::entryStore
  bool counted = false;                 // in the colliderCount of its object's chain
  // Taken out of that count while idle (see Impl::Park), so walks pass it by.
  bool parked = false;
};

// One rigid body: the solid colliders of its object form a compound shape.
struct PhysicsBody {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  std::vector<Collider*> members;  // in compound child order
  // The body carries its lone member's shape itself (not the compound), placed at that
  // member's centre: center in the object's frame, centerScaled by its lossy scale.
  bool plain = false;
  Vector3 center, centerScaled;
  std::vector<ShapeKey> memberKeys;
  std::vector<Vector3> memberCenters;
  bool inWorld = false;
  float mass = -1;
  bool kinematic = false;
  int layer = 0;
  unsigned long long stamp = 0;
  // The registered collider components of its object in component order, destroyed or
  // not, as of the object's component count componentCount: a collider is registered
  // before it is listed and unregistered before it goes, and either marks the lists of
  // the bodies on its object stale, so the list changes only then or when the count
  // does (objects and components coming and going elsewhere leave it as it is).
  std::vector<Collider*> colliderComps;
  bool colliderCompsStale = true;
  size_t componentCount = 0;
  bool staleBox = false;         // posed, but its broadphase box lags (see Impl::staleBodies)
  bool awakeBeforeStep = false;  // simulated in the current step (its pose is written back)
  int orderIndex = -1;           // place in Impl::order while in the world
  // The pose and the interpolation pose the step's motion prediction last gave it while
  // it slept without velocity (see StepWorld), valid while restKnown.
  bool restKnown = false;
  btTransform restPose, restPredicted;
};

inline PhysicsBody* OwnerBody(const btCollisionObject* o) {
  if (o->getUserIndex() == kBody) return static_cast<PhysicsBody*>(o->getUserPointer());
  if (o->getUserIndex() == kEntry) return static_cast<PhysicsEntry*>(o->getUserPointer())->ownerBody;
  return nullptr;
}
inline bool Dynamic(const btCollisionObject* o) {
  if (o->getUserIndex() == kBody) return true;
  if (o->getUserIndex() == kEntry) return static_cast<PhysicsEntry*>(o->getUserPointer())->dynamicSide;
  return false;
}

// A body's own Bullet object when the body has no solid collider (an empty compound).
inline bool Shapeless(const btCollisionObject* o) {
  return o->getUserIndex() == kBody && static_cast<const PhysicsBody*>(o->getUserPointer())->members.empty();
}

// The collider behind a Bullet object and the child index of a contact.
inline Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kEntry) return static_cast<PhysicsEntry*>(o->getUserPointer())->collider;
  if (o->getUserIndex() == kBody) {
    auto* b = static_cast<PhysicsBody*>(o->getUserPointer());
    if (b->members.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(b->members.size())) return b->members[childIndex];
    return b->members.front();
  }
  return nullptr;
}

// One contact between two colliders in a step, kept for the enter/exit comparison.
struct PhysicsPair {
  unsigned long long idA = 0, idB = 0;  // a's id is the lower
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool trigger = false;
  Vector3 point, normalOnB;
  bool operator<(const PhysicsPair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
  bool SameKey(const PhysicsPair& o) const { return idA == o.idA && idB == o.idB; }
};

struct PhysicsWorld::Impl : btOverlapFilterCallback {
  Impl(PhysicsWorld& o, const PhysicsTuning& t) : owner(o), tuning(t) {
    dispatcher = std::make_unique<Dispatcher>(&config, this);
    dispatcher->setNearCallback(&Impl::NearCallback);
    if (tuning.capsuleBox) RegisterCapsuleBox(*dispatcher, config, capsuleBoxFuncs);
    auto stepWorld = std::make_unique<StepWorld>(dispatcher.get(), &broadphase, &solver, &config);
    stepWorld->cutPasses = tuning.stepPasses;
    world = std::move(stepWorld);
    world->getPairCache()->setOverlapFilterCallback(this);
    // Static colliders are refreshed by hand when they move (see the sync).
    world->setForceUpdateAllAabbs(false);
    broadphase.m_deferedcollide = tuning.deferPairs;
    // The static tree changes only when level objects come, go or move; re-optimising
    // a share of it every step (Bullet's default) costs in proportion to its size, so
    // it is rebuilt when it grew instead.
    broadphase.m_fupdates = 0;  // see BalanceTrees
    // The solver stops iterating once its corrections have converged (Bullet's default
    // always runs all ten iterations): racers standing on flat ground and settled
    // bricks converge in one or two.
    world->getSolverInfo().m_leastSquaresResidualThreshold = 1e-7f;
    // A body at rest sleeps after half a second below Bullet's usual thresholds
    // (Bullet's default waits two). A moving ball or a passing racer wakes the loose
    // bricks lying near its path; each wake of a pile costs a stretch of box contacts
    // at every step until it sleeps again. Bullet keeps this delay for all worlds.
    gDeactivationTime = kSleepDelay;
  }
  static constexpr float kSleepDelay = 0.5f;
  // A body this far below every static collider has nothing left to meet: it stops
  // (asleep) instead of falling for ever. Bricks dropped into the sea sink out of sight.
  static constexpr float kFallenDepth = 50.0f;
  // A body without solid colliders meets nothing anywhere; it stops sooner, once it has
  // sunk this far below every static collider (the bricks thrown off at the finish).
  static constexpr float kShapelessDepth = 5.0f;
  // The lowest bottom of any static collider's box so far (only lowered: a level's
  // objects going leaves it where it was, which only keeps more bodies falling).
  float lowestStatic = std::numeric_limits<float>::infinity();
  void NoteStatic(const btCollisionObject* o);
  // Stops an awake body that fell kFallenDepth (kShapelessDepth) below lowestStatic.
  void RestIfFallen(PhysicsBody& b);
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
    // A body without solid colliders touches nothing (it only falls).
    if (Shapeless(a) || Shapeless(b)) return false;
    PhysicsBody* ba = OwnerBody(a);
    if (ba && ba == OwnerBody(b)) return false;
    return owner.GetLayerCollision(a->getUserIndex2(), b->getUserIndex2());
  }

  // Bullet inserts boxes into its two trees one at a time, which leaves a tree that
  // took many at once (a level's static colliders at a load) unbalanced for every later
  // query and pair search. A tree that has grown by a quarter since its last rebuild is
  // rebuilt top-down; in between it is left as it is.
  void BalanceTrees();
  int balancedLeaves[2] = {0, 0};

  // Brings the broadphase boxes of stale objects on the layers of mask up to date, in
  // the order they went stale. Before the step (mask all layers), objects Bullet keeps
  // awake are left to the step's own box pass when tuning.stepBoxes.
  void FreshenBoxes(unsigned mask, bool beforeStep);
  // Sets an object's box now, or marks it stale when its layer is outside keepMask.
  void UpdateBox(PhysicsEntry& e, unsigned keepMask);
  void UpdateBox(PhysicsBody& b, unsigned keepMask);

  // One sync's settings and what it learns on the way (PhysicsWorld::Sync).
  struct SyncPass {
    bool checkFields = false;  // compare every collider's size fields (the step's sync)
    bool bulletBoxes = false;  // leave the boxes of awake objects to Bullet's step
    bool moved = false;        // some transform moved since the last sync
    // The colliders moved since the last sync are known (listedInSync == serial); the
    // others kept their stamps, so theirs need not be read.
    bool movedKnown = false;
    unsigned long long serial = 0;
    bool refilter = false;  // every object is re-added (the layer matrix changed)
    bool topo = false;      // activity, parents or bodies may have changed
    unsigned boxMask = 0xFFFFFFFFu;
    unsigned long long structureStamp = 0;
    bool bodyObjectsBuilt = false;  // bodyObjects is current for this sync
    bool bodiesChanged = false;     // a body was made, rebuilt, added or removed
    bool settingsKept = false;      // no body setting changed since the last pass over all
  };
  // Adding and removing Bullet objects. Bullet keeps its objects in an array that a
  // removal reorders (the last one takes the removed one's place); order holds every
  // object in the order that array would have, and with tuning.staticsApart the real
  // array holds the others (bodies and their followers) in the same relative order.
  void AddToWorld(btCollisionObject* o);
  void AddToWorld(btRigidBody* b);
  void RemoveFromWorld(btCollisionObject* o);
  void RemoveFromWorld(btRigidBody* b);
  int& OrderIndexOf(btCollisionObject* o);
  bool Apart(const btCollisionObject* o) const { return tuning.staticsApart && o->isStaticObject(); }
  void ForgetOrder(btCollisionObject* o, bool apart, int realIndex);
  std::vector<btCollisionObject*> order;
  // Sleeping bodies: Bullet wakes a body when an awake body or a moving kinematic
  // object touches it, but not when a static collider under it goes away, moves or
  // appears. These wake the sleeping bodies whose boxes come within a few centimetres
  // of the given box, of an object's box (as the broadphase holds it, and at its pose
  // now), or every body.
  void WakeNear(btVector3 lo, btVector3 hi);
  void WakeNear(btCollisionObject* o);
  void WakeAll();
  // The sync's phases: a body in step with its component and solid colliders, its
  // Bullet body made anew, the body a collider rides on, a collider that stands alone.
  void SyncBody(PhysicsBody& b, SyncPass& s);
  // When the last pass over all bodies began: WatchedChanges::count,
  // World::componentDestroyStamp() and the world's gravity.
  bool bodiesPassed = false;
  unsigned long long bodiesWatched = 0, bodiesDestroyed = 0;
  Vector3 bodiesGravity;
  void RebuildBody(PhysicsBody& b, float mass, bool plain, Vector3 scale);
  Rigidbody* BodyOf(const GameObject* go, SyncPass& s);
  // A collider of go registered or leaves: the bodies on go list their colliders again.
  void CollidersChangedOn(const GameObject* go) {
    for (auto& b : bodies)
      if (b->rb->gameObject() == go) b->colliderCompsStale = true;
  }
  void SyncEntry(PhysicsEntry& e, SyncPass& s);
  // Whether a query on the layers of mask can do without the sync: since the last one
  // transforms moved but nothing else changed, and every collider and body those moves
  // carry is on layers outside mask (a racer that moved itself, then probes the road
  // and the bricks under it). Those moves wait for the next sync that needs them (at
  // the latest the step's). The first movesChecked moves of the world's list carry
  // colliders and bodies on the layers movedLayers (all when one is not placed yet).
  bool SyncCanWait(unsigned mask);
  // Takes the moves past movesChecked into movedLayers (out of line: most queries find
  // none new, and then SyncCanWait does no more than its checks).
  void NoteMovedLayers(const std::vector<Transform*>& moved);
  size_t movesChecked = 0;
  unsigned movedLayers = 0;

  // The step's dispatcher, knowing its world for the near callback.
  struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* c, Impl* i) : btCollisionDispatcher(c), impl(i) {}
    Impl* impl;
  };
  // The narrow phase of one broadphase pair in the step: a trigger pair of a capsule and
  // a box-like shape is decided by TriggerPairTouches and recorded in triggerTouches;
  // any other pair goes through Bullet's algorithms and manifolds.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);

  PhysicsWorld& owner;
  PhysicsTuning tuning;
  btDefaultCollisionConfiguration config;
  std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> capsuleBoxFuncs;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<PhysicsEntry*> entries;  // registration order
  // The entries themselves, in no order (an entry's storeIndex is its place): a scene's
  // clear takes its colliders out one by one, and entries closes up as plain pointers.
  std::vector<std::unique_ptr<PhysicsEntry>> entryStore;
  std::vector<std::unique_ptr<PhysicsBody>> bodies;
  std::vector<Collider*> members;  // scratch: a body's solid colliders
  std::vector<ShapeKey> keys;      // scratch: their shape keys
  std::vector<Vector3> centers;    // scratch: their centres
  // scratch: the first live body component (in registration order) of each object
  std::unordered_map<const GameObject*, Rigidbody*> bodyObjects;
  unsigned long long nextColliderId = 1;
  // Transform::LatestStamp() when the last sync began: a collider whose transform chain
  // carries a newer stamp was moved after that (the stamps only grow).
  unsigned long long syncStartStamp = 0;
  bool synced = false;  // a sync has run, so syncStartStamp means something
  // The world's moved transforms as the last sync took them, the colliders they carry
  // (their own and their descendants'), and the serial of that sync.
  std::vector<Transform*> movedTransforms;
  // The registered colliders of each object, in registration order.
  std::unordered_map<const GameObject*, std::vector<PhysicsEntry*>> entriesOf;
  // How many objects of entriesOf fall on each slot (by a hash of the object's
  // address): a walk over a moved subtree skips the map for the many parts on an
  // empty slot, which have no colliders.
  static constexpr unsigned kOwnerSlotBits = 14;
  std::vector<uint32_t> ownerSlots = std::vector<uint32_t>(size_t{1} << kOwnerSlotBits, 0);
  static size_t OwnerSlot(const GameObject* go) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(go) * 0x9E3779B97F4A7C15ull) >>
                               (64 - kOwnerSlotBits));
  }
  // The registered colliders of go, or null (through the slots first).
  const std::vector<PhysicsEntry*>* EntriesOf(const GameObject* go) const {
    if (ownerSlots[OwnerSlot(go)] == 0) return nullptr;
    auto of = entriesOf.find(go);
    return of != entriesOf.end() ? &of->second : nullptr;
  }
  std::vector<PhysicsEntry*> movedEntries;
  std::vector<Transform*> walk;
  // Counts a registered collider in Transform::colliderCount of its object and every
  // ancestor (add 1), or takes it out (add -1). Objects outside a world are not
  // counted: their moves are never listed.
  static void CountCollider(PhysicsEntry& e, int add) {
    if (add > 0 && (!e.owner || !e.owner->world())) return;
    if (add < 0 && !e.counted) return;
    e.counted = add > 0;
    for (Transform* t = &e.owner->transform(); t; t = t->parent()) t->colliderCount_ += add;
  }
  // A collider switched off or destroyed and outside the Bullet world (idle) has
  // nothing for a walk over moved subtrees to do, and a racer carries a stack of such
  // bricks: the walk that meets one takes it out of its chain's colliderCount (parks
  // it). A parked collider stays idle until its enabled flag (or trigger flag) changes,
  // which the world's watched changes name: every sync first counts those in again,
  // to be placed anew (or, when the ring of changes lost some, all parked ones).
  void Park(PhysicsEntry& e) {
    if (!e.counted) return;
    CountCollider(e, -1);
    e.parked = true;
    ++parkedCount;
  }
  void Unpark(PhysicsEntry& e) {
    if (!e.parked) return;
    e.parked = false;
    --parkedCount;
    e.counted = true;
    for (Transform* t = &e.owner->transform(); t; t = t->parent()) ++t->colliderCount_;
    // Places were not looked at again while it was parked (ReevaluateSubtree).
    e.evaluated = false;
    // Its chain was not listed when it moved uncounted: listed here instead, as the walk
    // over the moved transforms would have found it.
    if (e.owner->transform().WorldChangeStamp() > syncedTransformStamp) reevaluate.push_back(&e);
  }
  void UnparkChanged();
  size_t parkedCount = 0;
  unsigned long long parkWatched = 0;  // WatchedChanges::count when UnparkChanged last ran
  // Pushes the children of w that carry colliders below them on walk.
  void WalkChildren(const Transform* w) {
    for (Transform* ch : w->children())
      if (ch->colliderCount() != 0) walk.push_back(ch);
  }
  // The colliders riding on bodies (dynamicSide), in registration order, as of the last
  // full pass; their fields are compared at every step.
  std::vector<PhysicsEntry*> followers;
  unsigned long long syncSerial = 0;
  unsigned long long syncedTransformStamp = 0;
  unsigned long long syncedActivity = 0;
  bool structureDirty = true;  // something registered or left since the last sync
  // The layer matrix changed (or no sync ran yet): every collider's place is looked at
  // again. Colliders, bodies and activity changes list what they touch instead.
  bool entriesDirty = true;
  // Colliders registered since the last sync, in registration order, and those whose
  // place must be looked at again (under a body that came or went).
  std::vector<PhysicsEntry*> newEntries, reevaluate;
  // Marks the colliders of root's subtree for placing again (on reevaluate).
  void ReevaluateSubtree(Transform* root);
  // WatchedChanges::count when every watched field change was last applied (after a full
  // pass, a step's sync, or a query's sync where colliders, bodies or activity changed),
  // and the watched fields of the registered colliders and their objects.
  unsigned long long appliedWatched = 0;
  std::unordered_map<const void*, PhysicsEntry*> watchedFields;      // enabled, isTrigger
  std::unordered_map<const void*, const GameObject*> watchedLayers;  // the object's layer
  // World::componentDestroyStamp() when the last step's sync ended, and when destroyed
  // colliders were last all taken out (a full pass or a step's sync).
  unsigned long long syncedDestroy = 0, appliedDestroy = 0;
  // The objects whose subtrees changed activity, as the last sync took them.
  std::vector<Transform*> activityTransforms;
  bool followersStale = false;  // an entry became or stopped being a follower
  bool refilterAll = false;     // the layer matrix changed

  // The last step's contacts, sorted by the ids of their colliders, and the scratch
  // lists of the contact scan (kept to reuse their storage).
  std::vector<PhysicsPair> pairs;
  // pairs holds the unique sorted keys of scanKeys (no pair was dropped since).
  bool pairsFromKeys = false;
  std::vector<PhysicsPair> scanNow, scanEntered, scanLeft, scanSorted;
  struct ScanKey {
    unsigned long long idA, idB;
    size_t place;  // in the scan's list before sorting
  };
  std::vector<ScanKey> scanOrder;                                           // the last scan's sorted keys
  std::vector<std::pair<unsigned long long, unsigned long long>> scanKeys;  // and its keys before sorting
  std::vector<GameObject*> targetsA, targetsB;
  // Scratch of the overlap query: the colliders found.
  std::vector<Collider*> found;

  // Objects whose pose is set but whose broadphase box is not, and the layers they are
  // on: queries whose masks leave those layers out do not read their boxes.
  // Trigger pairs decided without manifolds in the current step, as touching.
  std::vector<std::pair<Collider*, Collider*>> triggerTouches;
  std::vector<PhysicsEntry*> staleEntries;
  std::vector<PhysicsBody*> staleBodies;
  unsigned staleLayers = 0;

  // Advances whenever a broadphase box may change: a box set, an object added or
  // removed, a step.
  unsigned long long boxEpoch = 1;
  // The broadphase's answer to the last capsule overlap's box, in the order it gave
  // it, before any filtering: while no box changed since (boxEpoch), a query with the
  // same box (a racer's probes of one spot with other masks) gets the same candidates.
  btVector3 candidateMin, candidateMax;
  unsigned long long candidateEpoch = 0;
  std::vector<const btBroadphaseProxy*> candidates;
  std::vector<const btDbvtNode*> treeStack;  // scratch of the walk over the broadphase trees
  // The broadphase's second tree holds the proxies at rest, with fixed boxes: a proxy
  // joins it only in a step, two steps at the earliest after its box last changed, and
  // leaves it when its box is set or it is removed. So its leaf count and the head of
  // its proxy list (where a proxy joining goes), looked at after every step and before
  // every query, tell whether its contents changed: the regions below are then dropped.
  int fixedLeaves = -1;
  const void* fixedHead = nullptr;
  void NoteFixedSet() {
    const int leaves = broadphase.m_sets[1].m_leaves;
    const void* head = broadphase.m_stageRoots[btDbvtBroadphase::STAGECOUNT];
    if (leaves == fixedLeaves && head == fixedHead) return;
    fixedLeaves = leaves;
    fixedHead = head;
    fixedUsed = 0;
    fixedNext = 0;
  }
  // The second tree's leaves whose boxes meet a region a little larger than a query's
  // box, since the tree last changed: the next queries of a racer inside it test only
  // those (PhysicsTuning::queryCache). The first fixedUsed regions are current (the
  // rest keep their storage for reuse).
  struct FixedRegion {
    btVector3 lo, hi;
    std::vector<const btDbvtNode*> leaves;
  };
  std::vector<FixedRegion> fixedRegions;
  size_t fixedUsed = 0;
  size_t fixedNext = 0;  // the region a new one replaces next
  static constexpr size_t kFixedRegions = 16;
  // The leaves of a current region holding [lo, hi], made first when there is none.
  const std::vector<const btDbvtNode*>& FixedLeaves(const btVector3& lo, const btVector3& hi);
  // The capsule overlap's Bullet object (outside the world) and its shapes for the
  // last few sizes asked for (newest first).
  btCollisionObject queryObject;
  struct QueryShape {
    float radius = 0, height = 0;
    std::unique_ptr<btCapsuleShape> shape;
    // Its contact threshold for Bullet's default threshold thresholdFor.
    float threshold = 0, thresholdFor = std::numeric_limits<float>::quiet_NaN();
  };
  std::vector<QueryShape> queryShapes;
  static constexpr size_t kQueryShapes = 8;
  // The last capsule overlap's ends and radius, and what they gave: the capsule's pose,
  // its box and the ends of its inner segment (a function of those three alone).
  struct QueryPlace {
    bool valid = false;
    Vector3 p0, p1;
    float radius = 0;
    btTransform pose;
    btVector3 boxMin, boxMax, segA, segB;
  };
  QueryPlace lastPlace;

  // Advances on every step and every collider or body registered or unregistered.
  unsigned long long changes = 1;
  // Advances on every collider registered or unregistered.
  unsigned long long colliderRegistrations = 1;
  // Recent capsule overlaps (PhysicsTuning::queryCache): their answers before the final
  // drop of colliders switched off or destroyed, valid while the counters are as they
  // were when the answers were found.
  struct OverlapKey {
    Vector3 p0, p1;
    float radius = 0;
    unsigned mask = 0;
    bool triggers = false;
    bool operator==(const OverlapKey& o) const;
  };
  struct CachedOverlap {
    OverlapKey key;
    std::vector<Collider*> found;
  };
  struct Counters {
    long long frame = -1;
    unsigned long long transforms = 0, structure = 0, activity = 0, destroys = 0, physics = 0;
    bool operator==(const Counters&) const = default;
  };
  Counters CurrentCounters() const;
  Counters cacheCounters;
  // The first overlapUsed entries are the cache (the rest keep their storage for reuse).
  std::vector<CachedOverlap> overlapCache;
  std::vector<Collider*> laterHits;  // scratch: an answer found ahead of its query
  size_t overlapUsed = 0;
  size_t overlapNext = 0;  // the entry a full cache replaces next
  static constexpr size_t kOverlapCacheSize = 64;
  // The cached answer for key while the counters (now) are as they were, or null.
  const CachedOverlap* CachedAnswer(const OverlapKey& key, const Counters& now) const;
  // Stores an answer just found, now being the counters as the query's sync left them
  // (emptying the cache first when they moved), and returns its slot.
  size_t StoreAnswer(const OverlapKey& key, const std::vector<Collider*>& found, const Counters& now);
};

}  // namespace isle
