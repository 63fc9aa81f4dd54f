// The installed program: `cmake --install` into a scratch prefix, the prefix moved
// elsewhere, and the moved copy run. It finds its assets beside itself, not in the source
// tree; --assets still wins, and only a copy without installed assets falls back to the
// development build's folder. The "File Path:" line names the static data folder in use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Program.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

TEST(Install, MovedPrefixRunsOnTheAssetsInstalledBesideIt) {
  TempDir dir;
  const fs::path first = fs::path(dir.path()) / "first", moved = fs::path(dir.path()) / "moved";
  const std::string installLog = dir.path() + "/install.log";
  const std::string install = std::string("'") + ISLE_CMAKE_COMMAND + "' --install '" + ISLE_BINARY_DIR +
                              "' --prefix '" + first.string() + "' > '" + installLog + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadWhole(installLog);
  fs::rename(first, moved);
  const std::string exe = (moved / ISLE_INSTALL_BINDIR / "islepavers").string();
  const std::string installed = (moved / ISLE_INSTALL_ASSETSDIR).string();
  ASSERT_TRUE(fs::exists(exe));
  ASSERT_TRUE(fs::is_directory(installed + "/scenes"));
  if (ISLE_MAN_PAGE_BUILT) {
    const std::string man = ReadWhole((moved / ISLE_INSTALL_MANDIR / "man6" / "islepavers.6").string());
    EXPECT_NE(man.find(".TH ISLEPAVERS \"6\""), std::string::npos) << man.substr(0, 400);
    EXPECT_NE(man.find("autoplay"), std::string::npos);
  }

  const std::string source = GameAssetsDir();
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool removeInstalledAssets;
    std::string expectedAssets;
  } cases[] = {
      {"installed assets", {}, false, installed},
      {"--assets first", {"--assets", source}, false, source},
      {"no installed assets: the source tree", {}, true, source},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeInstalledAssets) fs::rename(installed, installed + ".away");
    std::vector<std::string> args{"--headless", "--autoplay",  "--levels",
                                  "1",          "--data-dir", dir.path() + "/data" + std::to_string(n++)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ProgramRun r = RunGame(args, dir.path(), exe);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"level\""), std::string::npos) << r.out;
    EXPECT_EQ(r.CountErr("[info] File Path:" + c.expectedAssets + "/StaticData/"), 1) << r.err;
    if (c.expectedAssets == installed) {
      EXPECT_EQ(r.err.find(source), std::string::npos) << r.err;
    }
  }
}

}  // namespace
}  // namespace isle::test
