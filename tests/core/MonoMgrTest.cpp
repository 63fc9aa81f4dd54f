// The persistent per-frame host: order of listeners, removal of the last
// registration, changes made while the list runs, persistence across scene loads.
#include <gtest/gtest.h>

#include "core/MonoMgr.h"
#include "platform/SceneManager.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// Drives MonoMgr's update listeners and routines by stepping an engine frame by frame and
// comparing the recorded calls. Named makes a listener that appends its name to the shared list,
// so one vector shows both which listeners ran and in what order. Two calls to Named give
// different listeners even for the same name, so a test that removes one has to keep the object it
// registered.
struct MonoMgrTest : ::testing::Test {
  std::vector<std::string> calls;  // outlives the engine and its listeners
  test::TestEngine engine;
  MonoMgr& mgr = MonoMgr::Instance();
  UpdateListener Named(const std::string& n) {
    return UpdateListener([this, n] { calls.push_back(n); });
  }
};

TEST_F(MonoMgrTest, ListenersRunEveryFrameInRegistrationOrder) {
  mgr.AddUpdateListener(Named("a"));
  mgr.AddUpdateListener(Named("b"));
  engine->RunFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a", "b"}));
  ASSERT_NE(scene::Find("MonoController"), nullptr);
  EXPECT_EQ(mgr.Controller()->gameObject()->name, "MonoController");
}

TEST_F(MonoMgrTest, RemoveTakesTheLastRegistrationOnly) {
  UpdateListener a = Named("a");
  mgr.AddUpdateListener(a);
  mgr.AddUpdateListener(Named("b"));
  mgr.AddUpdateListener(a);
  // The registrations are now a, b, a. Removing the last a leaves a, b, whereas removing the first
  // would leave b, a.
  mgr.RemoveUpdateListener(a);
  mgr.RemoveUpdateListener(Named("a"));  // a different callback: not registered
  engine->Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MonoMgrTest, ChangesWhileInvokingCountFromTheNextFrame) {
  UpdateListener b = Named("b");
  UpdateListener added = Named("added");
  bool once = false;
  UpdateListener a([&] {
    calls.push_back("a");
    // From the second frame on the callback stops here; otherwise it would register added again
    // each frame.
    if (once) return;
    once = true;
    mgr.RemoveUpdateListener(b);   // b still runs this frame
    mgr.AddUpdateListener(added);  // added runs from the next frame
  });
  mgr.AddUpdateListener(a);
  mgr.AddUpdateListener(b);
  engine->Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  calls.clear();
  engine->Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "added"}));
}

TEST_F(MonoMgrTest, ListenerRemovingItselfRunsOnceAndLeavesOthers) {
  UpdateListener self;
  // Assigned after its declaration because the lambda captures self by reference and needs the
  // finished listener when it runs.
  self = UpdateListener([&] {
    calls.push_back("self");
    mgr.RemoveUpdateListener(self);
  });
  mgr.AddUpdateListener(self);
  mgr.AddUpdateListener(Named("other"));
  engine->RunFrames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "other", "other", "other"}));
}

TEST_F(MonoMgrTest, HostSurvivesSceneLoadsAndRoutinesRunUntilDone) {
  engine->scenes().SetBuildList({"Boot", "1", "2"});
  mgr.AddUpdateListener(Named("tick"));
  int steps = 0;
  // The routine goes on while it returns true: steps 1 and 2 give true and step 3 gives false, so
  // the count stays at 3 although five frames run.
  mgr.StartCoroutine([&steps] { return ++steps < 3; });
  mgr.StartCoroutine("nothing by this name");  // logged, nothing starts
  engine->scenes().LoadScene("1");
  engine->Frame();
  engine->scenes().LoadScene("2");
  engine->RunFrames(4);
  // One frame after the first load and four after the second make five ticks, none lost or doubled
  // by the scene changes.
  EXPECT_EQ(calls.size(), 5u);
  EXPECT_EQ(steps, 3);
  EXPECT_NE(scene::Find("MonoController"), nullptr);
  EXPECT_EQ(engine->scenes().currentScene(), "2");
}

TEST(MonoMgrEngineTest, NewEngineGetsANewHost) {
  int ticks = 0;
  {
    test::TestEngine first;
    MonoMgr::Instance().AddUpdateListener(UpdateListener([&ticks] { ++ticks; }));
    first->Frame();
  }
  test::TestEngine second;
  MonoMgr::Instance().AddUpdateListener(UpdateListener([&ticks] { ticks += 10; }));
  second->Frame();
  // 1 from the first engine plus 10 from the second; a listener carried over into the second
  // engine would make it 12.
  EXPECT_EQ(ticks, 11);
  EXPECT_NE(scene::Find("MonoController"), nullptr);
}

}  // namespace
}  // namespace isle
