// The player's language choice: --lang keeps it in settings.json in the data folder, a
// file of its own beside the game's saved data; "auto" forgets it; a broken settings
// file is replaced; a choice that cannot be written is reported and the run plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/Program.h"
#include "support/FaultFolder.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

TEST(LanguageSetting, LangIsRememberedInItsOwnFile) {
  TempDir dir;
  const std::string data = dir.path() + "/data", settings = data + "/settings.json";
  auto run = [&](const std::string& lang) {
    return RunGame({"--headless", "--frames", "2", "--data-dir", data, "--lang", lang}, dir.path());
  };
  auto language = [&]() -> std::string {
    auto j = nlohmann::json::parse(ReadWhole(settings), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "<not an object>";
    return j.contains("language") ? j["language"].dump() : "<none>";
  };
  ProgramRun r = run("en");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(language(), "\"en\"");
  EXPECT_TRUE(fs::exists(data + "/prefs.sqlite"));  // the saved data stays where it was
  std::ofstream(settings, std::ios::trunc) << "{\"language\": \"en\", \"other\": 1}";
  r = run("zh");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(language(), "\"zh\"");
  EXPECT_NE(ReadWhole(settings).find("\"other\""), std::string::npos);  // other settings are kept
  r = run("auto");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(language(), "<none>");
  std::ofstream(settings, std::ios::trunc) << "{\"language\": ";
  r = run("en");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(language(), "\"en\"");
  EXPECT_EQ(r.CountErrLevel("warning"), 0) << r.err;
  EXPECT_FALSE(fs::exists(settings + ".new"));

  FaultFolder full(256 * 1024);
  if (!full.ok()) GTEST_SKIP() << full.why();
  full.Fill();
  r = RunGame({"--headless", "--frames", "2", "--data-dir", full.path(), "--lang", "en"}, dir.path());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.CountErr("[warning] Settings: " + full.path() +
                       "/settings.json: cannot be written; the language choice is not remembered"),
            1)
      << r.err;
  EXPECT_FALSE(fs::exists(full.path() + "/settings.json.new"));
}

}  // namespace
}  // namespace isle::test
