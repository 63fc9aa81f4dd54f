#include "racers/Player.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/GameConst.h"
#include "core/GameMgr.h"
#include "core/Global.h"
#include "core/PlayerSaver.h"
#include "course/PortalDoor.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "platform/Reflect.h"
#include "platform/Rigidbody.h"
#include "platform/TextLabel3D.h"
#include "platform/World.h"
#include "screens/UIMgr.h"

namespace isle {

using GameSaveData::PlayerSaver;

ISLE_COMPONENT(Player)

float Player::KeySteerDegrees(float held) {
  // The rate grows linearly from KeySteerStartRate to KeySteerFullRate over
  // KeySteerRampSeconds; this is its integral over the first `held` seconds.
  if (held <= 0) return 0;
  const float ramp = std::min(held, KeySteerRampSeconds);
  const float growth = (KeySteerFullRate - KeySteerStartRate) / KeySteerRampSeconds;
  return KeySteerStartRate * ramp + 0.5f * growth * ramp * ramp + KeySteerFullRate * (held - ramp);
}

void Player::Reflect(FieldVisitor& v) {
  Role::Reflect(v);
  v.Field("visualPoint", visualPoint);
  v.Field("waitPoint", waitPoint);
  v.Field("storePoint", storePoint);
  v.Field("testAccel", testAccel);
  v.Field("testBrick", testBrick);
}

void Player::OnStart() {
  isRevive = false;
  Global& global = Global::Instance();
  ShowSkin(global.curSkin);
  brickIndex = global.curBrick;
  RoleSetup();
  if (navMeshAgent) {
    navMeshAgent->isStopped = true;
    navMeshAgent->enabled = false;
  }
  GameObject* fwd = scene::Create("PlayerForward");
  fwd->transform().setForward(transform()->forward());
  _forward = fwd;
  roleName = PlayerSaver::GetName();
  if (nameTxt) {
    if (auto* label = nameTxt->GetComponent<TextLabel3D>()) label->text = roleName;
  }
}

Vector3 Player::HeadingForward() const {
  return _forward ? _forward->transform().forward() : transform()->forward();
}

void Player::OnUpdate() {
  if (testBrick && _bricks.empty() && roleState != RoleState::END_SPRINT) AddBrick();
  RoleUpdate();

  GameMgr* mgr = GameMgr::Instance();
  const float dt = Time::deltaTime();
  if (mgr && mgr->gameState == GameState::Play) {
    if (!isPropAccel && !isPropAddBrick && !isPropNoBrick && mgr->permanentEffect &&
        roleState != RoleState::END) {
      switch (mgr->permanentLastProp) {
        case 0:
          mgr->permanentLastProp = GameConst::PropShoes;
          break;
        case GameConst::PropShoes:
          mgr->permanentLastProp = GameConst::PropCloud;
          break;
        case GameConst::PropCloud:
          mgr->permanentLastProp = GameConst::PropBrickBuff;
          break;
        case GameConst::PropBrickBuff:
          mgr->permanentLastProp = GameConst::PropShoes;
          break;
        default:
          break;
      }
      UseProp(mgr->permanentLastProp, 10, 1.5f);
    }
    if (roleState == RoleState::PLAY || roleState == RoleState::END_SPRINT) Steer(dt);
    if (playState == PlayState::PAVE_ROAD) {
      Vector3 p = transform()->position();
      transform()->setPosition(Vector3(p.x, 0, p.z));
    }
  }
  if (nameCanvas) {
    if (Camera* cam = MainCamera()) nameCanvas->transform().setRotation(cam->transform()->rotation());
  }
}

Camera* Player::MainCamera() {
  // Searching every camera each frame for the tagged one costs more than the label's
  // turn: the one found stays while it is live, on, tagged and in the current world.
  Camera* cam = _mainCamera.get();
  if (cam && Engine::HasCurrent() && cam->enabled &&
      cam->gameObject()->world() == &Engine::Current().world() && cam->gameObject()->activeInHierarchy() &&
      cam->gameObject()->tag == "MainCamera")
    return cam;
  cam = Camera::main();
  _mainCamera = cam;
  return cam;
}

void Player::Steer(float dt) {
  Transform& t = *transform();
  if (IsOnGround(t.position(), 0, GroundType::Road, nullptr)) SetSpeed(SpeedFactor(SpeedCase::Road));

  if (_forward) {
    Transform& heading = _forward->transform();
    if (Input::GetMouseButtonDown()) {
      Vector2 m = Input::mousePosition();
      _lastInputPos = Vector3(m.x, m.y, 0);
    } else if (Input::GetMouseButton()) {
      Vector2 m = Input::mousePosition();
      const float dx = m.x - _lastInputPos.x;
      _lastInputPos = Vector3(m.x, m.y, 0);
      if (std::fabs(dx) > FLT_MIN) heading.Rotate(Vector3(0, dx * DragDegreesPerPixel, 0));
    }
    // A key held turns slowly at first and faster the longer it is held, so a tap
    // makes a small correction; letting go, or the other key, starts over. The turn
    // of a frame is the ramp's integral over it, whatever the frame rate.
    const float axis = Input::SteerAxis();
    const int side = axis > FLT_MIN ? 1 : (axis < -FLT_MIN ? -1 : 0);
    if (side != _keySide) {
      if (_keySide != 0) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "Player: steering key held %.2f s (%d frames), heading turned %.1f degrees",
                      _keyHeldSeconds, _keyHeldFrames, KeySteerDegrees(_keyHeldSeconds));
        Log::Info(line);
      }
      _keyHeldSeconds = 0;
      _keyHeldFrames = 0;
    }
    _keySide = side;
    if (side != 0) {
      const float turn = KeySteerDegrees(_keyHeldSeconds + dt) - KeySteerDegrees(_keyHeldSeconds);
      _keyHeldSeconds += dt;
      ++_keyHeldFrames;
      heading.Rotate(Vector3(0, axis * turn, 0));
    }
  }

  Vector3 f = Vector3::Lerp(t.forward(), HeadingForward(), TurnFactor * dt).normalized();
  if (f.sqrMagnitude() > 1e-8f) t.setForward(f);
  float s = navMeshAgent ? navMeshAgent->speed : 0.0f;
  if (testAccel) s *= 2;
  t.setPosition(t.position() + t.forward() * s * dt);
}

void Player::OnTriggerEnter(Collider& other) {
  RoleTriggerEnter(other);
  if (other.gameObject()->tag == "End") RunToEndStand();
}

void Player::OnTransmit(PortalDoor* portalDoor) {
  if (!portalDoor) return;
  const Vector3 exitForward = portalDoor->ExitForward();
  if (_forward) _forward->transform().setForward(exitForward);
  transform()->setPosition(portalDoor->ExitPosition());
  transform()->setForward(HeadingForward());
}

void Player::OnDie() {
  GameMgr* mgr = GameMgr::Instance();
  if (isRevive) {
    if (roleState == RoleState::DIE) return;
    Log::Error("Player死亡了");
    roleState = RoleState::DIE;
    if (!body()) {
      Rigidbody* rb = gameObject()->AddComponent<Rigidbody>();
      rb->FreezeRotation(true);
    }
    if (mgr) mgr->GameOver(false);
    return;
  }
  if (roleState == RoleState::WAIT_REVIVE || roleState == RoleState::DIE) return;
  roleState = RoleState::WAIT_REVIVE;
  if (Rigidbody* rb = body()) scene::Destroy(rb);
  if (UIMgr* ui = UIMgr::Instance()) {
    if (!ui->Push("ReviveUI")) Log::Warning("Player: the revive offer could not be opened");
  }
}

void Player::OnRevive() {
  if (isRevive) return;
  isRevive = true;
  roleState = RoleState::PLAY;
  // Back on the road, running: a racer that died in a jump does not go on falling
  // with its new bricks (the next frame's probe sends it paving when off the road).
  playState = PlayState::RUN;
  transform()->setPosition(GetLastRoadPosition());
  transform()->setForward(HeadingForward());
  // The body of the death is destroyed at the end of that frame; a revive in the same
  // frame must not find it and skip the new one.
  Rigidbody* rb = body();
  if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
  rb->FreezeRotation(true);
  rb->setVelocity(Vector3::zero());
  for (int i = 0; i < ReviveBricks; ++i) AddBrick();
}

}  // namespace isle
