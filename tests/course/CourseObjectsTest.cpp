// The course's object templates and parameter objects: tags, layers and defaults,
// scene overrides of template fields, portal exits, and the spawners' registration
// with the match controller.
#include <gtest/gtest.h>

#include "core/GameMgr.h"
#include "course/BrickBuff.h"
#include "course/BrickMaker.h"
#include "course/Cloud.h"
#include "course/Fllow.h"
#include "course/PortalDoor.h"
#include "course/Shoes.h"
#include "course/ShortCut.h"
#include "course/hell.h"
#include "platform/Layers.h"
#include "platform/MeshRenderer.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// One row of expectations. The layer is kept by name and turned into its index only for the
// comparison, so the table does not depend on layer numbering.
struct TemplateCase {
  const char* path;
  const char* tag;
  const char* layer;
};

TEST(CourseTemplates, EveryTemplateLoadsWithItsTagLayerAndMesh) {
  test::TestEngine engine;
  LogCapture log;
  // PortalDoor is Untagged because this table checks the root object; the tag racers react to sits
  // on its trigger child, which PortalDoorExit checks.
  const TemplateCase cases[] = {
      {"model/Brick", "Brick", "Default"},
      {"model/PaveBrick", "PaveBrick", "PaveBrick"},
      {"model/PropShoes", "PropShoes", "Default"},
      {"model/PropCloud", "PropCloud", "Default"},
      {"model/PropBrickBuff", "PropBrickBuff", "Default"},
      {"model/PortalDoor", "Untagged", "Default"},
      {"model/ShortCut", "ShortCut", "ShortCut"},
      {"model/Ball", "PropBall", "Default"},
      {"model/Water", "Hell", "Hell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    GameObject* go = scene::Instantiate(c.path, Vector3{}, Quaternion{});
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->tag, c.tag);
    EXPECT_EQ(go->layer, Layers::NameToLayer(c.layer));
    // Searches the children as well, so a template may carry its mesh below the root.
    EXPECT_NE(go->GetComponentInChildren<MeshRenderer>(), nullptr);
  }
  // Fllow of the ball warns about its missing route only once it runs.
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

TEST(CourseTemplates, PickupDefaultsAndSceneOverrides) {
  test::TestEngine engine;
  // Objects without a components entry show the template's defaults. An entry whose type the
  // template already has overwrites just the fields it names: S1 gets 3 and 2 where S0 keeps 5 and
  // 1.5.
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "S0", "template": "model/PropShoes"},
    {"name": "S1", "template": "model/PropShoes", "components": [{"type": "Shoes", "accelTime": 3, "accelFactor": 2}]},
    {"name": "C0", "template": "model/PropCloud", "components": [{"type": "Cloud", "duration": 7}]},
    {"name": "B0", "template": "model/PropBrickBuff"},
    {"name": "K0", "template": "model/ShortCut", "scale": [1, 1, 3]},
    {"name": "K1", "template": "model/ShortCut", "components": [{"type": "ShortCut", "passCount": 2}]},
    {"name": "W0", "template": "model/Water"}
  ]})"));
  World& w = engine->world();
  auto* s0 = w.Find("S0")->GetComponent<Shoes>();
  auto* s1 = w.Find("S1")->GetComponent<Shoes>();
  // Both pointers are checked before the reads below, since a missing component would otherwise
  // crash the test instead of failing it.
  ASSERT_TRUE(s0 && s1);
  EXPECT_FLOAT_EQ(s0->accelFactor, 1.5f);
  EXPECT_FLOAT_EQ(s0->accelTime, 5);
  EXPECT_FLOAT_EQ(s1->accelFactor, 2);
  EXPECT_FLOAT_EQ(s1->accelTime, 3);
  // A second Shoes would leave it open which of the two a racer's GetComponent finds, the
  // template's values or the scene's.
  EXPECT_EQ(w.Find("S1")->GetComponents<Shoes>().size(), 1u);  // overridden, not added twice
  EXPECT_FLOAT_EQ(w.Find("C0")->GetComponent<Cloud>()->duration, 7);
  EXPECT_FLOAT_EQ(w.Find("B0")->GetComponent<BrickBuff>()->duration, 10);
  EXPECT_EQ(w.Find("K0")->GetComponent<ShortCut>()->passCount, 0);
  // The scale is set on the scene object and reaches the instance's root, while passCount keeps
  // its default.
  EXPECT_EQ(w.Find("K0")->transform().localScale().z, 3);
  EXPECT_EQ(w.Find("K1")->GetComponent<ShortCut>()->passCount, 2);
  EXPECT_NE(w.Find("W0")->GetComponent<hell>(), nullptr);
}

TEST(CourseTemplates, UnsetParameterObjectsReadZero) {
  // Constructors set nothing: a bare component in a scene holds zeros.
  test::TestEngine engine;
  // Uses no template, which shows that defaults such as accelFactor 1.5 come from the template
  // data and not from the classes. A pickup built by hand in a scene must set each value itself.
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "P", "components": [{"type": "Shoes"}, {"type": "Cloud"}, {"type": "BrickBuff"}, {"type": "ShortCut"}]}
  ]})"));
  GameObject* p = engine->world().Find("P");
  EXPECT_EQ(p->GetComponent<Shoes>()->accelFactor, 0);
  EXPECT_EQ(p->GetComponent<Shoes>()->accelTime, 0);
  EXPECT_EQ(p->GetComponent<Cloud>()->duration, 0);
  EXPECT_EQ(p->GetComponent<BrickBuff>()->duration, 0);
  EXPECT_EQ(p->GetComponent<ShortCut>()->passCount, 0);
}

TEST(PortalDoorExit, ExitComesFromTheSceneAndLiesAtHeightZero) {
  test::TestEngine engine;
  LogCapture log;
  // The exit is tied to the door by id 3. Its height of 4 and its yaw of 90 differ from the door's
  // own pose, so a result taken from the door would be noticed.
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "ExitPoint", "id": 3, "pos": [12, 4, -6], "rot": [0, 90, 0]},
    {"name": "Door", "template": "model/PortalDoor", "pos": [0, 0, 20],
     "components": [{"type": "PortalDoor", "exit": {"ref": 3}}]},
    {"name": "Broken", "template": "model/PortalDoor", "pos": [5, 0, 5]}
  ]})"));
  // The missing-exit warning is given at start, which needs a frame to run; the log checks at the
  // end depend on it.
  engine->Frame();
  // The first Door is the object named by the scene, the second the trigger child that comes with
  // the template.
  GameObject* trigger = engine->world().Find("Door/Door");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->tag, "PortalDoor");
  PortalDoor* door = PortalDoor::FromTrigger(trigger);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->gameObject()->name, "Door");
  ASSERT_TRUE(door->exit);
  EXPECT_EQ(door->ExitPosition(), Vector3(12, 0, -6));  // above the ground, out at 0
  // A yaw of 90 turns forward from +z to +x, so (0, 0, 1) becomes (1, 0, 0) up to rounding, hence
  // the tolerance.
  Vector3 f = door->ExitForward();
  EXPECT_NEAR(f.x, 1, 1e-4f);
  EXPECT_NEAR(f.z, 0, 1e-4f);

  // A door without an exit warns at start and sends racers back out at itself.
  PortalDoor* broken = engine->world().Find("Broken")->GetComponent<PortalDoor>();
  EXPECT_FALSE(broken->exit);
  // Falls back to the door's own position, (5, 0, 5), so a racer still gets a valid place to come
  // out.
  EXPECT_EQ(broken->ExitPosition(), Vector3(5, 0, 5));
  EXPECT_TRUE(log.Has("PortalDoor Broken: no exit set, racers come out at the door"));
  EXPECT_FALSE(log.HasPrefix("PortalDoor Door:"));
}

TEST(BrickMakerRegistration, SpawnersAppendThemselvesToTheMatchController) {
  test::TestEngine engine;
  // M2 has no bricks on purpose: a spawner registers even when it has no slot to fill.
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "GameMgr", "components": [{"type": "GameMgr"}]},
    {"name": "M1", "components": [{"type": "BrickMaker", "loopTime": 3}],
     "children": [{"name": "b", "tag": "Brick"}]},
    {"name": "M2", "components": [{"type": "BrickMaker", "loopTime": 3}]}
  ]})"));
  // Registration happens in the spawners' set-up, so the list is complete only after this frame.
  engine->Frame();
  GameMgr* mgr = GameMgr::Instance();
  ASSERT_NE(mgr, nullptr);
  // Must stop the test on a wrong size, because the lines below index the list. They also fix its
  // order, which here is the order of the objects in the scene.
  ASSERT_EQ(mgr->brickMakers.size(), 2u);
  EXPECT_EQ(mgr->brickMakers[0]->gameObject()->name, "M1");
  EXPECT_EQ(mgr->brickMakers[1]->gameObject()->name, "M2");
  EXPECT_EQ(mgr->brickMakers[0]->BrickCount(), 1);
}

TEST(BrickMakerRegistration, WithoutAMatchControllerTheSpawnerStillWorks) {
  test::TestEngine engine;
  LogCapture log;
  ASSERT_TRUE(engine.LoadSceneText(R"({"objects": [
    {"name": "M", "components": [{"type": "BrickMaker", "loopTime": 1}], "children": [{"name": "b", "tag": "Brick"}]}
  ]})"));
  engine->Frame();
  // The warning comes from set-up. The rest of the test shows that set-up still finds the slot and
  // keeps the refill loop running.
  EXPECT_TRUE(log.HasPrefix("BrickMaker M: no GameMgr"));
  auto* maker = engine->world().Find("M")->GetComponent<BrickMaker>();
  maker->CollBrick(engine->world().Find("M/b"));
  // The check comes at 1 s and the refill 0.04 s later, about 63 frames in all, so 70 frames are
  // enough for exactly one round.
  engine->RunFrames(70);
  EXPECT_EQ(maker->BrickCount(), 1);
}

}  // namespace
}  // namespace isle
