// The step's collision algorithm for solid pairs of a capsule and a box-like shape (a
// box, or a brick's hull of eight corners). A racer's capsule stands upright, and most
// of its pairs are the road or a brick under its feet: there the closest points lie
// straight down and are put in closed form. Every other case goes to Bullet's general
// convex algorithm, made the first time it is needed. Both feed the pair's persistent
// manifold the same way: one point per pass when within the manifold's breaking
// threshold, then the manifold's refresh.
#include "physics/PhysicsCapsuleBox.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <new>

#include "physics/PhysicsInternal.h"

namespace isle {

namespace {

// Axes within about 0.8 degrees of world up count as vertical.
constexpr btScalar kUprightCos = btScalar(0.9999);
// How far inside the inner box's footprint the segment end must lie, and how far above
// its top face (m): closer cases are left to the general test.
constexpr btScalar kInset = btScalar(1e-3);
constexpr btScalar kMinGap = btScalar(1e-3);

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                      const btCollisionObjectWrapper* w1, btCollisionAlgorithmCreateFunc* general)
      : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(ci.m_manifold), general_(general) {}

  ~CapsuleBoxAlgorithm() override {
    if (inner_) {
      inner_->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(inner_);
    }
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  // True when the closed form took the pass.
  bool Process(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
               const btDispatcherInfo& info, btManifoldResult* out) {
    if (!manifold_) {
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      ownManifold_ = true;
    }
    const bool capsuleFirst = w0->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* cw = capsuleFirst ? w0 : w1;
    const btCollisionObjectWrapper* bw = capsuleFirst ? w1 : w0;
    btVector3 normal, point;
    btScalar distance = 0;
    const bool closed = cw->getCollisionShape()->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
                        bw->getCollisionShape()->isConvex() &&
                        CapsuleOnBoxContact(*static_cast<const btCapsuleShape*>(cw->getCollisionShape()),
                                            cw->getWorldTransform(),
                                            *static_cast<const btConvexShape*>(bw->getCollisionShape()),
                                            bw->getWorldTransform(), normal, point, distance);
    if (closed) {
      out->setPersistentManifold(manifold_);
      if (distance <= manifold_->getContactBreakingThreshold()) {
        // The result takes the normal on the second object and the point on it.
        if (capsuleFirst)
          out->addContactPoint(normal, point, distance);
        else
          out->addContactPoint(-normal, point + normal * distance, distance);
      }
    } else {
      if (!inner_) {
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 0);
        ci.m_manifold = manifold_;  // shared: the inner algorithm neither refreshes nor frees it
        inner_ = general_->CreateCollisionAlgorithm(ci, w0, w1);
      }
      inner_->processCollision(w0, w1, info, out);
    }
    if (ownManifold_) out->refreshContactPoints();
    return closed;
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    Process(w0, w1, info, out);
  }

  // The world steps with discrete dispatch; a time of impact is only asked for with
  // continuous dispatch, and then the general algorithm answers once it exists.
  btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                 btManifoldResult* out) override {
    return inner_ ? inner_->calculateTimeOfImpact(a, b, info, out) : btScalar(1);
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_;
  bool ownManifold_ = false;
  btCollisionAlgorithmCreateFunc* general_;  // Bullet's convex algorithm for this pair of shape types
  btCollisionAlgorithm* inner_ = nullptr;
};

// The dispatcher's pool holds blocks the size of its largest algorithm; ours must fit.
static_assert(sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

struct CapsuleBoxCreateFunc : btCollisionAlgorithmCreateFunc {
  explicit CapsuleBoxCreateFunc(btCollisionAlgorithmCreateFunc* g) : general(g) {}
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (mem) CapsuleBoxAlgorithm(ci, w0, w1, general);
  }
  btCollisionAlgorithmCreateFunc* general;
};

}  // namespace

bool CapsuleOnBoxContact(const btCapsuleShape& capsule, const btTransform& capsulePose,
                         const btConvexShape& box, const btTransform& boxPose, btVector3& normal,
                         btVector3& point, btScalar& distance) {
  btVector3 half;
  if (!InnerBox(&box, half)) return false;
  const int up = capsule.getUpAxis();
  if (btFabs(capsulePose.getBasis()[1][up]) < kUprightCos) return false;
  // The box's axis nearest to world up: row 1 of its basis holds the axes' heights.
  const btMatrix3x3& basis = boxPose.getBasis();
  const btVector3 heights = basis.getRow(1);
  const int k = heights.absolute().maxAxis();
  if (btFabs(heights[k]) < kUprightCos) return false;
  const btScalar sign = heights[k] > 0 ? btScalar(1) : btScalar(-1);
  // The segment's ends in the box's frame; the lower one along the top axis.
  btVector3 end(0, 0, 0);
  end[up] = capsule.getHalfHeight();
  const btTransform toBox = boxPose.inverseTimes(capsulePose);
  const btVector3 e0 = toBox * end, e1 = toBox * -end;
  const btVector3& low = e0[k] * sign <= e1[k] * sign ? e0 : e1;
  const btScalar gap = low[k] * sign - half[k];
  if (!(gap > kMinGap)) return false;
  for (int i = 0; i < 3; ++i)
    if (i != k && !(btFabs(low[i]) < half[i] - kInset)) return false;
  distance = gap - capsule.getMargin() - box.getMargin();
  btVector3 onBox = low;
  onBox[k] = sign * (half[k] + box.getMargin());
  point = boxPose * onBox;
  normal = basis.getColumn(k) * sign;
  return true;
}

void RegisterCapsuleBox(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config,
                        std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>>& funcs) {
  const int pairs[4][2] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                           {BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE},
                           {CAPSULE_SHAPE_PROXYTYPE, CONVEX_HULL_SHAPE_PROXYTYPE},
                           {CONVEX_HULL_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE}};
  for (const auto& p : pairs) {
    funcs.push_back(
        std::make_unique<CapsuleBoxCreateFunc>(config.getCollisionAlgorithmCreateFunc(p[0], p[1])));
    dispatcher.registerCollisionCreateFunc(p[0], p[1], funcs.back().get());
  }
}

namespace {

CapsuleBoxContactPoint FirstPoint(const btPersistentManifold* m, bool boxFirst) {
  CapsuleBoxContactPoint r;
  r.points = m ? m->getNumContacts() : 0;
  if (!r.points) return r;
  const btManifoldPoint& p = m->getContactPoint(0);
  r.distance = p.getDistance();
  r.normal = FromBt(boxFirst ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
  r.point = FromBt(boxFirst ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
  return r;
}

}  // namespace

CapsuleBoxComparison CompareCapsuleBoxContact(const CapsuleBoxCase& c) {
  btCapsuleShape capsule(c.radius, c.height);
  const btVector3 half = ToBt(c.boxHalfExtents);
  btBoxShape boxShape(half);
  btConvexHullShape hullShape;
  if (c.hull) {
    const btVector3 inner = half - btVector3(1, 1, 1) * hullShape.getMargin();
    for (int i = 0; i < 8; ++i)
      hullShape.addPoint(btVector3(i & 1 ? inner.x() : -inner.x(), i & 2 ? inner.y() : -inner.y(),
                                   i & 4 ? inner.z() : -inner.z()),
                         i == 7);
  }
  btCollisionObject capObj, boxObj;
  capObj.setCollisionShape(&capsule);
  capObj.setWorldTransform(btTransform(ToBt(c.capsuleRotation), ToBt(c.capsulePosition)));
  boxObj.setCollisionShape(c.hull ? static_cast<btCollisionShape*>(&hullShape) : &boxShape);
  boxObj.setWorldTransform(btTransform(ToBt(c.boxRotation), ToBt(c.boxPosition)));
  btCollisionObjectWrapper capWrap(nullptr, &capsule, &capObj, capObj.getWorldTransform(), -1, -1);
  btCollisionObjectWrapper boxWrap(nullptr, boxObj.getCollisionShape(), &boxObj, boxObj.getWorldTransform(),
                                   -1, -1);
  const btCollisionObjectWrapper* w0 = c.boxFirst ? &boxWrap : &capWrap;
  const btCollisionObjectWrapper* w1 = c.boxFirst ? &capWrap : &boxWrap;

  btDefaultCollisionConfiguration config;
  btDispatcherInfo info;
  CapsuleBoxComparison out;
  {
    btCollisionDispatcher dispatcher(&config);
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> funcs;
    RegisterCapsuleBox(dispatcher, config, funcs);
    btCollisionAlgorithm* algo = dispatcher.findAlgorithm(w0, w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(w0, w1);
    out.closedForm = static_cast<CapsuleBoxAlgorithm*>(algo)->Process(w0, w1, info, &result);
    out.fast = FirstPoint(result.getPersistentManifold(), c.boxFirst);
    algo->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algo);
  }
  {
    btCollisionDispatcher dispatcher(&config);
    btCollisionAlgorithm* algo = dispatcher.findAlgorithm(w0, w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(w0, w1);
    algo->processCollision(w0, w1, info, &result);
    out.general = FirstPoint(result.getPersistentManifold(), c.boxFirst);
    algo->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algo);
  }
  return out;
}

}  // namespace isle
