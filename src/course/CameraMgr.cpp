/*
 * Moves the level camera between views taken from anchor objects. The Move calls only record a
 * start pose, an end pose and a flag; the late update then picks one mode per frame and advances
 * it. All glides share one parameter and one pair of poses, so starting a glide overwrites the
 * values of the one before. SetGameMgr has to come first, because without a player the start and
 * store glides are not recorded and the late update does nothing.
 */
#include "course/CameraMgr.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/GameMgr.h"
#include "core/LevelEnd.h"
#include "core/ScoreEnd.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "racers/Player.h"

namespace isle {

ISLE_COMPONENT(CameraMgr)

namespace {

Player* PlayerOf(GameMgr* mgr) { return mgr ? mgr->player.get() : nullptr; }

Transform* Anchor(const Ref<GameObject>& anchor) { return anchor ? &anchor->transform() : nullptr; }

// The callers pass the camera's or the glide's start value as fallback, so a missing anchor gives
// a glide with equal ends that still runs its time and finishes.
Vector3 PositionOf(const Ref<GameObject>& anchor, Vector3 fallback) {
  Transform* t = Anchor(anchor);
  return t ? t->position() : fallback;
}

Vector3 AnglesOf(const Ref<GameObject>& anchor, Vector3 fallback) {
  Transform* t = Anchor(anchor);
  return t ? t->eulerAngles() : fallback;
}

// Only a parameter of exactly 1 passes, as no other float lies that close; StepGlide's clamp to
// 1.0f is what makes it hit that value.
bool Reached(float moveTime) { return std::fabs(moveTime - 1.0f) < std::numeric_limits<float>::denorm_min(); }

}  // namespace

CameraMgr* CameraMgr::Main() {
  if (Camera* cam = Camera::main())
    if (auto* rig = cam->GetComponent<CameraMgr>(); rig && rig->isActiveAndEnabled()) return rig;
  return scene::FindObjectOfType<CameraMgr>();
}

void CameraMgr::SetGameMgr(GameMgr* gameMgr) {
  // Stored before the player check: the other methods look the player up anew each time, so they
  // start working once the controller has one.
  _gameMgr = Ref<GameMgr>(gameMgr);
  Player* player = PlayerOf(gameMgr);
  if (!player) {
    Log::Info("ERROR 111");
    return;
  }
  // A template without an anchor leaves that view where the camera already is.
  for (auto [name, anchor] :
       {std::pair{"visualPoint", &player->visualPoint}, std::pair{"waitPoint", &player->waitPoint},
        std::pair{"storePoint", &player->storePoint}})
    if (!*anchor) Log::Warning(std::string("CameraMgr: the player has no ") + name + "; that view stays put");
  Transform* cam = transform();
  cam->setPosition(PositionOf(player->waitPoint, cam->position()));
  _originalAngles = AnglesOf(player->waitPoint, cam->eulerAngles());
  cam->setEulerAngles(_originalAngles);
}

void CameraMgr::MoveAway() {
  Player* player = PlayerOf(_gameMgr.get());
  if (!player) return;
  Transform* cam = transform();
  _fromPosition = cam->position();
  _toPosition = PositionOf(player->visualPoint, _fromPosition);
  _fromAngles = cam->eulerAngles();
  _toAngles = AnglesOf(player->visualPoint, _fromAngles);
  _moveStartGame = true;
  _moveTime = 0;
}

void CameraMgr::MoveStoreNear() {
  Player* player = PlayerOf(_gameMgr.get());
  if (!player) return;
  _isStoreMove = true;
  // The way out starts at the waiting view wherever the camera is, while the way back starts at
  // the camera's present position.
  _fromPosition = PositionOf(player->waitPoint, transform()->position());
  _toPosition = PositionOf(player->storePoint, _fromPosition);
  _moveStorNear = true;
  _moveTime = 0;
}

void CameraMgr::MoveStoreAway() {
  Player* player = PlayerOf(_gameMgr.get());
  if (!player) return;
  _isStoreMove = true;
  _fromPosition = transform()->position();
  _toPosition = PositionOf(player->waitPoint, _fromPosition);
  _moveStorAway = true;
  _moveTime = 0;
}

void CameraMgr::MoveScoreEnd(ScoreEnd* scoreEnd, float time) {
  _isMoveScoreEnd = true;
  Transform* cam = transform();
  _fromPosition = cam->position();
  _fromAngles = cam->eulerAngles();
  _toPosition = _fromPosition;
  _toAngles = _fromAngles;
  if (scoreEnd) {
    _toPosition = PositionOf(scoreEnd->visualPoint, _fromPosition);
    _toAngles = AnglesOf(scoreEnd->visualPoint, _fromAngles);
  } else {
    Log::Warning("CameraMgr: MoveScoreEnd without a score block, the camera holds still");
  }
  _moveTime = 0;
  _moveTotalTime = time;
}

void CameraMgr::OnLateUpdate() {
  GameMgr* mgr = _gameMgr.get();
  Player* player = PlayerOf(mgr);
  if (!player) return;

  if (_isStoreMove) {
    if (_moveStorNear) {
      if (StepGlide(StoreGlideRate, false)) _moveStorNear = false;
    } else if (_moveStorAway) {
      if (StepGlide(StoreGlideRate, false)) {
        _moveStorAway = false;
        _isStoreMove = false;
      }
    }
    // After the way out ends, _isStoreMove is still set, so the camera rests at the store view and
    // no other mode runs until the way back has finished.
    return;
  }

  switch (mgr->gameState) {
    case GameState::Play:
      // Tested before the role states, so the glide to the score block also runs while the player
      // is in END or DIE.
      if (_isMoveScoreEnd) {
        ScoreGlide();
      } else if (player->roleState == RoleState::DIE) {
        // The camera stays where the player fell.
      } else if (player->roleState == RoleState::END) {
        TurnToFinish();
      } else {
        Follow();
      }
      break;
    case GameState::Start:
      if (_moveStartGame) {
        if (StepGlide(StartGlideRate, true)) _moveStartGame = false;
      } else {
        Follow();
      }
      break;
    case GameState::Wait:
      break;
  }
}

// The pose is applied before the parameter advances: the first frame shows the start
// pose, and the frame in which the parameter reaches 1 ends the glide without
// applying the end pose.
bool CameraMgr::StepGlide(float rate, bool withAngles) {
  Transform* cam = transform();
  cam->setPosition(Vector3::Lerp(_fromPosition, _toPosition, _moveTime));
  if (withAngles) cam->setEulerAngles(Vector3::Lerp(_fromAngles, _toAngles, _moveTime));
  // At the store rate of 1.5 and frames of 0.02 s the parameter grows by 0.03, so the glide
  // completes on its 34th step.
  _moveTime = std::min(_moveTime + rate * Time::deltaTime(), 1.0f);
  return Reached(_moveTime);
}

// Here the parameter advances before the pose is applied, unlike in StepGlide: a first frame of
// 0.02 s already shows 0.06 of the way. No end is reported, and the flag stays set.
void CameraMgr::ScoreGlide() {
  _moveTime += ScoreGlideRate * Time::deltaTime();
  Transform* cam = transform();
  cam->setPosition(Vector3::Lerp(_fromPosition, _toPosition, _moveTime));
  cam->setEulerAngles(Vector3::Lerp(_fromAngles, _toAngles, _moveTime));
}

void CameraMgr::Follow() {
  Player* player = PlayerOf(_gameMgr.get());
  Transform* anchor = player ? Anchor(player->visualPoint) : nullptr;
  if (!anchor) return;
  Transform* cam = transform();
  cam->setPosition(anchor->position());
  // The camera takes the anchor's turn by way of its Euler angles; running straight,
  // the anchor keeps the turn of the frame before, and with it the same angles.
  const Quaternion turn = anchor->rotation();
  // The conversion is redone only when the anchor's rotation differs in its bits. _followSeen
  // forces it the first time, when _followTurn holds no anchor's turn yet.
  if (!_followSeen || !SameBits(turn, _followTurn)) {
    _followSeen = true;
    _followTurn = turn;
    _followRotation = Quaternion::Euler(turn.eulerAngles());
  }
  cam->setRotation(_followRotation);
}

void CameraMgr::TurnToFinish() {
  GameMgr* mgr = _gameMgr.get();
  LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
  Transform* endPoint = end ? Anchor(end->endPoint) : nullptr;
  if (!endPoint) return;
  Transform* cam = transform();
  Vector3 d = (endPoint->position() - cam->position()).normalized();
  // Each frame covers a share of the remaining turn, about 0.1 for a frame of 0.02 s, so the turn
  // slows as it nears the finish point.
  Vector3 f = Vector3::Lerp(cam->forward(), d, FinishTurnRate * Time::deltaTime());
  // Blending two opposite directions can cancel to nearly zero, which gives no direction to face;
  // the camera then keeps its turn for this frame.
  if (f.sqrMagnitude() > 1e-12f) cam->setForward(f);
}

}  // namespace isle
