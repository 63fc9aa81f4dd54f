/*
 * Runs a timed offer that ends by timeout, refusal or a completed ad. Timeout and refusal both go
 * through Balance, which marks the racer dead and ends the level as lost; the ad callback revives
 * the racer instead. Both endings first check that the UI manager still has the offer, then pop
 * it, so an ending that finds it gone does nothing.
 */
#include "screens/ReviveUI.h"

#include "core/GameMgr.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "platform/Rigidbody.h"
#include "platform/ui/Image.h"
#include "racers/Player.h"
#include "screens/UIMgr.h"
#include "services/AdMgr.h"
#include "services/AudioConst.h"
#include "services/AudioMgr.h"

namespace isle {

ISLE_COMPONENT(ReviveUI)

void ReviveUI::Reflect(FieldVisitor& v) {
  v.Field("proImg", proImg);
  v.Field("reviveTime", reviveTime);
  v.Field("takeTime", takeTime);
}

void ReviveUI::OnStart() {
  takeTime = 0;
  AudioMgr::PlayEffect(AudioConst::AudioDrop);
}

void ReviveUI::OnUpdate() {
  takeTime += Time::deltaTime();
  if (takeTime > reviveTime) {
    Balance();
    return;
  }
  // With reviveTime 5 and 2 seconds taken the fill is 0.6; a reviveTime of 0 gives an empty ring
  // instead of a division by zero.
  if (proImg) proImg->fillAmount = reviveTime > 0 ? 1.0f - takeTime / reviveTime : 0.0f;
}

bool ReviveUI::OnUIEvent(const std::string& call, const std::string& /*text*/) {
  if (call == "OnReviveClick")
    OnReviveClick();
  else if (call == "OnNoReviveClick")
    OnNoReviveClick();
  else
    return false;
  return true;
}

void ReviveUI::OnReviveClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  // Held weakly by the ad service: a reward after the offer closed is not delivered.
  AdMgr::Instance().ShowAd(AdType::RewardRevive, this);
}

void ReviveUI::OnNoReviveClick() {
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  Balance();
}

void ReviveUI::Balance() {
  UIMgr* ui = UIMgr::Instance();
  if (!ui || !ui->HasUI("ReviveUI")) return;
  Log::Info("ReviveUI 不复活，直接死亡。。。");
  // From here on none of this object's own fields are used.
  ui->Pop();
  GameMgr* mgr = GameMgr::Instance();
  Player* player = mgr ? mgr->player.get() : nullptr;
  if (player) {
    player->roleState = RoleState::DIE;
    // The body was dropped at the fall; a new one lets the racer sink.
    Rigidbody* rb = player->gameObject()->GetComponent<Rigidbody>();
    if (!rb) rb = player->gameObject()->AddComponent<Rigidbody>();
    // Applies to a body already there as well as to a new one.
    rb->FreezeRotation(true);
  }
  // Outside the player check, so the level ends even without a player.
  if (mgr) mgr->GameOver(false);
}

void ReviveUI::OnAdCompleted() {
  UIMgr* ui = UIMgr::Instance();
  if (!ui || !ui->HasUI("ReviveUI")) return;
  ui->Pop();
  GameMgr* mgr = GameMgr::Instance();
  if (Player* player = mgr ? mgr->player.get() : nullptr) player->OnRevive();
}

}  // namespace isle
