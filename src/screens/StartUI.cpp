/*
 * Handles the widgets of the start screen: OnUIEvent picks a handler by the name a widget sends,
 * and each handler reads or writes shared state held elsewhere, in the savers, Global or GameMgr.
 * Marks and texts on the screen are set from that state, at the start and again after a change. A
 * tap removes the screen and starts the race, so a video reward can arrive through the screen's
 * own OnAdCompleted or, later, through the callback given to AdRelay.
 */
#include "screens/StartUI.h"

#include "core/GameConst.h"
#include "core/GameMgr.h"
#include "core/Global.h"
#include "core/PlayerSaver.h"
#include "core/SettingSaver.h"
#include "course/CameraMgr.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "platform/TextLabel3D.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "racers/Player.h"
#include "screens/AdRelay.h"
#include "screens/ScreenParts.h"
#include "screens/UIMgr.h"
#include "services/AdMgr.h"
#include "services/AudioConst.h"
#include "services/AudioMgr.h"

namespace isle {

using GameSaveData::PlayerSaver;
using GameSaveData::SettingSaver;

ISLE_COMPONENT(StartUI)

void StartUI::Reflect(FieldVisitor& v) {
  v.Field("tapTxt", tapTxt);
  v.Field("nameInput", nameInput);
  v.Field("audioClose", audioClose);
  v.Field("skinTip", skinTip);
  v.Field("propAdTag", propAdTag);
}

void StartUI::OnStart() {
  screen::SetShown(audioClose, !SettingSaver::IsAudioOpen());
  ShowTip();
  screen::SetShown(propAdTag, true);
  // The field shows the saved name until the player edits it.
  if (nameInput && nameInput->text.empty()) nameInput->SetTextWithoutNotify(PlayerSaver::GetName());
}

// Returns true when a handler has run and false for an unknown name. The text argument goes along
// with the name edit alone, and even that handler reads the field instead.
bool StartUI::OnUIEvent(const std::string& call, const std::string& text) {
  if (call == "OnNameInputEnd")
    OnNameInputEnd(text);
  else if (call == "OnChangeNameClick")
    OnChangeNameClick();
  else if (call == "OnTapClick")
    OnTapClick();
  else if (call == "OnSoundClick")
    OnSoundClick();
  else if (call == "OnAdClick")
    OnAdClick();
  else if (call == "onStoreClick")
    onStoreClick();
  else
    return false;
  return true;
}

// Each price follows from the number of items owned in that collection, so the answer changes with
// the coins and with the collections. The store calls this again after a draw paid with coins.
void StartUI::ShowTip() {
  Global& g = Global::Instance();
  int s = g.OwnSkinCount();
  int b = g.OwnBrickCount();
  int c = PlayerSaver::GetCoin();
  bool show = false;
  if (s < GameConst::SkinTotalCount && b < GameConst::BrickTotalCount) {
    // The brick price is looked up only when the skin draw is out of reach.
    show = g.DrawCoinTake(s) <= c || g.DrawCoinTake(b) <= c;
  }
  screen::SetShown(skinTip, show);
}

std::string StartUI::Trim(const std::string& s) {
  static const std::string kIdeographicSpace = "\xE3\x80\x80";
  size_t begin = 0, end = s.size();
  // Both tests compare the remaining length with 3 before looking at three bytes. As begin never
  // passes end, these unsigned differences can't wrap.
  auto spaceAt = [&](size_t i, bool back) -> size_t {
    // Length of the white space ending (back) or starting at i, 0 when there is none.
    if (!back) {
      if (i < end && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) return 1;
      if (end - i >= 3 && s.compare(i, 3, kIdeographicSpace) == 0) return 3;
    } else {
      if (i > begin && (s[i - 1] == ' ' || (s[i - 1] >= '\t' && s[i - 1] <= '\r'))) return 1;
      if (i - begin >= 3 && s.compare(i - 3, 3, kIdeographicSpace) == 0) return 3;
    }
    return 0;
  };
  while (size_t n = spaceAt(begin, false)) begin += n;
  while (size_t n = spaceAt(end, true)) end -= n;
  // With two spaces, "Bob" and one ideographic space, size is 8: begin moves to 2, end drops from
  // 8 to 5, and substr(2, 3) gives "Bob". For blank text begin reaches end, the backward loop
  // stops at once and the result is empty.
  return s.substr(begin, end - begin);
}

void StartUI::OnNameInputEnd(const std::string& /*content*/) {
  // The field's own text counts, not the event's argument.
  std::string name = Trim(nameInput ? nameInput->text : std::string());
  // A blank name leaves the saved name and the racer's label as they were; OnChangeNameClick puts
  // the saved name back into the field.
  if (name.empty()) {
    Log::Info("内容空");
    return;
  }
  PlayerSaver::SetName(name);
  if (nameInput) nameInput->SetTextWithoutNotify(name);
  GameMgr* mgr = GameMgr::Instance();
  Player* player = mgr ? mgr->player.get() : nullptr;
  // roleName, which the ranking uses, keeps the name read at the racer's set-up.
  if (player && player->nameTxt) {
    if (auto* label = player->nameTxt->GetComponent<TextLabel3D>()) label->text = name;
  }
}

void StartUI::OnChangeNameClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  if (!nameInput) return;
  nameInput->SetTextWithoutNotify(PlayerSaver::GetName());
  nameInput->ActivateInputField();
}

void StartUI::OnTapClick() {
  // Pop takes whatever screen is on top, so this relies on the start screen being there. Nothing
  // of this object is used after it.
  if (UIMgr* ui = UIMgr::Instance()) ui->Pop();
  if (GameMgr* mgr = GameMgr::Instance()) mgr->StartGame();
}

void StartUI::OnSoundClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  SettingSaver::SetAudioOpen(!SettingSaver::IsAudioOpen());
  screen::SetShown(audioClose, !SettingSaver::IsAudioOpen());
}

void StartUI::OnAdClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  // A reward that comes after the tap to start still counts for this level.
  Ref<GameMgr> level(GameMgr::Instance());
  // The callback keeps a weak handle to the level of the click. If that level is gone when the
  // reward comes, nothing is set, and a newer level doesn't get the effect.
  AdMgr::Instance().ShowAd(AdType::RewardSkill, AdRelay::For(this, [level] {
                             if (GameMgr* mgr = level.get()) mgr->permanentEffect = true;
                           }));
}

void StartUI::OnAdCompleted() {
  if (GameMgr* mgr = GameMgr::Instance()) mgr->permanentEffect = true;
  screen::SetShown(propAdTag, false);
}

void StartUI::onStoreClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  UIMgr* ui = UIMgr::Instance();
  // Push also gives null when the store is already open; the camera then stays where it is.
  if (!ui || !ui->Push("StoreUI")) {
    Log::Warning("StartUI: the store could not be opened");
    return;
  }
  if (CameraMgr* cam = CameraMgr::Main()) cam->MoveStoreNear();
}

}  // namespace isle
