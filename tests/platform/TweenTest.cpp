// The tween clock: delayed calls, sequence order, ease-out moves and value tweens,
// kills, and tweens whose target is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/Collider.h"
#include "platform/Rigidbody.h"
#include "platform/Tween.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

struct TweenTest : ::testing::Test {
  test::TestEngine engine;
  // Frames of 1/60 s: n frames are n/60 s of game time.
  void Seconds(float s) { engine->RunFrames(static_cast<int>(s * 60 + 0.5f)); }
};

TEST_F(TweenTest, DelayedCallFiresOnceWhenItsTimeHasPassed) {
  int fired = 0;
  int64_t at = -1;
  Tweens().DelayedCall(0.5f, [&] {
    ++fired;
    at = Time::frameCount();
  });
  engine->RunFrames(29);
  EXPECT_EQ(fired, 0);
  engine->RunFrames(1);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(at, 29);  // during the 30th frame (counted from 0)
  Seconds(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(TweenTest, SequenceRunsWaitsAndCallbacksInOrder) {
  std::vector<std::pair<std::string, int64_t>> calls;
  auto note = [&](const char* n) { return [&calls, n] { calls.push_back({n, Time::frameCount()}); }; };
  bool completed = false;
  Tweens()
      .NewSequence()
      .AppendCallback(note("now"))
      .AppendInterval(0.25f)
      .AppendCallback(note("quarter"))
      .AppendCallback(note("same time"))
      .AppendInterval(0.5f)
      .AppendCallback(note("three quarters"))
      .Play()
      .OnComplete([&] { completed = true; });
  Seconds(1);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], std::make_pair(std::string("now"), int64_t{0}));
  EXPECT_EQ(calls[1], std::make_pair(std::string("quarter"), int64_t{14}));
  EXPECT_EQ(calls[2], std::make_pair(std::string("same time"), int64_t{14}));
  EXPECT_EQ(calls[3], std::make_pair(std::string("three quarters"), int64_t{44}));
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, MoveEasesOutQuadraticallyAndEndsOnTarget) {
  GameObject* go = scene::Create("mover");
  go->transform().setPosition({0, 0, 0});
  Tweens().Move(go, {10, 0, 0}, 1.0f);
  Seconds(0.5f);
  // Ease-out quadratic at half time: 1 - 0.5^2 = 0.75 of the way.
  EXPECT_NEAR(go->transform().position().x, 7.5f, 1e-3f);
  Seconds(0.25f);
  EXPECT_NEAR(go->transform().position().x, 10 * EaseOutQuad(0.75f), 1e-3f);
  Seconds(0.5f);
  EXPECT_EQ(go->transform().position(), Vector3(10, 0, 0));
  EXPECT_FLOAT_EQ(EaseOutQuad(0), 0);
  EXPECT_FLOAT_EQ(EaseOutQuad(1), 1);
}

TEST_F(TweenTest, ValueTweenStartsFromTheGetterWhenItFirstRuns) {
  float v = 2;
  bool done = false;
  Tweens().To([&] { return v; }, [&](float x) { v = x; }, 6, 0.5f).OnComplete([&] { done = true; });
  v = 4;  // read when the tween first runs, not when it is made
  Seconds(0.25f);
  EXPECT_NEAR(v, 4 + 2 * 0.75f, 1e-3f);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(v, 6);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, KilledTweenStopsWithoutItsCompletion) {
  int fired = 0, completed = 0;
  Tween t = Tweens().DelayedCall(0.1f, [&] { ++fired; });
  t.OnComplete([&] { ++completed; });
  EXPECT_TRUE(t.IsActive());
  t.Kill();
  Seconds(0.5f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, TweenOfAGoneTargetIsDroppedSilently) {
  LogCapture log;
  GameObject* go = scene::Create("mover");
  GameObject* owner = scene::Create("owner");
  int fired = 0, completed = 0;
  Tweens().Move(go, {10, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
  Tweens().DelayedCall(
      0.5f, [&] { ++fired; }, owner);
  Tweens().NewSequence(owner).AppendInterval(0.2f).AppendCallback([&] { ++fired; }).Play();
  Seconds(0.1f);
  scene::Destroy(go);
  scene::Destroy(owner);
  Seconds(1);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(Tweens().activeCount(), 0u);
  EXPECT_TRUE(log.texts().empty());
}

TEST_F(TweenTest, TweenStartedFromACallbackRunsFromTheNextFrame) {
  std::vector<int64_t> frames;
  Tweens().DelayedCall(0, [&] {
    frames.push_back(Time::frameCount());
    Tweens().DelayedCall(0, [&] { frames.push_back(Time::frameCount()); });
  });
  engine->RunFrames(3);
  EXPECT_EQ(frames, (std::vector<int64_t>{0, 1}));
}

// A delayed call runs on the first frame whose time is at least its delay after the
// frame that made it, whichever step of that frame made it: the same frame's tween
// step only for no delay from before that step.
TEST(TweenTiming, DelayedCallRunsOnTheFirstFrameAtOrAfterItsDelay) {
  struct Hooks : Behaviour {
    std::function<void(const char*)> hook;
    void OnStart() override { hook("start"); }
    void OnUpdate() override { hook("update"); }
    void OnLateUpdate() override { hook("late"); }
    void OnDestroyed() override { hook("destroyed"); }
    void OnTriggerEnter(Collider&) override { hook("trigger"); }
  };
  struct Case {
    const char* step;  // the step that makes the call
    float delay;
    int frames;  // frames from the one that made it to the one it runs in
  } cases[] = {
      {"preframe", 0.04f, 3},  {"posted", 0.04f, 3}, {"start", 0.04f, 3},   {"trigger", 0.04f, 3},
      {"update", 0.04f, 3},    {"update", 0.05f, 3}, {"update", 0.051f, 4}, {"update", 0, 0},
      {"tween", 0.04f, 3},     {"tween", 0, 1},      {"late", 0.04f, 3},    {"late", 0, 1},
      {"destroyed", 0.04f, 3},
  };
  for (const Case& c : cases) {
    const std::string step = c.step;
    int64_t madeFrame = -1, ranFrame = -1;
    float ranTime = -1;
    Behaviour* h = nullptr;
    std::function<void(const std::string&)> make;
    test::TestEngine engine;  // after what its hooks capture: they may run while it shuts down
    make = [&](const std::string& from) {
      if (from != step || madeFrame >= 0) return;
      madeFrame = Time::frameCount();
      Tweens().DelayedCall(c.delay, [&] {
        ranFrame = Time::frameCount();
        ranTime = Time::time();
      });
    };
    auto* hooks = scene::Create("hooks")->AddComponent<Hooks>();
    h = hooks;
    hooks->hook = [&](const char* from) {
      make(from);
      if (std::string(from) == "update" && Time::frameCount() == 2 && step == "destroyed")
        scene::Destroy(h->gameObject());
    };
    if (step == "trigger") {
      h->gameObject()->AddComponent<BoxCollider>()->isTrigger = true;
      h->gameObject()->AddComponent<Rigidbody>()->useGravity = false;
      scene::Create("block")->AddComponent<BoxCollider>();  // overlapping from the start
    }
    engine->AddPreFrameHook([&] {
      if (Time::frameCount() == 2) make("preframe");
    });
    engine->AddPreFrameHook([&] {
      if (Time::frameCount() == 2) engine->Post([&] { make("posted"); });
    });
    Tweens().DelayedCall(0.02f, [&] { make("tween"); });
    engine->RunFrames(12);
    ASSERT_GE(madeFrame, 0) << c.step;
    EXPECT_EQ(ranFrame - madeFrame, c.frames) << c.step << " " << c.delay;
    // Frame k's time (from its first-frame step on) is (k + 1) frame times.
    const float dt = engine->deltaTime();
    const float madeTime = static_cast<float>(madeFrame + 1) * dt;
    EXPECT_GE(ranTime - madeTime + 1e-5f, c.delay) << c.step << " " << c.delay;
    // Not later than needed: the frame before was too early, or its tween step had
    // already passed when the call was made.
    const bool afterTweenStep = step == "tween" || step == "late" || step == "destroyed";
    if (ranFrame - 1 >= madeFrame + (afterTweenStep ? 1 : 0)) {
      EXPECT_LT(ranTime - dt - madeTime + 1e-5f, c.delay) << c.step << " " << c.delay;
    }
  }
}

}  // namespace
}  // namespace isle
