// The contact scan after each step: the contacts Bullet's manifolds hold, and the
// trigger pairs the step's near callback decided without manifolds, are compared with
// the last step's, then trigger enter/exit and collision enter hooks run.
#include <algorithm>

#include "physics/PhysicsInternal.h"
#include "platform/Engine.h"
#include "platform/World.h"

namespace isle {

namespace {

// The objects whose behaviours hear about a collider's contacts: its own, and that of
// the body it rides on when that is another object.
void TargetsOf(Collider* c, std::vector<GameObject*>& out) {
  out.clear();
  out.push_back(c->gameObject());
  if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != c->gameObject())
    out.push_back(rb->gameObject());
}

bool Usable(Collider* c) { return c->enabled && AliveAndActive(c); }

// Whether a capsule and a box-like shape overlap, margins included: the distance from
// the capsule's inner segment to the box's inner box is at most the two margins (the
// capsule's margin is its radius). Contacts of the pair's manifold count from a
// distance of zero, so this is the same question. Returns false when the two shapes
// are not of that kind (decided stays false then).
bool CapsuleBoxOverlap(const btCollisionObject* cap, const btCollisionObject* box, bool& decided) {
  decided = false;
  if (cap->getCollisionShape()->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  const btCollisionShape* other = box->getCollisionShape();
  if (!other->isConvex()) return false;
  auto* boxShape = static_cast<const btConvexShape*>(other);
  btVector3 half;
  if (!InnerBox(boxShape, half)) return false;
  auto* capsule = static_cast<const btCapsuleShape*>(cap->getCollisionShape());
  decided = true;
  // The segment's ends in the box's frame. Only the capsule's axis (its basis column)
  // is needed of the relative rotation: each end is that column times the half height
  // plus the relative origin, the same values as the full relative transform applied to
  // (0, +-halfHeight, 0), whose other terms are products with zero.
  const int up = capsule->getUpAxis();
  const btScalar hh = capsule->getHalfHeight();
  const btTransform& boxPose = box->getWorldTransform();
  const btTransform& capPose = cap->getWorldTransform();
  const btVector3 axis = capPose.getBasis().getColumn(up) * boxPose.getBasis();
  const btVector3 origin = (capPose.getOrigin() - boxPose.getOrigin()) * boxPose.getBasis();
  const btVector3 a = axis * hh + origin, b = axis * -hh + origin;
  const btScalar reach = capsule->getMargin() + boxShape->getMargin();
  // Far apart along an axis of the box: no overlap.
  for (int k = 0; k < 3; ++k)
    if (btMin(a[k], b[k]) > half[k] + reach || btMax(a[k], b[k]) < -half[k] - reach) return false;
  // The distance along the segment is convex: golden-section search for its least value.
  auto at = [&](btScalar t) { return PointBoxDistance(a + (b - a) * t, half); };
  const btScalar f0 = at(0);
  if (f0 <= reach) return true;
  const btScalar fEnd = at(1);
  if (fEnd <= reach) return true;
  // The distance changes at most as fast as the point moves along the segment (length
  // len), so no point of a stretch of the segment comes nearer than the distance at a
  // point of it less len times the stretch's length. When that bound stays clear of
  // reach (by far more than the rounding of the sums), no point the search would try
  // comes within reach either: the answer is no without trying them.
  const btScalar len = (b - a).length();
  const btScalar slack = btScalar(1e-3) * (1 + len + reach);
  if ((f0 + fEnd - len) * btScalar(0.5) > reach + slack) return false;
  const btScalar g = btScalar(0.6180339887);
  btScalar lo = 0, hi = 1;
  btScalar m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
  btScalar f1 = at(m1), f2 = at(m2);
  for (int i = 0; i < 40; ++i) {
    if (btMin(f1, f2) <= reach) return true;
    // Every later point lies between lo and hi.
    if (btMin(f1, f2) - len * (hi - lo) > reach + slack) return false;
    if (f1 < f2) {
      hi = m2, m2 = m1, f2 = f1;
      m1 = hi - g * (hi - lo), f1 = at(m1);
    } else {
      lo = m1, m1 = m2, f1 = f2;
      m2 = lo + g * (hi - lo), f2 = at(m2);
    }
  }
  return btMin(f1, f2) <= reach;
}

}  // namespace

void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
  Impl& m = *static_cast<Dispatcher&>(dispatcher).impl;
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (m.tuning.triggerTest && !pair.m_algorithm && a->getUserIndex() == kEntry &&
      b->getUserIndex() == kEntry) {
    auto* ea = static_cast<PhysicsEntry*>(a->getUserPointer());
    auto* eb = static_cast<PhysicsEntry*>(b->getUserPointer());
    if (ea->trigger || eb->trigger) {
      if (!dispatcher.needsCollision(a, b)) return;
      // Asked with the capsule first; a that is no capsule cannot be decided that way round.
      bool decided = false, touch = false;
      if (a->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
        touch = CapsuleBoxOverlap(a, b, decided);
      if (!decided) touch = CapsuleBoxOverlap(b, a, decided);
      if (decided) {
        if (touch) m.triggerTouches.emplace_back(ea->collider, eb->collider);
        return;
      }
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void PhysicsWorld::ScanContacts() {
  Impl& m = *impl_;
  // Contacts of this step: per manifold its deepest touching point, one per collider
  // pair (the first manifold of a pair wins), sorted by the colliders' ids.
  std::vector<PhysicsPair>& now = m.scanNow;
  now.clear();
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
    now.push_back({a->id(), b->id(), a, b, a->isTrigger || b->isTrigger, point, normalOnB});
  }
  // Trigger pairs the step decided without manifolds (no contact point: trigger hooks
  // take none).
  for (const auto& [ca, cb] : m.triggerTouches) {
    Collider* a = ca;
    Collider* b = cb;
    if (!a || !b || a == b) continue;
    if (a->id() > b->id()) std::swap(a, b);
    now.push_back({a->id(), b->id(), a, b, true, {}, {}});
  }
  m.triggerTouches.clear();
  // Sorted by key, the first of a pair's entries kept (a stable sort, then unique): the
  // keys are sorted with their places as the last key, then the entries taken in turn.
  // The order depends on the keys in their places only: the same keys as at the last
  // step (bricks at rest, racers on the same bricks) take the same order.
  std::vector<Impl::ScanKey>& order = m.scanOrder;
  std::vector<std::pair<unsigned long long, unsigned long long>>& keys = m.scanKeys;
  bool sameKeys = keys.size() == now.size();
  for (size_t k = 0; k < now.size() && sameKeys; ++k)
    sameKeys = keys[k].first == now[k].idA && keys[k].second == now[k].idB;
  if (!sameKeys) {
    keys.clear();
    order.clear();
    for (size_t k = 0; k < now.size(); ++k) {
      keys.emplace_back(now[k].idA, now[k].idB);
      order.push_back({now[k].idA, now[k].idB, k});
    }
    std::sort(order.begin(), order.end(), [](const Impl::ScanKey& x, const Impl::ScanKey& y) {
      if (x.idA != y.idA) return x.idA < y.idA;
      if (x.idB != y.idB) return x.idB < y.idB;
      return x.place < y.place;
    });
  }
  if (sameKeys && m.pairsFromKeys) {
    // The same keys in the same places as at the last step: the same sorted pairs, so
    // none began or ended. Only a pair's trigger flag can differ (a switched flag); the
    // colliders behind an id stay, and a pair's point is only read when it begins.
    size_t j = 0;
    for (const Impl::ScanKey& k : order)
      if (j == 0 || !m.pairs[j - 1].SameKey(now[k.place])) m.pairs[j++].trigger = now[k.place].trigger;
    return;
  }
  std::vector<PhysicsPair>& sorted = m.scanSorted;
  sorted.clear();
  for (const Impl::ScanKey& k : order)
    if (sorted.empty() || !sorted.back().SameKey(now[k.place])) sorted.push_back(now[k.place]);
  std::swap(now, sorted);

  // Both lists are sorted: one merge finds the pairs that began and the trigger pairs
  // that ended, in key order.
  std::vector<PhysicsPair>& entered = m.scanEntered;
  std::vector<PhysicsPair>& left = m.scanLeft;
  entered.clear();
  left.clear();
  size_t i = 0, j = 0;
  while (i < now.size() || j < m.pairs.size()) {
    if (j == m.pairs.size() || (i < now.size() && now[i] < m.pairs[j])) {
      entered.push_back(now[i++]);
    } else if (i == now.size() || m.pairs[j] < now[i]) {
      if (m.pairs[j].trigger) left.push_back(m.pairs[j]);
      ++j;
    } else {
      ++i, ++j;
    }
  }
  std::swap(m.pairs, now);
  m.pairsFromKeys = true;
  if (entered.empty() && left.empty()) return;

  // Hooks run after the step, from lists: hooks may add or destroy colliders. The lists
  // are moved out while they run, so a hook that steps physics again cannot clear them.
  std::vector<PhysicsPair> enteredList = std::move(entered), leftList = std::move(left);
  std::vector<GameObject*> ta = std::move(m.targetsA), tb = std::move(m.targetsB);
  World& world = engine_.world();
  for (const auto& p : enteredList) {
    if (p.trigger) {
      TargetsOf(p.a, ta);
      for (GameObject* o : ta)
        if (Usable(p.b)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerEnter(*p.b); });
      TargetsOf(p.b, tb);
      for (GameObject* o : tb)
        if (Usable(p.a)) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerEnter(*p.a); });
    } else {
      Collision ca{Ref<Collider>(p.b), Ref<GameObject>(p.b->gameObject()), p.b->tag(), p.point, p.normalOnB};
      Collision cb{Ref<Collider>(p.a), Ref<GameObject>(p.a->gameObject()), p.a->tag(), p.point, -p.normalOnB};
      TargetsOf(p.a, ta);
      for (GameObject* o : ta) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnCollisionEnter(ca); });
      TargetsOf(p.b, tb);
      for (GameObject* o : tb) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnCollisionEnter(cb); });
    }
  }
  for (const auto& p : leftList) {
    // A side that went away (destroyed, disabled, hidden) reports no exit.
    if (!Usable(p.a) || !Usable(p.b)) continue;
    TargetsOf(p.a, ta);
    for (GameObject* o : ta) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerExit(*p.b); });
    TargetsOf(p.b, tb);
    for (GameObject* o : tb) world.ForEachBehaviour(o, [&](Behaviour& bh) { bh.OnTriggerExit(*p.a); });
  }
  // Give the storage back for the next step.
  enteredList.clear();
  leftList.clear();
  m.scanEntered = std::move(enteredList);
  m.scanLeft = std::move(leftList);
  m.targetsA = std::move(ta);
  m.targetsB = std::move(tb);
}

}  // namespace isle
