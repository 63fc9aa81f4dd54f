#include "racers/RoleFeedback.h"

#include "core/ScoreEnd.h"
#include "course/CameraMgr.h"
#include "platform/Log.h"
#include "screens/BalanceUI.h"
#include "screens/GameUI.h"
#include "screens/UIMgr.h"
#include "services/AudioConst.h"
#include "services/AudioMgr.h"
#include "services/SdkInterface.h"

namespace isle::RoleFeedback {

namespace {
GameUI* Hud() {
  UIMgr* ui = UIMgr::Instance();
  Transform* t = ui ? ui->FindUI("GameUI") : nullptr;
  return t ? t->gameObject()->GetComponent<GameUI>() : nullptr;
}
}  // namespace

void Vibrate() { SdkInterface::Vibrate(); }

void PlayGetBrick() { AudioMgr::PlayEffect(AudioConst::AudioGetBrick); }

void PlayForbid() { AudioMgr::PlayEffect(AudioConst::AudioForbid); }

void ShowScore() {
  if (GameUI* hud = Hud()) hud->ShowScore();
}

void UpdateCoin(int coins) {
  if (GameUI* hud = Hud()) hud->UpdateCoin(coins);
}

void OpenBalance(int fromLevel) {
  UIMgr* ui = UIMgr::Instance();
  if (!ui) return;
  Transform* t = ui->Push("BalanceUI");
  if (!t) return;
  if (auto* balance = t->gameObject()->GetComponent<BalanceUI>()) balance->Init(fromLevel);
}

void UpdateBalanceRanks() {
  UIMgr* ui = UIMgr::Instance();
  Transform* t = ui ? ui->FindUI("BalanceUI") : nullptr;
  if (!t) return;
  if (auto* balance = t->gameObject()->GetComponent<BalanceUI>()) balance->UpdateShowRank();
}

void MoveScoreEnd(ScoreEnd* block, float seconds) {
  if (CameraMgr* cam = CameraMgr::Main()) cam->MoveScoreEnd(block, seconds);
}

}  // namespace isle::RoleFeedback
