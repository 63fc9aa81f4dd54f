// The ad stand-in's settings text ("--ads" option and settings file).
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Log.h"
#include "platform/ads/AdSettings.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// Checks how settings text becomes an AdSettings value, from an option string or from a file, and
// what is left when the input is bad. The tests use ToString to compare whole settings and a
// LogCapture to count complaints.
TEST(AdSettingsTest, OptionTextSetsEveryKey) {
  AdSettings s;
  // The blank after the first comma is part of the test: spaces around an entry are accepted.
  EXPECT_TRUE(AdSettings::Parse(
      "delay=0.25, "
      "fill=0.5,express=0.1,cached=0,duration=4,close=0.2,error=0.3,verify=0.9,bar=1,autoclose=1,seed=77",
      s));
  EXPECT_FLOAT_EQ(s.loadDelay, 0.25f);
  EXPECT_FLOAT_EQ(s.fillRate, 0.5f);
  EXPECT_FLOAT_EQ(s.expressRate, 0.1f);
  EXPECT_FALSE(s.cachedEvent);
  EXPECT_FLOAT_EQ(s.duration, 4.0f);
  EXPECT_FLOAT_EQ(s.closeRate, 0.2f);
  EXPECT_FLOAT_EQ(s.errorRate, 0.3f);
  EXPECT_FLOAT_EQ(s.verifyRate, 0.9f);
  EXPECT_FLOAT_EQ(s.barClickRate, 1.0f);
  EXPECT_EQ(s.autoClose, 1);
  EXPECT_EQ(s.seed, 77u);
  // Written out and read back, the settings stay the same.
  AdSettings back;
  EXPECT_TRUE(AdSettings::Parse(s.ToString(), back));
  EXPECT_EQ(back.ToString(), s.ToString());
}

TEST(AdSettingsTest, BadEntriesAreSkippedWithAWarningAndTheRestApplies) {
  LogCapture log;
  // Out of range, not a number, unknown key and missing value are all covered. "nan" needs care:
  // it compares false with both bounds, so a check for too low or too high would let it through.
  const char* bad[] = {"fill=2",      "close=-0.1", "delay=abc",    "bogus=1",   "error",
                       "autoclose=3", "seed=-1",    "duration=1e9", "verify=nan"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    AdSettings s;
    const std::string before = s.ToString();
    log.Clear();
    EXPECT_FALSE(AdSettings::Parse(text, s));
    EXPECT_EQ(s.ToString(), before);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  }
  AdSettings s;
  // False means that some entry was bad, not that nothing was applied: the entries on both sides
  // of the bad one take effect.
  EXPECT_FALSE(AdSettings::Parse("fill=0,bogus=1,close=1", s));
  EXPECT_FLOAT_EQ(s.fillRate, 0.0f);
  EXPECT_FLOAT_EQ(s.closeRate, 1.0f);
}

TEST(AdSettingsTest, FileTakesPairsPerLineWithComments) {
  test::TempDir dir;
  const std::string path = dir.path() + "/ads.txt";
  {
    // The inner block closes the stream, so the text is on disk before LoadFile reads it.
    std::ofstream f(path);
    f << "# every video fails to load\nfill=0   # none at all\n\ndelay=2,duration=1\n";
  }
  AdSettings s;
  EXPECT_TRUE(AdSettings::LoadFile(path, s));
  EXPECT_FLOAT_EQ(s.fillRate, 0.0f);
  EXPECT_FLOAT_EQ(s.loadDelay, 2.0f);
  EXPECT_FLOAT_EQ(s.duration, 1.0f);

  LogCapture log;
  AdSettings untouched;
  // A missing file is an error, not a warning as for a bad entry, and leaves the settings as they
  // were.
  EXPECT_FALSE(AdSettings::LoadFile(dir.path() + "/missing.txt", untouched));
  EXPECT_EQ(untouched.ToString(), AdSettings{}.ToString());
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
}

}  // namespace
}  // namespace isle
