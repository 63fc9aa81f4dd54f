// The screen stack over "ui/" templates and the short number format.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "screens/UIMgr.h"
#include "screens/Util.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

// Runs the screen manager in a small scene with a UIMgr object and a Canvas, and checks the short
// number text apart from it. The fixture's tests push screens by name, made from the templates
// SetUp registers under "ui/", and read the stack back through FindUI, HasUI and Names. The scene
// must be loaded before UIMgr::Instance() is read, since the manager is a component of that scene.
class UIMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A", "B", "BalanceUI"})
      eng->resources().RegisterTemplate(std::string("ui/") + name, [name](World& w, Transform* parent) {
        GameObject* go = w.CreateObject(std::string("Screen") + name, parent);
        go->transform().setLocalPosition({1, 2, 0});  // the template's own layout
        return go;
      });
    ASSERT_TRUE(eng.LoadSceneText(R"({"objects":[{"name":"UIMgr","components":[{"type":"UIMgr"}]},
                                                  {"name":"Canvas","pos":[100,0,0]}]})"));
    ui = UIMgr::Instance();
    ASSERT_TRUE(ui);
  }
  TestEngine eng;
  UIMgr* ui = nullptr;
};

TEST_F(UIMgrTest, PushCreatesUnderCanvasKeepingLayout) {
  Transform* a = ui->Push("A");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->parent(), &scene::Find("Canvas")->transform());
  // Canvas stands at x=100, so a screen that kept its world position when parented would have
  // local x -99 here instead of 1.
  EXPECT_EQ(a->localPosition(), Vector3(1, 2, 0));
  EXPECT_EQ(ui->FindUI("A"), a);
  EXPECT_TRUE(ui->HasUI("A"));
}

TEST_F(UIMgrTest, PopRemovesTopOnly) {
  Transform* a = ui->Push("A");
  Transform* b = ui->Push("B");
  ASSERT_TRUE(a && b);
  // Taken before Pop, because b dangles once the screen is destroyed, while the Ref then tests
  // false.
  Ref<GameObject> bObj(b->gameObject());
  EXPECT_TRUE(ui->Pop());
  EXPECT_FALSE(bObj);  // destroyed at once
  EXPECT_FALSE(ui->HasUI("B"));
  EXPECT_TRUE(ui->HasUI("A"));
  EXPECT_EQ(ui->FindUI("B"), nullptr);
  EXPECT_TRUE(ui->Pop());
  EXPECT_FALSE(ui->Pop());  // empty
  EXPECT_TRUE(ui->Names().empty());
}

TEST_F(UIMgrTest, SecondPushOfOpenScreenChangesNothing) {
  ASSERT_TRUE(ui->Push("A"));
  ASSERT_TRUE(ui->Push("BalanceUI"));
  size_t objects = eng->world().objectCount();
  EXPECT_EQ(ui->Push("BalanceUI"), nullptr);
  EXPECT_EQ(eng->world().objectCount(), objects);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ui->Names(), (std::vector<std::string>{"A", "BalanceUI"}));
}

TEST_F(UIMgrTest, UnknownScreenIsReportedAndNotStacked) {
  LogCapture log;
  EXPECT_EQ(ui->Push("NoSuchUI"), nullptr);
  EXPECT_FALSE(ui->HasUI("NoSuchUI"));
  EXPECT_GE(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(ui->FindUI("NoSuchUI"), nullptr);
}

// Tenths are cut off, not rounded, and a zero tenth is left out: 1099 is 1.099 thousand and gives
// "1K", and 999999 stays "999.9K". Nothing above M is used, so the largest int reads "2147.4M".
TEST(UtilTest, ShortNum) {
  struct Case {
    int num;
    const char* text;
  } cases[] = {{999, "999"},           {1000, "1K"},       {1099, "1K"},
               {1100, "1.1K"},         {999999, "999.9K"}, {1000000, "1M"},
               {1250000, "1.2M"},      {0, "0"},           {-5, "-5"},
               {12345, "12.3K"},       {100000, "100K"},   {1999999, "1.9M"},
               {2147483647, "2147.4M"}};
  for (const Case& c : cases) EXPECT_EQ(Util::ShortNum(c.num), c.text) << c.num;
}

}  // namespace
}  // namespace isle::test
