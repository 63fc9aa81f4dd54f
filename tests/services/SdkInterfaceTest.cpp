// Device services: what reaches the native utility class (the desktop stand-in of
// that class has its own tests with the platform's).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SettingSaver.h"
#include "platform/BuildSettings.h"
#include "platform/RenderTexture.h"
#include "platform/World.h"
#include "platform/native/NativeBridge.h"
#include "services/MultiHaptic.h"
#include "services/SdkInterface.h"
#include "services/TavvikUtil.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using GameSaveData::SettingSaver;

struct NativeCall {
  std::string method;
  NativeArgs args;
};

// A native utility class that records every call made on it.
class RecordingUtil : public NativeClass,
                      public NativeObject,
                      public std::enable_shared_from_this<RecordingUtil> {
 public:
  // Static and instance calls share this list in the order they were made; the "static " prefix
  // tells them apart.
  std::vector<NativeCall> calls;
  bool CallStatic(const std::string& method, const NativeArgs& args, NativeValue& result) override {
    calls.push_back({"static " + method, args});
    if (method != "getInstance") return false;
    // The class hands itself out as the instance, so later calls on that object land in the same
    // list. shared_from_this needs a shared_ptr to own the object already, as the fixture's
    // make_shared does.
    result = std::static_pointer_cast<NativeObject>(shared_from_this());
    return true;
  }
  // Every method name is accepted and no result is set, so a wrong name shows up only in the
  // recorded calls.
  bool Call(const std::string& method, const NativeArgs& args, NativeValue&) override {
    calls.push_back({method, args});
    return true;
  }
};

class SdkInterfaceTest : public ::testing::Test {
 protected:
  test::TestEngine engine;
  LogCapture log;
  // util must be declared before scoped: members are initialized in this order, and scoped
  // registers the pointer. On the way out the registration goes first.
  std::shared_ptr<RecordingUtil> util = std::make_shared<RecordingUtil>();
  NativeBridge::ScopedClass scoped{ISLE_NATIVE_UTIL_CLASS, util};
};

// A failed ASSERT leaves only this helper, not the calling test. The size check comes before the
// access to the first argument.
void ExpectGetInstance(const NativeCall& c) {
  EXPECT_EQ(c.method, "static getInstance");
  ASSERT_EQ(c.args.size(), 1u);
  EXPECT_EQ(std::get<std::string>(c.args[0]), "Test");
}

TEST_F(SdkInterfaceTest, VibrateSendsOneTwentyMillisecondPulse) {
  SdkInterface::Vibrate();
  ASSERT_EQ(util->calls.size(), 2u);
  ExpectGetInstance(util->calls[0]);
  EXPECT_EQ(util->calls[1].method, "Vibrate");
  ASSERT_EQ(util->calls[1].args.size(), 2u);
  // In an Android vibration pattern the first number is the wait and the second the time on, here
  // 0 and 20 ms; a repeat index of -1 plays it once. std::get throws on another type, so the
  // pattern must be 64-bit and the index 32-bit.
  EXPECT_EQ(std::get<std::vector<int64_t>>(util->calls[1].args[0]), (std::vector<int64_t>{0, 20}));
  EXPECT_EQ(std::get<int32_t>(util->calls[1].args[1]), -1);
  // Nothing is cached: every call looks the object up again.
  SdkInterface::Vibrate();
  EXPECT_EQ(util->calls.size(), 4u);
}

TEST_F(SdkInterfaceTest, VibrationOffMakesNoNativeCall) {
  SettingSaver::SetVibrateOpen(false);
  // The counter is compared with its earlier value, so calls made before this point do not matter.
  long long before = NativeBridge::callCount();
  SdkInterface::Vibrate();
  EXPECT_EQ(NativeBridge::callCount(), before);
  EXPECT_TRUE(util->calls.empty());
}

TEST_F(SdkInterfaceTest, SysShareForwardsOnlyTheMessage) {
  auto texture = std::make_shared<RenderTexture>(64, 64, 0);
  SdkInterface::SysShare("come and pave", "https://example.com/page", texture);
  ASSERT_EQ(util->calls.size(), 2u);
  ExpectGetInstance(util->calls[0]);
  EXPECT_EQ(util->calls[1].method, "SysShare");
  // One argument means that neither the address nor the texture is passed on.
  ASSERT_EQ(util->calls[1].args.size(), 1u);
  EXPECT_EQ(std::get<std::string>(util->calls[1].args[0]), "come and pave");
  EXPECT_TRUE(log.Has("Android SysShare"));
}

TEST_F(SdkInterfaceTest, OpenUrlPassesTheAddressUnchanged) {
  // The space, the question mark and the equals sign would show any escaping on the way.
  SdkInterface::OpenUrl("https://example.com/a b?c=1");
  ASSERT_EQ(util->calls.size(), 2u);
  EXPECT_EQ(util->calls[1].method, "OpenBrowser");
  EXPECT_EQ(std::get<std::string>(util->calls[1].args[0]), "https://example.com/a b?c=1");
  EXPECT_TRUE(log.Has("Android OpenUrl"));
}

TEST_F(SdkInterfaceTest, MissingNativeClassIsReportedByTheBridge) {
  // This registration replaces the fixture's for the length of the test; the empty call list at
  // the end shows that the recorder was not reached.
  NativeBridge::ScopedClass none{ISLE_NATIVE_UTIL_CLASS, nullptr};
  SdkInterface::Vibrate();
  SdkInterface::OpenUrl("https://example.com");
  EXPECT_TRUE(log.HasPrefix(std::string("Native bridge: no class ") + ISLE_NATIVE_UTIL_CLASS));
  EXPECT_TRUE(util->calls.empty());
}

TEST(TavvikUtilTest, InstanceIsMadeOnceAndFoundAgain) {
  test::TestEngine engine;
  LogCapture log;
  TavvikUtil* first = TavvikUtil::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->name, "isle::TavvikUtil");
  // An unchanged object count shows that the second lookup made nothing new in the world.
  size_t objects = engine->world().objectCount();
  EXPECT_EQ(TavvikUtil::Instance(), first);
  EXPECT_EQ(engine->world().objectCount(), objects);
  first->SysShare("text", "https://example.com", nullptr);
  EXPECT_TRUE(log.Has("NativeShare"));
  // After its object is gone, an existing one in the scene is taken before making one.
  scene::Destroy(first->gameObject());
  TavvikUtil* placed = engine->world().CreateObject("Placed")->AddComponent<TavvikUtil>();
  EXPECT_EQ(TavvikUtil::Instance(), placed);
  // Only construction is exercised here; the cast to void keeps the variable from being reported
  // as unused.
  MultiHaptic haptic;
  (void)haptic;
}

}  // namespace
}  // namespace isle
