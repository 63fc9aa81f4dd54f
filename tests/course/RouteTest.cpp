// Waypoint routes and the follower: cached positions and distances, wrapping,
// straight and smooth interpolation, and a follower moving at its speed.
#include <gtest/gtest.h>

#include <cmath>

#include "course/Fllow.h"
#include "course/LoopRoute.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// A square loop of side 10 (length 40): waypoints (0,0,0) (10,0,0) (10,0,10) (0,0,10).
std::string SquareScene(bool smooth, float speed) {
  // The follower refers to the route by id 5 and the route to its waypoints by ids 1 to 4. Ball
  // starts at (50, 3, 50), well off the loop, so a position on the loop can only come from
  // following it.
  return R"({"objects": [
    {"name": "W0", "id": 1, "pos": [0, 0, 0]},
    {"name": "W1", "id": 2, "pos": [10, 0, 0]},
    {"name": "W2", "id": 3, "pos": [10, 0, 10]},
    {"name": "W3", "id": 4, "pos": [0, 0, 10]},
    {"name": "Route", "id": 5, "components": [{"type": "LoopRoute", "smoothRoute": )" +
         std::string(smooth ? "true" : "false") +
         R"(, "waypointList": [{"ref": 1}, {"ref": 2}, {"ref": 3}, {"ref": 4}]}]},
    {"name": "Ball", "pos": [50, 3, 50], "components": [{"type": "Fllow", "route": {"ref": 5}, "speed": )" +
         std::to_string(speed) + R"(}]}
  ]})";
}

// The tolerance applies to each axis separately, not to the distance between the points.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

struct RouteFixture : ::testing::Test {
  test::TestEngine engine;
  // A failed load is reported with EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value. Callers therefore check the returned route before using it.
  LoopRoute* Load(bool smooth, float speed = 0) {
    EXPECT_TRUE(engine.LoadSceneText(SquareScene(smooth, speed)));
    auto* go = engine->world().Find("Route");
    return go ? go->GetComponent<LoopRoute>() : nullptr;
  }
};

TEST_F(RouteFixture, CachesPointsAndDistancesIncludingTheClosingSegment) {
  LoopRoute* route = Load(false);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->numPoints, 4);
  // Four waypoints give five entries: the first is repeated at the end, so the side from (0, 0,
  // 10) back to the origin is stored like the others and the last distance is the whole loop, 40.
  // The sizes are asserted because the lines below index up to 4.
  ASSERT_EQ(route->points.size(), 5u);
  ASSERT_EQ(route->distances.size(), 5u);
  const float expected[] = {0, 10, 20, 30, 40};
  for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(route->distances[k], expected[k]) << k;
  EXPECT_EQ(route->points[4], route->points[0]);
  EXPECT_EQ(route->points[2], Vector3(10, 0, 10));
  EXPECT_FLOAT_EQ(route->Length(), 0);  // known only from the first query
  // Called only for its effect on Length(); the position is not used.
  route->GetRoutePosition(1);
  EXPECT_FLOAT_EQ(route->Length(), 40);
}

TEST_F(RouteFixture, StraightRoutePositionsWrapAndHitWaypointsExactly) {
  LoopRoute* route = Load(false);
  ASSERT_NE(route, nullptr);
  // Distances outside 0 to 40 are brought back by whole loops: -5 becomes 35, five units past the
  // waypoint at 30, which gives (0, 0, 5), and 45 becomes 5. The multiples of 40, negative ones
  // too, all land on waypoint 0.
  struct Case {
    float dist;
    Vector3 expected;
  } cases[] = {
      {0, {0, 0, 0}},   {40, {0, 0, 0}},   {80, {0, 0, 0}},  {-40, {0, 0, 0}},
      {10, {10, 0, 0}}, {20, {10, 0, 10}}, {30, {0, 0, 10}}, {5, {5, 0, 0}},
      {15, {10, 0, 5}}, {-5, {0, 0, 5}},   {45, {5, 0, 0}},  {39.5f, {0, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dist);
    ExpectNear(route->GetRoutePosition(c.dist), c.expected, 1e-3f);
  }
  // Exactly on the waypoints, not merely close.
  EXPECT_EQ(route->GetRoutePosition(0), Vector3(0, 0, 0));
  EXPECT_EQ(route->GetRoutePosition(20), Vector3(10, 0, 10));
}

TEST_F(RouteFixture, SmoothRoutePassesThroughEveryWaypointAndBulgesBetween) {
  LoopRoute* route = Load(true);
  ASSERT_NE(route, nullptr);
  ExpectNear(route->GetRoutePosition(0), {0, 0, 0});
  ExpectNear(route->GetRoutePosition(10), {10, 0, 0});
  ExpectNear(route->GetRoutePosition(20), {10, 0, 10});
  ExpectNear(route->GetRoutePosition(30), {0, 0, 10});
  ExpectNear(route->GetRoutePosition(40), {0, 0, 0});
  // Halfway along the first side the spline swings outside the square (z < 0).
  Vector3 mid = route->GetRoutePosition(5);
  // With the neighbours (0, 0, 10) and (10, 0, 10), the spline at its half gives x = (9 * 10 - 10)
  // / 16 = 5 and z = (-10 - 10) / 16 = -1.25.
  EXPECT_NEAR(mid.x, 5, 1e-3f);
  EXPECT_LT(mid.z, -0.5f);
  // Just below the length: on the closing segment, near waypoint 0, coming from +z.
  Vector3 end = route->GetRoutePosition(39.9f);
  // The spline at 0.99 of the closing side gives about (-0.05, 0, 0.05). The curve also swings out
  // here, so x is only held near 0, while z must still be positive.
  EXPECT_NEAR(end.x, 0, 0.2f);
  EXPECT_GT(end.z, 0);
  EXPECT_LT(end.z, 0.5f);
}

TEST(RouteMath, CatmullRomMatchesItsPolynomial) {
  Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 2, 1}, p3{4, 0, 1};
  for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    // The uniform Catmull-Rom form written out in powers of t. At t = 0 it reduces to p1 and at t
    // = 1 to p2, so the curve runs between the two middle points and the outer ones only shape it.
    Vector3 want = (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * (t * t) +
                    (p1 * 3 - p0 - p2 * 3 + p3) * (t * t * t)) *
                   0.5f;
    ExpectNear(BaseRoute::CatmullRom(p0, p1, p2, p3, t), want);
  }
}

TEST_F(RouteFixture, RoutePointDirectionRunsAlongTheLoop) {
  LoopRoute* route = Load(false);
  ASSERT_NE(route, nullptr);
  auto p = route->GetRoutePoint(2);
  ExpectNear(p.direction, {1, 0, 0});
  p = route->GetRoutePoint(12);
  ExpectNear(p.direction, {0, 0, 1});
  p = route->GetRoutePoint(-8);  // = 32, third side runs towards -x
  // Distance 32 is two units past the last waypoint, on the closing side from (0, 0, 10) to the
  // origin, hence -z.
  ExpectNear(p.direction, {0, 0, -1});
}

TEST_F(RouteFixture, FollowerMovesAtItsSpeedAndFacesTheWayOfTravel) {
  Load(false, 6);
  GameObject* ball = engine->world().Find("Ball");
  ASSERT_NE(ball, nullptr);
  auto* follow = ball->GetComponent<Fllow>();
  ASSERT_NE(follow, nullptr);
  engine->RunFrames(60);  // one second at 6 units per second
  EXPECT_NEAR(follow->Distance(), 6, 1e-3f);
  ExpectNear(ball->transform().position(), {6, 0, 0}, 1e-3f);
  ExpectNear(ball->transform().forward(), {1, 0, 0}, 1e-3f);
  // 180 frames have run by now: 18 units are the 10 of the first side and 8 along the second.
  engine->RunFrames(120);  // 18 units: on the second side
  ExpectNear(ball->transform().position(), {10, 0, 8}, 1e-2f);
  ExpectNear(ball->transform().forward(), {0, 0, 1}, 1e-3f);
  engine->RunFrames(300);  // 48 units: wrapped once, 8 along the first side
  // Distance() keeps the total travelled and does not wrap at 40; only the position does. The
  // tolerance is wider than after the first second because rounding adds up over the frames.
  EXPECT_NEAR(follow->Distance(), 48, 1e-2f);
  ExpectNear(ball->transform().position(), {8, 0, 0}, 1e-2f);
}

TEST_F(RouteFixture, FollowerWithSpeedZeroStaysAtWaypointZeroFacingAlongTheLoop) {
  Load(true, 0);
  GameObject* ball = engine->world().Find("Ball");
  ASSERT_NE(ball, nullptr);
  engine->RunFrames(10);
  // Even at speed 0 the follower is placed on the route, as it started at (50, 3, 50).
  ExpectNear(ball->transform().position(), {0, 0, 0});
  Vector3 f = ball->transform().forward();
  // The spline's tangent at waypoint 0 points along (10, 0, -10), from the last waypoint to the
  // second, so x is about 0.71 and not 1.
  EXPECT_GT(f.x, 0.5f);  // heading off along the first side
}

TEST(RouteFailures, TooFewWaypointsLogsOnceAndStaysPut) {
  test::TestEngine engine;
  LogCapture log;
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "W0", "id": 1, "pos": [1, 0, 0]},
    {"name": "Lonely", "id": 2, "pos": [3, 0, 4],
     "components": [{"type": "LoopRoute", "waypointList": [{"ref": 1}]}]},
    {"name": "Ball", "components": [{"type": "Fllow", "route": {"ref": 2}, "speed": 3}]},
    {"name": "Idle", "pos": [7, 0, 7], "components": [{"type": "Fllow", "speed": 3}]}
  ]})"));
  engine->RunFrames(5);
  // With a single waypoint the route answers with its own object's position, (3, 0, 4), and not
  // with the waypoint at (1, 0, 0). Idle, which names no route, is left where it was.
  EXPECT_EQ(engine->world().Find("Ball")->transform().position(), Vector3(3, 0, 4));
  EXPECT_EQ(engine->world().Find("Idle")->transform().position(), Vector3(7, 0, 7));
  // Five frames have run, so a message repeated on each frame would push these counts above one.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(RouteFixture, VisualisationClosesTheLoop) {
  LoopRoute* route = Load(false);
  auto lines = route->VisualisationLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back().second, Vector3(0, 0, 0));
  // The flag is changed on the loaded route, and the next call must follow it without a reload. A
  // smooth route is drawn as many short pieces, yet still has to end on waypoint 0.
  route->smoothRoute = true;
  lines = route->VisualisationLines();
  EXPECT_GT(lines.size(), 50u);
  EXPECT_EQ(lines.back().second, Vector3(0, 0, 0));
}

}  // namespace
}  // namespace isle
