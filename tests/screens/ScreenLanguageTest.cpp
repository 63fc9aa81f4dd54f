// The English catalogue the build made covers every text of the screens: the texts of
// the screen templates, the texts the screens' code builds (numbers included) and the
// pause menu's. Painted in English, the five screens show no Chinese but racers' names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "platform/Translation.h"
#include "platform/ui/UISystem.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/ScreenScene.h"
#include "screens/StartUI.h"

namespace isle::test {
namespace {

namespace fs = std::filesystem;

// Whether text holds a Chinese character or full-width punctuation (U+3000 to U+9FFF,
// U+FF00 to U+FFEF): three-byte UTF-8 sequences led by E3 to E9 or EF BC to EF BF.
bool HasChinese(const std::string& text) {
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]), n = static_cast<unsigned char>(text[i + 1]);
    if ((b >= 0xE3 && b <= 0xE9) || (b == 0xEF && n >= 0xBC && n <= 0xBF)) return true;
  }
  return false;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The texts a template shows: "text", "placeholder" and "goText" members with Chinese.
void CollectTemplateTexts(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it->is_string() && (it.key() == "text" || it.key() == "placeholder" || it.key() == "goText") &&
          HasChinese(it->get<std::string>()))
        out.insert(it->get<std::string>());
      else
        CollectTemplateTexts(*it, out);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) CollectTemplateTexts(e, out);
  }
}

TEST(ScreenLanguage, EveryScreenTextHasAnEnglishTranslation) {
  auto english = std::make_shared<Catalogue>();
  std::string error;
  ASSERT_TRUE(english->LoadMo(std::string(ISLE_LOCALE_BUILD_DIR) + "/en/LC_MESSAGES/islepavers.mo", error))
      << error;

  std::set<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(GameAssetsDir() + "/templates"))
    if (entry.path().extension() == ".json") {
      auto j = nlohmann::json::parse(ReadText(entry.path()), nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << entry.path();
      CollectTemplateTexts(j, texts);
    }
  EXPECT_GT(texts.size(), 30u);
  // The pause menu's texts go through its tr().
  const std::string pause = ReadText(fs::path(ISLE_SOURCE_DIR) / "src/app/WindowRun.cpp");
  const std::regex literal("tr\\(\"([^\"]+)\"\\)");
  int pauseTexts = 0;
  for (auto m = std::sregex_iterator(pause.begin(), pause.end(), literal); m != std::sregex_iterator();
       ++m, ++pauseTexts)
    texts.insert((*m)[1]);
  EXPECT_GE(pauseTexts, 7);
  for (const std::string& t : texts) {
    EXPECT_TRUE(english->Translates(t)) << "no English for \"" << t << "\"";
    EXPECT_FALSE(HasChinese(english->Translate(t))) << t << " -> " << english->Translate(t);
  }

  // The screens as they come up in a level, with the texts their code sets.
  ScreenScene s;
  ASSERT_TRUE(s.loaded());
  s.engine().ui().SetCatalogue(english);
  s.Prepare();
  std::set<std::string> names;
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    if (s.mgr().player) names.insert(s.mgr().player->roleName);
    for (const auto& r : s.mgr().robots)
      if (r) names.insert(r->roleName);
    int shown = 0;
    for (const UIDrawCommand& c : s.engine().ui().BuildDrawList()) {
      if (c.kind != UIDrawCommand::Kind::Text) continue;
      ++shown;
      EXPECT_TRUE(!HasChinese(c.text) || names.count(c.text))
          << "\"" << c.text << "\" on " << (c.source ? c.source->name : "?");
    }
    EXPECT_GT(shown, 3);
  };
  check("start screen");
  OpenScreen<StartUI>("StartUI")->onStoreClick();
  s.Frame(40);
  check("store");
  s.ui().Pop();  // the store
  s.ui().Pop();  // the start screen
  ASSERT_TRUE(s.Play());
  check("race");
  s.mgr().player->OnDie();
  s.Frame();
  check("revive offer");
  s.ui().Pop();
  s.mgr().GameOver(false);
  s.Frame(120);
  check("result");
}

}  // namespace
}  // namespace isle::test
