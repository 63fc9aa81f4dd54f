// The screens' font: large texts get a face baked near their own size, holding
// their characters; everything else draws from the base face.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "platform/Window.h"
#include "render/FontSet.h"

namespace isle::render {
namespace {

TEST(FontSet, LargeBakeSizeRoundsUpToSixteenAndStopsAtTheCap) {
  struct Case {
    float drawn, baked;
  } cases[] = {{61, 64}, {64, 64}, {140, 144}, {280, 288}, {900, FontSet::MaxLargeSize}};
  for (const Case& c : cases) EXPECT_EQ(FontSet::LargeBakeSizeFor(c.drawn), c.baked) << c.drawn;
}

TEST(FontSet, LargeTextDrawsFromTheLargeFaceOnceItsCharactersAreBaked) {
  const std::string path = WindowOptions{}.fontPath;
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no font at " << path;
  ImGui::CreateContext();
  {
    FontSet fonts(path, 40);
    fonts.WantSized("3", 140);
    fonts.WantSized("准备", 48);  // not large: the base face only
    ASSERT_TRUE(fonts.Rebuild());
    ASSERT_TRUE(fonts.font());
    EXPECT_EQ(fonts.largeBakeSize(), 144);
    ImFont* large = fonts.FontFor("3", 140);
    ASSERT_NE(large, fonts.font());
    EXPECT_EQ(large->FontSize, 144);
    EXPECT_EQ(fonts.FontFor("3", 48), fonts.font()) << "small text stays on the base face";
    EXPECT_EQ(fonts.FontFor("准备", 140), fonts.font()) << "characters not baked large yet";
    fonts.WantSized("开始!", 280);
    ASSERT_TRUE(fonts.Rebuild());
    EXPECT_EQ(fonts.largeBakeSize(), 288);
    EXPECT_NE(fonts.FontFor("开始!", 280), fonts.font());
    EXPECT_FALSE(fonts.Rebuild()) << "nothing new: no rebuild";
  }
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace isle::render
