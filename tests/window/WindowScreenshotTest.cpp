// The window on a real (virtual) display: a small island scene is drawn, saved as a
// PNG and read back; the island, the water, the sky and a screen widget must show
// where the layout puts them. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Window.h"
#include "support/TestEngine.h"
#include "window/XvfbDisplay.h"

namespace isle {
namespace {

// Camera 12 m up, 14 m back, looking down 40 degrees at a green island on water.
const char* kIslandScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "pos": [0, 12, -14], "rot": [40, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.55, 0.78, 0.95, 1]}]},
  {"name": "Sun", "rot": [50, 30, 0], "components": [{"type": "Light"}]},
  {"name": "Water", "tag": "Hell", "pos": [0, -1, 0], "scale": [40, 1, 40],
   "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0.15, 0.45, 0.85, 1]}]},
  {"name": "Island", "pos": [0, -1, 0], "scale": [14, 2, 14],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "island"}]},
  {"name": "Label", "pos": [0, 2, 0], "components": [{"type": "TextLabel3D", "text": "分数:12"}]},
  {"name": "Flame", "pos": [3, 0.5, 0], "components": [{"type": "ParticleEffect", "kind": "speed_flame", "playOnAwake": true}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Badge", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
       "anchoredPosition": [40, -40], "sizeDelta": [300, 200]},
      {"type": "Image", "color": [1, 0, 1, 1]}]},
    {"name": "Score", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
       "anchoredPosition": [-40, -40], "sizeDelta": [400, 160]},
      {"type": "Image", "color": [0, 0, 0, 1]}],
     "children": [{"name": "Text", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Text", "text": "分数:88", "fontSize": 90, "color": [1, 1, 1, 1]}]}]}
  ]}
]})";

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  bool Load(const std::string& path) {
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    px.assign(data, data + size_t(w) * h * 3);
    stbi_image_free(data);
    return true;
  }
  // Average colour of a small square around a point given in fractions of the size
  // (0,0 top-left).
  Color At(float fx, float fy, int r = 4) const {
    int cx = int(fx * w), cy = int(fy * h);
    float s[3] = {0, 0, 0};
    int n = 0;
    for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
      for (int x = std::max(0, cx - r); x <= std::min(w - 1, cx + r); ++x, ++n)
        for (int c = 0; c < 3; ++c) s[c] += px[(size_t(y) * w + x) * 3 + c];
    return {s[0] / n / 255, s[1] / n / 255, s[2] / n / 255, 1};
  }
  // Share of pixels in a box (fractions, top-left origin) brighter than level.
  float BrightShare(float x0, float y0, float x1, float y1, float level) const {
    int n = 0, bright = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
      for (int x = int(x0 * w); x < int(x1 * w); ++x, ++n) {
        const unsigned char* p = &px[(size_t(y) * w + x) * 3];
        bright += (p[0] + p[1] + p[2]) > level * 765 ? 1 : 0;
      }
    return n ? float(bright) / n : 0;
  }
  int DistinctColours() const {
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 2 < px.size(); i += 3 * 97)
      seen.insert((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
    return int(seen.size());
  }
};

bool Greenish(Color c) { return c.g > c.r + 0.08f && c.g > c.b + 0.05f; }
bool Bluish(Color c) { return c.b > c.r + 0.15f && c.b > c.g - 0.02f; }
std::string Show(Color c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", c.r, c.g, c.b);
  return buf;
}

class WindowScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<test::XvfbDisplay>();
    if (!xvfb_->available()) {
      GTEST_SKIP() << "Window tests need Xvfb: " << xvfb_->why();
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
  std::unique_ptr<test::XvfbDisplay> xvfb_;
  test::TempDir dir_;
};

TEST_F(WindowScreenshot, IslandWaterAndSkyWhereTheCameraPutsThem) {
  test::TestEngine te;
  ASSERT_TRUE(te.LoadSceneText(kIslandScene));
  WindowOptions wo;
  wo.pauseOnFocusLoss = false;
  std::string error;
  auto window = GameWindow::Create(wo, &error);
  ASSERT_TRUE(window) << error;
  const std::string shot = dir_.path() + "/island.png";
  for (int i = 0; i < 5; ++i) {
    window->PumpEvents(te.engine());
    te->Frame();
    window->Render(te.engine());
    if (i == 4) {
      ASSERT_TRUE(window->SaveScreenshot(shot));
    }
    window->Present();
  }
  EXPECT_EQ(te->input().screenSize(), Vector2(540, 960)) << "the window's size is the screen size";
  EXPECT_EQ(window->batchCount(), 2) << "island and water";
  EXPECT_GE(window->sceneDrawCalls(), 4) << "shadow pass, island, water, particles";

  Image img;
  ASSERT_TRUE(img.Load(shot));
  EXPECT_EQ(img.w, 540);
  EXPECT_EQ(img.h, 960);
  EXPECT_GT(img.DistinctColours(), 20) << "not a blank frame";
  Color centre = img.At(0.5f, 0.62f), top = img.At(0.5f, 0.03f), corner = img.At(0.03f, 0.97f);
  EXPECT_TRUE(Greenish(centre)) << "island at the centre: " << Show(centre);
  EXPECT_TRUE(Bluish(top)) << "water or sky at the top: " << Show(top);
  EXPECT_TRUE(Bluish(corner)) << "water in front of the island: " << Show(corner);

  // The screen: a magenta badge at the top left (40 px from the corner on the
  // 1080 x 1920 canvas, half that on this 540 x 960 window) and a black score box at
  // the top right with white text in it.
  Color badge = img.At(95.0f / 540, 70.0f / 960, 2);
  EXPECT_GT(badge.r, 0.95f) << Show(badge);
  EXPECT_LT(badge.g, 0.05f) << Show(badge);
  EXPECT_GT(badge.b, 0.95f) << Show(badge);
  Color outside = img.At(10.0f / 540, 10.0f / 960, 2);
  EXPECT_LT(outside.r, 0.8f) << "the badge keeps to its rectangle: " << Show(outside);
  const float x0 = (540 - 20 - 200) / 540.0f, x1 = (540 - 20) / 540.0f, y0 = 20 / 960.0f, y1 = 100 / 960.0f;
  float white = img.BrightShare(x0, y0, x1, y1, 0.8f), dark = 1 - img.BrightShare(x0, y0, x1, y1, 0.1f);
  EXPECT_GT(white, 0.03f) << "text drawn in the score box";
  EXPECT_GT(dark, 0.4f) << "the score box's black background";
}

// A low camera looking out to sea over boxes of every pattern, a ball, an unlit box
// and the water: every surface shader variant builds (a broken one would quietly be
// drawn plain), the sky is deeper overhead than at the horizon, and the far water
// fades into the sky's colour instead of ending in a line.
const char* kHorizonScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "pos": [0, 3, -8], "rot": [5, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.55, 0.8, 0.95, 1]}]},
  {"name": "Sun", "rot": [50, 30, 0], "components": [{"type": "Light"}]},
  {"name": "Water", "tag": "Hell", "pos": [0, -1, 0], "scale": [40, 1, 40],
   "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0.15, 0.45, 0.85, 1]}]},
  {"name": "Island", "pos": [0, -0.5, 0], "scale": [8, 1, 8],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "road"}]},
  {"name": "Plain", "pos": [-2, 0.2, -2], "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "brick/0"}]},
  {"name": "Stripes", "pos": [-1, 0.2, -2], "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "brick/8"}]},
  {"name": "Checker", "pos": [0, 0.2, -2], "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "brick/16"}]},
  {"name": "Dots", "pos": [1, 0.2, -2], "components": [{"type": "MeshRenderer", "mesh": "cube", "texture": "dots"}]},
  {"name": "Ball", "pos": [2, 0.2, -2], "components": [{"type": "MeshRenderer", "mesh": "sphere", "texture": "stripes"}]},
  {"name": "Glow", "pos": [3, 0.2, -2], "components": [{"type": "MeshRenderer", "mesh": "cube", "shader": "unlit"}]}
]})";

TEST_F(WindowScreenshot, SkyFadesFromTheHorizonAndEveryShaderVariantBuilds) {
  test::TestEngine te;
  ASSERT_TRUE(te.LoadSceneText(kHorizonScene));
  LogCapture log;
  WindowOptions wo;
  wo.pauseOnFocusLoss = false;
  std::string error;
  auto window = GameWindow::Create(wo, &error);
  ASSERT_TRUE(window) << error;
  const std::string shot = dir_.path() + "/horizon.png";
  for (int i = 0; i < 4; ++i) {
    window->shadows = i % 2 == 0;  // the variants with and without the sun's shadows
    window->PumpEvents(te.engine());
    te->Frame();
    window->Render(te.engine());
    if (i == 3) {
      ASSERT_TRUE(window->SaveScreenshot(shot));
    }
    window->Present();
  }
  for (const std::string& line : log.texts()) EXPECT_EQ(line.find("shader"), std::string::npos) << line;

  Image img;
  ASSERT_TRUE(img.Load(shot));
  // The horizon lies 5 degrees above the screen's centre: 42 % of the way down.
  Color top = img.At(0.5f, 0.03f), above = img.At(0.5f, 0.40f), below = img.At(0.5f, 0.445f);
  EXPECT_TRUE(Bluish(top)) << Show(top);
  EXPECT_LT(top.r, above.r - 0.15f) << "deeper blue overhead: " << Show(top) << " vs " << Show(above);
  for (float d : {below.r - above.r, below.g - above.g, below.b - above.b})
    EXPECT_LT(std::fabs(d), 0.06f) << "the far sea takes the sky's colour: " << Show(below) << " vs "
                                   << Show(above);
  Color nearSea = img.At(0.03f, 0.6f);
  EXPECT_TRUE(Bluish(nearSea)) << "the near sea keeps its own colour: " << Show(nearSea);
}

TEST_F(WindowScreenshot, MissingFontFallsBackToTheDefaultFontWithAWarning) {
  test::TestEngine te;
  ASSERT_TRUE(te.LoadSceneText(kIslandScene));
  LogCapture log;
  WindowOptions wo;
  wo.pauseOnFocusLoss = false;
  wo.fontPath = dir_.path() + "/no-such-font.ttc";
  std::string error;
  auto window = GameWindow::Create(wo, &error);
  ASSERT_TRUE(window) << error;
  window->PumpEvents(te.engine());
  te->Frame();
  window->Render(te.engine());
  const std::string shot = dir_.path() + "/fallback.png";
  ASSERT_TRUE(window->SaveScreenshot(shot));
  window->Present();
  EXPECT_EQ(log.Count("Font not found, using the default font: " + wo.fontPath), 1);
  Image img;
  ASSERT_TRUE(img.Load(shot));
  const float x0 = (540 - 20 - 200) / 540.0f, x1 = (540 - 20) / 540.0f, y0 = 20 / 960.0f, y1 = 100 / 960.0f;
  EXPECT_GT(img.BrightShare(x0, y0, x1, y1, 0.8f), 0.02f) << "the score text still shows (Latin glyphs)";
}

TEST_F(WindowScreenshot, ProgramWritesAScreenshotOfALevel) {
  const std::string program = std::string(ISLE_BINARY_DIR) + "/src/app/islepavers";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "islepavers is not built: " << program;
  if (!std::filesystem::exists(test::GameAssetsDir() + "/scenes/1.json")) GTEST_SKIP() << "no level scene 1";
  const std::string shot = dir_.path() + "/level1.png";
  std::ostringstream cmd;
  cmd << "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" << program << "' --data-dir '" << dir_.path()
      << "/data' --level 1 --frames 90 --screenshot '" << shot << "' > '" << dir_.path() << "/out.txt' 2>&1";
  ASSERT_EQ(std::system(cmd.str().c_str()), 0) << "see " << dir_.path() << "/out.txt";
  Image img;
  ASSERT_TRUE(img.Load(shot));
  EXPECT_EQ(img.w, 540);
  EXPECT_EQ(img.h, 960);
  EXPECT_GT(img.DistinctColours(), 30) << "not a blank frame";
  // Water (or sky) somewhere, the start island's warm ground in the lower half, and
  // the in-race screen over the top edge.
  int blue = 0, ground = 0;
  for (float y = 0.05f; y < 1; y += 0.1f)
    for (float x = 0.05f; x < 1; x += 0.1f) {
      Color c = img.At(x, y);
      blue += Bluish(c) ? 1 : 0;
      ground += (y > 0.5f && c.r > c.b + 0.05f) ? 1 : 0;
    }
  EXPECT_GT(blue, 5) << "water or sky";
  EXPECT_GT(ground, 3) << "the island under the racers";
}

// No X server at all: SDL's offscreen driver draws through EGL.
TEST(OffscreenWindow, ProgramWritesAScreenshotWithoutAnXServer) {
  const std::string program = std::string(ISLE_BINARY_DIR) + "/src/app/islepavers";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "islepavers is not built: " << program;
  if (!std::filesystem::exists(test::GameAssetsDir() + "/scenes/1.json")) GTEST_SKIP() << "no level scene 1";
  test::TempDir dir;
  const std::string shot = dir.path() + "/off.png", out = dir.path() + "/out.txt";
  std::ostringstream cmd;
  cmd << "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" << program
      << "' --data-dir '" << dir.path() << "/data' --level 1 --frames 20 --screenshot '" << shot << "' > '"
      << out << "' 2>&1";
  int rc = std::system(cmd.str().c_str());
  std::ifstream log(out);
  std::stringstream text;
  text << log.rdbuf();
  if (rc != 0 && text.str().find("No window") != std::string::npos)
    GTEST_SKIP() << "the offscreen driver cannot make a GL context here";
  ASSERT_EQ(rc, 0) << text.str();
  Image img;
  ASSERT_TRUE(img.Load(shot));
  EXPECT_EQ(img.w, 540);
  EXPECT_GT(img.DistinctColours(), 30) << "not a blank frame";
}

// The installed desktop entry: its Exec command, found on PATH in the installed games
// folder, opens the game's window on a display and draws the first level from the
// installed assets (the run is cut short with --frames and --screenshot).
TEST(DesktopEntry, ExecOpensTheInstalledGameWindow) {
  test::XvfbDisplay xvfb;
  if (!xvfb.available()) GTEST_SKIP() << "Window tests need Xvfb: " << xvfb.why();
  auto readAll = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  test::TempDir dir;
  const std::string prefix = dir.path() + "/prefix", out = dir.path() + "/out.txt";
  const std::string install = std::string("'") + ISLE_CMAKE_COMMAND + "' --install '" + ISLE_BINARY_DIR +
                              "' --prefix '" + prefix + "' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << readAll(out);
  std::ifstream entry(prefix + "/" + ISLE_INSTALL_DATADIR + "/applications/islepavers.desktop");
  std::string line, exec;
  while (std::getline(entry, line))
    if (line.rfind("Exec=", 0) == 0) exec = line.substr(5);
  ASSERT_FALSE(exec.empty()) << "no Exec line";
  const std::string shot = dir.path() + "/entry.png";
  std::ostringstream cmd;
  cmd << "env PATH='" << prefix << "/" << ISLE_INSTALL_BINDIR << "':\"$PATH\" HOME='" << dir.path()
      << "' XDG_DATA_HOME='" << dir.path() << "/xdg' SDL_AUDIODRIVER=dummy " << exec
      << " --frames 30 --screenshot '" << shot << "' > '" << out << "' 2>&1";
  ASSERT_EQ(std::system(cmd.str().c_str()), 0) << readAll(out);
  const std::string log = readAll(out);
  EXPECT_NE(log.find("File Path:" + prefix + "/" + ISLE_INSTALL_ASSETSDIR + "/StaticData/"),
            std::string::npos)
      << log;
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/xdg/isle-pavers/prefs.sqlite")) << "default data folder";
  Image img;
  ASSERT_TRUE(img.Load(shot));
  EXPECT_EQ(img.w, 540);
  EXPECT_GT(img.DistinctColours(), 30) << "not a blank frame";
}

// Seen straight from above: a pole casting its shadow on grey ground, and two red
// boxes, the right one mirrored (negative x scale). Back faces are skipped, so a
// box whose faces turned inside out would show its dark bottom instead of its top.
const char* kShadowScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "pos": [0, 20, 0], "rot": [90, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60, "backgroundColor": [0.55, 0.78, 0.95, 1]}]},
  {"name": "Sun", "rot": [50, 30, 0], "components": [{"type": "Light"}]},
  {"name": "Ground", "pos": [0, -0.5, 0], "scale": [30, 1, 30],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "color": [0.7, 0.7, 0.7, 1]}]},
  {"name": "Pole", "pos": [0, 2, 0], "scale": [1, 4, 1],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "color": [0.7, 0.7, 0.7, 1]}]},
  {"name": "Box", "pos": [-3, 0.5, -6], "scale": [2, 1, 2],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "color": [0.9, 0.1, 0.1, 1]}]},
  {"name": "Mirrored", "pos": [3, 0.5, -6], "scale": [-2, 1, 2],
   "components": [{"type": "MeshRenderer", "mesh": "cube", "color": [0.9, 0.1, 0.1, 1]}]}
]})";

TEST_F(WindowScreenshot, ShadowsFallAwayFromTheSunAndMirroredBoxesKeepTheirFaces) {
  test::TestEngine te;
  ASSERT_TRUE(te.LoadSceneText(kShadowScene));
  WindowOptions wo;
  wo.pauseOnFocusLoss = false;
  std::string error;
  auto window = GameWindow::Create(wo, &error);
  ASSERT_TRUE(window) << error;
  const std::string shot = dir_.path() + "/shadow.png";
  for (int i = 0; i < 3; ++i) {
    window->PumpEvents(te.engine());
    te->Frame();
    window->Render(te.engine());
    if (i == 2) {
      ASSERT_TRUE(window->SaveScreenshot(shot));
    }
    window->Present();
  }
  Image img;
  ASSERT_TRUE(img.Load(shot));
  // Straight down from 20 m with a 60 degree vertical view: +x is right, +z is up.
  const float halfH = 20 * std::tan(30 * Mathf::Deg2Rad), halfW = halfH * 540 / 960;
  auto at = [&](float x, float z) { return img.At(0.5f + x / (2 * halfW), 0.5f - z / (2 * halfH), 2); };
  auto bright = [](Color c) { return c.r + c.g + c.b; };
  // The sun travels along +x, +z and down, so the pole's shadow lies on that side.
  const Vector3 sun = Quaternion::Euler(50, 30, 0) * Vector3::forward();
  const float h = 2.5f;  // the shadow of the pole's point at this height
  const float sx = -sun.x / sun.y * h, sz = -sun.z / sun.y * h;
  const Color shade = at(sx, sz), lit = at(-sx, -sz);
  EXPECT_LT(bright(shade), bright(lit) * 0.8f) << "shadow " << Show(shade) << " lit " << Show(lit);
  const Color box = at(-3, -6), mirrored = at(3, -6);
  EXPECT_GT(box.r, 0.5f) << "the box's sunlit top: " << Show(box);
  EXPECT_NEAR(mirrored.r, box.r, 0.05f) << "the mirrored box shows the same top: " << Show(mirrored);
  EXPECT_LT(mirrored.g, 0.3f) << Show(mirrored);
}

}  // namespace
}  // namespace isle
