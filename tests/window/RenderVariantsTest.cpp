// The same seeded moment of a race (level 1's countdown: bricks, racers, shadows, the
// gate's stripes, big and small screen texts) drawn three ways by the program: at full
// scale, at the lowest automatic render scale, and on an OpenGL ES 3.0 context. Each
// variant must stay within a mean of 4 (of 255) per channel of the full-scale desktop
// frame; at the lower scale the screens' white text must stay as sharp as at full
// scale (it is drawn at full resolution). Skipped when Xvfb or the program is missing.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestEngine.h"
#include "window/XvfbDisplay.h"

namespace isle {
namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool Load(const std::string& path) {
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!data) return false;
    rgb.assign(data, data + size_t(w) * h * 3);
    stbi_image_free(data);
    return true;
  }
};

struct Difference {
  double mean = 0;       // per channel, of 255
  double meanWhite = 0;  // over the pixels that are white in the reference
  int white = 0;         // how many those are
};

// Reference pixels of the HUD's top bar (the top 8 % of the frame) with every channel at
// 250 or more are the screens' white text and icons. Below it the lit scene has white
// of its own (the gate's stripes, foam), which a lower scale is allowed to soften.
Difference Compare(const Picture& ref, const Picture& other) {
  Difference d;
  double sum = 0, white = 0;
  const size_t topBar = size_t(ref.w) * size_t(ref.h * 8 / 100) * 3;
  for (size_t i = 0; i + 2 < ref.rgb.size(); i += 3) {
    double px = 0;
    for (int c = 0; c < 3; ++c) px += std::abs(int(ref.rgb[i + c]) - int(other.rgb[i + c]));
    sum += px;
    if (i < topBar && ref.rgb[i] >= 250 && ref.rgb[i + 1] >= 250 && ref.rgb[i + 2] >= 250) {
      white += px / 3;
      ++d.white;
    }
  }
  d.mean = sum / double(ref.rgb.size());
  d.meanWhite = d.white ? white / d.white : 0;
  return d;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProgramShot {
  int exitCode = -1;
  std::string log;
  Picture picture;
};

// Runs the program once per set of options, side by side: frame 90 of the seeded
// autoplay of level 1 as a screenshot.
std::vector<ProgramShot> RunSideBySide(const std::string& dir, const std::vector<std::string>& options) {
  const std::string program = std::string(ISLE_BINARY_DIR) + "/src/app/islepavers";
  std::ostringstream all;
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string at = dir + "/run" + std::to_string(i);
    all << "(SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" << program << "' --data-dir '" << at
        << "' --level 1 --autoplay --seed 7 --frames 90 " << options[i] << " --screenshot '" << at
        << ".png' > '" << at << ".txt' 2>&1; echo $? > '" << at << ".rc') & ";
  }
  all << "wait";
  std::system(all.str().c_str());
  std::vector<ProgramShot> runs(options.size());
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string at = dir + "/run" + std::to_string(i);
    const std::string rc = ReadAll(at + ".rc");
    runs[i].exitCode = rc.empty() ? -1 : std::atoi(rc.c_str());
    runs[i].log = ReadAll(at + ".txt");
    if (runs[i].exitCode == 0) runs[i].picture.Load(at + ".png");
  }
  return runs;
}

TEST(RenderVariants, TheLowestRenderScaleAndAnEsContextStayCloseToTheFullFrame) {
  if (!std::filesystem::exists(std::string(ISLE_BINARY_DIR) + "/src/app/islepavers"))
    GTEST_SKIP() << "islepavers is not built";
  if (!std::filesystem::exists(test::GameAssetsDir() + "/scenes/1.json")) GTEST_SKIP() << "no level scene 1";
  test::XvfbDisplay xvfb;
  if (!xvfb.available()) GTEST_SKIP() << "Window tests need Xvfb: " << xvfb.why();
  test::TempDir dir;
  const std::vector<ProgramShot> runs = RunSideBySide(dir.path(), {"", "--render-scale 0.6", "--gles"});
  const ProgramShot &full = runs[0], &scaled = runs[1], &es = runs[2];
  ASSERT_EQ(full.exitCode, 0) << full.log;
  ASSERT_EQ(full.picture.w, 540);
  ASSERT_EQ(full.picture.h, 960);
  {
    SCOPED_TRACE("render scale 0.6");
    ASSERT_EQ(scaled.exitCode, 0) << scaled.log;
    ASSERT_EQ(scaled.picture.rgb.size(), full.picture.rgb.size());
    const Difference d = Compare(full.picture, scaled.picture);
    EXPECT_LE(d.mean, 4.0);
    EXPECT_GT(d.mean, 0.2) << "the scene was not drawn at the lower scale";
    // The screens' texts: a picture scaled up whole differs there by about 25.
    ASSERT_GT(d.white, 300) << "no screen text in the top bar";
    EXPECT_LE(d.meanWhite, 8.0);
  }
  SCOPED_TRACE("OpenGL ES 3.0");
  if (es.exitCode != 0 && es.log.find("no OpenGL ES 3.0 context") != std::string::npos)
    GTEST_SKIP() << "no OpenGL ES 3.0 here: " << es.log;
  ASSERT_EQ(es.exitCode, 0) << es.log;
  EXPECT_NE(es.log.find("OpenGL ES 3"), std::string::npos) << "the window names its ES context: " << es.log;
  ASSERT_EQ(es.picture.rgb.size(), full.picture.rgb.size());
  EXPECT_LE(Compare(full.picture, es.picture).mean, 4.0);
}

}  // namespace
}  // namespace isle
