// Programmer-error checks: in debug and sanitize builds a failed ISLE_ASSERT logs the
// condition and aborts; in release builds the check is compiled out and its
// condition never evaluated. Engine::Current() without an engine aborts in every build.
#include <gtest/gtest.h>

#include "platform/Assert.h"
#include "platform/Engine.h"

namespace isle::test {
namespace {

TEST(AssertDeathTest, FailedCheckAbortsOnlyWhereChecksAreOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  int evaluated = 0;
  auto check = [&evaluated] { ISLE_ASSERT(++evaluated == 0, "the count was touched"); };
  if (ISLE_ASSERTS_ON) {
    EXPECT_DEATH(check(), "check failed: \\+\\+evaluated == 0: the count was touched");
  } else {
    check();
    EXPECT_EQ(evaluated, 0) << "a release build must not evaluate the condition";
  }
}

TEST(AssertDeathTest, CurrentEngineWithoutOneAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_FALSE(Engine::HasCurrent());
  EXPECT_DEATH(Engine::Current(), "no engine exists");
}

TEST(AssertDeathTest, FrameInsideAFrameIsCaughtWhereChecksAreOn) {
  if (!ISLE_ASSERTS_ON) GTEST_SKIP() << "checks are compiled out of this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Engine engine;
        engine.Post([&engine] { engine.Frame(); });
        engine.Frame();
      },
      "from inside a frame");
}

}  // namespace
}  // namespace isle::test
