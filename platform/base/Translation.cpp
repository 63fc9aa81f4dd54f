/*
 * Picks the interface language and translates texts through a gettext catalogue. The language
 * comes from an explicit choice, a remembered one or the locale variables. A text is looked up
 * whole first, then with each run of digits replaced by %d, and the digits are put back into the
 * translation. A text with no entry comes back unchanged.
 */
#include "platform/Translation.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace isle {

bool ParseLanguage(const std::string& code, Language& out) {
  if (code == "zh") {
    out = Language::Chinese;
    return true;
  }
  if (code == "en") {
    out = Language::English;
    return true;
  }
  return false;
}

const char* LanguageCode(Language language) { return language == Language::English ? "en" : "zh"; }

namespace {

bool IsCLocale(const std::string& locale) {
  return locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

// zh, zh_CN.UTF-8, zh_TW, zh.UTF-8, zh@variant: the language part is "zh".
bool IsChinese(const std::string& locale) {
  // Only the whole language part counts, so "zha_CN" does not match. With no separator, npos makes
  // the comparison cover the entire string.
  return locale.compare(0, locale.find_first_of("_.@"), "zh") == 0;
}

}  // namespace

Language LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang,
                            const char* language) {
  std::string locale;
  // The first variable that is set and not empty wins; an empty one counts as unset.
  for (const char* v : {lcAll, lcMessages, lang})
    if (v && *v) {
      locale = v;
      break;
    }
  // As gettext does, the C locale keeps the program's own texts whatever LANGUAGE says.
  if (locale.empty() || IsCLocale(locale)) return Language::Chinese;
  if (language && *language) {
    const std::string list(language);
    // Only the first entry of the list decides: "de:zh" gives English, while a list starting with
    // ':' falls through to the locale.
    const std::string first = list.substr(0, list.find(':'));
    if (!first.empty()) return IsChinese(first) ? Language::Chinese : Language::English;
  }
  return IsChinese(locale) ? Language::Chinese : Language::English;
}

Language LanguageFromEnvironment() {
  return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"),
                            std::getenv("LANGUAGE"));
}

Language ChooseLanguage(const std::optional<Language>& chosen, bool headless,
                        const std::optional<Language>& remembered, Language fromLocale) {
  if (chosen) return *chosen;
  // A headless run ignores the remembered language and the locale, so its texts do not vary with
  // the machine's settings.
  if (headless) return Language::Chinese;
  return remembered ? *remembered : fromLocale;
}

// Builds the messages aside and swaps them in at the end, so a failed load keeps the earlier ones.
// A successful load replaces everything, including entries made by Add.
bool Catalogue::LoadMo(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto broken = [&](const std::string& why) {
    error = path + ": not a message catalogue (" + why + ")";
    return false;
  };
  bool swapped = false;
  auto word = [&](size_t at, uint32_t& out) {
    // Subtracting instead of computing at + 4 avoids overflow: at 10 in a 12-byte file only 2
    // bytes remain, so the read fails.
    if (at > data.size() || data.size() - at < 4) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(data.data() + at);
    out = swapped ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                  : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    return true;
  };
  uint32_t magic = 0;
  if (!word(0, magic)) return broken("too short");
  if (magic != 0x950412de) {
    // The file may have been written in the other byte order; the flag stays set for all later
    // words.
    swapped = true;
    word(0, magic);
    if (magic != 0x950412de) return broken("no gettext magic number");
  }
  uint32_t revision = 0, count = 0, originals = 0, translations = 0;
  if (!word(4, revision) || !word(8, count) || !word(12, originals) || !word(16, translations))
    return broken("too short");
  if ((revision >> 16) != 0) return broken("revision " + std::to_string(revision >> 16) + " is unknown");
  // One string of the tables: its length and offset, the text within the file.
  auto string = [&](uint32_t table, uint32_t i, std::string& out) {
    uint32_t length = 0, offset = 0;
    // Table entries take 8 bytes, so entry 3 of a table at 28 starts at 52. The sum is done in 64
    // bits so that large values from the file cannot wrap.
    const uint64_t at = uint64_t(table) + uint64_t(i) * 8;
    if (!word(at, length) || !word(at + 4, offset)) return false;
    // The terminating '\0' must also lie inside the file, hence >= and not >.
    if (uint64_t(offset) + length >= data.size() || data[offset + length] != '\0') return false;
    out.assign(data, offset, length);
    return true;
  };
  std::unordered_map<std::string, std::string> messages;
  for (uint32_t i = 0; i < count; ++i) {
    std::string id, str;
    if (!string(originals, i, id) || !string(translations, i, str))
      return broken("message " + std::to_string(i) + " lies outside the file");
    // The header (empty msgid) and messages with a context are not screen texts; of a
    // plural form the singular is taken.
    if (id.empty() || id.find('\x04') != std::string::npos) continue;
    // Plural forms share one string with '\0' between them, so "%d day\0%d days" becomes "%d day".
    id = id.substr(0, id.find('\0'));
    str = str.substr(0, str.find('\0'));
    // An entry left untranslated is skipped, so its text falls back to the original instead of
    // turning blank.
    if (!str.empty()) messages[id] = str;
  }
  messages_ = std::move(messages);
  return true;
}

void Catalogue::Add(const std::string& msgid, const std::string& msgstr) { messages_[msgid] = msgstr; }

namespace {

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

const std::string* Catalogue::Find(const std::string& text, std::string& key, std::string& digits) const {
  // Pure ASCII text is never looked up, even if Add stored an entry for it.
  if (messages_.empty() || IsAscii(text)) return nullptr;
  if (auto it = messages_.find(text); it != messages_.end()) return &it->second;
  // The digits of each run, one run after another, '\0' between them.
  key.clear();
  // Must end up empty unless the %d form is tried, as Translate tells the two kinds of match apart
  // by it.
  digits.clear();
  bool any = false;
  for (size_t i = 0; i < text.size();) {
    if (text[i] >= '0' && text[i] <= '9') {
      size_t j = i;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      // "第12关 3/5" gives the key "第%d关 %d/%d" and the digits 12, 3 and 5. Bytes of multi-byte
      // characters are 0x80 or above, so they cannot be mistaken for digits.
      key += "%d";
      digits.append(text, i, j - i).push_back('\0');
      any = true;
      i = j;
    } else {
      key += text[i++];
    }
  }
  if (!any) return nullptr;
  auto it = messages_.find(key);
  return it == messages_.end() ? nullptr : &it->second;
}

std::string Catalogue::Translate(const std::string& text) const {
  std::string key, digits;
  const std::string* found = Find(text, key, digits);
  if (!found) return text;
  // The whole text matched, so any %d in the translation is left as it stands.
  if (digits.empty()) return *found;
  std::string out;
  size_t next = 0;  // the next run in digits
  for (size_t i = 0; i < found->size(); ++i) {
    if ((*found)[i] == '%' && i + 1 < found->size() && (*found)[i + 1] == 'd') {
      // Runs fill the placeholders in their original order, as text, so "007" keeps its zeros.
      // Once the runs are used up, a further %d produces nothing.
      const size_t end = next < digits.size() ? digits.find('\0', next) : next;
      if (next < digits.size()) out.append(digits, next, end - next);
      next = end + 1;
      ++i;
    } else {
      out += (*found)[i];
    }
  }
  return out;
}

bool Catalogue::Translates(const std::string& text) const {
  std::string key, digits;
  return Find(text, key, digits) != nullptr;
}

}  // namespace isle
