// The screens' language: which one a locale and a run ask for, and the message
// catalogue, read from .mo files that msgfmt itself made (both byte orders) and from
// broken ones, and its lookup of texts built with numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/Translation.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

TEST(Translation, LocaleAndCommandLineChooseTheLanguage) {
  const Language zh = Language::Chinese, en = Language::English;
  struct Case {
    const char *lcAll, *lcMessages, *lang, *language;
    Language expected;
  } cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", nullptr, zh},
      {nullptr, nullptr, "zh_TW", nullptr, zh},
      {nullptr, nullptr, "C", nullptr, zh},
      {nullptr, nullptr, "C.UTF-8", nullptr, zh},
      {nullptr, nullptr, "POSIX", nullptr, zh},
      {nullptr, nullptr, nullptr, nullptr, zh},  // nothing set
      {"", "", "", "", zh},                      // set but empty
      {nullptr, nullptr, "en_US.UTF-8", nullptr, en},
      {nullptr, nullptr, "de_DE", nullptr, en},
      {nullptr, nullptr, "zhx_YY", nullptr, en},             // not Chinese, only alike
      {"de_DE.UTF-8", nullptr, "zh_CN.UTF-8", nullptr, en},  // LC_ALL first
      {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", nullptr, zh},  // then LC_MESSAGES
      {"C", nullptr, "en_US.UTF-8", nullptr, zh},
      {nullptr, nullptr, "en_US.UTF-8", "zh_CN:en", zh},  // LANGUAGE's first choice
      {nullptr, nullptr, "zh_CN.UTF-8", "fr:zh", en},
      {nullptr, nullptr, "C", "en", zh},  // the C locale ignores LANGUAGE, as gettext does
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                 (c.lang ? c.lang : "-") + " " + (c.language ? c.language : "-"));
    EXPECT_EQ(LanguageFromLocale(c.lcAll, c.lcMessages, c.lang, c.language), c.expected);
  }

  // --lang wins over everything; a run without a window shows Chinese; then the
  // remembered choice; then the locale.
  struct Run {
    std::optional<Language> chosen;
    bool headless;
    std::optional<Language> remembered;
    Language locale, expected;
  } runs[] = {
      {en, true, zh, zh, en},
      {zh, false, en, en, zh},
      {std::nullopt, true, en, en, zh},
      {std::nullopt, false, en, zh, en},
      {std::nullopt, false, std::nullopt, en, en},
      {std::nullopt, false, std::nullopt, zh, zh},
  };
  for (const Run& r : runs)
    EXPECT_EQ(ChooseLanguage(r.chosen, r.headless, r.remembered, r.locale), r.expected)
        << "chosen " << (r.chosen ? LanguageCode(*r.chosen) : "-") << ", headless " << r.headless;

  Language parsed = en;
  EXPECT_TRUE(ParseLanguage("zh", parsed));
  EXPECT_EQ(parsed, zh);
  for (const char* bad : {"", "ZH", "zh_CN", "fr", "auto"}) EXPECT_FALSE(ParseLanguage(bad, parsed)) << bad;
}

TEST(Translation, TextsWithNumbersAndTextsWithoutTranslation) {
  Catalogue c;
  EXPECT_EQ(c.Translate("分数:12"), "分数:12");  // an empty catalogue changes nothing
  c.Add("确定", "OK");
  c.Add("分数:%d", "Score: %d");
  c.Add("第%d关，剩%d块", "Level %d, %d left");
  c.Add("砖块12", "The twelfth brick");  // a whole text wins over its pattern
  c.Add("砖块%d", "Brick %d");
  struct Case {
    const char *text, *expected;
  } cases[] = {
      {"确定", "OK"},
      {"分数:0", "Score: 0"},
      {"分数:4096", "Score: 4096"},
      {"第3关，剩20块", "Level 3, 20 left"},
      {"砖块12", "The twelfth brick"},
      {"砖块7", "Brick 7"},
      {"分数:", "分数:"},          // no number: the pattern does not apply
      {"分数:1x2", "分数:1x2"},    // "分数:%dx%d" is not in the catalogue
      {"小明", "小明"},            // a name stays as it is
      {"Player 12", "Player 12"},  // ASCII is never looked up
      {"", ""},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.Translate(k.text), k.expected) << k.text;
    EXPECT_EQ(c.Translates(k.text), std::string(k.text) != k.expected) << k.text;
  }
}

// Runs msgfmt (the one the build makes the catalogues with) on a .po text.
bool MakeMo(const std::string& dir, const std::string& po, const std::string& mo, const char* endianness) {
  const std::string poPath = dir + "/test.po";
  std::ofstream(poPath) << po;
  const std::string cmd = std::string("'") + ISLE_MSGFMT + "' --endianness=" + endianness + " -o '" + mo +
                          "' '" + poPath + "' 2>'" + dir + "/msgfmt.err'";
  return std::system(cmd.c_str()) == 0;
}

TEST(Translation, ReadsMoFilesAndRefusesBrokenOnes) {
  TempDir dir;
  const std::string po = R"(msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "确定"
msgstr "OK"

#, c-format
msgid "分数:%d"
msgstr "Score: %d"

msgctxt "menu"
msgid "退出"
msgstr "Exit"

msgid "砖块"
msgid_plural "砖块们"
msgstr[0] "Brick"
msgstr[1] "Bricks"

msgid "未译"
msgstr ""
)";
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    const std::string mo = dir.path() + "/" + order + ".mo";
    ASSERT_TRUE(MakeMo(dir.path(), po, mo, order));
    Catalogue c;
    std::string error;
    ASSERT_TRUE(c.LoadMo(mo, error)) << error;
    EXPECT_EQ(c.size(), 3u);  // no header, no message with a context, no empty translation
    EXPECT_EQ(c.Translate("确定"), "OK");
    EXPECT_EQ(c.Translate("分数:25"), "Score: 25");
    EXPECT_EQ(c.Translate("砖块"), "Brick");
    EXPECT_EQ(c.Translate("退出"), "退出");
    EXPECT_EQ(c.Translate("未译"), "未译");
  }

  const std::string good = dir.path() + "/little.mo";
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string farOffset = bytes;
  farOffset[32] = '\xff', farOffset[33] = '\xff', farOffset[34] = '\xff';  // the first msgid's offset
  std::string farTable = bytes;
  farTable[15] = '\x7f';  // the table of msgids
  struct Case {
    const char* name;
    std::string content;  // empty: no file
    std::string message;
  } cases[] = {
      {"missing.mo", "", "cannot be read"},
      {"short.mo", "x", "not a message catalogue (too short)"},
      {"text.mo", "msgid \"确定\"\nmsgstr \"OK\"\n", "not a message catalogue (no gettext magic number)"},
      {"cut.mo", bytes.substr(0, 10), "not a message catalogue (too short)"},
      {"half.mo", bytes.substr(0, bytes.size() / 2), "lies outside the file"},
      {"offset.mo", farOffset, "not a message catalogue (message 0 lies outside the file)"},
      {"table.mo", farTable, "not a message catalogue (message 0 lies outside the file)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = dir.path() + "/" + k.name;
    if (!k.content.empty()) std::ofstream(path, std::ios::binary) << k.content;
    Catalogue c;
    c.Add("确定", "OK");
    std::string error;
    EXPECT_FALSE(c.LoadMo(path, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(k.message), std::string::npos) << error;
    EXPECT_EQ(c.Translate("确定"), "OK");  // a failed read keeps what was held
  }
}

}  // namespace
}  // namespace isle::test
