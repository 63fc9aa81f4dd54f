// The program on a copy of the game's assets with one file broken for real: each
// broken scene, template or data file gets one error line naming the file by its full
// path and what is wrong; where something can stand in, the game plays on, otherwise
// it stops at once with a nonzero exit code. Every run has a frame limit, so a hang
// shows as a failed test (the limit's "levels finished" line), not a stuck one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/Program.h"
#include "platform/Prefs.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first occurrence of from in the file.
void Edit(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = ReadWhole(path.string());
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << path;
  WriteFile(path, text.replace(at, from.size(), to));
}

struct Case {
  const char* label;
  std::function<void(const fs::path& assets, const fs::path& data)> breakIt;
  int levels;  // --levels K
  int exitCode;
  std::string error;    // the error line, with {A} for the assets folder; a
                        // trailing "*" matches any end
  std::string standIn;  // a second line saying what stands in ("": none)
};

bool Matches(const std::string& line, const std::string& pattern) {
  if (!pattern.empty() && pattern.back() == '*')
    return line.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return line == pattern;
}

std::string Expand(std::string text, const fs::path& assets) {
  for (size_t at; (at = text.find("{A}")) != std::string::npos;) text.replace(at, 3, assets.string());
  return text;
}

TEST(BrokenAssets, EachBrokenFileGetsOneLineAndTheGameStopsOrStandsIn) {
  ASSERT_TRUE(fs::exists(ProgramPath()));
  const Case cases[] = {
      {"first level scene not JSON", [](auto& a, auto&) { WriteFile(a / "scenes/1.json", "garbage"); }, 1, 1,
       "[error] Scene 1 could not be loaded from {A}/scenes/1.json: invalid JSON: *", ""},
      {"a later level scene missing", [](auto& a, auto&) { fs::remove(a / "scenes/2.json"); }, 4, 1,
       "[error] Scene 2 could not be loaded from {A}/scenes/2.json: file not found; the game stops", ""},
      {"boot scene missing", [](auto& a, auto&) { fs::remove(a / "scenes/Boot.json"); }, 1, 1,
       "[error] Scene Boot could not be loaded from {A}/scenes/Boot.json: file not found; the game stops",
       ""},
      {"level scene without a race",
       [](auto& a, auto&) { WriteFile(a / "scenes/1.json", R"({"objects": []})"); }, 1, 1,
       "[error] Autopilot: no race in scene \"1\"; stopping", "[error] Autoplay: 0 of 1 levels finished"},
      {"player template missing", [](auto& a, auto&) { fs::remove(a / "templates/model/Player.json"); }, 1, 1,
       "[error] Template model/Player could not be loaded from {A}/templates/model/Player.json: "
       "file not found; "
       "the game stops",
       ""},
      {"player template cut short", [](auto& a, auto&) { WriteFile(a / "templates/model/Player.json", "{"); },
       1, 1,
       "[error] Template model/Player could not be loaded from {A}/templates/model/Player.json: "
       "invalid JSON: *",
       ""},
      {"start screen with \"components\": 7",
       [](auto& a, auto&) {
         WriteFile(a / "templates/ui/StartUI.json",
                   R"({"name": "StartUI", "components": 7, "children": []})");
       },
       1, 1,
       "[error] Template ui/StartUI could not be loaded from {A}/templates/ui/StartUI.json: object "
       "\"StartUI\": "
       "\"components\" is not a list; the game stops",
       ""},
      {"scene naming a template outside the assets folder",
       [](auto& a, auto&) {
         // A good template where the path would lead: it must not be read.
         WriteFile(a.parent_path() / "outside/x.json", R"({"name": "Brick", "tag": "Brick"})");
         Edit(a / "scenes/1.json", R"("template": "model/Brick")", R"("template": "../../outside/x")");
       },
       1, 1,
       "[error] Template ../../outside/x could not be loaded: the path leaves the assets folder; the game "
       "stops",
       ""},
      {"animator file not JSON", [](auto& a, auto&) { WriteFile(a / "animators/Character.json", "x"); }, 1, 1,
       "[error] Animator controller animators/Character.json could not be loaded from "
       "{A}/animators/Character.json: "
       "invalid JSON; the game stops",
       ""},
      {"the player's skin model broken: the first skin stands in",
       [](auto& a, auto& d) {
         WriteFile(a / "templates/character/aoteman3.json", R"({"name": "aoteman3", "children": 1})");
         PrefsStore store((d / "prefs.sqlite").string());
         store.SetString("Skins", "0|2");
         store.SetInt("CurSkin", 2);
       },
       1, 0,
       "[error] Template character/aoteman3 could not be loaded from {A}/templates/character/aoteman3.json: "
       "object \"aoteman3\": \"children\" is not a list",
       "[error] ShowSkin: character/aoteman3 cannot be shown; showing aoteman1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    const fs::path assets = fs::path(dir.path()) / "assets", data = fs::path(dir.path()) / "data";
    fs::copy(GameAssetsDir(), assets, fs::copy_options::recursive);
    fs::create_directories(data);
    c.breakIt(assets, data);
    const ProgramRun r =
        RunGame({"--headless", "--autoplay", "--skill", "1", "--levels", std::to_string(c.levels), "--frames",
                 "40000", "--data-dir", data.string(), "--assets", assets.string()},
                dir.path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const std::string error = Expand(c.error, assets);
    int found = 0, standIns = 0;
    for (const std::string& line : r.ErrLines()) {
      found += Matches(line, error);
      standIns += !c.standIn.empty() && line == c.standIn;
    }
    EXPECT_EQ(found, 1) << "expected once: " << error << "\n" << r.err;
    if (!c.standIn.empty()) {
      EXPECT_GE(standIns, 1) << c.standIn;
    }
    // Nothing retried: no error line comes twice, and the run ended by itself.
    const auto lines = r.ErrLines();
    for (const std::string& line : lines) {
      if (line.rfind("[error] ", 0) == 0 && line != c.standIn) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
      }
    }
    if (c.exitCode != 0 && c.standIn.empty()) {
      EXPECT_EQ(r.err.find("levels finished"), std::string::npos)
          << "stopped by the frame limit, not the fault";
    }
    // The log file in the data folder says the same.
    EXPECT_NE(ReadWhole((data / "isle-pavers.log").string()).find(error.substr(8, 40)), std::string::npos);
  }
}

}  // namespace
}  // namespace isle::test
