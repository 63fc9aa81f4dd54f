/*
 * Moves the game towards a requested screen from a pre-frame hook, at most one action a frame,
 * until a step reports arrival. The start and store screens are handled before the race; the
 * others tap to start, wait for play, and then force a fall or a win where needed. Names must be
 * checked beforehand, because the stepper takes the result-screen path for one it doesn't
 * recognise.
 */
#include "devtools/ScreenShowcase.h"

#include <cstdio>
#include <memory>

#include "core/GameMgr.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "racers/Player.h"
#include "screens/StartUI.h"
#include "screens/UIMgr.h"

namespace isle {

namespace {

StartUI* OpenStartUI() {
  UIMgr* ui = UIMgr::Instance();
  Transform* t = ui ? ui->FindUI("StartUI") : nullptr;
  return t ? t->gameObject()->GetComponent<StartUI>() : nullptr;
}

// One step towards the screen; returns true once it has been reached.
bool Step(const std::string& screen, float& playTime) {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr || !mgr->IsPrepared() || !mgr->player) return false;
  if (screen == "StartUI") return true;
  if (screen == "StoreUI") {
    if (StartUI* start = OpenStartUI()) start->onStoreClick();
    return true;
  }
  if (mgr->gameState == GameState::Wait) {
    if (StartUI* start = OpenStartUI()) start->OnTapClick();
    return false;
  }
  if (mgr->gameState != GameState::Play) return false;
  // Only frames in play count: at 0.5 s a frame, the third brings 1.5 and passes the check below.
  playTime += Time::deltaTime();
  if (screen == "GameUI") return true;
  if (playTime < 1.5f) return false;  // let the ranking panel fill first
  if (screen == "ReviveUI") {
    mgr->player->OnDie();
    return true;
  }
  // BalanceUI: a won level in first place.
  mgr->AddRank(1, mgr->player->roleName, true);
  mgr->player->roleState = RoleState::END;
  mgr->GameOver(true);
  return true;
}

}  // namespace

bool IsShowcaseScreen(const std::string& name) {
  if (name == "StartUI" || name == "StoreUI" || name == "GameUI" || name == "ReviveUI" || name == "BalanceUI")
    return true;
  std::fprintf(stderr, "--show-screen: expected StartUI, StoreUI, GameUI, ReviveUI or BalanceUI, got %s\n",
               name.c_str());
  return false;
}

void InstallScreenShowcase(Engine& engine, const std::string& screen) {
  // Shared ownership keeps both values alive between hook runs after this call returns; the hook
  // stays registered and exits early once done.
  auto done = std::make_shared<bool>(false);
  auto playTime = std::make_shared<float>(0.0f);
  engine.AddPreFrameHook([screen, done, playTime] {
    if (*done) return;
    if (Step(screen, *playTime)) {
      *done = true;
      Log::Info(std::string("Showcase: ").append(screen).append(" reached"));
    }
  });
}

}  // namespace isle
