// Queries on the physics world: capsule overlaps and ray casts.
//
// An overlap only asks which colliders touch the capsule, so after the broadphase's
// box test each candidate is decided by the convex distance test Bullet's contact
// query runs on the same pair (the same shapes, margins, contact threshold and order
// of the two sides), without creating a collision algorithm, a contact manifold or
// contact points. Compound bodies are decided child by child, the children whose
// boxes touch the capsule's. Pairs of another kind (a capsule against a capsule has
// its own closed-form test in Bullet) still go through Bullet's pair query. Before the
// distance test, a cheap check settles the common case of a probe clearly resting on a
// box or a brick (see SurelyTouches). A query for two layer masks at once tests each
// candidate once and puts it in the list of each mask that holds its layer.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "physics/PhysicsInternal.h"
#include "platform/Engine.h"
#include "platform/World.h"

namespace isle {

// The inner box of a box-like shape (a box, or a hull of the eight corners of a box,
// the bricks' shape): its half extents in the shape's frame. The shape is that box
// grown by the shape's margin.
bool InnerBox(const btConvexShape* s, btVector3& half) {
  if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    half = static_cast<const btBoxShape*>(s)->getHalfExtentsWithoutMargin().absolute();
    return true;
  }
  if (s->getShapeType() != CONVEX_HULL_SHAPE_PROXYTYPE) return false;
  auto* hull = static_cast<const btConvexHullShape*>(s);
  if (hull->getNumPoints() != 8 || !(hull->getLocalScaling() == btVector3(1, 1, 1))) return false;
  const btVector3* p = hull->getUnscaledPoints();
  const btVector3 a = p[0].absolute();
  unsigned corners = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(p[i].absolute() == a)) return false;
    corners |= 1u << ((p[i].x() < 0) | (p[i].y() < 0) << 1 | (p[i].z() < 0) << 2);
  }
  if (corners != 0xFFu) return false;
  half = a;
  return true;
}

// Distance from a point to the box [-half, half].
btScalar PointBoxDistance(const btVector3& p, const btVector3& half) {
  btVector3 d = p.absolute() - half;
  d.setMax(btVector3(0, 0, 0));
  return d.length();
}

namespace {

using isle::SameBits;
bool SameBits(const btVector3& a, const btVector3& b) {
  return SameBits(a.x(), b.x()) && SameBits(a.y(), b.y()) && SameBits(a.z(), b.z());
}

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

// The colliders a capsule touches, for up to three layer masks at once: a collider goes
// into the list of each mask that holds its object's layer.
struct FoundLists {
  unsigned maskA = 0, maskB = 0, maskC = 0;
  std::vector<Collider*>* a = nullptr;
  std::vector<Collider*>* b = nullptr;
  std::vector<Collider*>* c = nullptr;
  void Add(Collider* found, int layer) const {
    if ((maskA >> layer) & 1u) a->push_back(found);
    if ((maskB >> layer) & 1u) b->push_back(found);
    if ((maskC >> layer) & 1u) c->push_back(found);
  }
};

// Bullet's pair query for the pairs the direct test does not cover: every contact it
// reports names a collider.
struct PairCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  const FoundLists* found = nullptr;
  int layer = 0;  // the other object's
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    bool selfIs0 = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    if (Collider* c = ColliderOf(other, selfIs0 ? i1 : i0)) found->Add(c, layer);
    return 0;
  }
};

// Records whether the distance test reported a point.
struct TouchResult : btDiscreteCollisionDetectorInterface::Result {
  bool touched = false;
  void setShapeIdentifiersA(int, int) override {}
  void setShapeIdentifiersB(int, int) override {}
  void addContactPoint(const btVector3&, const btVector3&, btScalar) override { touched = true; }
};

bool DirectKind(int shapeType) {
  return shapeType == BOX_SHAPE_PROXYTYPE || shapeType == CONVEX_HULL_SHAPE_PROXYTYPE;
}

// The capsule's inner segment against a box-like shape, for the cases the distance test
// is sure to report: the segment stays clear of the inner box by more than kClear along
// one of the box's axes (the test then runs no penetration search) and comes within
// the test's reporting reach of it, short by kSure. The test's own answer in these
// cases is always a report, so taking it here changes no answer; anything closer to
// the edges of that range is left to the test itself.
constexpr btScalar kClear = 0.05f;  // metres
constexpr btScalar kSure = 1e-3f;   // metres
bool SurelyTouches(const btVector3& segA, const btVector3& segB, const btConvexShape* shape,
                   const btTransform& pose, btScalar reach) {
  btVector3 half;
  if (!InnerBox(shape, half)) return false;
  const btVector3 a = pose.invXform(segA), b = pose.invXform(segB);
  bool clear = false;
  for (int k = 0; k < 3 && !clear; ++k)
    clear = btMin(a[k], b[k]) >= half[k] + kClear || btMax(a[k], b[k]) <= -half[k] - kClear;
  if (!clear) return false;
  // The distance along the segment is convex: a narrowing search finds a point whose
  // distance bounds the nearest from above.
  btScalar lo = 0, hi = 1;
  auto at = [&](btScalar t) { return PointBoxDistance(a + (b - a) * t, half); };
  btScalar best = btMin(at(0), at(1));
  for (int i = 0; i < 12 && best > reach - kSure; ++i) {
    btScalar m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    btScalar f1 = at(m1), f2 = at(m2);
    best = btMin(best, btMin(f1, f2));
    if (f1 < f2)
      hi = m2;
    else
      lo = m1;
  }
  return best <= reach - kSure;
}

// The contact threshold of o's shape for Bullet's default threshold (relative to the
// shape's size). An object keeps its shape for life, so the answer is kept in the
// object (user index 3) for the default it was found for.
btScalar ShapeThreshold(btCollisionObject* o) {
  static const btScalar keptFor = gContactBreakingThreshold;
  if (!SameBits(gContactBreakingThreshold, keptFor))
    return o->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold);
  if (o->getUserIndex3() == kNoThreshold) {
    const btScalar t = o->getCollisionShape()->getContactBreakingThreshold(keptFor);
    o->setUserIndex3(std::bit_cast<int>(t));
  }
  return std::bit_cast<btScalar>(o->getUserIndex3());
}

// Whether the box [mi, mx] (its first three lanes) meets [lo, hi]: btDbvt's
// Intersect, the same six comparisons, taken four lanes at a time.
inline bool BoxesMeet(const btDbvtVolume& v, __m128 lo, __m128 hi) {
  const __m128 mi = _mm_loadu_ps(v.Mins().m_floats), mx = _mm_loadu_ps(v.Maxs().m_floats);
  return (_mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(mi, hi), _mm_cmple_ps(lo, mx))) & 7) == 7;
}

// The leaves of the tree under root whose boxes meet [lo, hi], each passed to visit,
// in the order of btDbvt's own box test, a child's box tested before it goes on the
// stack. spill is scratch for a tree deeper than the fixed stack.
template <class Visit>
void TreeLeaves(const btDbvtNode* root, __m128 lo, __m128 hi, std::vector<const btDbvtNode*>& spill,
                Visit visit) {
  if (!root || !BoxesMeet(root->volume, lo, hi)) return;
  constexpr size_t kFixed = 64;
  const btDbvtNode* fixed[kFixed];
  const btDbvtNode** stack = fixed;
  size_t capacity = kFixed, top = 0;
  stack[top++] = root;
  do {
    const btDbvtNode* n = stack[--top];
    if (n->isinternal()) {
      if (top + 2 > capacity) {
        if (stack == fixed) spill.assign(fixed, fixed + top);
        spill.resize(capacity * 2);
        capacity = spill.size();
        stack = spill.data();
      }
      const btDbvtNode* c0 = n->childs[0];
      const btDbvtNode* c1 = n->childs[1];
      if (BoxesMeet(c0->volume, lo, hi)) stack[top++] = c0;
      if (BoxesMeet(c1->volume, lo, hi)) stack[top++] = c1;
    } else {
      visit(n);
    }
  } while (top != 0);
}

inline const btBroadphaseProxy* ProxyOf(const btDbvtNode* leaf) {
  return static_cast<const btBroadphaseProxy*>(static_cast<const btDbvtProxy*>(leaf->data));
}

// The proxies whose broadphase boxes touch [lo, hi], each passed to visit, as
// btDbvtBroadphase::aabbTest finds them: the moving tree walked as it does, without a
// virtual call per leaf; the resting tree's leaves walked too or, when given, taken from
// fixedLeaves (those of a region holding the box, in the order that tree had when the
// region was made; the caller sorts what it finds).
template <class Visit>
void BoxLeaves(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
               std::vector<const btDbvtNode*>& spill, const std::vector<const btDbvtNode*>* fixedLeaves,
               Visit visit) {
  const __m128 qlo = _mm_setr_ps(lo.x(), lo.y(), lo.z(), 0), qhi = _mm_setr_ps(hi.x(), hi.y(), hi.z(), 0);
  auto leaf = [&](const btDbvtNode* n) { visit(ProxyOf(n)); };
  TreeLeaves(broadphase.m_sets[0].m_root, qlo, qhi, spill, leaf);
  if (!fixedLeaves) {
    TreeLeaves(broadphase.m_sets[1].m_root, qlo, qhi, spill, leaf);
    return;
  }
  for (const btDbvtNode* n : *fixedLeaves)
    if (BoxesMeet(n->volume, qlo, qhi)) leaf(n);
}

struct OverlapSearch final : btBroadphaseAabbCallback {
  QueryFilter filter;
  btCollisionObject* query = nullptr;  // the capsule, not in the world
  const btConvexShape* queryShape = nullptr;
  btVector3 queryMin, queryMax;  // the capsule's box
  btVector3 segA, segB;          // the ends of the capsule's inner segment
  btCollisionWorld* world = nullptr;
  const btCollisionDispatcher* dispatcher = nullptr;
  btConvexPenetrationDepthSolver* depthSolver = nullptr;
  FoundLists found;

  btScalar queryThreshold = 0;  // the capsule's own contact threshold (see Threshold)

  // The contact threshold of the manifold Bullet would make for the capsule and o.
  btScalar Threshold(btCollisionObject* o) const {
    if (dispatcher->getDispatcherFlags() & btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
      return btMin(queryThreshold, ShapeThreshold(o));
    return gContactBreakingThreshold;
  }

  // The closest-points test with its reporting distance: the sum of the two margins
  // and the contact threshold, as the convex pair algorithm sets it.
  bool Touch(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
             btScalar threshold) const {
    // The test is sure to report a point when the two inner shapes come within the sum
    // of the margins and the threshold of each other (beyond that it may stop early).
    const btScalar innerReach = a->getMargin() + b->getMargin() + threshold;
    const btConvexShape* other = a == queryShape ? b : a;
    const btTransform& otherPose = a == queryShape ? tb : ta;
    if (SurelyTouches(segA, segB, other, otherPose, innerReach)) return true;
    return Gjk(a, ta, b, tb, threshold);
  }

  bool Gjk(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
           btScalar threshold) const {
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(a, b, &simplex, depthSolver);
    btGjkPairDetector::ClosestPointInput input;
    // The last term is the query's extra closest-point distance, none here; the sum is
    // formed in Bullet's order so that it rounds the same.
    btScalar reach = a->getMargin() + b->getMargin() + threshold + btScalar(0);
    input.m_maximumDistanceSquared = reach * reach;
    input.m_transformA = ta;
    input.m_transformB = tb;
    TouchResult result;
    gjk.getClosestPoints(input, result, nullptr);
    return result.touched;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (o == query || !filter.Accept(o)) return true;
    const int layer = o->getUserIndex2();  // 0-31 (the filter accepted it)
    const btCollisionShape* shape = o->getCollisionShape();
    if (DirectKind(shape->getShapeType())) {
      // The capsule is the first side, as in Bullet's query.
      if (Touch(queryShape, query->getWorldTransform(), static_cast<const btConvexShape*>(shape),
                o->getWorldTransform(), Threshold(o)))
        if (Collider* c = ColliderOf(o, -1)) found.Add(c, layer);
      return true;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      bool direct = true;
      for (int i = 0; i < compound->getNumChildShapes() && direct; ++i)
        direct = DirectKind(compound->getChildShape(i)->getShapeType());
      if (direct) {
        // Each child whose box touches the capsule's, the child as the first side.
        const btScalar threshold = Threshold(o);
        const btTransform& pose = o->getWorldTransform();
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
          auto* child = static_cast<const btConvexShape*>(compound->getChildShape(i));
          btTransform childPose = pose * compound->getChildTransform(i);
          btVector3 lo, hi;
          child->getAabb(childPose, lo, hi);
          if (!TestAabbAgainstAabb2(lo, hi, queryMin, queryMax)) continue;
          if (Touch(child, childPose, queryShape, query->getWorldTransform(), threshold))
            if (Collider* c = ColliderOf(o, i)) found.Add(c, layer);
        }
        return true;
      }
    }
    PairCallback cb;
    cb.self = query;
    cb.found = &found;
    cb.layer = layer;
    world->contactPairTest(query, o, cb);
    return true;
  }
};

}  // namespace

namespace {

// A collider destroyed or switched off this frame is gone for queries at once.
void DropGone(std::vector<Collider*>& f) {
  f.erase(std::remove_if(f.begin(), f.end(), [](Collider* c) { return !c->enabled || !AliveAndActive(c); }),
          f.end());
}

void SortById(std::vector<Collider*>& f) {
  if (f.size() < 2) return;
  std::sort(f.begin(), f.end(), [](Collider* a, Collider* b) { return a->id() < b->id(); });
  f.erase(std::unique(f.begin(), f.end()), f.end());
}
}  // namespace

// How far a region of the resting tree reaches beyond the query's box that made it.
constexpr btScalar kRegionReach = 1.5f;  // metres

const std::vector<const btDbvtNode*>& PhysicsWorld::Impl::FixedLeaves(const btVector3& lo,
                                                                      const btVector3& hi) {
  NoteFixedSet();
  const __m128 qlo = _mm_setr_ps(lo.x(), lo.y(), lo.z(), 0), qhi = _mm_setr_ps(hi.x(), hi.y(), hi.z(), 0);
  for (size_t i = 0; i < fixedUsed; ++i) {
    const FixedRegion& r = fixedRegions[i];
    const __m128 rlo = _mm_loadu_ps(r.lo.m_floats), rhi = _mm_loadu_ps(r.hi.m_floats);
    if ((_mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(rlo, qlo), _mm_cmple_ps(qhi, rhi))) & 7) == 7)
      return r.leaves;
  }
  FixedRegion* region;
  if (fixedUsed < kFixedRegions) {
    if (fixedRegions.size() <= fixedUsed) fixedRegions.emplace_back();
    region = &fixedRegions[fixedUsed++];
  } else {
    region = &fixedRegions[fixedNext];
    fixedNext = (fixedNext + 1) % kFixedRegions;
  }
  const btVector3 reach(kRegionReach, kRegionReach, kRegionReach);
  region->lo = lo - reach;
  region->hi = hi + reach;
  region->leaves.clear();
  const __m128 rlo = _mm_setr_ps(region->lo.x(), region->lo.y(), region->lo.z(), 0);
  const __m128 rhi = _mm_setr_ps(region->hi.x(), region->hi.y(), region->hi.z(), 0);
  TreeLeaves(broadphase.m_sets[1].m_root, rlo, rhi, treeStack,
             [&](const btDbvtNode* n) { region->leaves.push_back(n); });
  return region->leaves;
}

bool PhysicsWorld::Impl::OverlapKey::operator==(const OverlapKey& o) const {
  // The ends first: the kept answers of one moment are mostly other racers' probes.
  return SameBits(p0, o.p0) && mask == o.mask && SameBits(p1, o.p1) && SameBits(radius, o.radius) &&
         triggers == o.triggers;
}

PhysicsWorld::Impl::Counters PhysicsWorld::Impl::CurrentCounters() const {
  const World& w = owner.engine_.world();
  return {owner.engine_.frameCount(), Transform::LatestStamp(), w.structureStamp(),
          w.activityStamp(),          w.destroyStamp(),         changes};
}

const PhysicsWorld::Impl::CachedOverlap* PhysicsWorld::Impl::CachedAnswer(const OverlapKey& key,
                                                                          const Counters& now) const {
  if (now != cacheCounters) return nullptr;
  // Newest first (a repeated probe asks soon after); each key is kept at most once.
  for (size_t i = overlapUsed; i-- > 0;)
    if (overlapCache[i].key == key) return &overlapCache[i];
  return nullptr;
}

size_t PhysicsWorld::Impl::StoreAnswer(const OverlapKey& key, const std::vector<Collider*>& found,
                                       const Counters& now) {
  if (now != cacheCounters) {
    overlapUsed = 0;
    overlapNext = 0;
    cacheCounters = now;
  }
  size_t slot = overlapNext;
  if (overlapUsed < kOverlapCacheSize) {
    slot = overlapUsed++;
    if (overlapCache.size() < overlapUsed) overlapCache.emplace_back();
  } else {
    overlapNext = (overlapNext + 1) % kOverlapCacheSize;
  }
  overlapCache[slot].key = key;
  overlapCache[slot].found.assign(found.begin(), found.end());
  return slot;
}

std::vector<Collider*> PhysicsWorld::OverlapCapsule(Vector3 p0, Vector3 p1, float radius,
                                                    unsigned layerMask) {
  std::vector<Collider*> hits;
  OverlapCapsule(p0, p1, radius, layerMask, hits);
  return hits;
}

void PhysicsWorld::OverlapCapsule(Vector3 p0, Vector3 p1, float radius, unsigned layerMask,
                                  std::vector<Collider*>& hits, unsigned maskB, std::vector<Collider*>* hitsB,
                                  unsigned laterMask) {
  Impl& m = *impl_;
  hits.clear();
  if (hitsB) hitsB->clear();
  if (!m.tuning.queryCache) {
    // Each query's sync in the order of two queries asked one after the other; the
    // search between them changes nothing the second one sees.
    SyncIfChanged(layerMask);
    if (hitsB) SyncIfChanged(maskB);
    FindOverlaps(p0, p1, radius, layerMask, hits, hitsB ? maskB : 0, hitsB);
    DropGone(hits);
    if (hitsB) DropGone(*hitsB);
    return;
  }
  // The cache and the syncs go as for two queries one after the other: the first one's
  // answer is stored (its slot filled once the shared search has run) before the second
  // one looks for its own.
  // The counters are read again after each sync (which may bring the world up to
  // date); the searches change none of them.
  const Impl::OverlapKey keyA{p0, p1, radius, layerMask, queriesHitTriggers};
  Impl::Counters now = m.CurrentCounters();
  bool needA = true;
  if (const Impl::CachedOverlap* e = m.CachedAnswer(keyA, now)) {
    hits = e->found;
    needA = false;
  } else {
    SyncIfChanged(layerMask);
    now = m.CurrentCounters();
  }
  bool needB = false, sameAsA = false;
  size_t slotA = Impl::kOverlapCacheSize;
  if (hitsB) {
    if (needA) slotA = m.StoreAnswer(keyA, hits, now);
    const Impl::OverlapKey keyB{p0, p1, radius, maskB, queriesHitTriggers};
    if (needA && keyB == keyA) {
      sameAsA = true;  // the second query finds the first one's answer
    } else if (const Impl::CachedOverlap* e = m.CachedAnswer(keyB, now)) {
      *hitsB = e->found;
    } else {
      SyncIfChanged(maskB);
      now = m.CurrentCounters();
      needB = true;
    }
    // A query with laterMask asked next would sync nothing and, unless its answer is
    // kept already, search the same capsule: that search is this one.
    const Impl::OverlapKey keyC{p0, p1, radius, laterMask, queriesHitTriggers};
    const bool needC = (needA || needB) && laterMask && !(keyC == keyA) && !(keyC == keyB) &&
                       SyncIsCurrent(laterMask) && !m.CachedAnswer(keyC, now);
    if (needA || needB)
      FindOverlaps(p0, p1, radius, needA ? layerMask : 0, hits, needB ? maskB : 0, hitsB,
                   needC ? laterMask : 0, needC ? &m.laterHits : nullptr);
    if (needA) m.overlapCache[slotA].found.assign(hits.begin(), hits.end());
    if (sameAsA) *hitsB = hits;
    if (needB) m.StoreAnswer(keyB, *hitsB, now);
    if (needC) m.StoreAnswer(keyC, m.laterHits, now);
    DropGone(*hitsB);
  } else if (needA) {
    FindOverlaps(p0, p1, radius, layerMask, hits, 0, nullptr);
    m.StoreAnswer(keyA, hits, now);
  }
  DropGone(hits);
}

void PhysicsWorld::FindOverlaps(Vector3 p0, Vector3 p1, float radius, unsigned maskA,
                                std::vector<Collider*>& a, unsigned maskB, std::vector<Collider*>* b,
                                unsigned maskC, std::vector<Collider*>* c) {
  Vector3 axis = p1 - p0;
  float len = axis.magnitude();
  float r = std::max(radius, 1e-3f);
  // The query's capsule: made once per size (a capsule is its radius and height).
  Impl& m = *impl_;
  auto sized = std::find_if(m.queryShapes.begin(), m.queryShapes.end(), [&](const Impl::QueryShape& q) {
    return SameBits(q.radius, r) && SameBits(q.height, len);
  });
  if (sized == m.queryShapes.end()) {
    if (m.queryShapes.size() >= Impl::kQueryShapes) m.queryShapes.pop_back();
    m.queryShapes.insert(m.queryShapes.begin(), {r, len, std::make_unique<btCapsuleShape>(r, len)});
    sized = m.queryShapes.begin();
  }
  btCapsuleShape& shape = *sized->shape;
  if (!SameBits(sized->thresholdFor, gContactBreakingThreshold)) {
    sized->threshold = shape.getContactBreakingThreshold(gContactBreakingThreshold);
    sized->thresholdFor = gContactBreakingThreshold;
  }
  // Where the capsule lies: the same as the last query's for the same ends and radius
  // (a racer's probes of one spot).
  Impl::QueryPlace& place = m.lastPlace;
  if (!place.valid || !SameBits(place.p0, p0) || !SameBits(place.p1, p1) || !SameBits(place.radius, radius)) {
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
    place.pose = btTransform(rot, ToBt((p0 + p1) * 0.5f));
    shape.getAabb(place.pose, place.boxMin, place.boxMax);
    place.segA = place.pose * btVector3(0, shape.getHalfHeight(), 0);
    place.segB = place.pose * btVector3(0, -shape.getHalfHeight(), 0);
    place.p0 = p0;
    place.p1 = p1;
    place.radius = radius;
    place.valid = true;
  }
  btCollisionObject& q = m.queryObject;
  q.setCollisionShape(&shape);
  q.setWorldTransform(place.pose);
  static btGjkEpaPenetrationDepthSolver depthSolver;  // holds no state
  OverlapSearch search;
  if (!b) maskB = 0;
  if (c)
    c->clear();
  else
    maskC = 0;
  search.filter = {maskA | maskB | maskC, queriesHitTriggers};
  search.query = &q;
  search.queryShape = &shape;
  search.queryMin = place.boxMin;
  search.queryMax = place.boxMax;
  search.segA = place.segA;
  search.segB = place.segB;
  search.world = impl_->world.get();
  search.dispatcher = impl_->dispatcher.get();
  search.depthSolver = &depthSolver;
  search.queryThreshold = sized->threshold;
  search.found = {maskA, maskB, maskC, &a, b, c};
  if (m.tuning.queryCache && m.candidateEpoch == m.boxEpoch && SameBits(m.candidateMin, search.queryMin) &&
      SameBits(m.candidateMax, search.queryMax)) {
    // No box changed since the broadphase answered this box: the same candidates.
    for (const btBroadphaseProxy* p : m.candidates) search.process(p);
  } else {
    m.candidates.clear();
    const std::vector<const btDbvtNode*>* fixedLeaves =
        m.tuning.queryCache ? &m.FixedLeaves(search.queryMin, search.queryMax) : nullptr;
    BoxLeaves(m.broadphase, search.queryMin, search.queryMax, m.treeStack, fixedLeaves,
              [&](const btBroadphaseProxy* p) {
                m.candidates.push_back(p);
                search.process(p);
              });
    m.candidateMin = search.queryMin;
    m.candidateMax = search.queryMax;
    m.candidateEpoch = m.boxEpoch;
  }
  if (maskA) SortById(a);
  if (maskB) SortById(*b);
  if (maskC) SortById(*c);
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
  SyncIfChanged(layerMask);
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

void PhysicsWorld::QueryTargets(unsigned layerMask, std::vector<QueryTarget>& out) {
  SyncIfChanged(layerMask);
  out.clear();
  const QueryFilter filter{layerMask, queriesHitTriggers};
  for (btCollisionObject* o : impl_->order) {
    if (!filter.Accept(o)) continue;
    // The broadphase culls by its tree's leaf box (the object's box, or a grown one).
    const auto* proxy = static_cast<const btDbvtProxy*>(o->getBroadphaseHandle());
    if (!proxy || !proxy->leaf) continue;
    QueryTarget& t = out.emplace_back();
    t.collider = ColliderOf(o, -1);
    t.layer = o->getUserIndex2();
    t.boxMin = FromBt(proxy->leaf->volume.Mins());
    t.boxMax = FromBt(proxy->leaf->volume.Maxs());
    const btCollisionShape* shape = o->getCollisionShape();
    btVector3 half;
    if (shape && shape->isConvex() && InnerBox(static_cast<const btConvexShape*>(shape), half)) {
      t.boxLike = true;
      const btTransform& pose = o->getWorldTransform();
      t.center = FromBt(pose.getOrigin());
      t.rotation = FromBt(pose.getRotation());
      t.innerHalf = FromBt(half);
      t.margin = shape->getMargin();
    }
  }
}

}  // namespace isle
