// The program's command line and exit codes: a bad option says what is wrong and
// what is valid and exits 2 before anything is opened; a run that could not do what
// it was asked exits 1; outside text in the saved data never aborts a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Program.h"
#include "platform/Prefs.h"
#include "platform/Utf8.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, BadOptionsSayWhatIsValidAndExitTwo) {
  ASSERT_TRUE(fs::exists(ProgramPath()));
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the first line on standard error
  } cases[] = {
      {{"--frames", "abc"}, "--frames: \"abc\" is not a whole number; expected 0 to 2147483647"},
      {{"--frames", "-3"}, "--frames: \"-3\" is not a whole number; expected 0 to 2147483647"},
      {{"--frames", "1e3"}, "--frames: \"1e3\" is not a whole number; expected 0 to 2147483647"},
      {{"--frames", "2147483648"}, "--frames: 2147483648 is out of range; expected 0 to 2147483647"},
      {{"--seed", "18446744073709551616"},
       "--seed: 18446744073709551616 is out of range; expected 0 to 18446744073709551615"},
      {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number; expected 0 to 18446744073709551615"},
      {{"--level", "0"}, "--level: 0 is out of range; expected 1 to 2147483647"},
      {{"--level", "99999999999"}, "--level: 99999999999 is out of range; expected 1 to 2147483647"},
      {{"--levels", "x"}, "--levels: \"x\" is not a whole number; expected 0 to 2147483647"},
      {{"--skill", "2"}, "--skill: \"2\" is not a number from 0 to 1"},
      {{"--render-scale", "0.5"}, "--render-scale: \"0.5\" is not auto or a number from 0.6 to 1"},
      {{"--render-scale", "fast"}, "--render-scale: \"fast\" is not auto or a number from 0.6 to 1"},
      {{"--window", "10x10"},
       "--window: expected WxH with each side from 64 to 8192 pixels (e.g. 540x960), got 10x10"},
      {{"--data-dir", ""},
       "--data-dir: the folder name is empty; name a folder, or leave the option out to use *"},
      {{"--assets", ""},
       "--assets: the folder name is empty; name a folder, or leave the option out to use *"},
      {{"--lang", "fr"}, "--lang: fr not in {zh,en,auto}"},
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{"--check-levels", "--seeds", "abc"},
       "--check-levels: --seeds: \"abc\" is not a whole number; expected 1 to 1000"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : std::string()));
    const ProgramRun r = RunGame(c.args, dir.path());
    EXPECT_EQ(r.exitCode, 2);
    const std::string first = r.err.substr(0, r.err.find('\n'));
    if (c.message.back() == '*')
      EXPECT_EQ(first.rfind(c.message.substr(0, c.message.size() - 1), 0), 0u) << first;
    else
      EXPECT_EQ(first, c.message);
    EXPECT_TRUE(r.out.empty());
    // Nothing was started: no save data or log appeared in the default folder.
    EXPECT_FALSE(fs::exists(dir.path() + "/xdg")) << "the default data folder was used";
  }
}

// --version and --help print to standard output, exit 0 and open nothing: the version is
// the project's, as the build names it.
TEST(CommandLine, VersionAndHelpPrintAndExitZero) {
  TempDir dir;
  ProgramRun r = RunGame({"--version"}, dir.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string("islepavers (Isle Pavers) ") + ISLE_PROJECT_VERSION + "\n");
  EXPECT_TRUE(r.err.empty()) << r.err;
  r = RunGame({"--help"}, dir.path());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--version"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--assets"), std::string::npos) << r.out;
  // The help text names no folder of this machine: it becomes the installed manual page.
  EXPECT_EQ(r.out.find(dir.path()), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir.path() + "/xdg"));
}

// Runs that could not do what was asked: fewer levels than --levels, a level the
// checker could not load.
TEST(CommandLine, RunsThatFallShortExitNonzero) {
  TempDir dir;
  const std::string data = dir.path() + "/data";
  ProgramRun r = RunGame({"--headless", "--autoplay", "--levels", "3", "--frames", "100", "--data-dir", data},
                         dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.CountErr("[error] Autoplay: 0 of 3 levels finished"), 1) << r.err;

  const std::string assets = dir.path() + "/assets";
  fs::copy(GameAssetsDir(), assets, fs::copy_options::recursive);
  std::ofstream(assets + "/scenes/3.json", std::ios::trunc) << "{\"objects\": ";
  r = RunGame({"--check-levels", "--assets", assets, "--scene", "2", "--scene", "3", "--no-race"},
              dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("level 3: scene \"3\" does not load: invalid JSON"), std::string::npos) << r.out;
  r = RunGame({"--check-levels", "--assets", assets, "--scene", "2", "--no-race"}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // A file the racers need only once they are built (their animations).
  std::ofstream(assets + "/animators/Character.json", std::ios::trunc) << "[";
  r = RunGame({"--check-levels", "--assets", assets, "--scene", "2", "--no-race"}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(
      r.out.find("level 2: the game stops: Animator controller animators/Character.json could not be loaded"),
      std::string::npos)
      << r.out;
}

// A saved name that is not UTF-8 (a store altered from outside): the level is played
// and reported, the bad bytes are replaced in the result line and in the log, and
// the stored name is left as it was.
TEST(CommandLine, SavedNameThatIsNotUtf8IsReplacedWhereLinesAreWritten) {
  TempDir dir;
  const std::string data = dir.path() + "/data";
  fs::create_directories(data);
  const std::string badName = "Bad\xff\xfeName\xc3";
  {
    PrefsStore store(data + "/prefs.sqlite");
    store.SetString("Name", badName);
    ASSERT_EQ(store.GetString("Name"), badName) << "the store keeps the bytes as text";
  }
  const ProgramRun r = RunGame(
      {"--headless", "--autoplay", "--levels", "1", "--frames", "40000", "--data-dir", data}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string line = r.out.substr(0, r.out.find('\n'));
  ASSERT_TRUE(IsValidUtf8(line));
  const nlohmann::json j = nlohmann::json::parse(line);
  bool named = false;
  for (const auto& e : j["ranking"])
    if (e["player"].get<bool>()) {
      const std::string name = e["name"].get<std::string>();
      named = name.rfind("Bad\xEF\xBF\xBD", 0) == 0 && name.find("Name") != std::string::npos;
    }
  EXPECT_TRUE(named) << line;
  EXPECT_TRUE(IsValidUtf8(r.err));
  EXPECT_TRUE(IsValidUtf8(ReadWhole(data + "/isle-pavers.log")));
  PrefsStore store(data + "/prefs.sqlite");
  EXPECT_EQ(store.GetString("Name"), badName);
}

}  // namespace
}  // namespace isle::test
