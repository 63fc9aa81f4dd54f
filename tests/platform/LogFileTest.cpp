// The log file: bounded and rotated, and every line it gets is valid UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Log.h"
#include "platform/Utf8.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Files of the log in dir and their total size.
uintmax_t LogBytes(const fs::path& dir, int& files) {
  uintmax_t total = 0;
  files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    ++files;
    total += fs::file_size(e.path());
  }
  return total;
}

TEST(LogFile, RotatesWithinItsBoundAndKeepsTheNewestLines) {
  constexpr size_t kMax = 64 * 1024;
  test::TempDir dir;
  const fs::path log = fs::path(dir.path()) / "isle-pavers.log";
  // A file an older build let grow: only its newest lines are kept.
  {
    std::ofstream old(log, std::ios::binary);
    for (int i = 0; i < 20000; ++i) old << "[old] line " << i << " of a log that grew without a bound\n";
  }
  ASSERT_GT(fs::file_size(log), 10 * kMax);
  Log::SetConsole(false);
  Log::OpenFile(log.string(), kMax, 3);
  int files = 0;
  EXPECT_LE(LogBytes(dir.path(), files), kMax);
  const std::string kept = ReadAll(log);
  EXPECT_NE(kept.find("[old] line 19999 of"), std::string::npos);
  EXPECT_EQ(kept.rfind("[old] line", 0), 0u) << "cut at a line start";

  const std::string filler(150, 'x');
  for (int i = 0; i < 10000; ++i) Log::Info("line " + std::to_string(i) + " " + filler);
  Log::CloseFile();
  EXPECT_LE(LogBytes(dir.path(), files), 4 * kMax + 1024);
  EXPECT_EQ(files, 4);
  for (const char* name : {"isle-pavers.log", "isle-pavers.1.log", "isle-pavers.2.log", "isle-pavers.3.log"})
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / name)) << name;
  EXPECT_NE(ReadAll(log).find("line 9999 " + filler), std::string::npos);
}

TEST(LogFile, BytesThatAreNotUtf8AreReplaced) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"小明 \xF0\x9F\x9A\x80", "小明 \xF0\x9F\x9A\x80"},  // three- and four-byte characters
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},                                                                     // a byte that starts nothing
      {"\x80", "\xEF\xBF\xBD"},                                                  // a lone continuation byte
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // an overlong zero
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"end\xE5\xB0", "end\xEF\xBF\xBD\xEF\xBF\xBD"},                            // a character cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ValidUtf8(c.in), c.out);
    EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out);
    LogCapture capture;
    Log::Info("Name:" + c.in);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Name:" + c.out});
  }
}

}  // namespace
}  // namespace isle
