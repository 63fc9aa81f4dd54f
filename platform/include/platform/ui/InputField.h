#pragma once
// A one-line text box. A tap focuses it (or code calls ActivateInputField); while
// focused, typed text arrives through UISystem::TypeText / Backspace / Submit (the
// window forwards its keyboard text there). Submit, a tap elsewhere, or focusing
// another field ends the edit: the field loses focus and raises onEndEdit with its
// text, then calls the template binding onEndEditCall with that text.
// It draws its own text, or the placeholder in placeholderColor while empty.
#include <functional>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace isle {

class InputField : public Component {
 public:
  ISLE_TYPE(InputField)
  std::string text;         // UTF-8
  std::string placeholder;  // shown while text is empty
  int characterLimit = 0;   // in characters (code points); 0: no limit
  bool interactable = true;
  int fontSize = 40;  // reference px
  Color textColor = Color::black();
  Color placeholderColor{0.5f, 0.5f, 0.5f, 1.0f};
  TextAnchor alignment = TextAnchor::MiddleLeft;
  Ref<GameObject> onEndEditTarget;  // object whose behaviour takes onEndEditCall; none: nearest above
  std::string onEndEditCall;        // name of the operation the end of edit calls
  UIEvent<const std::string&> onEndEdit;
  UIEvent<const std::string&> onValueChanged;

  void Reflect(FieldVisitor& v) override;

  // Gives the field the keyboard (ends the edit of another focused field first).
  void ActivateInputField();
  // Ends the edit now (onEndEdit goes out) if the field has focus.
  void DeactivateInputField();
  bool isFocused() const { return focused_; }

  // Editing, while focused: appends UTF-8 text up to characterLimit (broken bytes are
  // dropped); removes the last character.
  void Append(const std::string& utf8);
  void Backspace();
  // Replaces the text, cut to characterLimit; no events.
  void SetTextWithoutNotify(const std::string& t);

  // Number of characters (code points) of a UTF-8 text.
  static int CharacterCount(const std::string& utf8);

 private:
  friend class UISystem;
  void EndEdit();  // called by the UI system
  bool focused_ = false;
};

}  // namespace isle
