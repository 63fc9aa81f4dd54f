// Scene and template files: fields set by name, references by id, templates with
// overrides, and files or entries that are wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ComponentRegistry.h"
#include "platform/Reflect.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "support/TestEngine.h"

namespace isle {

// Every kind of settable field, and what the object saw when it was created.
class FieldProbe : public Behaviour {
 public:
  ISLE_TYPE(FieldProbe)
  int count = 1;
  // The defaults differ from the values the scenes below set, so a field that was skipped shows up
  // as its default.
  float speed = 2.5f;
  bool flag = false;
  std::string label = "none";
  Vector3 offset{};
  Color tint = Color::white();
  std::vector<int> ids;
  std::vector<std::string> words;
  Ref<GameObject> target;
  Ref<FieldProbe> peer;
  std::vector<Ref<GameObject>> list;
  // Seen in OnCreate: fields and references are in place by then.
  int createdCount = -1;
  bool createdWithTarget = false;
  Vector3 createdPosition{};

  // The strings are the keys a scene or template file uses, and the type of each member decides
  // which JSON value is accepted. The created... members are left out, so no file can set them and
  // only OnCreate does.
  void Reflect(FieldVisitor& v) override {
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("flag", flag);
    v.Field("label", label);
    v.Field("offset", offset);
    v.Field("tint", tint);
    v.Field("ids", ids);
    v.Field("words", words);
    v.Field("target", target);
    v.Field("peer", peer);
    v.Field("list", list);
  }
  // Copies what is in place at this moment. Comparing the copies with the fields later tells a
  // value set before creation from one set after it.
  void OnCreate() override {
    createdCount = count;
    createdWithTarget = static_cast<bool>(target);
    createdPosition = transform()->position();
  }
};
// Files refer to the class by this name in "type". A type name that is not known makes the whole
// scene refused, as the NoSuchThing case below shows.
ISLE_COMPONENT(FieldProbe)

namespace {

// Members are destroyed in reverse order, so the engine goes before the folder it reads from. The
// log exists before SetUp starts the engine, so tests that compare exact lines or counts clear it
// first or use a capture of their own.
struct SceneFileTest : ::testing::Test {
  test::TempDir assets;
  std::unique_ptr<test::TestEngine> engine;
  LogCapture log;

  // Makes the folders on the way, as a stream cannot create them. The temporary stream is closed
  // at the end of its statement, so the file is complete when this returns.
  void Write(const std::string& rel, const std::string& text) {
    auto path = std::filesystem::path(assets.path()) / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void SetUp() override {
    Write("templates/test/Thing.json", R"({"name": "Thing", "tag": "Brick", "layer": "Road",
      "components": [{"type": "FieldProbe", "count": 3, "label": "from template"}],
      "children": [{"name": "Part", "id": 1, "pos": [0, 1, 0]}]})");
    Write("scenes/Good.json", R"({"objects": [{"name": "Stays", "components": [{"type": "FieldProbe"}]}]})");
    // Breaks off inside the list, so it is not valid JSON; NoObjects below is valid JSON but has
    // no "objects".
    Write("scenes/Broken.json", R"({"objects": [ {"name": "half" )");
    Write("scenes/NoObjects.json", R"({"things": []})");
    engine = std::make_unique<test::TestEngine>(
        test::TestEngineOptions{.seed = 1, .dataDir = "", .assetsDir = assets.path()});
    (*engine)->scenes().SetBuildList({"Good", "Broken", "NoObjects", "Missing"});
  }
  // Gives null both when no object has the name and when the object has no FieldProbe.
  FieldProbe* Probe(const std::string& name) {
    GameObject* go = scene::Find(name);
    return go ? go->GetComponent<FieldProbe>() : nullptr;
  }
};

TEST_F(SceneFileTest, FieldsAndReferencesAreSetBeforeCreation) {
  // A refers to ids 2 and 3, which come later in the text, and to its own id 1, so references can
  // only be resolved once all the objects are known. Id 99 belongs to no object.
  ASSERT_TRUE(engine->LoadSceneText(R"({"objects": [
    {"name": "A", "id": 1, "pos": [1, 2, 3], "rot": [0, 90, 0], "scale": [2, 2, 2], "tag": "End", "layer": "Hell",
     "components": [{"type": "FieldProbe", "count": 7, "speed": 0.5, "flag": true, "label": "小明",
       "offset": [1, 0, -1], "tint": "#FF000080", "ids": [4, 5], "words": ["x", "y"],
       "target": {"ref": 2}, "peer": {"ref": 3}, "list": [{"ref": 2}, {"ref": 1}]}],
     "children": [{"name": "Kid", "id": 2, "pos": [0, 0, 1]}]},
    {"name": "B", "id": 3, "active": false, "components": [{"type": "FieldProbe", "target": {"ref": 99}}]}
  ]})"));
  FieldProbe* a = Probe("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->count, 7);
  EXPECT_FLOAT_EQ(a->speed, 0.5f);
  EXPECT_TRUE(a->flag);
  EXPECT_EQ(a->label, "小明");
  EXPECT_EQ(a->offset, Vector3(1, 0, -1));
  EXPECT_FLOAT_EQ(a->tint.r, 1.0f);
  // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(a->ids, (std::vector<int>{4, 5}));
  EXPECT_EQ(a->words, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(a->target.get(), scene::Find("A/Kid"));
  ASSERT_TRUE(a->peer);  // a reference to an inactive object's component
  // The file gives the id of an object, yet the field holds a component: the one of the field's
  // type on that object.
  EXPECT_EQ(a->peer->gameObject()->name, "B");
  ASSERT_EQ(a->list.size(), 2u);
  EXPECT_EQ(a->list[1].get(), a->gameObject());
  EXPECT_EQ(a->createdCount, 7);
  EXPECT_TRUE(a->createdWithTarget);
  EXPECT_EQ(a->gameObject()->tag, "End");
  EXPECT_EQ(a->gameObject()->layer, 10);
  // The child's world position follows the parent's pose: yaw 90 turns +z to +x.
  Vector3 kid = scene::Find("A/Kid")->transform().position();
  // Kid's local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by
  // A's (1, 2, 3), which gives (3, 2, 3).
  EXPECT_NEAR(kid.x, 3, 1e-4f);
  EXPECT_NEAR(kid.y, 2, 1e-4f);
  EXPECT_NEAR(kid.z, 3, 1e-4f);
  // The unknown id reads as none with a warning; fields left out keep defaults.
  auto* b = engine->engine().world().AllObjects()[2]->GetComponent<FieldProbe>();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->target);
  EXPECT_EQ(b->count, 1);
  EXPECT_TRUE(log.HasPrefix("test scene: reference to unknown id 99"));
}

TEST_F(SceneFileTest, WrongFieldTypeKeepsTheDefaultWithAWarning) {
  // A text for an int and two numbers for a Vector3 give the two warnings. The whole number 4 is
  // accepted for a float, and a wrong field does not stop the ones after it.
  ASSERT_TRUE(engine->LoadSceneText(R"({"objects": [
    {"name": "A", "components": [{"type": "FieldProbe", "count": "many", "offset": [1, 2], "speed": 4}]}]})"));
  FieldProbe* a = Probe("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->count, 1);
  EXPECT_EQ(a->offset, Vector3());
  EXPECT_FLOAT_EQ(a->speed, 4);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
  // A template warns once, however often it is built, and names its file.
  Write("templates/test/Odd.json",
        R"({"name": "Odd", "components": [{"type": "FieldProbe", "count": "x"}]})");
  // Drops the two warnings from the scene above, since the whole list of lines is compared next.
  log.Clear();
  for (int i = 0; i < 3; ++i) ASSERT_NE(scene::Instantiate("test/Odd", nullptr), nullptr);
  EXPECT_EQ(log.texts(), std::vector<std::string>{"template test/Odd (" + assets.path() +
                                                  "/templates/test/Odd.json): field FieldProbe.count has the "
                                                  "wrong type; default kept"});
}

TEST_F(SceneFileTest, TemplatesInstantiateAtAPoseAndSceneNodesOverrideThem) {
  GameObject* t = scene::Instantiate("test/Thing", {5, 0, 0}, Quaternion::Euler(0, 180, 0));
  ASSERT_NE(t, nullptr);
  auto* p = t->GetComponent<FieldProbe>();
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->label, "from template");
  EXPECT_EQ(p->createdPosition, Vector3(5, 0, 0));  // created once the pose is set
  EXPECT_EQ(t->tag, "Brick");
  EXPECT_NE(t->transform().Find("Part"), nullptr);

  // The node lists a component type the template already has, so its fields go onto that component
  // instead of adding a second one. Only count is named, so label keeps the template's value.
  ASSERT_TRUE(engine->LoadSceneText(R"({"objects": [
    {"template": "test/Thing", "name": "Custom", "pos": [0, 0, 9],
     "components": [{"type": "FieldProbe", "count": 8}]}]})"));
  FieldProbe* custom = Probe("Custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->count, 8);                // overridden
  EXPECT_EQ(custom->label, "from template");  // kept
  EXPECT_EQ(custom->createdCount, 8);         // created after the override
  EXPECT_EQ(custom->gameObject()->GetComponents<FieldProbe>().size(), 1u);
  EXPECT_EQ(custom->gameObject()->tag, "Brick");

  EXPECT_EQ(scene::Instantiate("test/Nothing", Vector3(), Quaternion()), nullptr);
  EXPECT_TRUE(log.HasPrefix("Template test/Nothing could not be loaded"));
}

// A structure the reader cannot follow makes the whole file broken: nothing of it is
// built, and the error names what is wrong.
TEST_F(SceneFileTest, SceneWhoseStructureCannotBeFollowedIsRefusedWhole) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})",
       "test scene could not be loaded: object \"A\": unknown component type NoSuchThing"},
      {R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})",
       "test scene could not be loaded: object \"A\": a component without a type"},
      {R"({"objects": [{"name": "A", "components": 7}]})",
       "test scene could not be loaded: object \"A\": \"components\" is not a list"},
      {R"({"objects": [{"name": "A", "children": [{"components": {"type": "FieldProbe"}}]}]})",
       "test scene could not be loaded: an unnamed object: \"components\" is not a list"},
      {R"({"objects": [{"name": "A", "children": "B"}]})",
       "test scene could not be loaded: object \"A\": \"children\" is not a list"},
      {R"({"objects": [{"name": "A", "template": 3}]})",
       "test scene could not be loaded: object \"A\": \"template\" is not a text"},
      {R"({"objects": [{"name": "A"}, 5]})",
       "test scene could not be loaded: an object entry is not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log.Clear();
    // The count must not move even in the last case, where a sound object A stands before the bad
    // entry. The structure therefore has to be checked to the end before the first object is
    // built.
    const size_t before = (*engine)->world().objectCount();
    EXPECT_FALSE(engine->LoadSceneText(c.text));
    EXPECT_EQ((*engine)->world().objectCount(), before);
    EXPECT_EQ(log.texts(), std::vector<std::string>{c.error});
  }
}

// Templates: missing, broken or outside the assets folder, each gets one error line
// naming its file and stops the game; asking again reads nothing and says nothing.
TEST_F(SceneFileTest, BrokenTemplateStopsTheGameWithOneLineNamingItsFile) {
  // Seven is valid JSON with a wrong structure, while Cut is not valid JSON at all. The third file
  // lies in the assets folder itself, one level above templates/.
  Write("templates/test/Seven.json", R"({"name": "Seven", "components": 7})");
  Write("templates/test/Cut.json", R"({"name": "Cut", "comp)");
  Write("outside.json", R"({"name": "Outside"})");
  const std::string dir = assets.path() + "/templates/test/";
  struct Case {
    const char* path;
    std::string error;
  } cases[] = {
      {"test/Seven", "Template test/Seven could not be loaded from " + dir +
                         "Seven.json: object \"Seven\": \"components\" is not a list; the game stops"},
      {"test/Cut", "Template test/Cut could not be loaded from " + dir + "Cut.json: invalid JSON: "},
      {"test/Nothing",
       "Template test/Nothing could not be loaded from " + dir + "Nothing.json: file not found"},
      {"../../../../tmp/x",
       "Template ../../../../tmp/x could not be loaded: the path leaves the assets folder; "
       "the game stops"},
      {"/tmp/x", "Template /tmp/x could not be loaded: the path leaves the assets folder; the game stops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh engine for each case, because a failed template leaves its engine marked as failed
    // and is not reported a second time.
    auto engineOf = std::make_unique<test::TestEngine>(
        test::TestEngineOptions{.seed = 1, .dataDir = "", .assetsDir = assets.path()});
    LogCapture one;
    EXPECT_EQ(scene::Instantiate(c.path, Vector3(), Quaternion()), nullptr);
    // The overload that takes a parent must share the remembered failure with the one that takes a
    // pose, so the log still holds one line.
    EXPECT_EQ(scene::Instantiate(c.path, nullptr), nullptr);
    ASSERT_EQ(one.texts().size(), 1u);
    // Only the start is compared, as the text after "invalid JSON: " comes from the parser.
    EXPECT_EQ(one.texts()[0].substr(0, c.error.size()), c.error);
    EXPECT_TRUE((*engineOf)->failed());
    // The same template named by a scene node is refused the same way.
    EXPECT_TRUE(engineOf->LoadSceneText(std::string(R"({"objects": [{"template": ")") + c.path + R"("}]})"));
    // The scene itself loads although its only node names a refused template, and that request
    // adds no second line.
    EXPECT_EQ(one.texts().size(), 1u);
  }
  // "../outside" climbs out of templates/ but stays in the assets folder: it is read.
  EXPECT_NE(scene::Instantiate("../outside", nullptr), nullptr);
}

TEST_F(SceneFileTest, BrokenOrMissingSceneIsRefusedAndTheCurrentSceneStays) {
  auto& scenes = (*engine)->scenes();
  scenes.LoadScene("Good");
  // LoadScene only notes the request. This call carries it out at once, without running a frame.
  scenes.ProcessPending();
  ASSERT_NE(Probe("Stays"), nullptr);
  // Four ways to fail: invalid JSON, no "objects", a listed scene without a file, and a name that
  // SetUp did not put on the build list.
  for (const char* name : {"Broken", "NoObjects", "Missing", "NotInTheBuildList"}) {
    SCOPED_TRACE(name);
    log.Clear();
    scenes.LoadScene(name);
    (*engine)->Frame();
    EXPECT_EQ(scenes.currentScene(), "Good");
    EXPECT_NE(Probe("Stays"), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  }
  EXPECT_FALSE(engine->LoadSceneText("{ not json"));
  EXPECT_NE(Probe("Stays"), nullptr);
}

TEST_F(SceneFileTest, SceneLoadHappensAfterTheFrameAndReplacesTheScene) {
  auto& scenes = (*engine)->scenes();
  scenes.LoadScene("Good");
  scenes.ProcessPending();
  // A Ref turns empty when its object is destroyed, where a plain pointer would dangle. That makes
  // it possible to ask below whether the old object is gone, although a new one has the same name.
  Ref<FieldProbe> first(Probe("Stays"));
  scenes.LoadScene("Good");
  EXPECT_TRUE(first);  // still there until the frame ends
  (*engine)->Frame();
  EXPECT_FALSE(first);
  ASSERT_NE(Probe("Stays"), nullptr);
  // Loading the scene that is already current counts as a full load and is not skipped.
  EXPECT_EQ(scenes.loadCount(), 2);
}

TEST_F(SceneFileTest, ACheckedSceneIsBuiltOnlyForTheSceneChecked) {
  Write("scenes/Other.json",
        R"({"objects": [{"name": "Elsewhere", "components": [{"type": "FieldProbe"}]}]})");
  // Goes to the resources directly, past the scene manager and its build list, which does not
  // contain "Other".
  Resources& res = (*engine)->resources();
  World& world = (*engine)->world();
  std::string why;
  ASSERT_TRUE(res.CheckScene("Good", why)) << why;
  ASSERT_TRUE(res.LoadCheckedScene("Other", world));  // another scene: read from its file
  EXPECT_NE(Probe("Elsewhere"), nullptr);
  EXPECT_EQ(Probe("Stays"), nullptr);
  // Empties the world, so that a "Stays" found afterwards comes from the next load and not from an
  // earlier one.
  world.ClearScene();
  ASSERT_TRUE(res.CheckScene("Good", why)) << why;
  ASSERT_TRUE(res.LoadCheckedScene("Good", world));
  EXPECT_NE(Probe("Stays"), nullptr);
  world.ClearScene();
  ASSERT_TRUE(res.LoadCheckedScene("Good", world));  // the check is used once, then the file
  EXPECT_NE(Probe("Stays"), nullptr);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace isle
