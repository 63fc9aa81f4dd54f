// Space conventions: left-handed, y up, positive yaw turns +z towards +x, Euler
// angles applied z then x then y, and looking along a direction.
#include <gtest/gtest.h>

#include "platform/Math.h"

namespace isle {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathTest, PositiveYawTurnsForwardTowardsRight) {
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::right(), Vector3::back());
  ExpectNear(Quaternion::Euler(0, 30, 0) * Vector3::forward(), {0.5f, 0, 0.8660254f});
  // Left-handed: a positive turn about x tips forward down, about z tips right up.
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up());
  ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
}

TEST(MathTest, EulerIsAppliedZThenXThenY) {
  Quaternion q = Quaternion::Euler(30, 40, 50);
  Quaternion composed =
      Quaternion::Euler(0, 40, 0) * Quaternion::Euler(30, 0, 0) * Quaternion::Euler(0, 0, 50);
  for (Vector3 v : {Vector3::forward(), Vector3::up(), Vector3::right()}) ExpectNear(q * v, composed * v);
}

TEST(MathTest, EulerAnglesRoundTripWithinZeroTo360) {
  const Vector3 cases[] = {{0, 0, 0},    {10, 20, 30},  {350, 10, 200}, {45, 270, 0},
                           {80, 359, 1}, {300, 0, 180}, {0, 180, 0},    {89, 45, 45}};
  for (Vector3 e : cases) {
    SCOPED_TRACE(e.ToString());
    Vector3 back = Quaternion::Euler(e).eulerAngles();
    for (float c : {back.x, back.y, back.z}) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 360.0f);
    }
    // Same rotation (the angles themselves may differ by an equivalent triple).
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(back), Quaternion::Euler(e)), 0, 0.05f);
  }
  ExpectNear(Quaternion::Euler(10, 20, 30).eulerAngles(), {10, 20, 30}, 1e-3f);
  ExpectNear(Quaternion::Euler(-10, -20, 0).eulerAngles(), {350, 340, 0}, 1e-3f);
}

TEST(MathTest, LookRotationLooksAlongTheDirectionWithTheWorldsUp) {
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, -1, 0.001f}};
  for (Vector3 d : dirs) {
    SCOPED_TRACE(d.ToString());
    Quaternion q = Quaternion::LookRotation(d);
    ExpectNear(q * Vector3::forward(), d.normalized(), 1e-3f);
    Vector3 right = q * Vector3::right();
    EXPECT_NEAR(right.y, 0, 1e-3f);  // no roll: right stays level
    EXPECT_GE((q * Vector3::up()).y, -1e-4f);
  }
  // Looking along +x is a yaw of 90.
  ExpectNear(Quaternion::LookRotation(Vector3::right()).eulerAngles(), {0, 90, 0}, 1e-3f);
  // Straight up or a zero vector still give a valid rotation.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up(), 1e-3f);
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(MathTest, DeltaAngleIsTheShortestSignedTurn) {
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
}

}  // namespace
}  // namespace isle
