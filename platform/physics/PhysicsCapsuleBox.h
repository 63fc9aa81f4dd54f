#pragma once
// A look at the step's capsule-box contacts from outside the physics files: one pass of
// the narrow phase for a capsule and a box (or a box's eight-corner hull), once through
// the closed-form capsule-box algorithm and once through Bullet's general convex one,
// so the two can be compared. Used by tests and when looking into contact differences.
#include "platform/Math.h"

namespace isle {

// A capsule and a box placed in the world. The capsule's axis is its local y; its
// height is between the centres of its end spheres (m), its radius in m.
struct CapsuleBoxCase {
  float radius = 0.5f;
  float height = 1.0f;
  Vector3 capsulePosition;
  Quaternion capsuleRotation;
  Vector3 boxHalfExtents{1, 1, 1};  // m, margin included
  Vector3 boxPosition;
  Quaternion boxRotation;
  bool hull = false;      // the box as a hull of its eight corners (the bricks' shape)
  bool boxFirst = false;  // the box is the pair's first object
};

// The first contact point of a pass, as seen from the box.
struct CapsuleBoxContactPoint {
  int points = 0;      // contact points in the manifold after the pass
  float distance = 0;  // m, negative when overlapping
  Vector3 normal;      // on the box, towards the capsule
  Vector3 point;       // on the box's surface
};

struct CapsuleBoxComparison {
  bool closedForm = false;  // the closed form took the case (else it went to Bullet's)
  CapsuleBoxContactPoint fast, general;
};

// Runs one pass of each way on fresh manifolds.
CapsuleBoxComparison CompareCapsuleBoxContact(const CapsuleBoxCase& c);

}  // namespace isle
