// The desktop stand-in of the phone's native utility class: registered with the
// native bridge under the build setting, a page opener without a shell, the
// clipboard, vibration.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "native/DesktopUtil.h"
#include "platform/BuildSettings.h"
#include "platform/native/NativeBridge.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

TEST(DesktopUtilTest, TheDesktopClassIsRegisteredUnderTheBuildSetting) {
  test::TestEngine engine;
  LogCapture log;
  NativeObjectRef obj =
      NativeBridge::FindClass(ISLE_NATIVE_UTIL_CLASS).CallStaticObject("getInstance", {std::string("Test")});
  ASSERT_TRUE(obj.valid());
  // Headless: no rumble device is touched; said once.
  obj.Call("Vibrate", {std::vector<int64_t>{0, 20}, int32_t{-1}});
  obj.Call("Vibrate", {std::vector<int64_t>{0, 20}, int32_t{-1}});
  EXPECT_LE(log.Count("Vibration: no rumble device; vibrating does nothing on this machine"), 1);
  // No window: the shared text goes to the log.
  obj.Call("SysShare", {std::string("hello")});
  EXPECT_TRUE(log.Has("SysShare (no window): hello"));
  // Wrong arguments are the bridge's error, not a crash.
  obj.Call("Vibrate", {std::string("x")});
  EXPECT_TRUE(log.HasPrefix("Native bridge: "));
}

TEST(DesktopUtilTest, OnlyHttpAndHttpsAddressesAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.com", true}, {"http://example.com/x?y=1", true}, {"HTTPS://Example.com", true},
      {"file:///etc/passwd", false}, {"javascript:alert(1)", false},     {"https://", false},
      {"https:///path", false},      {"ftp://example.com", false},       {"https://a.com/ x", false},
      {"https://a.com/\n", false},   {"-https://example.com", false},    {"", false}};
  for (const auto& c : cases) EXPECT_EQ(DesktopUtil::IsOpenableUrl(c.url), c.ok) << c.url;
}

// The opener gets the address as one argument, never through a shell: a command
// hidden in the address is neither split nor run.
TEST(DesktopUtilTest, OpenBrowserStartsTheOpenerWithoutAShell) {
  test::TestEngine engine;
  LogCapture log;
  test::TempDir dir;
  namespace fs = std::filesystem;
  const std::string out = dir.path() + "/arg.txt";
  const std::string marker = dir.path() + "/pwned";
  const std::string script = dir.path() + "/opener.sh";
  {
    std::ofstream f(script);
    f << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out << "'\n";
  }
  chmod(script.c_str(), 0755);
  std::string previous = DesktopUtil::opener();
  DesktopUtil::SetOpener(script);
  const std::string url = "https://example.com/?q=$(touch%20" + marker + ");touch${IFS}" + marker;
  EXPECT_TRUE(DesktopUtil::Instance()->OpenBrowser(url));
  EXPECT_FALSE(DesktopUtil::Instance()->OpenBrowser("file:///etc/passwd"));
  DesktopUtil::SetOpener(previous);
  std::string got;
  for (int i = 0; i < 200 && got.empty(); ++i) {  // the opener runs on its own; give it up to 4 s
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream f(out);
    std::getline(f, got);
  }
  EXPECT_EQ(got, "1|" + url);
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_TRUE(log.HasPrefix("OpenBrowser: refused 'file:///etc/passwd'"));
}

}  // namespace
}  // namespace isle
