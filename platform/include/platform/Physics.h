#pragma once
// 3D physics on Bullet: the colliders and rigid bodies of the scene, fixed steps,
// pose sync both ways, trigger and collision hooks, overlap and ray queries, and the
// layer collision matrix. Game code uses the Physics:: shortcuts below and never
// sees Bullet.
//
// One step: (1) objects whose transform changed since the last step, colliders whose
// fields changed and bodies added or removed are brought into the Bullet world;
// (2) forces added since the last step are applied; (3) Bullet advances by dt;
// (4) simulated bodies write their pose back to their transforms; (5) contacts of the
// step are gathered and compared with the last step's, then trigger enter/exit and
// collision enter hooks run (creating and destroying objects there is safe: destroys
// are deferred and new colliders join at the next step).
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace isle {

class Engine;
class Collider;
class Rigidbody;
struct PhysicsEntry;
struct PhysicsBody;

// Switches for the cheaper ways of the step and the queries, each on by default. They
// may move results by floating-point detail, so each can be turned off on its own for
// comparison. They come with the engine's options (EngineOptions::physics) and hold
// for the life of its physics world. The program and the test engine take them from
// the environment: ISLE_PHYSICS_OFF holds a comma-separated list of the names of those
// turned off ("deferBoxes", "stepBoxes", "triggerTest", "plainShapes", "deferPairs",
// "capsuleBox", "queryCache", "sleep", "staticsApart", "lazyQuerySync", "stepPasses").
struct PhysicsTuning {
  // A query's sync leaves the broadphase boxes of moved colliders on layers outside its
  // mask stale (their poses are set) until a query that needs them or the step.
  bool deferBoxes = true;
  // The step's sync leaves the boxes of objects Bullet keeps awake (bodies and the
  // colliders riding on them) to Bullet's own box pass at the start of its step.
  bool stepBoxes = true;
  // Trigger pairs of a capsule and a box are decided by a closed test in the step's
  // narrow phase, without a collision algorithm or contact manifold.
  bool triggerTest = true;
  // A body of one collider carries that collider's shape itself, not a compound of one
  // child, where that moves nothing (see the body sync).
  bool plainShapes = true;
  // New broadphase pairs are looked for once per step (a walk of both box trees)
  // instead of at every box update.
  bool deferPairs = true;
  // Solid pairs of a capsule and a box-like shape take a collision algorithm that puts
  // the contact of an upright capsule standing over a box's top face in closed form and
  // hands every other case to Bullet's convex algorithm.
  bool capsuleBox = true;
  // A capsule overlap asked again within one frame, while no transform moved, nothing
  // was created, switched or destroyed and no step ran, reuses the colliders found the
  // first time (still dropping those switched off or destroyed since).
  bool queryCache = true;
  // Bodies at rest sleep (Bullet's deactivation) until something moves them, pushes
  // them, or takes away or moves what they rest on.
  bool sleep = true;
  // Static colliders are in the broadphase but not in Bullet's array of collision
  // objects, so its per-step loops over that array (boxes, islands, kinematic state)
  // skip them; the array keeps the order it would have with them in it.
  bool staticsApart = true;
  // A query's sync waits while only colliders and bodies on layers outside its mask
  // moved since the last sync (they are brought up to date by the next sync that needs
  // them, at the latest the step's).
  bool lazyQuerySync = true;
  // Two of Bullet's per-step passes skip what gives nothing here: the motion prediction of
  // bodies asleep where it last predicted them, and the predictive contacts while no body
  // asks for continuous collision (the same results either way).
  bool stepPasses = true;
  // The switches with those named in a comma-separated list turned off.
  static PhysicsTuning WithOff(const std::string& names);
  // WithOff(ISLE_PHYSICS_OFF), all on when it is not set.
  static PhysicsTuning FromEnvironment();
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;       // world space, metres
  Vector3 normal;      // surface normal at the point
  float distance = 0;  // metres from the ray's origin
};

// One object of the physics world as a query on its layer finds it (see
// PhysicsWorld::QueryTargets).
struct QueryTarget {
  // A collider a hit on it reports (one of a body's several); null: a hit reports none.
  Collider* collider = nullptr;
  int layer = 0;
  // The box the broadphase culls it by: a ray or overlap outside it does not test it.
  Vector3 boxMin, boxMax;
  // A box-like shape (a box, or a hull of a box's eight corners): it holds the box of
  // half extents innerHalf about center, turned by rotation, and lies inside that box
  // grown by margin on every side.
  bool boxLike = false;
  Vector3 center;
  Quaternion rotation;
  Vector3 innerHalf;
  float margin = 0;
  bool operator==(const QueryTarget&) const = default;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One fixed step, followed by its trigger and collision hooks.
  void Step(float dt);

  // Every collider touching the capsule from point0 to point1 (the centres of its
  // caps) with the given radius, on the layers of layerMask (bit i for layer i).
  // Ordered by collider creation. Trigger colliders count when queriesHitTriggers.
  std::vector<Collider*> OverlapCapsule(Vector3 point0, Vector3 point1, float radius, unsigned layerMask);
  // The same into hits (cleared first; its storage is reused). With hitsB, hitsB also
  // gets what the query with maskB would give asked right after this one, from one pass
  // over the colliders near the capsule (each of them is tested once). With laterMask,
  // the answer of a query with laterMask for the same capsule is found in that pass too
  // and kept for when it is asked (while nothing changes), provided asking it right
  // after this one would bring nothing up to date first.
  void OverlapCapsule(Vector3 point0, Vector3 point1, float radius, unsigned layerMask,
                      std::vector<Collider*>& hits, unsigned maskB = 0,
                      std::vector<Collider*>* hitsB = nullptr, unsigned laterMask = 0);
  // Nearest collider hit by the ray within maxDistance on the masked layers.
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
               RaycastHit* hit = nullptr);
  // The objects a query on the layers of layerMask would test, after bringing the world
  // up to date for those layers as such a query does (triggers only when
  // queriesHitTriggers; colliders switched off or destroyed since the last sync left
  // out). They hold until the next step or the next change a query would sync, so a
  // caller asking many queries at once can settle most of them from these itself.
  void QueryTargets(unsigned layerMask, std::vector<QueryTarget>& out);

  // Layer collision matrix: which layers (0-31) touch each other. Default: all.
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool GetLayerCollision(int layerA, int layerB) const;

  // Queries find trigger colliders too (the project setting; on by default).
  bool queriesHitTriggers = true;
  Vector3 gravity() const { return gravity_; }
  void setGravity(Vector3 g);

  // Number of colliders and bodies currently in the Bullet world (diagnostics, tests).
  int activeColliderCount() const;
  int activeBodyCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  // Brings every collider and body in step with its component and transform.
  // checkFields: also compare every collider's size fields (each step does).
  // onlyMoved: when nothing was added, removed or switched since the last sync, visit
  // only the colliders whose transforms moved (queries between steps do this; the
  // step's own sync looks at every collider, so plain field edits are seen there).
  // boxMask: the layers whose broadphase boxes must be current after it; moved
  // colliders on other layers get their pose and a stale box (see Impl::FreshenBoxes).
  void Sync(bool checkFields, bool onlyMoved = false, unsigned boxMask = 0xFFFFFFFFu);
  // Sync when anything may have moved since the last one (before queries), and bring
  // the boxes on the layers of boxMask up to date.
  void SyncIfChanged(unsigned boxMask = 0xFFFFFFFFu);
  // Whether SyncIfChanged(boxMask) would do nothing now.
  bool SyncIsCurrent(unsigned boxMask) const;
  // After a step: the step's contacts against the last step's, then the hooks.
  void ScanContacts();
  // The colliders a capsule overlaps on the layers of maskA into a and, when b is given,
  // on those of maskB into b (a mask of 0 leaves its list as it is), sorted, before
  // dropping those switched off or destroyed since the last sync (OverlapCapsule answers
  // through a cache of these), and likewise on those of maskC into c when given. The
  // caller syncs first.
  void FindOverlaps(Vector3 p0, Vector3 p1, float radius, unsigned maskA, std::vector<Collider*>& a,
                    unsigned maskB, std::vector<Collider*>* b, unsigned maskC = 0,
                    std::vector<Collider*>* c = nullptr);

  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  Vector3 gravity_{0, -9.81f, 0};
  unsigned layerMatrix_[32];
};

// Game-facing shortcuts on the current engine's physics world.
namespace Physics {
std::vector<Collider*> OverlapCapsule(Vector3 point0, Vector3 point1, float radius, unsigned layerMask);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
             RaycastHit* hit = nullptr);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
inline constexpr unsigned AllLayers = 0xFFFFFFFFu;
}  // namespace Physics

}  // namespace isle
