// The tween clock: delayed calls, sequence order, ease-out moves and value tweens,
// kills, and tweens whose target is gone.
#include <gtest/gtest.h>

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
  Tweens().DelayedCall(0.5f, [&] { ++fired; }, owner);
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

}  // namespace
}  // namespace isle
