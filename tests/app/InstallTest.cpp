// The installed program: `cmake --install` into a scratch prefix, the prefix moved
// elsewhere, and the moved copy run. It finds its assets beside itself, not in the source
// tree; --assets still wins, and only a copy without installed assets falls back to the
// development build's folder. The "File Path:" line names the static data folder in use.
// The manual page, the desktop entry, the metainfo, the icons and the English catalogue
// are installed beside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

  // The desktop entry starts the installed program by name and shows its icons.
  const fs::path share = moved / ISLE_INSTALL_DATADIR;
  const std::string desktop = (share / "applications" / "islepavers.desktop").string();
  const std::string entry = ReadWhole(desktop);
  EXPECT_NE(entry.find("\nExec=islepavers\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=islepavers\n"), std::string::npos) << entry;
  if (*ISLE_DESKTOP_FILE_VALIDATE) {
    const std::string validate =
        std::string("'") + ISLE_DESKTOP_FILE_VALIDATE + "' '" + desktop + "' > '" + installLog + "' 2>&1";
    EXPECT_EQ(std::system(validate.c_str()), 0) << ReadWhole(installLog);
  }
  EXPECT_TRUE(fs::exists(share / "locale" / "en" / "LC_MESSAGES" / "islepavers.mo"));
  const std::string metainfo = (share / "metainfo" / "org.example.islepavers.metainfo.xml").string();
  EXPECT_NE(ReadWhole(metainfo).find("<launchable type=\"desktop-id\">islepavers.desktop</launchable>"),
            std::string::npos);
  if (*ISLE_APPSTREAMCLI) {
    const std::string validate = std::string("'") + ISLE_APPSTREAMCLI + "' validate --no-net '" + metainfo +
                                 "' > '" + installLog + "' 2>&1";
    EXPECT_EQ(std::system(validate.c_str()), 0) << ReadWhole(installLog);
  }
  for (int size : {48, 64, 128, 256}) {
    const std::string side = std::to_string(size);
    const std::string png =
        ReadWhole((share / "icons" / "hicolor" / (side + "x" + side) / "apps" / "islepavers.png").string());
    ASSERT_GT(png.size(), 24u) << side;
    // The PNG header's width and height (big-endian at bytes 16 and 20) match the folder.
    auto word = [&](size_t at) {
      return (static_cast<uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
             (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
             (static_cast<uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
             static_cast<uint32_t>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(word(16), static_cast<uint32_t>(size));
    EXPECT_EQ(word(20), static_cast<uint32_t>(size));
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
  // The level checker reads the installed assets too: a scene broken there is reported.
  {
    const std::string scene = installed + "/scenes/2.json";
    fs::copy_file(scene, dir.path() + "/2.json");
    std::ofstream(scene, std::ios::trunc) << "{\"objects\": ";
    const ProgramRun r = RunGame({"--check-levels", "--scene", "2", "--no-race"}, dir.path(), exe);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("level 2: scene \"2\" does not load: invalid JSON"), std::string::npos) << r.out;
    fs::copy_file(dir.path() + "/2.json", scene, fs::copy_options::overwrite_existing);
  }
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeInstalledAssets) fs::rename(installed, installed + ".away");
    std::vector<std::string> args{"--headless", "--autoplay", "--levels",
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
