// Render textures as pictures: the pixels they keep, PNG files written and read back
// (a broken file is refused with its name), the sprites registry, and the averaging
// down of a picture drawn larger, whose see-through pixels must not darken the edges.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Log.h"
#include "platform/RenderTexture.h"
#include "render/Offscreen.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

TEST(RenderTexture, KeepsPixelsOfItsSizeAndRoundTripsThroughPng) {
  RenderTexture t(2, 1, 0);
  EXPECT_FALSE(t.hasPixels());
  EXPECT_FALSE(t.SetPixels({1, 2, 3, 4})) << "one pixel for a 2 x 1 picture";
  EXPECT_EQ(t.version(), 0u);
  ASSERT_TRUE(t.SetPixels({255, 0, 0, 255, 0, 0, 255, 128}));
  EXPECT_EQ(t.version(), 1u);
  EXPECT_EQ(t.PixelAt(1, 0), 0x0000ff80u);
  EXPECT_EQ(t.PixelAt(2, 0), 0u) << "outside";

  test::TempDir dir;
  const std::string path = dir.path() + "/sub/pic.png";
  ASSERT_TRUE(t.WritePng(path));
  auto back = RenderTexture::ReadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 2);
  EXPECT_EQ(back->pixels(), t.pixels());

  LogCapture log;
  std::ofstream(dir.path() + "/broken.png") << "not a picture";
  EXPECT_EQ(RenderTexture::ReadPng(dir.path() + "/broken.png"), nullptr);
  EXPECT_TRUE(log.HasPrefix("RenderTexture: cannot read " + dir.path() + "/broken.png"));
  EXPECT_FALSE(RenderTexture(4, 4, 0).WritePng(dir.path() + "/empty.png")) << "nothing drawn yet";
}

TEST(RenderTexture, SpritesAreFoundByNameUntilReplacedOrRemoved) {
  auto a = std::make_shared<RenderTexture>(1, 1, 0), b = std::make_shared<RenderTexture>(1, 1, 0);
  Sprites::Register("test/a", a);
  EXPECT_EQ(Sprites::Find("test/a"), a);
  Sprites::Register("test/a", b);
  EXPECT_EQ(Sprites::Find("test/a"), b);
  Sprites::Register("test/a", nullptr);
  EXPECT_EQ(Sprites::Find("test/a"), nullptr);
}

TEST(RenderTexture, AveragingDownWeighsColoursByCoverage) {
  // One opaque red pixel among three see-through black ones: a quarter covered, and
  // red, not a darker red.
  std::vector<uint8_t> big = {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> one = render::Downsample(big, 1, 1, 2);
  EXPECT_EQ(one, (std::vector<uint8_t>{255, 0, 0, 64}));
  // Nothing drawn: the background's colour, see-through.
  std::vector<uint8_t> clear(16, 0);
  for (int i = 0; i < 4; ++i) clear[i * 4 + 2] = 200;
  EXPECT_EQ(render::Downsample(clear, 1, 1, 2), (std::vector<uint8_t>{0, 0, 200, 0}));
}

}  // namespace
}  // namespace isle
