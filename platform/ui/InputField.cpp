/*
 * Edits a one-line text field, counting and cutting its text by whole UTF-8 characters instead of
 * bytes. Typing and erasing work only while the field is focused and interactable, and report
 * through onValueChanged. With an engine, focus changes go through its UI system, which sets
 * focused_ here and calls EndEdit on the field that loses the focus; without one the field sets
 * its own flag. EndEdit reports the final text.
 */
#include "platform/ui/InputField.h"

#include "platform/Engine.h"
#include "platform/Reflect.h"
#include "platform/ui/UIHandler.h"
#include "platform/ui/UISystem.h"

namespace isle {

ISLE_COMPONENT(InputField)

namespace {
// Length of the UTF-8 sequence starting with byte c; 0 for a byte that cannot start one.
int SequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 0;
}

// The whole, well-formed characters of s, each as its bytes.
std::vector<std::string> SplitCharacters(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    int n = SequenceLength(static_cast<unsigned char>(s[i]));
    // A sequence cut off by the end of the string fails here, before its missing bytes are read.
    bool ok = n > 0 && i + n <= s.size();
    // For the bytes E2 82 41 the lead asks for three, but 41 is no continuation byte: E2 and then
    // 82 are skipped, and 41 is kept.
    for (int k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      ++i;  // a stray or cut byte: skip it
      continue;
    }
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}
}  // namespace

void InputField::Reflect(FieldVisitor& v) {
  v.Field("text", text);
  v.Field("placeholder", placeholder);
  v.Field("characterLimit", characterLimit);
  v.Field("interactable", interactable);
  v.Field("fontSize", fontSize);
  v.Field("textColor", textColor);
  v.Field("placeholderColor", placeholderColor);
  v.Field("alignment", alignment);
  v.Field("onEndEditTarget", onEndEditTarget);
  v.Field("onEndEditCall", onEndEditCall);
}

int InputField::CharacterCount(const std::string& utf8) {
  return static_cast<int>(SplitCharacters(utf8).size());
}

void InputField::ActivateInputField() {
  Engine* engine = engineIfAny();
  if (!engine) {
    focused_ = true;
    return;
  }
  engine->ui().Focus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  Engine* engine = engineIfAny();
  if (engine && engine->ui().focused() == this) {
    engine->ui().Focus(nullptr);
  } else {
    EndEdit();
  }
}

void InputField::Append(const std::string& utf8) {
  if (!focused_ || !interactable) return;
  int count = CharacterCount(text);
  bool changed = false;
  for (const std::string& ch : SplitCharacters(utf8)) {
    if (characterLimit > 0 && count >= characterLimit) break;
    // Skipped before counting, so a line break uses up none of the limit.
    if (ch == "\n" || ch == "\r") continue;  // one line only
    text += ch;
    ++count;
    changed = true;
  }
  if (changed) onValueChanged.Invoke(text);
}

void InputField::Backspace() {
  if (!focused_ || !interactable || text.empty()) return;
  auto chars = SplitCharacters(text);
  // Text written straight to the field may hold only malformed bytes, which leaves no character to
  // drop.
  if (chars.empty()) {
    text.clear();
  } else {
    chars.pop_back();
    text.clear();
    for (auto& c : chars) text += c;
  }
  onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  auto chars = SplitCharacters(t);
  text.clear();
  for (size_t i = 0; i < chars.size(); ++i) {
    if (characterLimit > 0 && static_cast<int>(i) >= characterLimit) break;
    text += chars[i];
  }
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before the handlers run, so an EndEdit reached from one of them returns at once and
  // reports nothing twice.
  focused_ = false;
  // Keeps this field alive should a handler destroy its object.
  auto self = shared_from_this();
  std::string value = text;  // handlers may change the field
  if (!onEndEditCall.empty()) DispatchUIEvent(onEndEditTarget.get(), gameObject(), onEndEditCall, value);
  onEndEdit.Invoke(value);
}

}  // namespace isle
