// The physics world's cheaper ways, each of which can be switched off by name in
// ISLE_PHYSICS_OFF: broadphase boxes left stale for queries that do not ask for their
// layer, boxes of awake objects left to Bullet's step, trigger pairs of a capsule and a
// box decided without manifolds, bodies of one collider without a compound, new
// broadphase pairs looked for once per step, and closed-form contacts of upright
// capsules standing on boxes, and capsule overlaps asked again within a frame answered
// from the cache, query syncs that wait while only other layers moved, and Bullet's
// step passes cut to what they do here. Each
// test runs its scene with every switch on, and with each one off in turn, and expects
// the same answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

// Sets ISLE_PHYSICS_OFF while it lives (engines made meanwhile read it).
class PhysicsOff {
 public:
  explicit PhysicsOff(const std::string& names) { setenv("ISLE_PHYSICS_OFF", names.c_str(), 1); }
  ~PhysicsOff() { unsetenv("ISLE_PHYSICS_OFF"); }
};

const std::vector<std::string> kVariants = {
    "",
    "deferBoxes",
    "stepBoxes",
    "triggerTest",
    "plainShapes",
    "deferPairs",
    "capsuleBox",
    "queryCache",
    "lazyQuerySync",
    "stepPasses",
    "deferBoxes,stepBoxes,triggerTest,plainShapes,deferPairs,capsuleBox,queryCache,lazyQuerySync,stepPasses"};

class Events : public Behaviour {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider& other) override { events.push_back("enter:" + other.gameObject()->name); }
  void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.gameObject()->name); }
};

// Takes its object's body away in its frame's update, after that frame's step.
class BodyRemover : public Behaviour {
 public:
  bool armed = false;
  void OnUpdate() override {
    if (armed) scene::Destroy(gameObject()->GetComponent<Rigidbody>());
    armed = false;
  }
};

using test::Box;

// A racer: a capsule body on the "Role" layer that cannot turn, with a wider trigger
// capsule on a child object (both radius 0.5 and 0.6, height 2, bottom at the origin).
GameObject* Racer(const std::string& name, Vector3 pos) {
  GameObject* g = scene::Create(name);
  g->layer = Layers::Role;
  g->transform().setPosition(pos);
  g->AddComponent<CapsuleCollider>();
  auto* rb = g->AddComponent<Rigidbody>();
  rb->FreezeRotation(true);
  GameObject* volume = scene::Create(name + "Volume");
  volume->layer = Layers::Role;
  volume->transform().SetParent(&g->transform());
  volume->transform().setLocalPosition({0, 0, 0});
  auto* t = volume->AddComponent<CapsuleCollider>();
  t->radius = 0.6f;
  t->isTrigger = true;
  return g;
}

std::vector<std::string> Names(const std::vector<Collider*>& found) {
  std::vector<std::string> out;
  for (Collider* c : found) out.push_back(c->gameObject()->name);
  return out;
}

// A racer moved by code between steps is seen where it is by every query that asks
// for its layer, after probes that leave that layer out, after the step, and after its
// body is taken away (its trigger then stands alone).
TEST(PhysicsShortcuts, QueriesForALayerSeeItsMovesAfterProbesThatLeaveItOut) {
  const unsigned road = 1u << Layers::Road, role = 1u << Layers::Role;
  for (const std::string& off : kVariants) {
    SCOPED_TRACE("off: " + off);
    PhysicsOff env(off);
    test::TestEngine te;
    Box("Road", {0, -0.5f, 0}, {40, 1, 4}, Layers::Road);
    GameObject* racer = Racer("Racer", {0, 0, 0});
    racer->GetComponent<Rigidbody>()->useGravity = false;
    te->RunFrames(2);
    // Capsules beside the racer that reach its trigger (radius 0.6) but not its body
    // (radius 0.5): their nearest point lies 0.55 m to the side.
    auto besideAt = [&](float x, float side) {
      return Names(Physics::OverlapCapsule({x, 1, side * 0.85f}, {x, 1, side * 2}, 0.3f, role));
    };
    const std::vector<std::string> volume{"RacerVolume"}, roadOnly{"Road"}, none;
    float before = 0;
    for (float x : {6.0f, -9.0f, 14.0f}) {
      racer->transform().setPosition({x, 0, 0});
      // The probe under its feet asks for the road only.
      EXPECT_EQ(Names(Physics::OverlapCapsule({x, 0.3f, 0}, {x, 1.5f, 0}, 0.45f, road)), roadOnly);
      EXPECT_EQ(besideAt(x, 1), volume) << x;
      EXPECT_EQ(besideAt(before, 1), none) << x;
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, 10, role, &hit)) << x;
      EXPECT_NEAR(hit.point.x, x, 1e-4f);
      te->RunFrames(1);  // the step, then probes again from where it left the racer
      EXPECT_EQ(Names(Physics::OverlapCapsule({x, 0.3f, 0}, {x, 1.5f, 0}, 0.45f, road)), roadOnly);
      EXPECT_EQ(besideAt(x, -1), volume) << x;
      before = x;
    }
    // The body goes in the frame of a step that moved it (its trigger's box lags then):
    // the trigger and the capsule stand alone where the racer is.
    racer->GetComponent<Rigidbody>()->setVelocity({1, 0, 0});
    racer->AddComponent<BodyRemover>()->armed = true;
    te->RunFrames(2);
    racer->transform().setPosition({-3, 0, 0});
    EXPECT_EQ(Names(Physics::OverlapCapsule({-3, 0.3f, 0}, {-3, 1.5f, 0}, 0.45f, road)), roadOnly);
    EXPECT_EQ(Names(Physics::OverlapCapsule({-3, 1, 0.7f}, {-3, 1, 2}, 0.3f, role)),
              (std::vector<std::string>{"Racer", "RacerVolume"}));
    te->RunFrames(1);
    EXPECT_EQ(besideAt(-3, -1), volume);
    // A road block moved with the racer: probes for the racers' layer leave it where it
    // was, the next one for the road finds it where it is, and only there.
    GameObject* block = Box("Block", {20, -0.5f, 6}, {1, 1, 1}, Layers::Road);
    te->RunFrames(1);
    block->transform().setPosition({-20, -0.5f, 6});
    racer->transform().setPosition({-19, 0, 6});
    EXPECT_EQ(Names(Physics::OverlapCapsule({-19, 1, 6.7f}, {-19, 1, 8}, 0.3f, role)),
              (std::vector<std::string>{"Racer", "RacerVolume"}));
    EXPECT_EQ(Names(Physics::OverlapCapsule({-20, -0.5f, 6}, {-20, 0, 6}, 0.3f, road)),
              std::vector<std::string>{"Block"});
    EXPECT_EQ(Names(Physics::OverlapCapsule({20, -0.5f, 6}, {20, 0, 6}, 0.3f, road)), none);
  }
}

// A racer's trigger capsule beside trigger zones (a box, a hull, a turned box, a mesh
// collider without a mesh, which is the unit box, a thin slab level with the capsule's
// middle, so that only inner points of its axis come near, never its ends)
// at clearances just inside and just outside touching: enters happen exactly where
// they did with Bullet's manifolds, and each zone is left once the racer walks away.
TEST(PhysicsShortcuts, TriggerCapsuleAgainstBoxesEntersWhereTheyTouch) {
  struct Zone {
    const char* name;
    int kind;   // 0 box, 1 eight-corner hull, 2 box turned 45 degrees about y, 3 empty mesh, 4 slab
    float gap;  // metres between the trigger capsule's side and the zone's face
  };
  const std::vector<Zone> zones = {{"BoxIn", 0, -0.01f},  {"BoxOut", 0, 0.01f},  {"HullIn", 1, -0.01f},
                                   {"HullOut", 1, 0.01f}, {"TurnIn", 2, -0.01f}, {"TurnOut", 2, 0.01f},
                                   {"MeshIn", 3, -0.01f}, {"MeshOut", 3, 0.01f}, {"SlabIn", 4, -0.003f},
                                   {"SlabOut", 4, 0.003f}};
  std::vector<std::vector<std::string>> results;
  for (const std::string& off : kVariants) {
    SCOPED_TRACE("off: " + off);
    PhysicsOff env(off);
    test::TestEngine te;
    std::vector<Events*> logs;
    for (size_t i = 0; i < zones.size(); ++i) {
      const Zone& z = zones[i];
      const float x = 10.0f * static_cast<float>(i);
      GameObject* racer = Racer(std::string("R") + z.name, {x, 0, 0});
      racer->GetComponent<Rigidbody>()->useGravity = false;
      logs.push_back(racer->AddComponent<Events>());
      // A 1 m zone whose near face is gap beyond the trigger's side (radius 0.6).
      GameObject* zone = scene::Create(z.name);
      zone->transform().setPosition({x + 0.6f + z.gap + 0.5f, 1, 0});
      if (z.kind == 3) {
        zone->AddComponent<MeshCollider>()->isTrigger = true;
      } else if (z.kind == 1) {
        auto* hull = zone->AddComponent<MeshCollider>();
        hull->isTrigger = true;
        for (int c = 0; c < 8; ++c)
          hull->vertices.push_back({c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f});
        // The hull's margin (4 cm) lies outside its corners: move it out by that much.
        zone->transform().setPosition({x + 0.6f + z.gap + 0.5f + 0.04f, 1, 0});
      } else {
        auto* b = zone->AddComponent<BoxCollider>();
        b->isTrigger = true;
        b->size = {1, z.kind == 4 ? 0.02f : 1.0f, 1};
        if (z.kind == 2) {
          // Turned by 45 degrees: its nearest edge, rounded by the box's 4 cm margin, sits
          // at the gap, level with the capsule's axis.
          const float edge = 0.46f * std::sqrt(2.0f) + 0.04f;
          zone->transform().setPosition({x + 0.6f + z.gap + edge, 1, 0});
          zone->transform().setRotation(Quaternion::Euler(0, 45, 0));
        }
      }
    }
    te->RunFrames(3);
    std::vector<std::string> got;
    for (size_t i = 0; i < zones.size(); ++i)
      got.push_back(logs[i]->events.empty() ? "-" : logs[i]->events.front());
    results.push_back(got);
    EXPECT_EQ(got, (std::vector<std::string>{"enter:BoxIn", "-", "enter:HullIn", "-", "enter:TurnIn", "-",
                                             "enter:MeshIn", "-", "enter:SlabIn", "-"}));
    for (size_t i = 0; i < zones.size(); ++i)
      logs[i]->gameObject()->transform().setPosition({10.0f * static_cast<float>(i) - 3, 0, 0});
    te->RunFrames(2);
    for (size_t i = 0; i < zones.size(); i += 2)
      EXPECT_EQ(logs[i]->events, (std::vector<std::string>{std::string("enter:") + zones[i].name,
                                                           std::string("exit:") + zones[i].name}));
  }
}

// Whole bodies: a racer that cannot turn walks along a road and off its end, a brick
// that can turn falls onto the road and settles, in every variant within 3 cm of the
// same place (the racer's fall and the brick's tumble amplify floating-point detail;
// a body placed by the wrong centre would be off by a metre).
TEST(PhysicsShortcuts, BodiesEndWhereTheyEndedWithCompoundsAndManifolds) {
  std::vector<Vector3> racerEnd, brickEnd;
  for (const std::string& off : kVariants) {
    SCOPED_TRACE("off: " + off);
    PhysicsOff env(off);
    test::TestEngine te;
    Box("Road", {0, -0.5f, 0}, {10, 1, 4}, Layers::Road);
    GameObject* racer = Racer("Racer", {-4, 0.01f, -1});
    GameObject* brick = scene::Create("Brick");
    brick->layer = Layers::PaveBrick;
    brick->transform().setPosition({2, 2, 1});
    brick->transform().setRotation(Quaternion::Euler(20, 0, 35));
    brick->AddComponent<MeshCollider>();
    brick->AddComponent<Rigidbody>();
    for (int i = 0; i < 240; ++i) {
      racer->transform().setPosition(racer->transform().position() + Vector3{0.05f, 0, 0});
      te->RunFrames(1);
    }
    racerEnd.push_back(racer->transform().position());
    brickEnd.push_back(brick->transform().position());
    EXPECT_GT(racerEnd.back().x, 7.9f);
    EXPECT_LT(racerEnd.back().y, -1.0f);           // walked off the end at x = 5 and fell
    EXPECT_NEAR(brickEnd.back().y, 0.54f, 0.06f);  // resting on a face (0.5 plus the margin)
    EXPECT_NEAR((racerEnd.back() - racerEnd.front()).magnitude(), 0.0f, 0.03f);
    EXPECT_NEAR((brickEnd.back() - brickEnd.front()).magnitude(), 0.0f, 0.03f);
    EXPECT_NEAR(brickEnd.back().y, brickEnd.front().y, 2e-3f);
  }
}

// The same capsule asked twice in one frame, with a change between the two: the second
// answer is the one a fresh query gives, with the query cache and without it.
TEST(PhysicsShortcuts, RepeatedOverlapInAFrameSeesEveryChange) {
  struct Case {
    const char* name;
    std::function<void(GameObject* box)> change;
    size_t expected;
  };
  const std::vector<Case> cases = {
      {"nothing", [](GameObject*) {}, 1},
      {"switched off", [](GameObject* b) { b->GetComponent<BoxCollider>()->enabled = false; }, 0},
      {"moved away",
       [](GameObject* b) {
         b->transform().setPosition({10, -0.5f, 0});
       },
       0},
      {"destroyed", [](GameObject* b) { scene::Destroy(b); }, 0},
      {"deactivated", [](GameObject* b) { b->SetActive(false); }, 0},
      {"another made",
       [](GameObject*) {
         Box("Second", {0.3f, -0.5f, 0}, {1, 1, 1}, Layers::Road);
       },
       2},
      {"grown away",
       [](GameObject* b) {
         b->transform().setLocalScale({0.1f, 0.1f, 0.1f});
       },
       0},
  };
  const unsigned mask = 1u << Layers::Road;
  for (const Case& c : cases) {
    for (const std::string off : {"", "queryCache"}) {
      PhysicsOff switches(off);
      test::TestEngine te;
      GameObject* box = Box("Road", {0, -0.5f, 0}, {1, 1, 1}, Layers::Road);
      te->RunFrames(1);
      ASSERT_EQ(Physics::OverlapCapsule({0, 0.3f, 0}, {0, 1.5f, 0}, 0.45f, mask).size(), 1u) << c.name;
      c.change(box);
      EXPECT_EQ(Physics::OverlapCapsule({0, 0.3f, 0}, {0, 1.5f, 0}, 0.45f, mask).size(), c.expected)
          << c.name << ", off: \"" << off << "\"";
    }
  }
}

// A probe with two masks answers each as the probe with that mask alone: after the
// racer moved (the probe syncs), asked again unmoved (from the cache), for every pair
// of masks including the same one twice and none, and with a collider switched off
// since (gone from both answers at once).
TEST(PhysicsShortcuts, ProbeWithTwoMasksAnswersAsEachMaskAlone) {
  const unsigned road = 1u << Layers::Road, pave = 1u << Layers::PaveBrick, role = 1u << Layers::Role;
  const unsigned masks[] = {road, pave, road | pave, role, 0u};
  for (const std::string& off : kVariants) {
    SCOPED_TRACE("off: " + off);
    PhysicsOff env(off);
    test::TestEngine te;
    Box("Road", {0, -0.5f, 0}, {40, 1, 4}, Layers::Road);
    GameObject* brick = Box("Brick", {3, -0.5f, 0}, {1, 1, 1}, Layers::PaveBrick);
    GameObject* racer = Racer("Racer", {0, 0, 0});
    racer->GetComponent<Rigidbody>()->useGravity = false;
    te->RunFrames(2);
    auto expected = [&](float x, unsigned mask) {
      std::vector<std::string> out;
      if (mask & road) out.push_back("Road");
      if ((mask & pave) && x == 3 && brick->GetComponent<BoxCollider>()->enabled) out.push_back("Brick");
      if (mask & role) out = {"Racer", "RacerVolume"};
      return out;
    };
    std::vector<Collider*> a, b{nullptr};
    for (float x : {3.0f, 0.0f, 3.0f}) {
      racer->transform().setPosition({x, 0, 0});
      const Vector3 p0{x, 0.3f, 0}, p1{x, 1.5f, 0};
      for (int pass = 0; pass < 2; ++pass) {
        for (unsigned ma : masks)
          for (unsigned mb : masks) {
            te->physics().OverlapCapsule(p0, p1, 0.45f, ma, a, mb, &b);
            EXPECT_EQ(Names(a), expected(x, ma)) << x << " pass " << pass << " masks " << ma << " " << mb;
            EXPECT_EQ(Names(b), expected(x, mb)) << x << " pass " << pass << " masks " << ma << " " << mb;
          }
        te->physics().OverlapCapsule(p0, p1, 0.45f, pave, a);
        EXPECT_EQ(Names(a), expected(x, pave)) << x << " pass " << pass;
      }
      te->RunFrames(1);
    }
    brick->GetComponent<BoxCollider>()->enabled = false;
    te->physics().OverlapCapsule({3, 0.3f, 0}, {3, 1.5f, 0}, 0.45f, road, a, pave, &b);
    EXPECT_EQ(Names(a), expected(3, road));
    EXPECT_TRUE(b.empty());
  }
}

// A probe that also finds the answer for a later mask ahead gives that later query the
// answer it would find itself: also when that layer's boxes were stale at the probe (a
// collider moved under it just before), and when something changes between the two.
TEST(PhysicsShortcuts, ProbeFindsALaterMaskAheadAsThatQueryWould) {
  struct Case {
    const char* name;
    std::function<void(GameObject*shortCut)> before, between;
    std::vector<std::string> expected;
  };
  auto none = [](GameObject*) {};
  auto under = [](GameObject* s) { s->transform().setPosition({0, -0.5f, 0}); };
  const std::vector<Case> cases = {
      {"nothing", none, none, {}},
      {"moved under it before", under, none, {"ShortCut"}},
      {"moved under it between", none, under, {"ShortCut"}},
      {"another made between",
       none,
       [](GameObject*) {
         Box("Second", {0, -0.5f, 0}, {1, 1, 1}, Layers::ShortCut);
       },
       {"Second"}},
      {"switched off between",
       under,
       [](GameObject* s) { s->GetComponent<BoxCollider>()->enabled = false; },
       {}},
      {"destroyed between", under, [](GameObject* s) { scene::Destroy(s); }, {}},
  };
  const unsigned road = 1u << Layers::Road, pave = 1u << Layers::PaveBrick, shortCut = 1u << Layers::ShortCut;
  const Vector3 p0{0, 0.3f, 0}, p1{0, 1.5f, 0};
  for (const std::string& off : kVariants) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", off: " + off);
      PhysicsOff env(off);
      test::TestEngine te;
      Box("Road", {0, -0.5f, 0}, {40, 1, 4}, Layers::Road);
      GameObject* s = Box("ShortCut", {10, -0.5f, 0}, {1, 1, 1}, Layers::ShortCut);
      te->RunFrames(2);
      c.before(s);
      std::vector<Collider*> a, b, later;
      te->physics().OverlapCapsule(p0, p1, 0.45f, road, a, pave, &b, shortCut);
      EXPECT_EQ(Names(a), std::vector<std::string>{"Road"});
      EXPECT_TRUE(b.empty());
      c.between(s);
      te->physics().OverlapCapsule(p0, p1, 0.45f, shortCut, later);
      EXPECT_EQ(Names(later), c.expected);
    }
  }
}

// Colliders at rest, probed from one spot frame after frame: each change to them (a
// rested one moved under the probe or away, one made, taken away, or switched off) is
// seen by the next probe, also once the moved one has come to rest again.
TEST(PhysicsShortcuts, ProbesFromOneSpotSeeChangesToCollidersAtRest) {
  struct Case {
    const char* name;
    std::function<void(GameObject* near, GameObject* far)> change;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nothing", [](GameObject*, GameObject*) {}, {"Near"}},
      {"far moved under",
       [](GameObject*, GameObject* f) {
         f->transform().setPosition({0.3f, -0.5f, 0});
       },
       {"Near", "Far"}},
      {"near moved away",
       [](GameObject* n, GameObject*) {
         n->transform().setPosition({8, -0.5f, 0});
       },
       {}},
      {"another made under",
       [](GameObject*, GameObject*) {
         Box("Made", {-0.3f, -0.5f, 0}, {1, 1, 1}, Layers::Road);
       },
       {"Near", "Made"}},
      {"near destroyed", [](GameObject* n, GameObject*) { scene::Destroy(n); }, {}},
      {"near switched off",
       [](GameObject* n, GameObject*) { n->GetComponent<BoxCollider>()->enabled = false; },
       {}},
  };
  const unsigned road = 1u << Layers::Road;
  for (const std::string off : {"", "queryCache"}) {
    for (const Case& c : cases) {
      PhysicsOff env(off);
      test::TestEngine te;
      GameObject* near = Box("Near", {0, -0.5f, 0}, {1, 1, 1}, Layers::Road);
      GameObject* far = Box("Far", {6, -0.5f, 0}, {1, 1, 1}, Layers::Road);
      for (int i = 0; i < 6; ++i)
        Box("Other" + std::to_string(i), {-20.0f - 3 * i, -0.5f, 0}, {1, 1, 1}, Layers::Road);
      auto probe = [&] { return Names(Physics::OverlapCapsule({0, 0.3f, 0}, {0, 1.5f, 0}, 0.45f, road)); };
      for (int frame = 0; frame < 4; ++frame) {
        te->RunFrames(1);
        ASSERT_EQ(probe(), std::vector<std::string>{"Near"}) << c.name << ", off: \"" << off << "\"";
      }
      c.change(near, far);
      for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(probe(), c.expected) << c.name << ", frame " << frame << ", off: \"" << off << "\"";
        te->RunFrames(1);
      }
    }
  }
}

// Bullet's step with its passes cut gives every body the same pose bit for bit: bricks
// fall, pile up and sleep, one is moved by code while asleep, another is woken by a
// racer walking into the pile.
TEST(PhysicsShortcuts, CutStepPassesLeaveEveryPoseAsItWas) {
  std::vector<std::vector<Vector3>> runs;
  for (const std::string& off : {std::string(), std::string("stepPasses")}) {
    SCOPED_TRACE("off: " + off);
    PhysicsOff env(off);
    test::TestEngine te;
    Box("Road", {0, -0.5f, 0}, {10, 1, 4}, Layers::Road);
    std::vector<GameObject*> bricks;
    for (int i = 0; i < 4; ++i) {
      GameObject* brick = scene::Create("Brick" + std::to_string(i));
      brick->layer = Layers::PaveBrick;
      brick->transform().setPosition(
          {0.3f * static_cast<float>(i % 2), 1.0f + 1.2f * static_cast<float>(i), 0});
      brick->transform().setRotation(Quaternion::Euler(10.0f * static_cast<float>(i), 25, 5));
      brick->AddComponent<MeshCollider>();
      brick->AddComponent<Rigidbody>();
      bricks.push_back(brick);
    }
    auto* first = bricks[0]->GetComponent<Rigidbody>();
    ASSERT_TRUE(te.RunUntil([&] { return first->IsSleeping(); }, 900));
    te->RunFrames(20);
    std::vector<Vector3> poses;
    auto note = [&] {
      for (GameObject* b : bricks) {
        poses.push_back(b->transform().position());
        const Quaternion q = b->transform().rotation();
        poses.push_back({q.x, q.y, q.z});
      }
    };
    note();
    bricks[3]->transform().setPosition(bricks[3]->transform().position() + Vector3{0, 0, 1.5f});
    te->RunFrames(60);
    note();
    GameObject* racer = Racer("Racer", {-4, 0.01f, 0});
    for (int i = 0; i < 120; ++i) {
      racer->transform().setPosition(racer->transform().position() + Vector3{0.04f, 0, 0});
      te->RunFrames(1);
    }
    note();
    runs.push_back(poses);
  }
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t i = 0; i < runs[0].size(); ++i) {
    EXPECT_TRUE(SameBits(runs[0][i], runs[1][i]))
        << i << ": " << runs[0][i].ToString() << " vs " << runs[1][i].ToString();
  }
}

}  // namespace
}  // namespace isle
