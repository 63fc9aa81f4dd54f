// The course templates under the real physics: water kills by trigger, a racer's
// trigger meets a spawner's brick, a paved brick holds a racer at road height, and
// the ground probes' layer masks see paved bricks and shortcuts but no pickups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "course/BrickBuff.h"
#include "course/BrickMaker.h"
#include "course/Cloud.h"
#include "course/PortalDoor.h"
#include "course/Shoes.h"
#include "platform/Collider.h"
#include "platform/Layers.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// Stands in for a racer's contact handling: records tags and collects bricks the way
// a racer does (the spawner is the brick's parent).
class ContactRecorder : public Behaviour {
 public:
  std::vector<std::string> entered;
  std::vector<std::string> hits;
  // Grows in step with entered, so back() of both lists describes the same contact. The pointers
  // are raw and own nothing: a collected brick is destroyed right after it is recorded, so only
  // entries whose object still exists may be dereferenced.
  std::vector<GameObject*> enteredObjects;
  // Solid contacts go to hits and trigger contacts to entered, so a test can tell a body that
  // blocks the racer from one it passes through.
  void OnCollisionEnter(const Collision& c) override { hits.push_back(c.tag); }
  void OnTriggerEnter(Collider& other) override {
    // Recorded before the collection below, because CollBrick destroys the brick and its tag could
    // not be read afterwards.
    entered.push_back(other.tag());
    enteredObjects.push_back(other.gameObject());
    GameObject* go = other.gameObject();
    // The parent is tested first because a brick at the scene root has none. Only the direct
    // parent is searched for a spawner: a brick under a grouping node would be recorded but not
    // collected.
    if (go->CompareTag("Brick") && go->transform().parent())
      if (auto* maker = go->transform().parent()->gameObject()->GetComponent<BrickMaker>())
        maker->CollBrick(go);
  }
  // Searches the whole history, so a contact from an earlier frame still counts after the racer
  // has moved on.
  bool Saw(const std::string& tag) const {
    return std::find(entered.begin(), entered.end(), tag) != entered.end();
  }
};

// A racer-like body: capsule of radius 0.5 and height 2 standing on its origin.
ContactRecorder* MakeRacer(World& w, Vector3 pos) {
  GameObject* go = w.CreateObject("Racer");
  go->layer = Layers::Role;
  go->transform().setPosition(pos);
  auto* cap = go->AddComponent<CapsuleCollider>();
  cap->radius = 0.5f;
  cap->height = 2.0f;
  auto* body = go->AddComponent<Rigidbody>();
  // Without this a contact could tip the capsule over, and the object's origin would no longer
  // mark the height of its feet.
  body->FreezeRotation(true);
  return go->AddComponent<ContactRecorder>();
}

// GetMask sets the bits of the named layers and the complement keeps all the others. A layer added
// to the project is therefore seen by these masks until it is named in their lists.
unsigned MaskExcept(std::initializer_list<const char*> names) { return ~Layers::GetMask(names); }

TEST(CourseContacts, FallingIntoTheWaterEntersTheHellTrigger) {
  test::TestEngine engine;
  ASSERT_NE(scene::Instantiate("model/Water", Vector3{}, Quaternion{}), nullptr);
  // There is no ground in this scene, so gravity alone takes the racer down into the water.
  ContactRecorder* racer = MakeRacer(engine->world(), {0, 0, 0});
  EXPECT_TRUE(engine.RunUntil([&] { return racer->Saw("Hell"); }, 120));
}

TEST(CourseContacts, RunningIntoASpawnersBrickCollectsItAndTheSlotRefills) {
  test::TestEngine engine;
  // The ground box is 1 high and centred at y -0.5, so its top lies at y 0, exactly where
  // MakeRacer puts the feet.
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "Ground", "tag": "Road", "layer": "Road", "pos": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [20, 1, 40]}]},
    {"name": "Maker", "pos": [0, 0, 6], "components": [{"type": "BrickMaker", "loopTime": 1}],
     "children": [{"name": "Brick", "template": "model/Brick"}]}
  ]})"));
  // The spawner looks for its slots in its set-up, which runs with the first frame; before that
  // BrickCount could not be 1.
  engine->Frame();
  auto* maker = engine->world().Find("Maker")->GetComponent<BrickMaker>();
  ASSERT_EQ(maker->BrickCount(), 1);
  ContactRecorder* racer = MakeRacer(engine->world(), {0, 0, 0});
  Transform& t = racer->gameObject()->transform();
  // Walk forward 6 units per second through the brick.
  bool collected = engine.RunUntil(
      [&] {
        // Adds to the current position instead of setting an absolute one, so the height the
        // physics gave the racer is kept. 0.1 per frame at 60 frames per second is 6 units per
        // second; the spawner at z 6 is about 60 frames away, half the limit.
        t.setPosition(t.position() + Vector3{0, 0, 0.1f});
        // The count drops through the recorder's trigger handler, which calls CollBrick; nothing
        // in this test collects directly.
        return maker->BrickCount() == 0;
      },
      120);
  EXPECT_TRUE(collected);
  EXPECT_TRUE(racer->Saw("Brick"));
  // At worst a whole loopTime of 1 s passes before the next check, and the refill follows 0.04 s
  // later: about 63 frames, within the 90 allowed.
  EXPECT_TRUE(engine.RunUntil([&] { return maker->BrickCount() == 1; }, 90));
}

// Walks the racer along +z at 6 units per second for up to two seconds.
bool WalkUntil(test::TestEngine& engine, ContactRecorder* racer, const std::function<bool()>& done) {
  Transform& t = racer->gameObject()->transform();
  // False means the limit ran out. 120 steps of 0.1 reach about 12 units, well past the targets at
  // z 5.
  return engine.RunUntil(
      [&] {
        t.setPosition(t.position() + Vector3{0, 0, 0.1f});
        return done();
      },
      120);
}

TEST(CourseContacts, RacersMeetPickupsAndPortalTriggersByTag) {
  test::TestEngine engine;
  // Each target has its own lane, 6 apart in x. The ground spans x -20 to 20, which covers the
  // last lane at 18; the exit at x 30 lies off it and serves only as a position.
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "Ground", "tag": "Road", "layer": "Road", "pos": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Shoes", "template": "model/PropShoes", "pos": [0, 0, 5]},
    {"name": "Cloud", "template": "model/PropCloud", "pos": [6, 0, 5]},
    {"name": "Buff", "template": "model/PropBrickBuff", "pos": [12, 0, 5]},
    {"name": "Exit", "id": 4, "pos": [30, 0, 30]},
    {"name": "Portal", "template": "model/PortalDoor", "pos": [18, 0, 5],
     "components": [{"type": "PortalDoor", "exit": {"ref": 4}}]}
  ]})"));
  struct Case {
    float x;
    const char* tag;
  } cases[] = {{0, "PropShoes"}, {6, "PropCloud"}, {12, "PropBrickBuff"}, {18, "PortalDoor"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ContactRecorder* racer = MakeRacer(engine->world(), {c.x, 0, 0});
    // The assertion also protects back() below, which must not be called on an empty list. As the
    // walk stops once the tag is seen and the lanes are apart, the last entry is this lane's
    // object.
    ASSERT_TRUE(WalkUntil(engine, racer, [&] { return racer->Saw(c.tag); }));
    GameObject* other = racer->enteredObjects.back();
    const std::string tag = c.tag;
    if (tag == "PropShoes") {
      EXPECT_NE(other->GetComponent<Shoes>(), nullptr);
    } else if (tag == "PropCloud") {
      EXPECT_NE(other->GetComponent<Cloud>(), nullptr);
    } else if (tag == "PropBrickBuff") {
      EXPECT_NE(other->GetComponent<BrickBuff>(), nullptr);
    }
    if (tag == "PortalDoor") {
      // The portal's trigger is a child of the object that holds PortalDoor, so the component is
      // reached through FromTrigger; the pickups carry theirs on the trigger object itself.
      PortalDoor* door = PortalDoor::FromTrigger(other);
      ASSERT_NE(door, nullptr);
      EXPECT_EQ(door->ExitPosition(), Vector3(30, 0, 30));
    }
    engine->world().Destroy(racer->gameObject());
  }
}

TEST(CourseContacts, ABallMovedAlongItsRouteHitsARacerSolidly) {
  test::TestEngine engine;
  // The waypoints lie at x -8 and 8 with the racer midway between them. A full leg of 16 units at
  // 6 per second takes about 160 frames, so 180 leave some room.
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "Ground", "tag": "Road", "layer": "Road", "pos": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "A", "id": 1, "pos": [-8, 0, 0]},
    {"name": "B", "id": 2, "pos": [8, 0, 0]},
    {"name": "Route", "id": 3, "components": [{"type": "LoopRoute", "smoothRoute": false,
      "waypointList": [{"ref": 1}, {"ref": 2}]}]},
    {"name": "Ball", "template": "model/Ball", "components": [{"type": "Fllow", "route": {"ref": 3}, "speed": 6}]}
  ]})"));
  ContactRecorder* racer = MakeRacer(engine->world(), {0, 0, 0});
  // The ground may report a solid hit too, tagged Road, so a non-empty list is not enough. The
  // empty test must come first, as it guards back().
  EXPECT_TRUE(engine.RunUntil([&] { return !racer->hits.empty() && racer->hits.back() == "PropBall"; }, 180));
}

TEST(CourseContacts, APavedBrickHoldsARacerAtRoadHeight) {
  test::TestEngine engine;
  GameObject* brick = scene::Instantiate("model/PaveBrick", Vector3{0, 0, 0}, Quaternion{});
  ASSERT_NE(brick, nullptr);
  // Dropped from 0.3 with nothing but the brick below. After 1.5 s a racer that fell through would
  // be far under 0, and one on a brick that stands proud would rest above the tolerance.
  ContactRecorder* racer = MakeRacer(engine->world(), {0, 0.3f, 0});
  engine->RunFrames(90);
  float y = racer->gameObject()->transform().position().y;
  EXPECT_NEAR(y, 0.0f, 0.05f);
}

TEST(CourseContacts, GroundProbeMasksSeePavedBricksAndShortcutsButNoPickups) {
  test::TestEngine engine;
  scene::Instantiate("model/PaveBrick", Vector3{0, 0, 0}, Quaternion{});
  scene::Instantiate("model/ShortCut", Vector3{10, 0, 0}, Quaternion{});
  scene::Instantiate("model/PropShoes", Vector3{20, 0, 0}, Quaternion{});
  scene::Instantiate("model/Water", Vector3{0, 0, 0}, Quaternion{});
  engine->Frame();
  // Each mask leaves out the other two ground layers, so a hit tells which kind of ground was
  // found. Default is left out of all three, which hides the pickups, and Hell too, which hides
  // the water lying at the same spot as the paved brick.
  const unsigned pave = MaskExcept({"Default", "Role", "ShortCut", "Hell", "Road", "UI"});
  const unsigned road = MaskExcept({"Default", "Role", "ShortCut", "Hell", "PaveBrick", "UI"});
  const unsigned shortcut = MaskExcept({"Default", "Role", "Hell", "PaveBrick", "Road", "UI"});
  // The sphere centres are at y 0.25 and 1.55; with radius 0.45 the capsule spans -0.2 to 2.0, so
  // its top matches the racer's height.
  auto probe = [](float x, unsigned mask) {
    // The racers' probe: capsule of radius 0.45 from 0.25 above the feet, reaching 0.2 below.
    return Physics::OverlapCapsule({x, 0.45f - 0.2f, 0}, {x, 2.0f - 0.45f, 0}, 0.45f, mask).size();
  };
  // Exactly one: a second hit here would mean that the water at the origin had passed the mask.
  EXPECT_EQ(probe(0, pave), 1u);
  EXPECT_EQ(probe(0, road), 0u);
  EXPECT_EQ(probe(10, shortcut), 1u);
  EXPECT_EQ(probe(10, pave), 0u);
  for (unsigned mask : {pave, road, shortcut}) EXPECT_EQ(probe(20, mask), 0u);
}

}  // namespace
}  // namespace isle
