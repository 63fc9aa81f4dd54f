// The frame loop: the order of the hooks across one frame, first-frame hooks only
// once active, deferred destroy and handles that read as none.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Collider.h"
#include "platform/ComponentRegistry.h"
#include "platform/Rigidbody.h"
#include "platform/Tween.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using Calls = std::vector<std::string>;

// Writes every hook it receives, prefixed with its tag, to a shared list.
class Recorder : public Behaviour {
 public:
  Calls* out = nullptr;
  std::string tagName;
  void Note(const char* hook) {
    if (out) out->push_back(tagName + "." + hook);
  }
  void OnCreate() override { Note("create"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDestroyed() override { Note("destroyed"); }
  void OnTriggerEnter(Collider&) override { Note("trigger"); }
};

struct FrameTest : ::testing::Test {
  Calls calls;  // declared first: the recorders still write to it while the engine shuts down
  test::TestEngine engine;
  Recorder* Make(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = scene::Create(name, parent);
    auto* r = go->AddComponent<Recorder>();  // OnCreate runs inside, before out is set
    r->out = &calls;
    r->tagName = name;
    return r;
  }
};

TEST_F(FrameTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
  engine->AddPreFrameHook([this] { calls.push_back("preframe"); });
  engine->Post([this] { calls.push_back("posted"); });
  Recorder* a = Make("a");
  Recorder* b = Make("b");
  Tweens().DelayedCall(0, [this] { calls.push_back("tween"); });
  // Destroyed during the after-update step: released at the frame's end.
  struct Killer : Behaviour {
    Ref<GameObject> victim;
    void OnLateUpdate() override { scene::Destroy(victim.get()); }
  };
  scene::Create("k")->AddComponent<Killer>()->victim = b->gameObject();
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"preframe", "posted", "a.start", "b.start", "a.update", "b.update", "tween",
                          "a.late", "b.late", "b.destroyed"}));
  calls.clear();
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"preframe", "a.update", "a.late"}));  // start only once
  (void)a;
}

TEST_F(FrameTest, ContactHooksRunAfterFirstFrameHooksAndBeforeUpdates) {
  engine->AddPreFrameHook([this] { calls.push_back("preframe"); });
  Recorder* a = Make("a");
  auto* box = a->gameObject()->AddComponent<BoxCollider>();
  box->isTrigger = true;
  a->gameObject()->AddComponent<Rigidbody>()->useGravity = false;
  Recorder* b = Make("b");
  b->gameObject()->AddComponent<BoxCollider>();
  b->transform()->setPosition({0.5f, 0, 0});  // overlapping from the start
  ASSERT_TRUE(engine.RunUntil(
      [this] { return std::find(calls.begin(), calls.end(), "a.trigger") != calls.end(); }, 5));
  // Within the frame that reported it: after the starts, before the per-frame hooks.
  auto trigger = std::find(calls.begin(), calls.end(), "a.trigger");
  auto frameStart = std::find(std::make_reverse_iterator(trigger), calls.rend(), "preframe").base();
  auto firstUpdate = std::find(frameStart, calls.end(), "a.update");
  EXPECT_LT(trigger - calls.begin(), firstUpdate - calls.begin());
  for (auto it = frameStart; it != trigger; ++it)
    EXPECT_TRUE(it->ends_with(".start") || *it == "b.trigger") << *it;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.trigger"), 1);
}

TEST_F(FrameTest, CreatedDuringUpdateStartsNextFrameAndDuringStartTheSameStep) {
  struct Spawner : Behaviour {
    FrameTest* t = nullptr;
    bool inStart = false;
    void OnStart() override {
      if (inStart) t->Make("fromStart");
    }
    void OnUpdate() override {
      if (!inStart && !done) {
        t->Make("fromUpdate");
        done = true;
      }
    }
    bool done = false;
  };
  auto* s1 = scene::Create("s1")->AddComponent<Spawner>();
  s1->t = this;
  s1->inStart = true;
  auto* s2 = scene::Create("s2")->AddComponent<Spawner>();
  s2->t = this;
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"fromStart.start", "fromStart.update", "fromStart.late"}));
  calls.clear();
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"fromUpdate.start", "fromStart.update", "fromUpdate.update", "fromStart.late",
                          "fromUpdate.late"}));
}

// Per-frame hooks written in different ways: in a middle class, private, only one of
// the two, none at all. Each writes to the list its test gives it.
Calls* g_hookCalls = nullptr;
struct Quiet : Behaviour {
  void OnStart() override { g_hookCalls->push_back("quiet.start"); }
};
struct Middle : Behaviour {
  void OnUpdate() override { g_hookCalls->push_back("middle.update"); }
};
struct FromMiddle : Middle {};
struct Hidden : Behaviour {
 private:
  void OnUpdate() override { g_hookCalls->push_back("hidden.update"); }
  void OnLateUpdate() override { g_hookCalls->push_back("hidden.late"); }
};
struct LateOnly : Behaviour {
  void OnLateUpdate() override { g_hookCalls->push_back("lateOnly.late"); }
};
struct Loaded : Behaviour {
  ISLE_TYPE(Loaded)
  void OnUpdate() override { g_hookCalls->push_back("loaded.update"); }
};
ISLE_COMPONENT(Loaded)

TEST_F(FrameTest, PerFrameHooksReachEveryClassThatHasThemInCreationOrder) {
  g_hookCalls = &calls;
  scene::Create("q")->AddComponent<Quiet>();
  Make("a");
  scene::Create("m")->AddComponent<FromMiddle>();
  GameObject* h = scene::Create("h");
  h->AddComponent<Hidden>();
  scene::Create("l")->AddComponent<LateOnly>();
  scene::Create("f")->AddComponent(ComponentRegistry::Get().Create("Loaded"));
  Recorder* b = Make("b");
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"quiet.start", "a.start", "b.start", "a.update", "middle.update", "hidden.update",
                          "loaded.update", "b.update", "a.late", "hidden.late", "lateOnly.late", "b.late"}));
  // Gone ones drop out of the per-frame hooks; the rest keep their order.
  scene::Destroy(h);
  scene::Destroy(b);
  engine->Frame();
  calls.clear();
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"a.update", "middle.update", "loaded.update", "a.late", "lateOnly.late"}));
  g_hookCalls = nullptr;
}

TEST_F(FrameTest, FirstFrameHookWaitsUntilTheObjectIsActiveAndEnabled) {
  GameObject* parent = scene::Create("parent");
  Recorder* child = Make("child", &parent->transform());
  Recorder* off = Make("off");
  parent->SetActive(false);
  off->enabled = false;
  engine->RunFrames(2);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(child->started());
  parent->SetActive(true);
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"child.start", "child.update", "child.late"}));
  calls.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  off->enabled = true;
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"off.start", "child.update", "off.update", "child.late", "off.late"}));

  // After idle frames, each change alone lets a waiting one start: its flag, a move
  // out of a switched-off parent, or its object switched on.
  GameObject* dark = scene::Create("dark");
  dark->SetActive(false);
  Recorder* flag = Make("flag");
  flag->enabled = false;
  Recorder* moved = Make("moved", &dark->transform());
  Recorder* lit = Make("lit");
  lit->gameObject()->SetActive(false);
  struct Case {
    std::function<void()> change;
    Recorder* starts;
  } cases[] = {{[&] { flag->enabled = true; }, flag},
               {[&] { moved->transform()->SetParent(nullptr, true); }, moved},
               {[&] { lit->gameObject()->SetActive(true); }, lit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.starts->tagName);
    engine->RunFrames(2);
    EXPECT_FALSE(c.starts->started());
    c.change();
    engine->Frame();
    EXPECT_TRUE(c.starts->started());
  }
}

// Activity in the hierarchy read between every switch and move, so an answer kept
// from before cannot pass for the current one.
TEST_F(FrameTest, ActivityInTheHierarchyFollowsEverySwitchAndMove) {
  GameObject* a = scene::Create("a");
  GameObject* b = scene::Create("b", &a->transform());
  GameObject* c = scene::Create("c", &b->transform());
  GameObject* d = scene::Create("d");
  d->SetActive(false);
  struct Step {
    std::function<void()> change;
    bool cActive;
  };
  const std::vector<Step> steps = {
      {[] {}, true},
      {[&] { a->SetActive(false); }, false},
      {[&] { b->SetActive(false); }, false},
      {[&] { a->SetActive(true); }, false},
      {[&] { b->SetActive(true); }, true},
      {[&] { c->transform().SetParent(&d->transform(), true); }, false},
      {[&] { d->SetActive(true); }, true},
      {[&] { d->SetActive(false); }, false},
      {[&] { c->transform().SetParent(nullptr, true); }, true},
      {[&] { c->SetActive(false); }, false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].change();
    EXPECT_EQ(c->activeInHierarchy(), steps[i].cActive) << "step " << i;
    EXPECT_EQ(c->activeInHierarchy(), steps[i].cActive) << "step " << i << ", read again";
  }
  EXPECT_FALSE(d->activeInHierarchy());
  EXPECT_TRUE(b->activeInHierarchy());
}

TEST_F(FrameTest, DestroyedObjectReadsAsGoneAtOnceAndIsFreedAtFrameEndOnce) {
  Recorder* parent = Make("parent");
  Recorder* child = Make("child", parent->transform());
  Recorder* grandchild = Make("grandchild", child->transform());
  Ref<GameObject> parentRef(parent->gameObject());
  Ref<Recorder> childRef(child);
  Ref<Recorder> grandRef(grandchild);
  std::weak_ptr<Object> raw = std::static_pointer_cast<Object>(parent->gameObject()->shared_from_this());
  engine->Frame();
  calls.clear();

  scene::Destroy(parent->gameObject());
  scene::Destroy(parent->gameObject());  // twice: still one OnDestroyed
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(grandRef);
  EXPECT_EQ(grandRef.get(), nullptr);
  EXPECT_EQ(scene::Find("parent"), nullptr);
  EXPECT_EQ(scene::Find("grandchild"), nullptr);
  EXPECT_TRUE(scene::FindObjectsOfType<Recorder>().empty());
  EXPECT_FALSE(raw.expired());  // memory stays until the frame ends
  EXPECT_TRUE(calls.empty());

  engine->Frame();  // no hooks for the destroyed, then released: children first
  EXPECT_EQ(calls, (Calls{"grandchild.destroyed", "child.destroyed", "parent.destroyed"}));
  EXPECT_TRUE(raw.expired());
  calls.clear();
  engine->Frame();
  EXPECT_TRUE(calls.empty());
}

TEST_F(FrameTest, DestroyedComponentGoesAloneAndItsObjectStays) {
  Recorder* r = Make("host");
  GameObject* host = r->gameObject();
  engine->Frame();
  calls.clear();
  scene::Destroy(r);
  EXPECT_EQ(host->GetComponent<Recorder>(), nullptr);
  engine->Frame();
  EXPECT_EQ(calls, (Calls{"host.destroyed"}));
  EXPECT_EQ(scene::Find("host"), host);
}

TEST_F(FrameTest, RefsReadAsNoneAndCompareByTarget) {
  Ref<GameObject> none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none.get(), nullptr);
  GameObject* go = scene::Create("x");
  Ref<GameObject> a(go), b(go);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a == go);
  Ref<Object> base = a;  // converts to a base handle
  EXPECT_TRUE(base);
  scene::Destroy(go);
  EXPECT_FALSE(a);
  EXPECT_FALSE(base);
  engine->Frame();
  EXPECT_FALSE(b);
}

TEST_F(FrameTest, PersistentObjectsSurviveASceneClearAndOthersGo) {
  Recorder* keep = Make("keep");
  Recorder* keepChild = Make("keepChild", keep->transform());
  Recorder* drop = Make("drop");
  scene::DontDestroyOnLoad(keepChild->gameObject());  // a child keeps its root
  Ref<Recorder> keepRef(keep), dropRef(drop);
  engine->world().ClearScene();
  EXPECT_TRUE(keepRef);
  EXPECT_NE(scene::Find("keepChild"), nullptr);
  EXPECT_FALSE(dropRef);
}

}  // namespace
}  // namespace isle
