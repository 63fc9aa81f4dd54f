// The boot scene: its sequence, its order against the scene switch, and that it
// always leaves for a level, whatever the name table or the saved level hold.
#include <gtest/gtest.h>

#include <fstream>

#include "core/PlayerSaver.h"
#include "core/StaticDataHelper.h"
#include "core/StaticNameMgr.h"
#include "platform/ComponentRegistry.h"
#include "platform/Prefs.h"
#include "platform/SceneManager.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// Records, after every frame's updates, whether the level scene already exists
// (every level scene has a "Canvas"; the boot scene has none).
class SceneProbe : public Behaviour {
 public:
  void OnLateUpdate() override {
    if (!sawLevel) sawLevel = scene::Find("Canvas") != nullptr;
    ++frames;
  }
  bool sawLevel = false;
  int frames = 0;
};

struct BootTest : ::testing::Test {
  test::TestEngine engine;
  LogCapture log;
  Ref<SceneProbe> probe;

  void SetUp() override {
    StaticDataHelper::StaticDataFilePath.clear();
    std::vector<std::string> list{"Boot"};
    for (int i = 1; i <= 25; ++i) list.push_back(std::to_string(i));
    engine->scenes().SetBuildList(list);
    GameObject* p = scene::Create("Probe");
    scene::DontDestroyOnLoad(p);
    probe = p->AddComponent<SceneProbe>();
  }
  void TearDown() override { StaticDataHelper::StaticDataFilePath.clear(); }
  void Boot() {
    engine->scenes().LoadScene("Boot");
    engine->scenes().ProcessPending();
    ASSERT_EQ(engine->scenes().currentScene(), "Boot");
    ASSERT_NE(scene::Find("StartScene"), nullptr);
  }
};

TEST_F(BootTest, LeavesForTheSavedLevelsSceneAfterTheFirstFrame) {
  Boot();
  engine->Frame();
  int start = log.IndexOf("Start Scene:1");
  int loaded = log.IndexOf("Scene加载完成。。。");
  ASSERT_GE(start, 0);
  ASSERT_GE(loaded, 0);
  EXPECT_LT(log.IndexOf("当前的关卡是:1"), start);
  EXPECT_LT(start, loaded);
  // The collection is initialised after the table's completion step (step 2 of 4).
  int collection = -1;
  auto texts = log.texts();
  for (size_t i = loaded; i < texts.size() && collection < 0; ++i)
    if (texts[i] == "拥有皮肤:0") collection = static_cast<int>(i);
  EXPECT_GT(collection, loaded);
  // Analytics comes last, still inside the boot frame.
  EXPECT_GT(log.IndexOf("AnalyticsMgr Start ..."), collection);
  // The switch came after the frame: no level object during it, the level after it.
  EXPECT_EQ(probe->frames, 1);
  EXPECT_FALSE(probe->sawLevel);
  EXPECT_EQ(engine->scenes().currentScene(), "1");
  EXPECT_EQ(scene::Find("StartScene"), nullptr);
  EXPECT_NE(scene::Find("Canvas"), nullptr);
  EXPECT_EQ(StaticNameMgr::Instance().GetTotal(), 48);
  // It does this once: later frames stay in the level.
  engine->RunFrames(3);
  EXPECT_EQ(log.Count("Start Scene:1"), 1);
  EXPECT_EQ(engine->scenes().loadCount(), 2);
}

TEST_F(BootTest, SavedLevelPicksTheScene) {
  struct Case {
    int level;
    const char* scene;
  } cases[] = {{2175, "15"}, {6, "17"}, {0, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    log.Clear();
    GameSaveData::PlayerSaver::SetLevelId(c.level);
    Boot();
    engine->Frame();
    EXPECT_TRUE(log.Has(std::string("Start Scene:") + c.scene));
    EXPECT_EQ(engine->scenes().currentScene(), c.scene);
  }
}

TEST_F(BootTest, BrokenNameTableStillLeavesForTheLevel) {
  test::TempDir dir;
  StaticDataHelper::StaticDataFilePath = dir.path() + "/";
  for (const char* text : {static_cast<const char*>(nullptr), "not json at all"}) {
    log.Clear();
    if (text) std::ofstream(dir.path() + "/NameConfig.json") << text;
    Boot();
    engine->Frame();
    EXPECT_GE(log.CountLevel(LogLevel::Error), 1);
    EXPECT_LT(log.IndexOf("Start Scene:1"), log.IndexOf("Scene加载完成。。。"));
    EXPECT_EQ(engine->scenes().currentScene(), "1");
  }
}

}  // namespace
}  // namespace isle
