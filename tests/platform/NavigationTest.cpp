// Navigation against real Recast and Detour: paths under area masks, agents that
// walk around a closed area and through it once its bit is set, agents that follow
// objects moved by code, robots that fall over floorless lanes, avoidance (of stopped
// agents too), destinations set again unchanged, and walkers coasting between steering
// steps.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Collider.h"
#include "platform/Layers.h"
#include "platform/NavMeshAgent.h"
#include "platform/NavMeshSurface.h"
#include "platform/Navigation.h"
#include "platform/Rigidbody.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

constexpr int kRoad = 31;
constexpr int kShortcut = 4;
constexpr unsigned kRoadBit = 1u << kRoad;
constexpr unsigned kShortcutBit = 1u << kShortcut;

void Surface(const std::string& name, Vector3 center, Vector3 size, int area) {
  GameObject* g = scene::Create(name);
  g->transform().setPosition(center);
  auto* s = g->AddComponent<NavMeshSurface>();
  s->size = size;
  s->center = {0, -size.y * 0.5f, 0};  // top face at the object's height
  s->area = area;
}

// Road around a shortcut: from the south pad to the north pad straight through the
// shortcut (area 4) is 20 m; around it along the east road about 24 m.
void RingAroundShortcut() {
  Surface("South", {0, 0, 0}, {8, 0.2f, 6}, kRoad);
  Surface("North", {0, 0, 20}, {8, 0.2f, 6}, kRoad);
  Surface("East", {7, 0, 10}, {6, 0.2f, 26}, kRoad);
  Surface("Shortcut", {0, 0, 10}, {8, 0.2f, 14}, kShortcut);
}

NavMeshAgent* Agent(const std::string& name, Vector3 pos, unsigned mask) {
  GameObject* g = scene::Create(name);
  g->transform().setPosition(pos);
  auto* a = g->AddComponent<NavMeshAgent>();
  a->speed = 5;
  a->acceleration = 20;
  a->angularSpeed = 720;
  a->areaMask = mask;
  return a;
}

// Walks until the agent is within 0.5 m of goal (x and z); the widest |x| seen.
bool WalkTo(test::TestEngine& te, NavMeshAgent* a, Vector3 goal, float* maxAbsX, int maxFrames = 900) {
  *maxAbsX = 0;
  return te.RunUntil(
      [&] {
        Vector3 p = a->transform()->position();
        *maxAbsX = std::max(*maxAbsX, std::fabs(p.x));
        float dx = p.x - goal.x, dz = p.z - goal.z;
        return dx * dx + dz * dz < 0.25f;
      },
      maxFrames);
}

TEST(Navigation, PathsFollowTheAreaMask) {
  test::TestEngine te;
  RingAroundShortcut();
  ASSERT_TRUE(te->navigation().Build());
  auto length = [](const NavMeshPath& p) {
    float d = 0;
    for (size_t i = 1; i < p.corners.size(); ++i) d += Vector3::Distance(p.corners[i - 1], p.corners[i]);
    return d;
  };
  NavMeshPath around, through, none;
  ASSERT_TRUE(te->navigation().CalculatePath({0, 0, 0}, {0, 0, 20}, kRoadBit, around));
  ASSERT_TRUE(te->navigation().CalculatePath({0, 0, 0}, {0, 0, 20}, kRoadBit | kShortcutBit, through));
  EXPECT_EQ(around.status, NavMeshPathStatus::PathComplete);
  EXPECT_GT(length(around), 23.0f);  // round the shortcut's corners
  EXPECT_NEAR(length(through), 20.0f, 0.5f);
  // A mask without any area of the mesh finds nothing.
  EXPECT_FALSE(te->navigation().CalculatePath({0, 0, 0}, {0, 0, 20}, 1u << 7, none));
  EXPECT_EQ(none.status, NavMeshPathStatus::PathInvalid);
}

TEST(Navigation, AgentGoesAroundAClosedAreaAndThroughItOnceOpened) {
  test::TestEngine te;
  RingAroundShortcut();
  ASSERT_TRUE(te->navigation().Build());
  const Vector3 goal{0, 0, 20};
  NavMeshAgent* a = Agent("Robot", {0, 0, 0}, kRoadBit);
  ASSERT_TRUE(a->SetDestination(goal));
  float maxX = 0;
  ASSERT_TRUE(WalkTo(te, a, goal, &maxX));
  EXPECT_GT(maxX, 4.0f);                                // took the east road
  EXPECT_FLOAT_EQ(a->transform()->position().y, 0.0f);  // height is not the agent's

  // Put back at the start by code: the agent follows its object.
  a->transform()->setPosition({0, 0, 0});
  te->RunFrames(1);
  a->areaMask |= kShortcutBit;
  a->ResetPath();
  NavMeshPath path;
  ASSERT_TRUE(a->CalculatePath(goal, path));
  ASSERT_TRUE(a->SetPath(path));
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), 20.0f, 1.0f);
  ASSERT_TRUE(WalkTo(te, a, goal, &maxX, 400));
  EXPECT_LT(maxX, 2.0f);  // straight through the shortcut
}

TEST(Navigation, DestinationInAClosedAreaIsTheNearestOpenPointUntilTheAreaOpens) {
  test::TestEngine te;
  RingAroundShortcut();
  ASSERT_TRUE(te->navigation().Build());
  const Vector3 goal{3, 0, 10};  // on the shortcut, a metre from the east road
  NavMeshAgent* a = Agent("Robot", {7, 0, 0}, kRoadBit);
  ASSERT_TRUE(a->SetDestination(goal));
  te->RunFrames(300);
  EXPECT_GT(a->transform()->position().x, 3.9f);  // at the road's edge, short of the goal
  EXPECT_NEAR(a->transform()->position().z, 10.0f, 0.5f);
  // The same destination once the shortcut is open: onto it.
  a->areaMask |= kShortcutBit;
  te->RunFrames(1);
  ASSERT_TRUE(a->SetDestination(goal));
  float maxX = 0;
  EXPECT_TRUE(WalkTo(te, a, goal, &maxX, 300));
}

TEST(Navigation, StoppedAgentKeepsItsPathAndFollowsScriptedMoves) {
  test::TestEngine te;
  RingAroundShortcut();
  ASSERT_TRUE(te->navigation().Build());
  NavMeshAgent* a = Agent("Robot", {7, 0, 0}, kRoadBit);
  ASSERT_TRUE(a->SetDestination({7, 0, 20}));
  te->RunFrames(30);
  a->isStopped = true;
  te->RunFrames(1);
  Vector3 held = a->transform()->position();
  te->RunFrames(30);
  EXPECT_EQ(a->transform()->position(), held);
  // A scripted walk while stopped (the robot's brick run) moves the agent along.
  for (int i = 0; i < 30; ++i) {
    a->transform()->setPosition(a->transform()->position() + Vector3{0.02f, 0, 0});
    te->RunFrames(1);
  }
  a->isStopped = false;
  float maxX = 0;
  ASSERT_TRUE(WalkTo(te, a, {7, 0, 20}, &maxX));
  EXPECT_TRUE(a->hasPath() || a->remainingDistance() < 0.6f);
}

TEST(Navigation, RobotOverAFloorlessLaneFalls) {
  test::TestEngine te;
  // Walkable all the way, but the physical floor ends at z = 3.
  Surface("Lane", {0, 0, 13}, {4, 0.2f, 32}, kRoad);
  GameObject* floor = scene::Create("Floor");
  floor->layer = Layers::Road;
  floor->transform().setPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {4, 1, 6};
  ASSERT_TRUE(te->navigation().Build());

  NavMeshAgent* a = Agent("Robot", {0, 0, 0}, kRoadBit);
  GameObject* robot = a->gameObject();
  robot->layer = Layers::Role;
  robot->AddComponent<CapsuleCollider>();
  robot->AddComponent<Rigidbody>()->FreezeRotation(true);
  ASSERT_TRUE(a->SetDestination({0, 0, 27}));
  te->RunFrames(20);
  EXPECT_NEAR(robot->transform().position().y, 0.0f, 0.05f);  // held by the floor
  te->RunFrames(100);
  EXPECT_GT(robot->transform().position().z, 6.0f);   // walked on along the lane
  EXPECT_LT(robot->transform().position().y, -1.0f);  // and fell
}

TEST(Navigation, AgentsAvoidEachOther) {
  test::TestEngine te;
  Surface("Lane", {0, 0, 0}, {6, 0.2f, 30}, kRoad);
  ASSERT_TRUE(te->navigation().Build());
  NavMeshAgent* a = Agent("A", {0, 0, -12}, kRoadBit);
  NavMeshAgent* b = Agent("B", {0, 0, 12}, kRoadBit);
  a->SetDestination({0, 0, 12});
  b->SetDestination({0, 0, -12});
  float closest = 1e9f;
  for (int i = 0; i < 400; ++i) {
    te->RunFrames(1);
    closest = std::min(closest, Vector3::Distance(a->transform()->position(), b->transform()->position()));
  }
  EXPECT_GT(closest, 0.7f);  // radii 0.5 each: they pass, not through each other
  EXPECT_GT(a->transform()->position().z, 10.0f);
  EXPECT_LT(b->transform()->position().z, -10.0f);
}

// Between steering steps walkers coast along the mesh: round an L of 4 m lanes they
// move on every frame at their speed and stay on the lanes, steering on every frame or
// on one in three alike.
TEST(Navigation, WalkersCoastAlongTheMeshBetweenSteeringSteps) {
  for (int every : {1, 3}) {
    SCOPED_TRACE(every);
    test::TestEngine te;
    te->navigation().tuning.steerEvery = every;
    Surface("South", {0, 0, -5}, {4, 0.2f, 24}, kRoad);  // x -2..2, z -17..7
    Surface("East", {8, 0, 5}, {16, 0.2f, 4}, kRoad);    // x 0..16, z 3..7
    ASSERT_TRUE(te->navigation().Build());
    NavMeshAgent* a = Agent("A", {0, 0, -14}, kRoadBit);
    a->SetDestination({14, 0, 5});
    Vector3 last = a->transform()->position();
    int frames = 0, still = 0;
    bool arrived = false;
    for (; frames < 600 && !arrived; ++frames) {
      te->RunFrames(1);
      const Vector3 p = a->transform()->position();
      const bool onSouth = std::fabs(p.x) <= 2.0f && p.z >= -17.0f && p.z <= 7.0f;
      const bool onEast = p.x >= 0.0f && p.x <= 16.0f && p.z >= 3.0f && p.z <= 7.0f;
      ASSERT_TRUE(onSouth || onEast) << "frame " << frames << " at " << p.x << ", " << p.z;
      const float step = Vector3::Distance(p, last);
      EXPECT_LE(step, a->speed / 60.0f * 1.05f) << "frame " << frames;
      if (frames > 30 && step < 1e-4f) ++still;
      last = p;
      arrived = Vector3::Distance(p, {14, p.y, 5}) < 0.5f;
    }
    EXPECT_TRUE(arrived);
    EXPECT_LT(frames, 60 * 8);  // about 26 m at 5 m/s
    EXPECT_EQ(still, 0) << "frames without a move while walking";
  }
}

// A corridor taken straight to a point in its first polygon ends exactly where the
// surface search would have put it: walkers crossing the ring and a ramp, meeting each
// other, one pushed by code now and then, move, turn and plan alike frame by frame with
// the shortcut and without it.
TEST(Navigation, QuickCorridorMovesMatchTheSurfaceSearch) {
  auto run = [](bool quick) {
    test::TestEngine te;
    te->navigation().tuning.quickCorridorMoves = quick;
    RingAroundShortcut();
    GameObject* ramp = scene::Create("Ramp");
    ramp->transform().setPosition({-6, 0.8f, 10});
    ramp->transform().setRotation(Quaternion::Euler(-12, 0, 0));
    auto* s = ramp->AddComponent<NavMeshSurface>();
    s->size = {4, 0.2f, 14};
    s->area = kRoad;
    EXPECT_TRUE(te->navigation().Build());
    struct Walk {
      Vector3 from, to;
    };
    const Walk walks[] = {{{7, 0, 0}, {-2, 0, 20}}, {{-2, 0, 21}, {7, 0, -1}}, {{-6, 0, 5}, {-6, 0, 15}}};
    std::vector<NavMeshAgent*> agents;
    for (const Walk& w : walks) {
      agents.push_back(Agent("Walker", w.from, kRoadBit));
      agents.back()->SetDestination(w.to);
    }
    std::vector<float> trace;
    for (int frame = 0; frame < 300; ++frame) {
      if (frame % 25 == 10) {  // a shove the agent follows along the surface
        Transform* t = agents[0]->transform();
        t->setPosition(t->position() + Vector3{0.3f, 0, 0.2f});
      }
      te->RunFrames(1);
      for (NavMeshAgent* a : agents) {
        const Vector3 p = a->transform()->position();
        const Quaternion q = a->transform()->rotation();
        const Vector3 v = a->velocity();
        trace.insert(trace.end(), {p.x, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, a->remainingDistance()});
      }
    }
    return trace;
  };
  const std::vector<float> quick = run(true), searched = run(false);
  ASSERT_EQ(quick.size(), searched.size());
  for (size_t i = 0; i < quick.size(); ++i)
    ASSERT_TRUE(SameBits(quick[i], searched[i]))
        << "frame " << i / 30 << " value " << i % 30 << ": " << quick[i] << " vs " << searched[i];
  // The walkers did get somewhere (the comparison is not one of agents standing still).
  const size_t last = quick.size() - 30;
  EXPECT_GT(std::fabs(quick[last + 1] - 0.0f), 5.0f);
}

// A destination set again asks for a path only when it differs: by more than a
// centimetre, under another area mask, or after the path was reset.
TEST(Navigation, SettingTheSameDestinationAgainKeepsTheRequest) {
  test::TestEngine te;
  RingAroundShortcut();
  ASSERT_TRUE(te->navigation().Build());
  const Vector3 goal{7, 0, 20};
  NavMeshAgent* a = Agent("Robot", {7, 0, 0}, kRoadBit);
  ASSERT_TRUE(a->SetDestination(goal));
  te->RunFrames(5);
  ASSERT_TRUE(a->hasPath());
  ASSERT_FALSE(a->pathPending());
  struct Case {
    const char* what;
    Vector3 target;
    unsigned mask;
    bool reset;  // ResetPath first
    bool asks;
  };
  const Case cases[] = {
      {"the same point", goal, kRoadBit, false, false},
      {"half a centimetre off", goal + Vector3{0.005f, 0, 0}, kRoadBit, false, false},
      {"a metre off", goal + Vector3{0, 0, -1}, kRoadBit, false, true},
      {"the same point under another mask", goal + Vector3{0, 0, -1}, kRoadBit | kShortcutBit, false, true},
      {"the same point after a reset", goal + Vector3{0, 0, -1}, kRoadBit | kShortcutBit, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a->areaMask = c.mask;
    te->RunFrames(3);  // the mask is applied at the frame
    ASSERT_FALSE(a->pathPending());
    if (c.reset) a->ResetPath();
    ASSERT_TRUE(a->SetDestination(c.target));
    EXPECT_EQ(a->pathPending(), c.asks);
    te->RunFrames(3);
    EXPECT_TRUE(a->hasPath());
  }
  // Set every frame, the request still leads there.
  EXPECT_TRUE(te.RunUntil(
      [&] {
        a->SetDestination(goal);
        Vector3 p = a->transform()->position();
        return std::fabs(p.x - goal.x) + std::fabs(p.z - goal.z) < 0.5f;
      },
      900));
}

// Objects moved by code take their agents along: a short move within the mesh keeps the
// path, a move the surface does not reach (across a gap) places the agent anew, and in
// neither case does the agent pull its object back.
TEST(Navigation, DirectMovesAcrossAGapAndAlongTheSurfaceAreFollowed) {
  test::TestEngine te;
  Surface("West", {-3, 0, 0}, {4, 0.2f, 20}, kRoad);
  Surface("East", {3, 0, 0}, {4, 0.2f, 20}, kRoad);  // a 2 m gap between x = -1 and 1
  ASSERT_TRUE(te->navigation().Build());
  NavMeshAgent* a = Agent("Robot", {-3, 0, -8}, kRoadBit);
  ASSERT_TRUE(a->SetDestination({-3, 0, 8}));
  te->RunFrames(30);
  // Pushed half a metre sideways while walking: on along the same pad.
  a->transform()->setPosition(a->transform()->position() + Vector3{0.5f, 0, 0});
  te->RunFrames(1);
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->transform()->position().x, -2.5f, 0.1f);
  // Stopped and carried across the gap by code in 0.5 m steps (the brick run).
  a->isStopped = true;
  te->RunFrames(1);
  Vector3 p = a->transform()->position();
  for (float x = p.x + 0.5f; x <= 3.0f; x += 0.5f) {
    a->transform()->setPosition({x, 0, p.z});
    te->RunFrames(1);
    EXPECT_FLOAT_EQ(a->transform()->position().x, x);
  }
  // Walking again it goes to its destination on its own pad, never back across the gap.
  a->isStopped = false;
  a->SetDestination({3, 0, 8});
  float minX = 1e9f;
  ASSERT_TRUE(te.RunUntil(
      [&] {
        Vector3 q = a->transform()->position();
        minX = std::min(minX, q.x);
        return std::fabs(q.x - 3) + std::fabs(q.z - 8) < 0.5f;
      },
      600));
  EXPECT_GT(minX, 0.9f);
}

// A stopped agent is still an obstacle: one walking through its place goes round it.
TEST(Navigation, WalkersGoRoundAStoppedAgent) {
  test::TestEngine te;
  Surface("Lane", {0, 0, 0}, {6, 0.2f, 30}, kRoad);
  ASSERT_TRUE(te->navigation().Build());
  NavMeshAgent* standing = Agent("Standing", {0, 0, 0}, kRoadBit);
  ASSERT_TRUE(standing->SetDestination({0, 0, -12}));
  te->RunFrames(1);
  standing->isStopped = true;
  NavMeshAgent* a = Agent("Walker", {0, 0, -12}, kRoadBit);
  ASSERT_TRUE(a->SetDestination({0, 0, 12}));
  const Vector3 held = standing->transform()->position();
  float closest = 1e9f;
  for (int i = 0; i < 400; ++i) {
    te->RunFrames(1);
    closest =
        std::min(closest, Vector3::Distance(a->transform()->position(), standing->transform()->position()));
  }
  EXPECT_GT(closest, 0.7f);  // radii 0.5 each
  EXPECT_GT(a->transform()->position().z, 10.0f);
  EXPECT_EQ(standing->transform()->position(), held);
  // And it keeps its destination: walking again, it gets there.
  standing->isStopped = false;
  EXPECT_TRUE(te.RunUntil([&] { return standing->transform()->position().z < -11.5f; }, 600));
}

TEST(Navigation, SceneWithoutSurfacesHasNoMeshAndAgentsStandStill) {
  test::TestEngine te;
  LogCapture log;
  EXPECT_FALSE(te->navigation().Build());
  NavMeshAgent* a = Agent("Robot", {1, 0, 1}, kRoadBit);
  EXPECT_FALSE(a->SetDestination({5, 0, 5}));
  NavMeshPath p;
  EXPECT_FALSE(a->CalculatePath({5, 0, 5}, p));
  EXPECT_FALSE(a->SetPath(p));
  te->RunFrames(10);
  EXPECT_EQ(a->transform()->position(), (Vector3{1, 0, 1}));
}

}  // namespace
}  // namespace isle
