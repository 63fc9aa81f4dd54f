#pragma once
// The screens' texts in the player's language. The texts of the scenes, the templates
// and the game's code are Chinese, and they stay the keys: a catalogue maps each to
// its translation (a gettext message catalogue, msgid = the Chinese text). No
// catalogue, or a text it lacks, shows the text as it is.
//
// A text built with numbers ("分数:12") is looked up with every run of digits put as
// "%d" ("分数:%d"), and the digits go back into the translation's "%d"s in order.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace isle {

enum class Language { Chinese, English };

// "zh" and "en"; false for anything else.
bool ParseLanguage(const std::string& code, Language& out);
const char* LanguageCode(Language language);

// The language a locale environment asks for. The locale is the first non-empty one of
// LC_ALL, LC_MESSAGES and LANG (null: unset). No locale, C, POSIX (C.UTF-8 too) and a
// Chinese locale (zh, zh_CN.UTF-8, ...) give Chinese; any other gives English, unless
// LANGUAGE, gettext's list of languages in order, puts Chinese first.
Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang,
                            const char* language);
// The same for this process's environment.
Language LanguageFromEnvironment();

// The language of a run: the one the command line chose; else Chinese for a run without
// a window (its texts are never seen, so every test and seeded line stays as it is);
// else the player's remembered choice; else the locale's.
Language ChooseLanguage(const std::optional<Language>& chosen, bool headless,
                        const std::optional<Language>& remembered, Language fromLocale);

class Catalogue {
 public:
  // Reads a gettext .mo file (either byte order) in place of what was held; false with
  // a message naming the file when it cannot be read or is not a whole catalogue.
  bool LoadMo(const std::string& path, std::string& error);
  // Adds or replaces one message.
  void Add(const std::string& msgid, const std::string& msgstr);

  // The translation of text, or text itself when the catalogue has none (texts of
  // ASCII only, numbers and names in Latin letters, are never looked up).
  std::string Translate(const std::string& text) const;
  // Whether text, taken as Translate takes it, has a translation.
  bool Translates(const std::string& text) const;
  size_t size() const { return messages_.size(); }

 private:
  const std::string* Find(const std::string& text, std::string& key, std::string& digits) const;

  std::unordered_map<std::string, std::string> messages_;
};

}  // namespace isle
