#pragma once
// The start screen over the waiting level: the racer's name, the sound switch, the
// prop-for-the-whole-level video, the store button and the tap to start. It also
// marks the store button when a lucky draw is affordable.
//
// Set-up: the sound-off mark follows the saved setting, the draw tip is worked out,
// the video tag of the prop button shows. No per-frame work. Its widgets call the
// handlers by name (template bindings, OnUIEvent).
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"
#include "platform/ui/UIHandler.h"
#include "services/IAdResultListener.h"

namespace isle {

class Image;
class InputField;
class Text;

class StartUI : public Behaviour, public UIHandler, public IAdResultListener {
 public:
  ISLE_TYPE(StartUI)
  Ref<Text> tapTxt;           // "tap to start" caption; no code reads it
  Ref<InputField> nameInput;  // where the racer's name is typed
  Ref<Image> audioClose;      // sound-off mark over the sound button
  Ref<Image> skinTip;         // lucky-draw tip over the store button
  Ref<Image> propAdTag;       // video tag of the prop button

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  bool OnUIEvent(const std::string& call, const std::string& text) override;

  // Shows the tip while both collections are incomplete and a skin or a brick draw
  // is affordable.
  void ShowTip();
  // End of the name edit: the field's trimmed text is saved and put on the racer's label.
  void OnNameInputEnd(const std::string& content);
  void OnChangeNameClick();
  // Closes this screen and starts the race.
  void OnTapClick();
  void OnSoundClick();
  // Asks for the prop video.
  void OnAdClick();
  // Opens the store over this screen and brings the camera close to the racer.
  void onStoreClick();

  void OnAdShow() override {}
  // The prop video paid: the player keeps a prop running for the rest of the level.
  void OnAdCompleted() override;
  void OnAdFailed() override {}
  void OnAdClosed() override {}

  // White space (ASCII and the ideographic space) cut from both ends.
  static std::string Trim(const std::string& s);
};

}  // namespace isle
