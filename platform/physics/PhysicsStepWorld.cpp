// The step's Bullet world: two per-step passes of Bullet's own, cut to what they do in
// this world (see StepWorld).
#include <cstring>

#include "physics/PhysicsInternal.h"

namespace isle {

namespace {
bool SameBits(const btTransform& a, const btTransform& b) {
  // Bitwise: a pose that only compares equal (a zero's sign) may predict differently.
  return std::memcmp(&a.getBasis(), &b.getBasis(), sizeof(btMatrix3x3)) == 0 &&
         std::memcmp(&a.getOrigin(), &b.getOrigin(), sizeof(btVector3)) == 0;
}
bool AtRest(const btRigidBody& b) {
  return b.getActivationState() == ISLAND_SLEEPING && b.getLinearVelocity() == btVector3(0, 0, 0) &&
         b.getAngularVelocity() == btVector3(0, 0, 0);
}
}  // namespace

// Bullet damps and predicts every body that is not static or kinematic, asleep or not.
// Bullet zeroes a sleeping body's velocities, so damping leaves them as they are and the
// prediction depends on its pose alone: while the pose is the one last predicted at rest
// and the interpolation pose is still that prediction, both are skipped.
void StepWorld::predictUnconstraintMotion(btScalar timeStep) {
  if (!cutPasses) {
    btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
    return;
  }
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject()) continue;
    PhysicsBody* record =
        body->getUserIndex() == kBody ? static_cast<PhysicsBody*>(body->getUserPointer()) : nullptr;
    const bool atRest = record && AtRest(*body);
    if (atRest && record->restKnown && SameBits(body->getWorldTransform(), record->restPose) &&
        SameBits(body->getInterpolationWorldTransform(), record->restPredicted))
      continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    if (record) {
      record->restKnown = atRest;
      if (atRest) {
        record->restPose = body->getWorldTransform();
        record->restPredicted = body->getInterpolationWorldTransform();
      }
    }
  }
}

// Bullet's pass predicts every awake body's motion and adds contacts ahead of the bodies
// whose motion exceeds their continuous-collision threshold; with none set (and no
// predictive contacts left from before) it only sets every hit fraction to 1.
void StepWorld::createPredictiveContacts(btScalar timeStep) {
  bool continuous = m_predictiveManifolds.size() != 0;
  for (int i = 0; i < m_nonStaticRigidBodies.size() && !continuous; ++i)
    continuous = m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0;
  if (!cutPasses || (continuous && getDispatchInfo().m_useContinuous)) {
    btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
    return;
  }
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.f);
}

}  // namespace isle
