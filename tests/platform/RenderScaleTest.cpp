// The automatic render scale against modelled frame times: a frame costs a fixed part
// plus a part that grows with its pixels (the square of the scale). It must drop to
// what fits the 1/60 s budget, never below 0.6, come back when frames are fast, ignore
// single long frames, and settle instead of flickering where the budget is at the edge,
// also when frames are pinned to a 60 Hz display.
#include <gtest/gtest.h>

#include <functional>

#include "render/RenderScale.h"

namespace isle::render {
namespace {

constexpr float kBudget = 1.0f / 60.0f;

struct ScaleRun {
  int changes = 0;
  int changesLate = 0;  // in the second half
  float lowest = 1, last = 1;
};

// Feeds frames timed by cost(scale, frame) and counts the scale changes.
ScaleRun Simulate(RenderScaleControl& c, int frames, const std::function<float(float, int)>& cost) {
  ScaleRun r;
  for (int i = 0; i < frames; ++i) {
    if (c.Feed(cost(c.scale(), i))) {
      ++r.changes;
      if (i >= frames / 2) ++r.changesLate;
    }
    r.lowest = std::min(r.lowest, c.scale());
  }
  r.last = c.scale();
  return r;
}

// Milliseconds: fixed + pixels x scale^2.
std::function<float(float, int)> Model(float fixedMs, float pixelsMs) {
  return [=](float s, int) { return (fixedMs + pixelsMs * s * s) / 1000.0f; };
}

TEST(RenderScale, FindsTheScaleThatFitsAndStaysThere) {
  struct Case {
    const char* name;
    float fixedMs, pixelsMs;
    float lowest, highest;  // where it must settle
  } cases[] = {
      {"fast enough at full scale", 3, 10, 1.0f, 1.0f},
      {"twice the budget", 2, 31, 0.65f, 0.75f},
      {"at the edge (fits at 0.8)", 4, 19.8f, 0.75f, 0.85f},
      {"too slow even at the floor", 20, 30, 0.6f, 0.6f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RenderScaleControl c(kBudget);
    // With a little noise of its own per frame, as measured frames have.
    auto model = Model(k.fixedMs, k.pixelsMs);
    const ScaleRun r = Simulate(
        c, 6000, [&](float s, int i) { return model(s, i) * (0.95f + 0.1f * ((i * 37) % 11) / 10); });
    EXPECT_GE(r.lowest, RenderScaleControl::kMin - 1e-4f);
    EXPECT_GE(r.last, k.lowest - 1e-4f);
    EXPECT_LE(r.last, k.highest + 1e-4f);
    EXPECT_LE(r.changesLate, 2) << "flickers between scales";
  }
}

TEST(RenderScale, ComesBackWhenFramesGetFastAndIgnoresSingleLongFrames) {
  RenderScaleControl c(kBudget);
  Simulate(c, 600, Model(2, 60));
  ASSERT_NEAR(c.scale(), 0.6f, 1e-4f);
  // The scene got simpler: back to full scale within a few seconds.
  ScaleRun r = Simulate(c, 600, Model(2, 5));
  EXPECT_NEAR(r.last, 1.0f, 1e-4f);
  // A level load or a shader build now and then: one long frame in every 20.
  r = Simulate(c, 3000, [](float s, int i) { return i % 20 == 0 ? 0.25f : (2 + 5 * s * s) / 1000.0f; });
  EXPECT_EQ(r.changes, 0);
}

// On a 60 Hz display a frame that is done early still takes 1/60 s: the scale cannot
// tell headroom from none, so it tries a higher scale now and then, less often each
// time that fails.
TEST(RenderScale, ProbesRarelyWhenFramesArePinnedToTheDisplay) {
  RenderScaleControl c(kBudget);
  auto vsync = [](float ms) { return ms <= 1000 * kBudget ? kBudget : 2 * kBudget; };
  // Fits at 0.8 with room to spare, but not at 0.9.
  const ScaleRun r = Simulate(c, 60 * 600, [&](float s, int) { return vsync(4 + 16 * s * s); });
  EXPECT_GE(r.last, 0.8f - 1e-4f);
  EXPECT_LE(r.last, 0.9f + 1e-4f);
  EXPECT_LE(r.changesLate, 8) << "over five minutes: a short try about once a minute";
  // A scene that fits at full scale goes back to it, within three minutes (the tries
  // were spaced out by the failed ones; each that holds brings the next one sooner).
  ScaleRun back = Simulate(c, 60 * 180, [&](float s, int) { return vsync(3 + 10 * s * s); });
  EXPECT_NEAR(back.last, 1.0f, 1e-4f);
}

TEST(RenderScale, AFixedScaleStaysWhatItWasSetTo) {
  RenderScaleControl c(kBudget);
  c.SetFixed(0.8f);
  EXPECT_EQ(Simulate(c, 600, Model(2, 60)).changes, 0);
  EXPECT_FLOAT_EQ(c.scale(), 0.8f);
  c.SetFixed(0.3f);
  EXPECT_FLOAT_EQ(c.scale(), RenderScaleControl::kMin);
  c.SetFixed(2.0f);
  EXPECT_FLOAT_EQ(c.scale(), 1.0f);
  c.SetFixed(0);
  EXPECT_TRUE(c.automatic());
}

}  // namespace
}  // namespace isle::render
