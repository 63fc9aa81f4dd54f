#include "core/GameMgr.h"

#include <algorithm>

#include "core/Global.h"
#include "core/LevelEnd.h"
#include "core/LevelStart.h"
#include "core/PlayerSaver.h"
#include "core/SaturatingAdd.h"
#include "course/BrickMaker.h"
#include "course/CameraMgr.h"
#include "course/ShortCut.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/Random.h"
#include "platform/Reflect.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "screens/BalanceUI.h"
#include "screens/GameUI.h"
#include "screens/UIMgr.h"
#include "services/AnalyticsMgr.h"

namespace isle {

using GameSaveData::PlayerSaver;

ISLE_COMPONENT(GameMgr)

void GameMgr::Reflect(FieldVisitor& v) {
  v.Field("testShortCut", testShortCut);
  v.Field("roleVelocity", roleVelocity);
  v.Field("roleAccFactor", roleAccFactor);
  v.Field("roleAngularSpeed", roleAngularSpeed);
  v.Field("brickMakers", brickMakers);
}

void GameMgr::OnCreate() {
  Global& global = Global::Instance();
  if (!global.isInit) {
    global.Init();
    global.isInit = true;
  }
  _instance = this;
  gameState = GameState::Wait;
  isOver = false;
  isWin = true;
}

void GameMgr::OnStart() {
  roleVelocity = GameConst::RoleVelocity;
  roleAccFactor = GameConst::RoleAccFactor;
  Log::Info("GameMgr Start ...");
  if (!testShortCut) {
    // Shortcuts are drawn as a faint grey over the water, so they read as open ground.
    for (ShortCut* sc : scene::FindObjectsOfType<ShortCut>())
      if (MeshRenderer* mr = sc->GetComponent<MeshRenderer>()) mr->setColor(Color(0.5f, 0.5f, 0.5f, 0));
  }
}

void GameMgr::OnUpdate() {
  if (!_isPrepareed) PrepareGame();
}

void GameMgr::SetLevelStart(LevelStart* ls) { levelStart = ls; }
void GameMgr::SetLevelEnd(LevelEnd* le) { levelEnd = le; }

int GameMgr::ComputeRoleNum() const {
  int levelId = PlayerSaver::GetLevelId();
  if (levelId < 1) {
    Log::Warning("GameMgr: LevelId " + std::to_string(levelId) + " is below 1; counted as 1");
    levelId = 1;
  }
  int stands = levelStart ? levelStart->StandCount() : 0;
  return std::min((levelId - 1) / 2 + 4, stands);
}

int GameMgr::GetRoleNum() const { return _isPrepareed ? _roleNum : ComputeRoleNum(); }

// The racer stands at the stand's x and z on height 0, turned as the stand.
GameObject* GameMgr::SpawnRacer(const std::string& path, Transform* stand) const {
  Vector3 p = stand->position();
  GameObject* go = scene::Instantiate(path, Vector3(p.x, 0, p.z), Quaternion::identity());
  if (go) go->transform().setEulerAngles(stand->eulerAngles());
  return go;
}

CameraMgr* GameMgr::FindCameraRig() {
  Camera* cam = Camera::main();
  return cam ? cam->GetComponent<CameraMgr>() : nullptr;
}

GameUI* GameMgr::FindGameUI() {
  UIMgr* ui = UIMgr::Instance();
  Transform* t = ui ? ui->FindUI("GameUI") : nullptr;
  return t ? t->gameObject()->GetComponent<GameUI>() : nullptr;
}

void GameMgr::PrepareGame() {
  if (_isPrepareed) return;
  _isPrepareed = true;
  // The count is read from the saved level now and kept: the player's finish
  // advances the saved level, and the result list, the coins by rank and the
  // treble must still see the racers that actually ran.
  _roleNum = ComputeRoleNum();
  int n = _roleNum;
  if (n < 1) {
    engine().Fail("GameMgr: the start line offers no stands; the level cannot be prepared");
    return;
  }
  int r = Random::Range(0, n);
  _playerStandIndex = std::min(n - 1, std::max(0, r - 1));
  Log::Info("Player站位:" + std::to_string(_playerStandIndex));

  GameObject* go = SpawnRacer("model/Player", levelStart->Stand(_playerStandIndex));
  player = go ? go->GetComponent<Player>() : nullptr;
  if (!player) {
    // A template that could not be built has already stopped the game with its error.
    if (go) engine().Fail("GameMgr: template model/Player has no Player racer");
  } else {
    player->roleState = RoleState::WAIT;
    player->StopParticles();
    roleRanks.emplace_back(player);
  }
  if (CameraMgr* rig = FindCameraRig()) rig->SetGameMgr(this);
  if (UIMgr* ui = UIMgr::Instance()) {
    ui->Push("GameUI");
    ui->Push("StartUI");
  } else {
    Log::Error("GameMgr: no UIMgr in the scene; screens are not shown");
  }
  if (GameUI* hud = FindGameUI()) hud->ShowPeople();
}

void GameMgr::StartGame() {
  if (gameState != GameState::Wait) {
    Log::Warning("GameMgr: StartGame while the level has already started; ignored");
    return;
  }
  gameState = GameState::Start;
  if (CameraMgr* rig = FindCameraRig()) rig->MoveAway();
  robots.clear();
  _robotCreateCount = 0;
  CreateRobot();
  AnalyticsMgr::OnMissionBegin(PlayerSaver::GetLevelId());
}

void GameMgr::CreateRobot() {
  int n = GetRoleNum();
  if (n - 1 <= 0) {  // a lone racer: nobody to create
    Log::Info("机器人创建完毕");
    StartCountDown();
    return;
  }
  int standIndex = _robotCreateCount + (_robotCreateCount >= _playerStandIndex ? 1 : 0);
  Transform* stand = levelStart ? levelStart->Stand(standIndex) : nullptr;
  GameObject* go = stand ? SpawnRacer("model/Robot", stand) : nullptr;
  Robot* robot = go ? go->GetComponent<Robot>() : nullptr;
  if (!robot) {
    // A template that could not be built has already stopped the game with its error.
    if (go || !stand)
      engine().Fail("GameMgr: robot " + std::to_string(_robotCreateCount) +
                    " could not be created on stand " + std::to_string(standIndex));
  } else {
    robot->roleState = RoleState::WAIT;
    robots.emplace_back(robot);
    roleRanks.emplace_back(robot);
    robot->StopParticles();
    robot->SetRobotState(RobotNavState::WAIT);
  }
  _robotCreateCount += 1;
  if (_robotCreateCount < n - 1) {
    Tweens().DelayedCall(
        RobotCreateGap * Random::Value(), [this] { CreateRobot(); }, Ref<Object>(this));
  } else {
    Log::Info("机器人创建完毕");
    StartCountDown();
  }
  if (GameUI* hud = FindGameUI()) hud->ShowPeople();
}

void GameMgr::StartCountDown() {
  if (GameUI* hud = FindGameUI()) {
    if (hud->timerCountDown) hud->timerCountDown->SetActive(true);
    if (hud->readyObj) hud->readyObj->SetActive(true);
  }
  Tweens()
      .NewSequence(Ref<Object>(this))
      .AppendInterval(CountDownTime)
      .AppendCallback([this] {
        PlayGame();
        if (GameUI* hud = FindGameUI(); hud && hud->readyObj) hud->readyObj->SetActive(false);
      })
      .AppendInterval(CountDownLinger)
      .AppendCallback([] {
        if (GameUI* hud = FindGameUI(); hud && hud->timerCountDown) hud->timerCountDown->SetActive(false);
      })
      .Play();
}

void GameMgr::PlayGame() {
  gameState = GameState::Play;
  if (player) player->roleState = RoleState::PLAY;
  for (Ref<Robot>& r : robots) {
    if (!r) continue;
    r->roleState = RoleState::PLAY;
    r->SetRobotState(RobotNavState::AUTO);
  }
  if (GameUI* hud = FindGameUI()) {
    hud->ShowGameRank();
    // The counts shown while the robots appeared missed the racers whose set-up had
    // not run yet (they count as alive from then on); by now every racer has.
    hud->ShowPeople();
  }
}

void GameMgr::AddRank(int rank, const std::string& name, bool isPlayer) {
  ranks.insert(ranks.begin(), Rank{rank, name, isPlayer});
  if (isPlayer) {
    int c = GetCoinByRank(rank);
    PlayerSaver::SetCoin(SaturatingAdd(PlayerSaver::GetCoin(), c));
    if (GameUI* hud = FindGameUI()) hud->UpdateCoin(c);
  }
  UIMgr* ui = UIMgr::Instance();
  if (ui && ui->HasUI("BalanceUI")) {
    Transform* t = ui->FindUI("BalanceUI");
    if (auto* balance = t ? t->gameObject()->GetComponent<BalanceUI>() : nullptr)
      balance->ReplaceRandomRankName(rank, name);
  }
}

std::optional<Rank> GameMgr::GetRank(int r) const {
  for (const Rank& k : ranks)
    if (k.rank == r) return k;
  return std::nullopt;
}

std::optional<Rank> GameMgr::GetPlayerRank() const {
  for (const Rank& k : ranks)
    if (k.isPlayer) return k;
  return std::nullopt;
}

int GameMgr::GetCoinByRank(int rank) const {
  int n = GetRoleNum();
  if (n < 2) return 60;  // a lone racer is first; the line below would divide by zero
  // Single precision, truncated towards zero.
  float c = (static_cast<float>(n) - static_cast<float>(rank)) * 30.0f / static_cast<float>(n - 1) + 30.0f;
  c = std::clamp(c, -2.0e9f, 2.0e9f);
  return static_cast<int>(c);
}

int GameMgr::GetAliveRoleCount() const {
  int count = 0;
  if (player && player->isAlive) ++count;
  for (const Ref<Robot>& r : robots)
    if (r && r->isAlive) ++count;
  return count;
}

void GameMgr::GameOver(bool win) {
  UIMgr* ui = UIMgr::Instance();
  if (ui && ui->HasUI("BalanceUI")) return;
  // Also once without a result screen (a level without one), so the player is never
  // ranked and paid twice.
  if (isOver) return;
  isOver = true;
  isWin = win;
  {
    // Whatever the level's end changes is saved in one commit.
    GameSaveData::SaveTransaction levelEnd;
    if (win) {
      PlayerSaver::SetLevelId(SaturatingAdd(PlayerSaver::GetLevelId(), 1));
    } else {
      AddRank(GetRoleNum(), player ? player->roleName : std::string(), true);
    }
  }
  if (Transform* t = ui ? ui->Push("BalanceUI") : nullptr) {
    if (auto* balance = t->gameObject()->GetComponent<BalanceUI>()) {
      balance->Init(PlayerSaver::GetLevelId() - 1);
      balance->UpdateShowRank();
    }
  }
}

void GameMgr::GameSprint() {
  if (levelEnd) {
    levelEnd->ShowScorePoints();
  } else {
    Log::Error("GameMgr: no finish area registered; no score blocks to show");
  }
}

}  // namespace isle
