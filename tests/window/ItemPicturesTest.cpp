// The store's item pictures on a real (virtual) display: drawn a few at a time from
// the skin templates and the brick styles, kept in memory and in the cache folder,
// drawn again when a skin template changes; without a window nothing draws. Skipped
// when Xvfb is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/GameConst.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/RenderTexture.h"
#include "platform/Window.h"
#include "screens/ItemPictures.h"
#include "support/TestEngine.h"
#include "window/XvfbDisplay.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Share of pixels at least half opaque.
float Covered(const RenderTexture& t) {
  int n = 0;
  for (size_t i = 3; i < t.pixels().size(); i += 4) n += t.pixels()[i] >= 128;
  return static_cast<float>(n) / static_cast<float>(t.width * t.height);
}

class ItemPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<test::XvfbDisplay>();
    if (!xvfb_->available()) GTEST_SKIP() << "Window tests need Xvfb: " << xvfb_->why();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The templates the pictures are drawn from, in a folder of the test's own.
    for (const char* sub : {"templates", "animators"})
      fs::copy(fs::path(test::GameAssetsDir()) / sub, fs::path(assets_.path()) / sub,
               fs::copy_options::recursive);
    ItemPictures::Forget();
  }
  void TearDown() override {
    ItemPictures::Forget();
    unsetenv("SDL_VIDEODRIVER");
  }
  std::unique_ptr<Engine> MakeEngine() {
    EngineOptions eo;
    eo.headless = true;
    eo.assetsDir = assets_.path();
    eo.cacheDir = cache_.path();
    return std::make_unique<Engine>(eo);
  }
  std::unique_ptr<GameWindow> OpenWindow() {
    WindowOptions wo;
    wo.pauseOnFocusLoss = false;
    wo.hidden = true;
    std::string error;
    auto w = GameWindow::Create(wo, &error);
    EXPECT_TRUE(w) << error;
    return w;
  }
  std::unique_ptr<test::XvfbDisplay> xvfb_;
  test::TempDir assets_, cache_;
};

TEST_F(ItemPicturesTest, DrawnOnceKeptAndDrawnAgainWhenASkinTemplateChanges) {
  auto engine = MakeEngine();
  auto window = OpenWindow();
  ASSERT_TRUE(window);
  const int items = GameConst::SkinTotalCount + GameConst::BrickTotalCount;
  const int drawn0 = ItemPictures::drawnCount();
  // A few at a time, the items around the one in view first; the others show nothing
  // until their turn.
  EXPECT_FALSE(ItemPictures::Ensure(*engine, 6, ItemPictures::PageOrder(false, 12)));
  EXPECT_EQ(ItemPictures::drawnCount() - drawn0, 6);
  for (int skin : {10, 11, 12, 13, 14, 15})
    EXPECT_EQ(Sprites::Find(ItemPictures::SkinSprite(skin))->width, ItemPictures::Size) << skin;
  auto later = Sprites::Find("skin/aoteman1");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->width, 1);
  EXPECT_EQ(later->PixelAt(0, 0), 0u) << "see-through until drawn";
  int calls = 1;
  for (bool done = false; !done && calls < 20; ++calls) done = ItemPictures::Ensure(*engine, 6);
  EXPECT_EQ(calls, items / 6) << "six a call, until all are there";
  EXPECT_EQ(ItemPictures::drawnCount() - drawn0, items);

  auto skin = Sprites::Find("skin/aoteman1"), brick = Sprites::Find("brick/5");
  ASSERT_TRUE(skin && brick);
  for (const auto& pic : {skin, brick}) {
    ASSERT_EQ(pic->width, ItemPictures::Size);
    ASSERT_TRUE(pic->hasPixels());
    EXPECT_EQ(pic->PixelAt(0, 0) & 0xff, 0u) << pic->name << ": see-through around the item";
    EXPECT_GT(Covered(*pic), 0.08f) << pic->name << ": the item fills part of the picture";
    EXPECT_LT(Covered(*pic), 0.7f) << pic->name << ": nothing of a level behind it";
  }
  EXPECT_NE(skin->pixels(), Sprites::Find("skin/chaoren1")->pixels()) << "each skin its own figure";
  EXPECT_NE(brick->pixels(), Sprites::Find("brick/13")->pixels()) << "each style its own bricks";

  // Kept: a second store opening draws nothing.
  const int drawn1 = ItemPictures::drawnCount();
  ASSERT_TRUE(ItemPictures::Ensure(*engine));
  EXPECT_EQ(ItemPictures::drawnCount(), drawn1);
  EXPECT_EQ(Sprites::Find("skin/aoteman1"), skin);

  // A skin template changes (the torso turns green): every picture is drawn again,
  // the changed figure looks different and the others as before.
  const std::string before = engine->options().cacheDir;
  const std::string key1 = ItemPictures::TemplatesKey(engine->resources());
  const fs::path file = fs::path(assets_.path()) / "templates" / "character" / "aoteman1.json";
  std::string text = ReadAll(file);
  const std::string torso = "\"name\": \"Torso\"";
  const size_t colour = text.find("\"color\"", text.find(torso));
  ASSERT_NE(colour, std::string::npos);
  const size_t open = text.find('[', colour), close = text.find(']', open);
  text.replace(open, close - open + 1, "[0.1, 0.8, 0.2, 1.0]");
  std::ofstream(file, std::ios::binary) << text;
  EXPECT_NE(ItemPictures::TemplatesKey(engine->resources()), key1);
  ASSERT_TRUE(ItemPictures::Ensure(*engine));
  EXPECT_EQ(ItemPictures::drawnCount() - drawn1, items);
  EXPECT_NE(Sprites::Find("skin/aoteman1")->pixels(), skin->pixels());
  EXPECT_EQ(Sprites::Find("brick/5")->pixels(), brick->pixels());
  EXPECT_FALSE(fs::exists(fs::path(before) / "pictures" / key1)) << "the stale pictures went";

  // A new run (nothing in memory) reads them from the cache folder.
  ItemPictures::Forget();
  EXPECT_EQ(Sprites::Find("skin/aoteman1"), nullptr);
  const int drawn2 = ItemPictures::drawnCount(), read2 = ItemPictures::readCount();
  ASSERT_TRUE(ItemPictures::Ensure(*engine));
  EXPECT_EQ(ItemPictures::drawnCount(), drawn2);
  EXPECT_EQ(ItemPictures::readCount() - read2, items);
  EXPECT_EQ(Sprites::Find("brick/5")->pixels(), brick->pixels());
  EXPECT_TRUE(fs::exists(fs::path(before) / "pictures" / ItemPictures::TemplatesKey(engine->resources()) /
                         "skin-aoteman1.png"));
}

TEST_F(ItemPicturesTest, WithoutAWindowNothingDrawsAndTheItemsKeepTheirColours) {
  auto engine = MakeEngine();
  {
    auto window = OpenWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(Camera::CanRender());
  }
  EXPECT_FALSE(Camera::CanRender()) << "the window took its drawing with it";
  const int drawn = ItemPictures::drawnCount();
  EXPECT_FALSE(ItemPictures::Ensure(*engine));
  EXPECT_EQ(ItemPictures::drawnCount(), drawn);
  EXPECT_EQ(Sprites::Find("skin/aoteman1"), nullptr);
  GameObject* cam = engine->world().CreateObject("Camera");
  Camera* camera = cam->AddComponent<Camera>();
  camera->targetTexture = std::make_shared<RenderTexture>(16, 16, 24);
  EXPECT_FALSE(camera->Render());
  EXPECT_FALSE(camera->targetTexture->hasPixels());
}

}  // namespace
}  // namespace isle
