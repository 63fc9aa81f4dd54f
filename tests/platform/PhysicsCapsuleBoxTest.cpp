// The closed-form contact of an upright capsule standing over a box: where it takes the
// case, its contact (distance, normal, point) is the one Bullet's general convex test
// finds; everywhere else it hands the case over and the answer is Bullet's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/PhysicsCapsuleBox.h"

namespace isle {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct Row {
  std::string name;
  CapsuleBoxCase c;
  bool closedForm;  // the closed form should take it
  bool touching;    // a contact point is expected
};

// A road slab 4 x 1 x 4 m with its top at y = 0.5 (inner box 0.04 m smaller each way),
// and a capsule of radius 0.5 with segment ends 0.5 m either side of its centre.
CapsuleBoxCase On(Vector3 capsuleAt) {
  CapsuleBoxCase c;
  c.boxHalfExtents = {2, 0.5f, 2};
  c.capsulePosition = capsuleAt;
  return c;
}

TEST(PhysicsCapsuleBox, ClosedFormMatchesBulletWhereItTakesTheCaseAndDefersElsewhere) {
  std::vector<Row> rows;
  rows.push_back({"centre, sunk 1 cm", On({0, 1.49f, 0}), true, true});
  rows.push_back({"centre, 1 cm above", On({0.3f, 1.51f, -0.7f}), true, true});
  rows.push_back({"far above", On({0, 3, 0}), true, false});
  rows.push_back({"near an edge, inside the footprint", On({1.9f, 1.495f, -1.85f}), true, true});
  rows.push_back({"over the rounded edge", On({1.99f, 1.49f, 0}), false, true});
  rows.push_back({"off the side", On({2.45f, 0.5f, 0}), false, true});
  rows.push_back({"segment end inside the box", On({0, 0.6f, 0}), false, true});
  {
    CapsuleBoxCase c = On({0.2f, 1.49f, 0.1f});
    c.boxFirst = true;
    rows.push_back({"centre, box first", c, true, true});
  }
  {
    CapsuleBoxCase c = On({0.4f, 1.49f + 0.4f * 0.1763f, 0});
    c.boxRotation = Quaternion::Euler(0, 0, 10);
    rows.push_back({"tilted box", c, false, true});
  }
  {
    CapsuleBoxCase c = On({0.5f, 1.48f, 0.5f});
    c.capsuleRotation = Quaternion::Euler(20, 0, 0);
    rows.push_back({"tilted capsule", c, false, true});
  }
  {
    CapsuleBoxCase c = On({1, 1.49f, 0.5f});
    c.boxRotation = Quaternion::Euler(0, 35, 0);
    rows.push_back({"box turned about up", c, true, true});
  }
  {
    CapsuleBoxCase c = On({0.3f, 1.48f, 0});
    c.boxHalfExtents = {0.5f, 2, 2};
    c.boxRotation = Quaternion::Euler(0, 0, 90);  // its x axis now points down
    c.boxFirst = true;
    rows.push_back({"box lying on its side", c, true, true});
  }
  {
    CapsuleBoxCase c = On({0.05f, 0.15f + 1 - 0.005f, 0.02f});
    c.boxHalfExtents = {0.3f, 0.15f, 0.2f};
    c.hull = true;
    rows.push_back({"brick hull", c, true, true});
    c.boxRotation = Quaternion::Euler(15, 0, 0);
    rows.push_back({"tilted brick hull", c, false, true});
  }

  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const CapsuleBoxComparison got = CompareCapsuleBoxContact(r.c);
    EXPECT_EQ(got.closedForm, r.closedForm);
    ASSERT_EQ(got.general.points > 0, r.touching);
    ASSERT_EQ(got.fast.points, got.general.points);
    if (!r.touching) continue;
    // Deferred cases run Bullet's own test, so they agree to the last bit.
    const float tol = r.closedForm ? 1e-4f : 1e-6f;
    EXPECT_NEAR(got.fast.distance, got.general.distance, tol);
    ExpectNear(got.fast.normal, got.general.normal, tol, "normal");
    ExpectNear(got.fast.point, got.general.point, tol, "point");
  }
}

// The figures themselves, for one plain case: distance is the segment end's height less
// the radius less the top face's height, the point on the top face under the end.
TEST(PhysicsCapsuleBox, StandingContactIsStraightDown) {
  const CapsuleBoxComparison got = CompareCapsuleBoxContact(On({0.7f, 1.48f, -0.4f}));
  ASSERT_TRUE(got.closedForm);
  ASSERT_EQ(got.fast.points, 1);
  EXPECT_NEAR(got.fast.distance, 0.98f - 0.5f - 0.5f, 1e-5f);
  ExpectNear(got.fast.normal, {0, 1, 0}, 1e-6f, "normal");
  ExpectNear(got.fast.point, {0.7f, 0.5f, -0.4f}, 1e-5f, "point");
}

}  // namespace
}  // namespace isle
