// Physics against real Bullet: resting and falling bodies, bodies moved by code,
// trigger and collision hooks, overlap queries under layer masks, bodies added and
// removed at run time, forces and the layer matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Collider.h"
#include "platform/Layers.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"
#include "platform/World.h"
#include "support/PhysicsFixtures.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// Records the contact hooks its object receives.
class ContactLog : public Behaviour {
 public:
  std::vector<std::string> events;  // "enter:<name>", "exit:<name>", "hit:<tag>"
  void OnTriggerEnter(Collider& other) override { events.push_back("enter:" + other.gameObject()->name); }
  void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.gameObject()->name); }
  void OnCollisionEnter(const Collision& c) override { events.push_back("hit:" + c.tag); }
  int Count(const std::string& e) const {
    return static_cast<int>(std::count(events.begin(), events.end(), e));
  }
};

// Moves its object by setting the position every frame, like the player's steering.
class Walker : public Behaviour {
 public:
  Vector3 step;  // metres per frame
  void OnUpdate() override { transform()->setPosition(transform()->position() + step); }
};

using test::Box;

GameObject* CapsuleBody(const std::string& name, Vector3 pos, int layer = Layers::Role) {
  GameObject* g = scene::Create(name);
  g->layer = layer;
  g->transform().setPosition(pos);
  g->AddComponent<CapsuleCollider>();  // radius 0.5, height 2, bottom at the origin
  auto* rb = g->AddComponent<Rigidbody>();
  rb->FreezeRotation(true);
  return g;
}

TEST(Physics, CapsuleRestsOnBoxAndFallsOnceTheBoxIsGone) {
  test::TestEngine te;
  GameObject* floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
  GameObject* body = CapsuleBody("Body", {0, 3, 0});
  te->RunFrames(120);
  EXPECT_NEAR(body->transform().position().y, 0.0f, 0.05f);
  EXPECT_NEAR(body->GetComponent<Rigidbody>()->velocity().y, 0.0f, 0.05f);

  scene::Destroy(floor);
  te->RunFrames(60);  // one second of free fall: about 4.9 m
  EXPECT_LT(body->transform().position().y, -3.5f);
}

// A brick-like body dropped on a floor comes to rest and sleeps; whatever takes its
// support away (the floor or its collider gone, switched off, hidden, moved down, made
// a trigger, its layer no longer colliding, moved to a layer that does not) wakes it at
// the next step and it falls. A push or a floor moved up under it wakes it too.
TEST(Physics, BodyAtRestSleepsAndWakesWhenItsSupportChanges) {
  struct Case {
    const char* name;
    void (*change)(GameObject* floor, Rigidbody* body);
    float below;  // the body ends below this height (its floor's top was at 0)
    float above;  // and above this one
  };
  const Case cases[] = {
      {"destroyed", [](GameObject* f, Rigidbody*) { scene::Destroy(f); }, -2.0f, -100.0f},
      {"collider destroyed",
       [](GameObject* f, Rigidbody*) { scene::Destroy(f->GetComponent<BoxCollider>()); }, -2.0f, -100.0f},
      {"disabled", [](GameObject* f, Rigidbody*) { f->GetComponent<BoxCollider>()->enabled = false; }, -2.0f,
       -100.0f},
      {"hidden", [](GameObject* f, Rigidbody*) { f->SetActive(false); }, -2.0f, -100.0f},
      {"trigger", [](GameObject* f, Rigidbody*) { f->GetComponent<BoxCollider>()->isTrigger = true; }, -2.0f,
       -100.0f},
      {"layer",
       [](GameObject*, Rigidbody*) { Physics::IgnoreLayerCollision(Layers::PaveBrick, Layers::Road); }, -2.0f,
       -100.0f},
      {"re-layered", [](GameObject* f, Rigidbody*) { f->layer = Layers::Hell; }, -2.0f, -100.0f},
      {"moved down",
       [](GameObject* f, Rigidbody*) {
         f->transform().setPosition(f->transform().position() + Vector3{0, -1, 0});
       },
       -0.9f, -1.1f},
      {"moved up",
       [](GameObject* f, Rigidbody*) {
         f->transform().setPosition(f->transform().position() + Vector3{0, 0.5f, 0});
       },
       1.0f, 0.45f},
      {"pushed",
       [](GameObject*, Rigidbody* rb) {
         rb->AddForce({0, 600, 0});
       },
       100.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestEngine te;
    Physics::IgnoreLayerCollision(Layers::PaveBrick, Layers::Hell);
    GameObject* floor = Box("Floor", {0, -0.5f, 0}, {6, 1, 6}, Layers::Road);
    GameObject* brick = Box("Brick", {0, 1, 0}, {1, 0.16f, 4}, Layers::PaveBrick);
    brick->transform().setRotation(Quaternion::Euler(0, 30, 0));
    auto* rb = brick->AddComponent<Rigidbody>();
    ASSERT_TRUE(te.RunUntil([&] { return rb->IsSleeping(); }, 600));
    const float rest = brick->transform().position().y;
    EXPECT_NEAR(rest, 0.08f, 0.03f);
    te->RunFrames(30);  // asleep, it stays put
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FLOAT_EQ(brick->transform().position().y, rest);

    c.change(floor, rb);
    te->RunFrames(1);
    EXPECT_FALSE(rb->IsSleeping());
    te->RunFrames(c.below > 50 ? 12 : 60);  // a push is seen at its height, before it lands
    const float y = brick->transform().position().y;
    EXPECT_LT(y, c.below);
    EXPECT_GT(y, c.above);
  }
}

// A body that misses everything (a brick dropped beside the course) stops once it is
// far below the lowest static collider, instead of falling, awake, for ever; one whose
// collider is switched off (it meets nothing) stops sooner; one on the floor is not
// touched by that.
TEST(Physics, BodyFallenFarBelowEverythingStops) {
  test::TestEngine te;
  Box("Floor", {0, -0.5f, 0}, {6, 1, 6}, Layers::Road);  // its bottom is at -1
  GameObject* lost = Box("Lost", {20, 5, 0}, {1, 0.16f, 1}, Layers::PaveBrick);
  auto* lostBody = lost->AddComponent<Rigidbody>();
  GameObject* ghost = Box("Ghost", {0, 3, 0}, {1, 0.16f, 1}, Layers::PaveBrick);
  ghost->GetComponent<BoxCollider>()->enabled = false;
  auto* ghostBody = ghost->AddComponent<Rigidbody>();
  GameObject* kept = Box("Kept", {0, 1, 0}, {1, 0.16f, 1}, Layers::PaveBrick);
  kept->AddComponent<Rigidbody>();
  ASSERT_TRUE(te.RunUntil([&] { return lostBody->IsSleeping() && ghostBody->IsSleeping(); }, 600));
  const float y = lost->transform().position().y;
  EXPECT_LT(y, -51.0f);
  EXPECT_GT(y, -54.0f);  // stopped within a step or two of the depth
  const float ghostY = ghost->transform().position().y;
  EXPECT_LT(ghostY, -6.0f);  // it fell through the floor
  EXPECT_GT(ghostY, -7.0f);
  te->RunFrames(30);
  EXPECT_FLOAT_EQ(lost->transform().position().y, y);
  EXPECT_FLOAT_EQ(ghost->transform().position().y, ghostY);
  EXPECT_NEAR(kept->transform().position().y, 0.08f, 0.03f);
}

// After a step a body's transform takes its new pose, a turn alone as much as a move,
// while an awake body the step left where it was keeps its transform as it was (its
// stamp too, and so does a collider riding on it).
TEST(Physics, StepWritesBackTheBodiesThatMoved) {
  struct Case {
    const char* name;
    Vector3 velocity, spin;
    bool moves, turns;
  };
  const Case cases[] = {
      {"still", {0, 0, 0}, {0, 0, 0}, false, false},
      {"moving", {1, 0, 0}, {0, 0, 0}, true, false},
      {"turning in place", {0, 0, 0}, {0, 2, 0}, false, true},
  };
  for (const Case& c : cases) {
    test::TestEngine te;
    GameObject* ball = Box("Ball", {0, 5, 0}, {1, 1, 1});
    Box("Rider", {0, 6, 0}, {0.5f, 0.5f, 0.5f}, 0, true)->transform().SetParent(&ball->transform());
    Transform& rider = *ball->transform().GetChild(0);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->useGravity = false;
    te->RunFrames(1);
    rb->setVelocity(c.velocity);
    rb->setAngularVelocity(c.spin);
    te->RunFrames(1);
    const Vector3 p = ball->transform().position();
    const Quaternion q = ball->transform().rotation();
    const unsigned long long stamp = ball->transform().WorldChangeStamp(),
                             riderStamp = rider.WorldChangeStamp();
    te->RunFrames(3);
    EXPECT_FALSE(rb->IsSleeping()) << c.name;
    EXPECT_EQ(!(ball->transform().position() == p), c.moves) << c.name;
    EXPECT_EQ(!(ball->transform().rotation() == q), c.turns) << c.name;
    EXPECT_EQ(ball->transform().WorldChangeStamp() != stamp, c.moves || c.turns) << c.name;
    EXPECT_EQ(rider.WorldChangeStamp() != riderStamp, c.moves || c.turns) << c.name;
    // The rider is where the body took it.
    const Vector3 at = rider.position();
    const auto found = Physics::OverlapCapsule(at, at + Vector3{0, 0.01f, 0}, 0.05f, ~0u);
    EXPECT_EQ(found.size(), 1u) << c.name;
  }
}

TEST(Physics, BodyMovedByPositionKeepsFallingWhereThereIsNoFloor) {
  test::TestEngine te;
  Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
  GameObject* body = CapsuleBody("Runner", {0, 0.01f, 0});
  body->AddComponent<Walker>()->step = {0.05f, 0, 0};  // 3 m/s
  te->RunFrames(30);                                   // x = 1.5, still over the floor
  EXPECT_NEAR(body->transform().position().y, 0.0f, 0.05f);
  te->RunFrames(90);  // x = 6, well past the edge at 2.5
  EXPECT_GT(body->transform().position().x, 5.5f);
  EXPECT_LT(body->transform().position().y, -1.0f);
}

// A collider's world box is where Bullet puts the shape: scaled, turned, at its
// centre. A ray down just inside its edge hits the shape, just outside misses it.
TEST(Physics, ColliderBoundsAreWhereTheShapeIs) {
  test::TestEngine te;
  GameObject* g = scene::Create("Turned");
  g->transform().setPosition({1, 0, 3});
  g->transform().setLocalScale({2, 1, 1});
  g->transform().setEulerAngles({0, 90, 0});
  auto* box = g->AddComponent<BoxCollider>();
  box->size = {1, 1, 4};
  box->center = {0, -0.5f, 0};
  GameObject* c = scene::Create("Capsule");
  c->transform().setPosition({10, 0, 0});
  auto* cap = c->AddComponent<CapsuleCollider>();
  cap->radius = 0.4f;
  cap->height = 1.8f;
  struct Case {
    Collider* collider;
    Vector3 min, max;
  } cases[] = {{box, {-1, -1, 2}, {3, 0, 4}}, {cap, {9.6f, 0, -0.4f}, {10.4f, 1.8f, 0.4f}}};
  for (const Case& k : cases) {
    const Bounds b = k.collider->bounds();
    SCOPED_TRACE(k.collider->gameObject()->name);
    EXPECT_LT(Vector3::Distance(b.min, k.min), 1e-4f) << b.min.ToString();
    EXPECT_LT(Vector3::Distance(b.max, k.max), 1e-4f) << b.max.ToString();
  }
  const Vector3 down{0, -1, 0};
  EXPECT_TRUE(Physics::Raycast({2.95f, 5, 3.5f}, down, 10, Physics::AllLayers));
  EXPECT_FALSE(Physics::Raycast({3.05f, 5, 3.5f}, down, 10, Physics::AllLayers));
  EXPECT_TRUE(Physics::Raycast({1, 5, 3.95f}, down, 10, Physics::AllLayers));
  EXPECT_FALSE(Physics::Raycast({1, 5, 4.05f}, down, 10, Physics::AllLayers));
}

// The box follows every edit after a first read: a parent moved or scaled, the size,
// the centre, a new parent, a turn, a capsule's height (each read twice).
TEST(Physics, ColliderBoundsFollowEditsAfterARead) {
  test::TestEngine te;
  GameObject* parent = scene::Create("Parent");
  GameObject* g = scene::Create("Child", &parent->transform());
  g->transform().setLocalPosition({1, 0, 0});
  auto* box = g->AddComponent<BoxCollider>();
  GameObject* c = scene::Create("Capsule");
  auto* cap = c->AddComponent<CapsuleCollider>();
  cap->radius = 0.4f;
  cap->height = 1.8f;
  struct Case {
    const char* name;
    std::function<void()> edit;
    Collider* collider;
    Vector3 min, max;
  } cases[] = {
      {"first", [] {}, box, {0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f}},
      {"parent moved",
       [&] {
         parent->transform().setPosition({0, 2, 0});
       },
       box,
       {0.5f, 1.5f, -0.5f},
       {1.5f, 2.5f, 0.5f}},
      {"size",
       [&] {
         box->size = {3, 1, 1};
       },
       box,
       {-0.5f, 1.5f, -0.5f},
       {2.5f, 2.5f, 0.5f}},
      {"centre",
       [&] {
         box->center = {0, 1, 0};
       },
       box,
       {-0.5f, 2.5f, -0.5f},
       {2.5f, 3.5f, 0.5f}},
      {"parent scaled",
       [&] {
         parent->transform().setLocalScale({1, 2, 1});
       },
       box,
       {-0.5f, 3, -0.5f},
       {2.5f, 5, 0.5f}},
      {"new parent",
       [&] { g->transform().SetParent(nullptr, false); },
       box,
       {-0.5f, 0.5f, -0.5f},
       {2.5f, 1.5f, 0.5f}},
      {"turned",
       [&] {
         g->transform().setEulerAngles({0, 90, 0});
       },
       box,
       {0.5f, 0.5f, -1.5f},
       {1.5f, 1.5f, 1.5f}},
      {"capsule", [] {}, cap, {-0.4f, 0, -0.4f}, {0.4f, 1.8f, 0.4f}},
      {"capsule height", [&] { cap->height = 3; }, cap, {-0.4f, 0, -0.4f}, {0.4f, 3, 0.4f}},
  };
  for (const Case& k : cases) {
    k.edit();
    for (int read = 0; read < 2; ++read) {
      const Bounds b = k.collider->bounds();
      EXPECT_LT(Vector3::Distance(b.min, k.min), 1e-4f) << k.name << " " << b.min.ToString();
      EXPECT_LT(Vector3::Distance(b.max, k.max), 1e-4f) << k.name << " " << b.max.ToString();
    }
  }
}

TEST(Physics, TriggerEnterAndExitReachBothSidesOnce) {
  test::TestEngine te;
  GameObject* zone = Box("Zone", {3, 1, 0}, {1, 2, 1}, 0, true);
  auto* zoneLog = zone->AddComponent<ContactLog>();
  GameObject* body = CapsuleBody("Runner", {0, 0, 0});
  body->GetComponent<Rigidbody>()->useGravity = false;
  auto* bodyLog = body->AddComponent<ContactLog>();
  body->AddComponent<Walker>()->step = {0.05f, 0, 0};
  te->RunFrames(60);  // halfway: inside
  EXPECT_EQ(bodyLog->Count("enter:Zone"), 1);
  EXPECT_EQ(zoneLog->Count("enter:Runner"), 1);
  EXPECT_EQ(bodyLog->Count("exit:Zone"), 0);
  te->RunFrames(60);  // past it
  EXPECT_EQ(bodyLog->events, (std::vector<std::string>{"enter:Zone", "exit:Zone"}));
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"enter:Runner", "exit:Runner"}));
}

// A hook that adds a listener to its own object and destroys another one: the
// contact it is handling reaches neither; the added one hears the next.
TEST(Physics, ListenersAddedOrDestroyedByAHookSitOutTheContactUnderWay) {
  struct Rearranger : Behaviour {
    ContactLog* victim = nullptr;
    ContactLog* added = nullptr;
    void OnTriggerEnter(Collider&) override {
      if (added) return;
      added = gameObject()->AddComponent<ContactLog>();
      scene::Destroy(victim);
    }
  };
  test::TestEngine te;
  Box("Zone", {3, 1, 0}, {1, 2, 1}, 0, true);
  Box("Zone2", {7, 1, 0}, {1, 2, 1}, 0, true);
  GameObject* body = CapsuleBody("Runner", {0, 0, 0});
  body->GetComponent<Rigidbody>()->useGravity = false;
  auto* first = body->AddComponent<ContactLog>();
  auto* rearranger = body->AddComponent<Rearranger>();
  rearranger->victim = body->AddComponent<ContactLog>();
  Ref<ContactLog> victim(rearranger->victim);
  body->AddComponent<Walker>()->step = {0.05f, 0, 0};
  te->RunFrames(60);  // inside the first zone
  EXPECT_EQ(first->events, (std::vector<std::string>{"enter:Zone"}));
  ASSERT_NE(rearranger->added, nullptr);
  EXPECT_TRUE(rearranger->added->events.empty());
  EXPECT_FALSE(victim);
  te->RunFrames(80);  // out of it and into the second
  EXPECT_EQ(rearranger->added->events, (std::vector<std::string>{"exit:Zone", "enter:Zone2"}));
}

// A racer hopping between spots that each touch two zones: every step the zones left
// report an exit and the zones reached an enter, though as many are touched as before.
TEST(Physics, TriggerSwapsBetweenStepsAreEachReported) {
  test::TestEngine te;
  std::vector<ContactLog*> zones;
  for (int i = 0; i < 4; ++i)
    zones.push_back(
        Box("Zone" + std::to_string(i), {4.0f * i, 1, 0}, {6, 2, 1}, 0, true)->AddComponent<ContactLog>());
  GameObject* body = CapsuleBody("Runner", {2, 0, 0});
  body->GetComponent<Rigidbody>()->useGravity = false;
  // Spot x touches the zones at x - 2 and x + 2.
  const float spots[] = {2, 6, 10, 6, 2, 10, 2, 6};
  std::vector<int> enters(4, 0), exits(4, 0);
  std::vector<bool> inside(4, false);
  for (float x : spots) {
    body->transform().setPosition({x, 0, 0});
    te->RunFrames(1);
    for (int i = 0; i < 4; ++i) {
      const bool now = std::fabs(4.0f * i - x) < 3;
      enters[i] += now && !inside[i];
      exits[i] += !now && inside[i];
      inside[i] = now;
    }
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(zones[i]->Count("enter:Runner"), enters[i]) << "x " << x << " zone " << i;
      EXPECT_EQ(zones[i]->Count("exit:Runner"), exits[i]) << "x " << x << " zone " << i;
    }
  }
}

// A contact that stays while its trigger flag switches keeps the flag of its latest
// step: a zone made solid under a racer reports no exit when they part, a solid block
// made a trigger does.
TEST(Physics, ContactThatSwitchesTriggerEndsAsItsLatestKind) {
  struct Case {
    const char* name;
    bool triggerFirst;
    std::vector<std::string> events;
  };
  for (const Case& c : {Case{"trigger made solid", true, {"enter:Zone"}},
                        Case{"solid made trigger", false, {"hit:Untagged", "exit:Zone"}}}) {
    test::TestEngine te;
    GameObject* zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, 0, c.triggerFirst);
    GameObject* body = CapsuleBody("Runner", {0, 0, 0});
    body->GetComponent<Rigidbody>()->isKinematic = true;  // stays inside, pushed or not
    auto* log = body->AddComponent<ContactLog>();
    te->RunFrames(3);
    zone->GetComponent<BoxCollider>()->isTrigger = !c.triggerFirst;
    te->RunFrames(3);
    body->transform().setPosition({10, 0, 0});
    te->RunFrames(3);
    EXPECT_EQ(log->events, c.events) << c.name;
  }
}

TEST(Physics, TriggersBetweenObjectsWithoutBodiesStaySilent) {
  test::TestEngine te;
  auto* a = Box("A", {0, 0, 0}, {2, 2, 2}, 0, true)->AddComponent<ContactLog>();
  auto* b = Box("B", {0.5f, 0, 0}, {2, 2, 2})->AddComponent<ContactLog>();
  te->RunFrames(10);
  EXPECT_TRUE(a->events.empty());
  EXPECT_TRUE(b->events.empty());
}

TEST(Physics, DestroyedTriggerReportsNoExit) {
  test::TestEngine te;
  GameObject* brick = Box("Brick", {0, 1, 0}, {1, 1, 1}, 0, true);
  GameObject* body = CapsuleBody("Runner", {0, 0, 0});
  body->GetComponent<Rigidbody>()->useGravity = false;
  auto* log = body->AddComponent<ContactLog>();
  te->RunFrames(3);
  ASSERT_EQ(log->Count("enter:Brick"), 1);
  scene::Destroy(brick);
  te->RunFrames(5);
  EXPECT_EQ(log->events, (std::vector<std::string>{"enter:Brick"}));
}

TEST(Physics, CollisionWithSolidColliderReportsItsTag) {
  test::TestEngine te;
  GameObject* ball = Box("Ball", {0, -0.5f, 0}, {4, 1, 4});
  ball->tag = "PropBall";
  auto* ballLog = ball->AddComponent<ContactLog>();
  GameObject* body = CapsuleBody("Runner", {0, 1, 0});
  body->tag = "Player";
  auto* log = body->AddComponent<ContactLog>();
  te->RunFrames(90);  // lands and rests: one contact that began once
  EXPECT_EQ(log->events, (std::vector<std::string>{"hit:PropBall"}));
  EXPECT_EQ(ballLog->events, (std::vector<std::string>{"hit:Player"}));
}

TEST(Physics, CapsuleOverlapFindsOnlyMaskedLayers) {
  test::TestEngine te;
  GameObject* road = Box("Road", {0, -0.5f, 0}, {2, 1, 2}, Layers::Road);
  GameObject* pave = Box("Pave", {0.5f, -0.5f, 0}, {1, 1, 1}, Layers::PaveBrick);
  GameObject* role = Box("Role", {0, 1, 0}, {1, 1, 1}, Layers::Role);
  GameObject* hell = Box("Hell", {0, -1, 0}, {10, 1, 10}, Layers::Hell, true);
  Box("Far", {20, 0, 0}, {1, 1, 1}, Layers::Road);
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject()->name);
    return out;
  };
  const Vector3 p0{0, 0.3f, 0}, p1{0, 1.5f, 0};  // reaches 0.2 below the feet at y = 0
  struct Case {
    unsigned mask;
    std::vector<std::string> expected;
  } cases[] = {
      {1u << Layers::Road, {"Road"}},
      {1u << Layers::PaveBrick, {"Pave"}},
      {(1u << Layers::Road) | (1u << Layers::PaveBrick), {"Road", "Pave"}},
      {~(1u << Layers::Role), {"Road", "Pave"}},  // the water lies deeper than the probe
      {1u << Layers::Role, {"Role"}},
      {1u << Layers::Hell, {}},
      {0u, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names(Physics::OverlapCapsule(p0, p1, 0.45f, c.mask)), c.expected) << "mask " << c.mask;

  // Triggers count by the project setting.
  EXPECT_EQ(names(Physics::OverlapCapsule({0, -0.6f, 0}, {0, 0.5f, 0}, 0.4f, 1u << Layers::Hell)),
            std::vector<std::string>{"Hell"});
  te->physics().queriesHitTriggers = false;
  EXPECT_TRUE(Physics::OverlapCapsule({0, -0.6f, 0}, {0, 0.5f, 0}, 0.4f, 1u << Layers::Hell).empty());

  // Disabled, hidden or destroyed colliders are not found, at once.
  pave->GetComponent<BoxCollider>()->enabled = false;
  road->SetActive(false);
  scene::Destroy(role);
  EXPECT_TRUE(Physics::OverlapCapsule(p0, p1, 0.45f, Physics::AllLayers).empty());
  (void)hell;
}

// Capsules asked one after the other that share an end or their ends each lie where
// they are asked for (upright, lying, thinner, elsewhere, the same again).
TEST(Physics, ConsecutiveCapsuleOverlapsSharingEndsEachLieWhereAsked) {
  test::TestEngine te;
  Box("Near", {0, -0.5f, 0}, {1, 1, 1}, Layers::Road);
  Box("Far", {3, -0.5f, 0}, {1, 1, 1}, Layers::Road);
  te->RunFrames(1);
  struct Case {
    Vector3 p0, p1;
    float radius;
    std::vector<std::string> expected;
  } cases[] = {
      {{0, 0.3f, 0}, {0, 1.5f, 0}, 0.45f, {"Near"}}, {{0, 0.3f, 0}, {3, 0.3f, 0}, 0.45f, {"Near", "Far"}},
      {{0, 0.3f, 0}, {3, 0.3f, 0}, 0.2f, {}},        {{3, 0.3f, 0}, {3, 1.5f, 0}, 0.45f, {"Far"}},
      {{3, 0.3f, 0}, {3, 1.5f, 0}, 0.45f, {"Far"}},  {{0, 0.3f, 0}, {0, 1.5f, 0}, 0.45f, {"Near"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (Collider* hit : Physics::OverlapCapsule(c.p0, c.p1, c.radius, 1u << Layers::Road))
      names.push_back(hit->gameObject()->name);
    EXPECT_EQ(names, c.expected) << c.p0.ToString() << " " << c.p1.ToString() << " " << c.radius;
  }
}

// The query targets are what a query on the masked layers tests, where the physics
// world holds them: each shape inside its broadphase box, a box or brick hull given by
// its pose, inner box and margin, triggers by the project setting, and colliders
// switched off, hidden, destroyed or on other layers left out.
TEST(Physics, QueryTargetsAreWhatAQueryOnTheLayersTests) {
  test::TestEngine te;
  GameObject* turned = Box("Turned", {1, 0.5f, 3}, {1, 1, 4}, Layers::Road);
  turned->transform().setEulerAngles({0, 90, 0});
  turned->transform().setLocalScale({2, 1, 1});
  GameObject* hull = scene::Create("Hull");
  hull->layer = Layers::Road;
  hull->transform().setPosition({5, 0, 0});
  auto* corners = hull->AddComponent<MeshCollider>();  // a hull of the unit cube's corners
  for (int i = 0; i < 8; ++i)
    corners->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  GameObject* cap = scene::Create("Capsule");
  cap->layer = Layers::Road;
  cap->transform().setPosition({10, 0, 0});
  cap->AddComponent<CapsuleCollider>();
  Box("Trigger", {0, 0, -5}, {1, 1, 1}, Layers::Road, true);
  Box("Off", {0, 0, -8}, {1, 1, 1}, Layers::Road)->GetComponent<BoxCollider>()->enabled = false;
  Box("Hidden", {0, 0, -11}, {1, 1, 1}, Layers::Road)->SetActive(false);
  Box("Pave", {0, 0, 8}, {1, 1, 1}, Layers::PaveBrick);
  te->RunFrames(1);
  turned->transform().setPosition({1, 0.5f, 4});  // moved since the step

  std::vector<QueryTarget> targets;
  auto names = [&](unsigned mask) {
    te->physics().QueryTargets(mask, targets);
    std::vector<std::string> out;
    for (const QueryTarget& t : targets) out.push_back(t.collider ? t.collider->gameObject()->name : "?");
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(1u << Layers::Road), (std::vector<std::string>{"Capsule", "Hull", "Trigger", "Turned"}));
  for (const QueryTarget& t : targets) {
    const std::string& name = t.collider->gameObject()->name;
    SCOPED_TRACE(name);
    EXPECT_EQ(t.layer, Layers::Road);
    const Bounds b = t.collider->bounds();
    for (float v : {b.min.x - t.boxMin.x, b.min.y - t.boxMin.y, b.min.z - t.boxMin.z, t.boxMax.x - b.max.x,
                    t.boxMax.y - b.max.y, t.boxMax.z - b.max.z})
      EXPECT_GE(v, -1e-4f);  // the shape lies inside its broadphase box
    EXPECT_EQ(t.boxLike, name != "Capsule");
    if (name == "Turned") {
      EXPECT_LT(Vector3::Distance(t.center, {1, 0.5f, 4}), 1e-4f) << t.center.ToString();
      EXPECT_LT(Vector3::Distance(t.rotation * Vector3(1, 0, 0), {0, 0, -1}), 1e-4f);
      const Vector3 half = t.innerHalf + Vector3(t.margin, t.margin, t.margin);
      EXPECT_LT(Vector3::Distance(half, {1, 0.5f, 2}), 1e-4f) << half.ToString();
    } else if (name == "Hull") {
      EXPECT_LT(Vector3::Distance(t.innerHalf, {0.5f, 0.5f, 0.5f}), 1e-4f) << t.innerHalf.ToString();
      EXPECT_GT(t.margin, 0.0f);  // a hull is its points grown by the margin
    }
  }
  te->physics().queriesHitTriggers = false;
  EXPECT_EQ(names(1u << Layers::Road), (std::vector<std::string>{"Capsule", "Hull", "Turned"}));
  EXPECT_EQ(names(1u << Layers::PaveBrick), std::vector<std::string>{"Pave"});
  EXPECT_TRUE(names(0).empty());
  scene::Destroy(turned);
  hull->GetComponent<MeshCollider>()->enabled = false;
  EXPECT_EQ(names(1u << Layers::Road), std::vector<std::string>{"Capsule"});
}

TEST(Physics, OverlapSeesObjectsMovedThisFrame) {
  test::TestEngine te;
  GameObject* brick = Box("Brick", {10, 0, 0}, {1, 1, 1}, Layers::PaveBrick);
  te->RunFrames(1);
  brick->transform().setPosition({0, -0.5f, 0});  // paved under the racer now
  EXPECT_EQ(Physics::OverlapCapsule({0, 0.3f, 0}, {0, 1.5f, 0}, 0.45f, 1u << Layers::PaveBrick).size(), 1u);
}

// Queries between steps bring only moved colliders up to date: children of a moved
// parent move with it (also after moving to another parent), repeated moves between
// queries are each seen, and the colliders that did not move stay where they were.
TEST(Physics, QueriesBetweenStepsFollowEveryMove) {
  test::TestEngine te;
  GameObject* cart = scene::Create("Cart");
  cart->transform().setPosition({10, 0, 0});
  GameObject* load = Box("Load", {10, -0.5f, 0}, {1, 1, 1}, Layers::PaveBrick);
  load->transform().SetParent(&cart->transform());
  GameObject* still = Box("Still", {0, -0.5f, 5}, {1, 1, 1}, Layers::PaveBrick);
  te->RunFrames(1);
  const unsigned mask = 1u << Layers::PaveBrick;
  auto namesAt = [&](Vector3 p) {
    std::vector<std::string> out;
    for (Collider* c : Physics::OverlapCapsule(p + Vector3{0, 0.3f, 0}, p + Vector3{0, 1.5f, 0}, 0.45f, mask))
      out.push_back(c->gameObject()->name);
    return out;
  };
  const std::vector<std::string> none, loadOnly{"Load"}, stillOnly{"Still"};
  EXPECT_EQ(namesAt({10, 0, 0}), loadOnly);
  for (float x : {0.0f, 3.0f, -4.0f}) {
    cart->transform().setPosition({x, 0, 0});  // the parent moves, the collider rides along
    EXPECT_EQ(namesAt({x, 0, 0}), loadOnly) << x;
    EXPECT_EQ(namesAt({10, 0, 0}), none) << x;
    EXPECT_EQ(namesAt({0, 0, 5}), stillOnly) << x;
  }
  // Switched off between steps without moving: no longer hit by rays either.
  still->GetComponent<BoxCollider>()->enabled = false;
  cart->transform().setPosition({0, 0, -3});
  EXPECT_FALSE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, 10, mask));
  still->GetComponent<BoxCollider>()->enabled = true;
  te->RunFrames(1);
  EXPECT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, 10, mask));
  // Handed over to another carrier, two levels down: it rides with that one (moved
  // between steps and across one), no longer with the cart.
  GameObject* truck = scene::Create("Truck");
  GameObject* bed = scene::Create("Bed", &truck->transform());
  load->transform().SetParent(&bed->transform(), false);
  truck->transform().setPosition({20, 0, 0});
  EXPECT_EQ(namesAt({20, 0, 0}), loadOnly);
  te->RunFrames(1);
  for (float x : {25.0f, 30.0f}) {
    truck->transform().setPosition({x, 0, 0});
    cart->transform().setPosition({x + 10, 0, 0});
    EXPECT_EQ(namesAt({x, 0, 0}), loadOnly) << x;
    EXPECT_EQ(namesAt({x + 10, 0, 0}), none) << x;
  }
}

// A carrier moved while nothing below it held a counted collider is not listed as
// moved; a collider that comes below it before the next query (added to it, handed
// over to it, switched back on after a query's walk set it aside) is still found where
// the carrier is now, before and after a step.
TEST(Physics, CollidersComingBelowACarrierThatMovedEmptyAreWhereItIs) {
  struct Case {
    const char* name;
    bool loadOnCart;  // the load rides on the cart from the start (switched off)
    std::function<void(GameObject* cart, GameObject* load)> fill;
    size_t atOrigin;  // colliders found at the origin at the end
  };
  const Case cases[] = {
      {"collider added", false,
       [](GameObject* cart, GameObject*) {
         cart->layer = Layers::PaveBrick;
         cart->AddComponent<BoxCollider>();
       },
       1},
      {"child handed over", false,
       [](GameObject* cart, GameObject* load) { load->transform().SetParent(&cart->transform(), false); }, 0},
      {"switched back on", true,
       [](GameObject*, GameObject* load) { load->GetComponent<BoxCollider>()->enabled = true; }, 0},
  };
  const unsigned mask = 1u << Layers::PaveBrick;
  for (const Case& c : cases) {
    test::TestEngine te;
    GameObject* cart = scene::Create("Cart");
    GameObject* load = Box("Load", {0, -0.5f, 0}, {1, 1, 1}, Layers::PaveBrick);
    if (c.loadOnCart) load->transform().SetParent(&cart->transform());
    te->RunFrames(1);
    auto found = [&](float x) {
      return Physics::OverlapCapsule({x, 0.3f, 0}, {x, 1.5f, 0}, 0.45f, mask).size();
    };
    if (c.loadOnCart) load->GetComponent<BoxCollider>()->enabled = false;
    // The first query takes a switched-off load out of the Bullet world, the second
    // sets it aside.
    for (float x : {4.0f, 6.0f}) {
      cart->transform().setPosition({x, 0, 0});
      EXPECT_EQ(found(x), 0u) << c.name;
    }
    cart->transform().setPosition({8, 0, 0});
    c.fill(cart, load);
    EXPECT_EQ(found(8), 1u) << c.name << ", before a step";
    EXPECT_EQ(found(0), c.atOrigin) << c.name << ", before a step";
    te->RunFrames(1);
    EXPECT_EQ(found(8), 1u) << c.name << ", after a step";
    EXPECT_EQ(found(0), c.atOrigin) << c.name << ", after a step";
  }
}

// A switched-off collider riding on a moving carrier is passed by (like the bricks a
// racer carries) until it is switched on again: then the next query finds it where the
// carrier is, also when the switch has left the ring of watched changes, and it rides
// on the body its carrier got meanwhile (so it meets static colliders).
TEST(Physics, SwitchedOffRiderIsPlacedAgainWhenSwitchedOn) {
  struct Case {
    const char* name;
    int laterChanges;  // other watched changes after the switch
  };
  const unsigned mask = 1u << Layers::PaveBrick;
  for (const Case& c : {Case{"switched on", 0}, Case{"then many other changes", 1100}}) {
    test::TestEngine te;
    GameObject* cart = scene::Create("Cart");
    GameObject* load = Box("Load", {0, -0.5f, 0}, {1, 1, 1}, Layers::PaveBrick, true);
    load->transform().SetParent(&cart->transform());
    auto* loadBox = load->GetComponent<BoxCollider>();
    auto* gateLog = Box("Gate", {9, -0.5f, 0}, {1, 1, 1})->AddComponent<ContactLog>();
    te->RunFrames(1);
    auto found = [&](float x) {
      return Physics::OverlapCapsule({x, 0.3f, 0}, {x, 1.5f, 0}, 0.45f, mask).size();
    };
    ASSERT_EQ(found(0), 1u) << c.name;
    loadBox->enabled = false;
    for (float x : {3.0f, 6.0f}) {
      cart->transform().setPosition({x, 0, 0});
      EXPECT_EQ(found(x), 0u) << c.name << " " << x;
    }
    cart->AddComponent<Rigidbody>()->isKinematic = true;
    te->RunFrames(1);
    loadBox->enabled = true;
    for (int i = 0; i < c.laterChanges; ++i) gateLog->enabled = !gateLog->enabled;
    gateLog->enabled = true;
    cart->transform().setPosition({9, 0, 0});
    EXPECT_EQ(found(9), 1u) << c.name;  // before any step
    EXPECT_EQ(found(6), 0u) << c.name;
    te->RunFrames(2);
    EXPECT_EQ(gateLog->Count("enter:Load"), 1) << c.name;
  }
}

// A query between steps sees the edits of a body that did not move: its layer, its
// collider switched off or made a trigger, its collider grown (each made after an
// earlier query, while another object moves so that the query syncs).
TEST(Physics, QueriesBetweenStepsSeeEditsOfBodiesAtRest) {
  struct Case {
    const char* name;
    void (*edit)(GameObject* body);
    bool foundAtEdge;  // the probe at the edge of the grown box
    bool foundAtCentre;
  };
  const Case cases[] = {
      {"layer", [](GameObject* g) { g->layer = Layers::Role; }, false, false},
      {"enabled", [](GameObject* g) { g->GetComponent<BoxCollider>()->enabled = false; }, false, false},
      {"isTrigger", [](GameObject* g) { g->GetComponent<BoxCollider>()->isTrigger = true; }, false, false},
      {"size",
       [](GameObject* g) {
         g->GetComponent<BoxCollider>()->size = {5, 1, 5};
       },
       true, true},
      {"hull grown",
       [](GameObject* g) {
         auto* hull = g->GetComponent<MeshCollider>();
         for (Vector3& v : hull->vertices) v = Vector3::Scale(v, {5, 1, 5});
       },
       true, true},
  };
  const unsigned mask = 1u << Layers::PaveBrick;
  for (const Case& c : cases) {
    test::TestEngine te;
    te->physics().queriesHitTriggers = false;
    GameObject* body = Box("Body", {0, -0.5f, 0}, {1, 1, 1}, Layers::PaveBrick);
    if (std::string(c.name) == "hull grown") {  // the same box as a hull of its corners
      body->GetComponent<BoxCollider>()->enabled = false;
      auto* hull = body->AddComponent<MeshCollider>();
      for (int i = 0; i < 8; ++i)
        hull->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    }
    auto* rb = body->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    GameObject* mover = Box("Mover", {20, -0.5f, 0}, {1, 1, 1}, Layers::PaveBrick);
    te->RunFrames(1);
    auto found = [&](Vector3 p) {
      return !Physics::OverlapCapsule(p + Vector3{0, 0.3f, 0}, p + Vector3{0, 1.5f, 0}, 0.45f, mask).empty();
    };
    EXPECT_TRUE(found({0, 0, 0})) << c.name;
    EXPECT_FALSE(found({2, 0, 0})) << c.name;
    mover->transform().setPosition({21, -0.5f, 0});
    c.edit(body);
    EXPECT_EQ(found({2, 0, 0}), c.foundAtEdge) << c.name;
    EXPECT_EQ(found({0, 0, 0}), c.foundAtCentre) << c.name;
  }
}

TEST(Physics, RigidbodyAddedAndRemovedAtRunTime) {
  test::TestEngine te;
  GameObject* racer = scene::Create("Racer");
  racer->transform().setPosition({0, 5, 0});
  racer->AddComponent<CapsuleCollider>();
  te->RunFrames(10);
  EXPECT_FLOAT_EQ(racer->transform().position().y, 5.0f);  // a collider alone stays put

  auto* rb = racer->AddComponent<Rigidbody>();
  rb->setVelocity({0, -1, 0});  // the body exists at once
  te->RunFrames(30);
  float y = racer->transform().position().y;
  EXPECT_LT(y, 5.0f - 0.5f - 1.0f);  // 0.5 s: 0.5 m from the velocity plus 1.2 m of gravity

  scene::Destroy(rb);  // like a death: the racer stops where it is
  te->RunFrames(1);
  float after = racer->transform().position().y;
  te->RunFrames(30);
  EXPECT_FLOAT_EQ(racer->transform().position().y, after);
  EXPECT_EQ(racer->GetComponent<Rigidbody>(), nullptr);

  auto* again = racer->AddComponent<Rigidbody>();
  again->FreezeRotation(true);
  te->RunFrames(30);
  EXPECT_LT(racer->transform().position().y, after - 1.0f);
}

TEST(Physics, AttachedBodyIsTheFirstLiveOneOnTheNearestObjectUpTheChain) {
  test::TestEngine te;
  GameObject* root = scene::Create("root");
  auto* rootBody = root->AddComponent<Rigidbody>();
  GameObject* mid = scene::Create("mid", &root->transform());
  mid->AddComponent<BoxCollider>();  // other components first: passed over
  GameObject* leaf = scene::Create("leaf", &mid->transform());
  auto* leafCollider = leaf->AddComponent<BoxCollider>();
  auto* midCollider = mid->GetComponent<BoxCollider>();
  EXPECT_EQ(leafCollider->attachedRigidbody(), rootBody);  // two objects up
  auto* gone = mid->AddComponent<Rigidbody>();
  auto* second = mid->AddComponent<Rigidbody>();
  EXPECT_EQ(leafCollider->attachedRigidbody(), gone);  // the nearest, the first on it
  scene::Destroy(gone);                                // marked: skipped at once, before it is released
  EXPECT_EQ(midCollider->attachedRigidbody(), second);
  scene::Destroy(second);
  EXPECT_EQ(leafCollider->attachedRigidbody(), rootBody);
  leaf->transform().SetParent(nullptr, true);
  EXPECT_EQ(leafCollider->attachedRigidbody(), nullptr);
}

TEST(Physics, AddForceActsForOneStep) {
  test::TestEngine te;
  GameObject* g = CapsuleBody("Jumper", {0, 0, 0});
  auto* rb = g->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->mass = 2;
  rb->AddForce({0, 240, 0});  // 240 N on 2 kg for 1/60 s: 2 m/s
  te->RunFrames(1);
  EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-3f);
  te->RunFrames(5);
  EXPECT_NEAR(rb->velocity().y, 2.0f, 1e-3f);  // gone after its step
}

TEST(Physics, GravityPerBodyAndLayerMatrix) {
  test::TestEngine te;
  Box("Road", {0, -0.5f, 0}, {4, 1, 4}, Layers::Road);
  GameObject* floating = CapsuleBody("Cloud", {5, 3, 0});
  floating->GetComponent<Rigidbody>()->useGravity = false;
  Physics::IgnoreLayerCollision(Layers::Role, Layers::Road);
  GameObject* ghost = CapsuleBody("Ghost", {0, 1, 0});
  te->RunFrames(60);
  EXPECT_FLOAT_EQ(floating->transform().position().y, 3.0f);
  EXPECT_LT(ghost->transform().position().y, -2.0f);  // Role passes through Road
  // Switched on later, while other bodies move: it falls from then on.
  floating->GetComponent<Rigidbody>()->useGravity = true;
  te->RunFrames(30);
  EXPECT_LT(floating->transform().position().y, 2.0f);
}

TEST(Physics, ColliderFieldsFromSceneFile) {
  test::TestEngine te;
  ASSERT_TRUE(te.LoadSceneText(R"({"objects":[
    {"name":"Road","layer":"Road","pos":[0,-0.5,0],
     "components":[{"type":"BoxCollider","size":[6,1,6],"center":[0,0,0]}]},
    {"name":"Racer","layer":"Role","pos":[0,2,0],
     "components":[{"type":"CapsuleCollider","radius":0.4,"height":1.6},
                   {"type":"Rigidbody","mass":1,"freezeRotation":true}]}]})"));
  te->RunFrames(90);
  GameObject* racer = scene::Find("Racer");
  ASSERT_NE(racer, nullptr);
  EXPECT_NEAR(racer->transform().position().y, 0.0f, 0.05f);  // capsule bottom at the origin
  EXPECT_EQ(racer->transform().eulerAngles(), Vector3::zero());
}

}  // namespace
}  // namespace isle

namespace isle {
namespace {

// The overlap query decides each shape kind it can meet (boxes, hulls, capsules, and
// the same as parts of a body) as touching when it reaches into them and as apart
// when a clear gap is left, and names the part of a body that was touched.
TEST(Physics, CapsuleOverlapDecidesEveryShapeKind) {
  test::TestEngine te;
  struct Case {
    const char* name;
    int kind;   // 1 box, 2 capsule, 3 hull (unit cube)
    bool body;  // a part of a rigid body (with a second, far part)
  } cases[] = {
      {"box", 1, false},    {"capsule", 2, false},    {"hull", 3, false},
      {"bodyBox", 1, true}, {"bodyCapsule", 2, true}, {"bodyHull", 3, true},
  };
  for (const Case& c : cases) {
    // The shape's right face (x = 0.5 from its object) sits at x = 0.5; the probe is
    // placed to reach into it by 0.1 or to stay 0.3 short of it.
    GameObject* g = scene::Create(c.name);
    g->layer = Layers::Road;
    Collider* part = nullptr;
    if (c.body) {
      // The body's first part lies far off, so the touched one is its second.
      auto* far = g->AddComponent<BoxCollider>();
      far->center = {-5, 0, 0};
    }
    if (c.kind == 1) part = g->AddComponent<BoxCollider>();
    if (c.kind == 2) {
      auto* cap = g->AddComponent<CapsuleCollider>();
      cap->center = {0, 0.001f, 0};  // centred on the origin, from y = -1 to 1
      part = cap;
    }
    if (c.kind == 3) part = g->AddComponent<MeshCollider>();
    if (c.body) {
      auto* rb = g->AddComponent<Rigidbody>();
      rb->useGravity = false;
    }
    for (float reach : {0.1f, -0.3f}) {
      float x = 0.5f + 0.25f - reach;  // probe radius 0.25
      std::vector<Collider*> hits =
          Physics::OverlapCapsule({x, -0.2f, 0}, {x, 0.2f, 0}, 0.25f, 1u << Layers::Road);
      if (reach > 0) {
        ASSERT_EQ(hits.size(), 1u) << c.name;
        EXPECT_EQ(hits[0], part) << c.name;
      } else {
        EXPECT_TRUE(hits.empty()) << c.name << " with a gap";
      }
    }
    scene::Destroy(g);
    te->RunFrames(1);
  }
}

}  // namespace
}  // namespace isle
