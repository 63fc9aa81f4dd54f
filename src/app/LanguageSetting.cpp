/*
 * Settles which language a run's screens use and gives the engine the matching texts.
 * UseRunLanguage drives it: ChooseRunLanguage weighs the option, the settings file and the locale,
 * then LoadCatalogue reads the translation from the folder FindLocaleDir picks. Chinese needs no
 * catalogue, so a null one is a normal result there. The helpers hand problems back as text, and
 * UseRunLanguage logs them as warnings and lets the run go on.
 */
#include "app/LanguageSetting.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "app/AssetsFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ui/UISystem.h"

namespace isle::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFile = "settings.json";

// The settings object of the file: empty when there is no file; false when the file is
// there but is not a JSON object.
bool ReadSettings(const fs::path& path, nlohmann::json& out, std::string& problem) {
  // Set before anything can fail, so out is a usable object even when false is returned;
  // WriteLanguageSetting relies on that.
  out = nlohmann::json::object();
  std::error_code ec;
  // A path that cannot be examined also gives false here and so counts as no file.
  if (!fs::exists(path, ec)) return true;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // Catches a file that did not open. An empty file passes this test and is turned down by the
  // parse below.
  if (!in) {
    problem = path.string() + ": cannot be read";
    return false;
  }
  // The false switches exceptions off: broken text yields a discarded value. A valid array or
  // number is refused too, since the settings are looked up by name.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    problem = path.string() + ": not a JSON object of settings";
    return false;
  }
  out = std::move(j);
  return true;
}

}  // namespace

std::string ReadLanguageSetting(const std::string& dataDir, std::string& warning) {
  const fs::path path = fs::path(dataDir) / kSettingsFile;
  nlohmann::json settings;
  // An empty result alone does not tell "no choice kept" from "unreadable"; only the second fills
  // warning.
  if (!ReadSettings(path, settings, warning)) return "";
  auto it = settings.find("language");
  if (it == settings.end()) return "";
  Language language = Language::Chinese;
  // is_string must come first, because get<std::string>() throws on any other type. language only
  // receives the parsed value; the stored text is what gets returned. A stored 5 is reported as
  // "language" is 5.
  if (!it->is_string() || !ParseLanguage(it->get<std::string>(), language)) {
    warning = path.string() + ": \"language\" is " + it->dump() + ", not \"zh\" or \"en\"";
    return "";
  }
  return it->get<std::string>();
}

bool WriteLanguageSetting(const std::string& dataDir, const std::string& language, std::string& error) {
  const fs::path path = fs::path(dataDir) / kSettingsFile;
  nlohmann::json settings;
  std::string ignored;
  ReadSettings(path, settings, ignored);  // a broken file is replaced
  if (language.empty())
    settings.erase("language");
  else
    settings["language"] = language;
  // A new file renamed over the old one: a crash leaves the old settings or the new.
  const fs::path temp = fs::path(dataDir) / (std::string(kSettingsFile) + ".new");
  // A failure to create the folder is not reported here; it shows when the temporary file cannot
  // be opened.
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  {
    std::ofstream out(temp, std::ios::trunc);
    out << settings.dump(2) << "\n";
    // Closing before the test flushes the buffer, so a full disk is noticed while the old settings
    // file is still in place.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      error = path.string() + ": cannot be written";
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = path.string() + ": cannot be written (" + ec.message() + ")";
    return false;
  }
  return true;
}

Language ChooseRunLanguage(const std::string& langOption, bool headless, const std::string& dataDir,
                           std::string& warning) {
  std::optional<Language> chosen, remembered;
  Language language = Language::Chinese;
  if (langOption == "auto" || ParseLanguage(langOption, language)) {
    // A failed write is only a warning: the language named still applies to this run. "auto"
    // passes an empty text, which erases the stored choice.
    if (!WriteLanguageSetting(dataDir, langOption == "auto" ? "" : langOption, warning))
      warning += "; the language choice is not remembered";
    if (langOption != "auto") chosen = language;
  }
  // "auto" follows the locale, with or without a window.
  if (langOption == "auto") return LanguageFromEnvironment();
  // The settings file is read only when no option decided and there is a window, so a headless run
  // does not depend on it or warn about it.
  if (!chosen && !headless && ParseLanguage(ReadLanguageSetting(dataDir, warning), language))
    remembered = language;
  return ChooseLanguage(chosen, headless, remembered, LanguageFromEnvironment());
}

std::string FindLocaleDir() {
  const std::string exe = ProgramPath();
  if (!exe.empty()) {
    // ISLE_LOCALE_FROM_EXE: the installed locale folder relative to the installed
    // program's folder (e.g. "../share/locale"), set by the build.
    const fs::path installed = (fs::path(exe).parent_path() / ISLE_LOCALE_FROM_EXE).lexically_normal();
    std::error_code ec;
    // Looks for the English catalogue itself, not just the folder: a shared locale folder can well
    // exist without holding this program's texts.
    if (fs::exists(installed / "en" / "LC_MESSAGES" / "islepavers.mo", ec)) return installed.string();
  }
  return ISLE_LOCALE_BUILD_DIR;
}

// Null with error untouched means Chinese; null after a failed LoadMo is the real failure, with
// the reason in error.
std::shared_ptr<const Catalogue> LoadCatalogue(Language language, const std::string& localeDir,
                                               std::string& error) {
  if (language == Language::Chinese) return nullptr;
  auto catalogue = std::make_shared<Catalogue>();
  const std::string path =
      (fs::path(localeDir) / LanguageCode(language) / "LC_MESSAGES" / "islepavers.mo").string();
  if (!catalogue->LoadMo(path, error)) return nullptr;
  return catalogue;
}

void UseRunLanguage(Engine& engine, const std::string& langOption, bool headless,
                    const std::string& dataDir) {
  std::string problem;
  const Language language = ChooseRunLanguage(langOption, headless, dataDir, problem);
  if (!problem.empty()) Log::Warning("Settings: " + problem);
  // Leaves the widgets without a catalogue, which is what keeps their own Chinese texts.
  if (language == Language::Chinese) return;
  // Cleared so that a settings warning already logged does not turn up again in the catalogue's.
  problem.clear();
  auto catalogue = LoadCatalogue(language, FindLocaleDir(), problem);
  if (!catalogue) {
    Log::Warning("Language: " + problem + "; the screens stay in Chinese");
    return;
  }
  engine.ui().SetCatalogue(std::move(catalogue));
}

}  // namespace isle::app
