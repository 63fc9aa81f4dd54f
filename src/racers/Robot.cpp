/*
 * Drives a computer racer by letting navState decide who moves it: the navigation agent, a
 * hand-made straight walk, or nobody. The shared racer step runs first and refreshes the ground
 * flags; the state's own step then reads them and may change state through SetRobotState, which
 * also stops or releases the agent. Which ground the agent may cross is held in its area mask, so
 * taking a shortcut means changing state, opening the area and planning again, in that order.
 * Shortcuts taken or left behind collect in _shortCuts and are not considered again.
 */
#include "racers/Robot.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/GameConst.h"
#include "core/GameMgr.h"
#include "core/LevelEnd.h"
#include "core/StaticNameMgr.h"
#include "course/BrickMaker.h"
#include "course/PortalDoor.h"
#include "course/ShortCut.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Mesh.h"
#include "platform/MeshRenderer.h"
#include "platform/NavMeshAgent.h"
#include "platform/Random.h"
#include "platform/Reflect.h"
#include "platform/TextLabel3D.h"
#include "platform/World.h"
#include "racers/RoleNavArea.h"

namespace isle {

ISLE_COMPONENT(Robot)

void Robot::Reflect(FieldVisitor& v) {
  Role::Reflect(v);
  v.Field("checkAngle", checkAngle);
  v.Field("checkRadius", checkRadius);
  v.Field("minCheckBrick", minCheckBrick);
  v.Field("checkRandRate", checkRandRate);
  v.Field("shortCutAi", shortCutAi);
}

namespace {
// Without a match controller, a level end or an end point, the target is the world origin.
Vector3 EndPosition() {
  GameMgr* mgr = GameMgr::Instance();
  LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
  if (end && end->endPoint) return end->endPoint->transform().position();
  return Vector3::zero();
}
}  // namespace

// navState is left as it is: a robot in WAIT does only the shared step until SetRobotState is
// called.
void Robot::OnStart() {
  ShowSkin(Random::Range(0, GameConst::SkinTotalCount));
  brickIndex = Random::Range(0, GameConst::BrickTotalCount);
  RoleSetup();
  // With this set, StandingOn also hands the shortcut mask to its physics query, ahead of the
  // probe OnUpdate makes at the same spot.
  _probesShortCut = true;  // OnUpdate's shortcut check
  GameMgr* mgr = GameMgr::Instance();
  if (navMeshAgent) {
    navMeshAgent->SetDestination(EndPosition());
    if (mgr) navMeshAgent->angularSpeed = mgr->roleAngularSpeed;
  }
  SetSpeed(1);
  SetAreaOpen(RoleNavArea::AREA_ROAD, true);
  SetAreaOpen(RoleNavArea::AREA_SHORTCUT, false);

  StaticNameMgr& names = StaticNameMgr::Instance();
  const int k = Random::Range(0, names.GetTotal());
  const StaticName* row = names.GetById(1000 + k);
  // An id without a row falls back to row 1000, and without that row a random number becomes the
  // name.
  if (!row) row = names.GetById(1000);
  roleName = row ? row->name : std::to_string(Random::Range(12345, 99999));
  if (nameTxt) {
    if (auto* label = nameTxt->GetComponent<TextLabel3D>()) label->text = roleName;
  }
}

void Robot::SetRobotState(RobotNavState state) {
  navState = state;
  // FIND_BRICK has to stop the agent because WalkToBrick writes the position itself; otherwise
  // both would move the robot.
  if (navMeshAgent)
    navMeshAgent->isStopped = !(state == RobotNavState::AUTO || state == RobotNavState::SHORTCUT);
}

// ---------------------------------------------------------------- per frame

void Robot::OnUpdate() {
  RoleUpdate();
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr || mgr->gameState != GameState::Play) return;
  const float dt = Time::deltaTime();
  const bool onShortCut = IsOnGround(transform()->position(), 0, GroundType::ShortCut, nullptr);
  isOnShortCut = onShortCut;
  switch (navState) {
    case RobotNavState::SHORTCUT:
      // Both conditions count: where shortcut ground overlaps the road, being on road alone would
      // end the shortcut at its entrance.
      if (isOnRoad && !onShortCut) {
        SetAreaOpen(RoleNavArea::AREA_SHORTCUT, false);
        SetRobotState(RobotNavState::AUTO);
        SetSpeed(SpeedFactor(SpeedCase::Road));
      }
      break;
    case RobotNavState::FIND_BRICK:
      WalkToBrick(dt);
      break;
    case RobotNavState::AUTO:
      StartBrickSearch();
      break;
    case RobotNavState::WAIT:
      return;
  }
  // navState is read again here, so a brick search begun above skips the shortcut decision, while
  // a shortcut just finished goes through it and clears its candidate.
  if (navState == RobotNavState::AUTO) UpdateCheckShortCut();
}

// Moves at the base Velocity(), without the speed factors that SetSpeed gives the agent, and keeps
// the robot at height 0.
void Robot::WalkToBrick(float dt) {
  Transform& t = *transform();
  const Vector3 p = t.position();
  Vector3 dir = _toPosition - p;
  dir.y = 0;
  dir = dir.normalized();
  const float step = Velocity() * dt;
  const Vector3 p2 = p + dir * step;
  t.setPosition(Vector3(p2.x, 0, p2.z));
  const float dx = p2.x - _toPosition.x, dz = p2.z - _toPosition.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // d is what remains after this step. With a step of 0.1 and 0.08 left, the next step would
  // overshoot, so the robot snaps to the target. The second test catches a robot already past it:
  // the distance grew since last frame and is under 0.5.
  if (step >= d || (d > _lastDisDelta && d < 0.5f)) {
    t.setPosition(Vector3(_toPosition.x, t.position().y, _toPosition.z));
    SetRobotState(RobotNavState::AUTO);
  } else {
    _lastDisDelta = d;
  }
  Vector3 f = Vector3::Lerp(t.forward(), dir, 5 * dt).normalized();
  // Opposite directions can cancel to almost nothing in the blend; the old facing then stays.
  if (f.sqrMagnitude() > 1e-8f) t.setForward(f);
}

void Robot::StartBrickSearch() {
  if (static_cast<int>(_bricks.size()) > minCheckBrick) return;
  if (!(Random::Value() < checkRandRate)) return;
  std::vector<BrickMaker*> candidates = FindNearestBrick();
  if (candidates.empty()) return;
  std::vector<Transform*> bricks = candidates.front()->Bricks();
  if (bricks.empty()) return;
  SetRobotState(RobotNavState::FIND_BRICK);
  // The position is copied, so the walk goes to where the brick was even if it is taken meanwhile.
  _toPosition = bricks.front()->position();
  _fromPosition = transform()->position();
  // A large start value keeps the first frame from counting as moving away from the target.
  _lastDisDelta = 99999;
}

std::vector<BrickMaker*> Robot::FindNearestBrick() {
  std::vector<BrickMaker*> out;
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) return out;
  for (const Ref<BrickMaker>& bm : mgr->brickMakers) {
    if (!bm) continue;
    if (bm->BrickCount() >= 3 && InArea(*transform(), *bm->transform(), checkAngle, checkRadius))
      out.push_back(bm.get());
  }
  return out;
}

// The distance includes height. With angle 90, forward +z and radius 15, an offset of (4, 0, 5) is
// about 39 degrees off and inside; (5, 0, 4) is about 51 degrees off and outside.
bool Robot::InArea(const Transform& fromTran, const Transform& toTran, float angle, float radius) {
  const Vector3 v = toTran.position() - fromTran.position();
  if (!(v.magnitude() < radius)) return false;
  return Vector3::Angle(v, fromTran.forward()) <= angle * 0.5f;
}

// ---------------------------------------------------------------- shortcuts

bool Robot::InShortCuts(const GameObject* go) const {
  for (const Ref<GameObject>& s : _shortCuts)
    if (s.get() == go) return true;
  return false;
}

bool Robot::CanWalkShortCut(GameObject* shortCut) const {
  if (!shortCut) return false;
  // A z scale of 3 gives 11, and 11 / 0.7 is about 15.7, so 16 bricks are enough. A scale of 1
  // gives -3, which passes even with no bricks.
  float need = shortCut->transform().localScale().z * 7 - 10;
  if (isPropNoBrick) need -= noBrickTime * (navMeshAgent ? navMeshAgent->speed : 0.0f);
  return need / 0.7f < static_cast<float>(_bricks.size());
}

void Robot::UpdateCheckShortCut() {
  std::vector<GameObject*> objects;
  // The result counts any hit under the mask, but the list takes only objects tagged "ShortCut",
  // so it can be empty although found is true.
  const bool found = IsOnGround(transform()->position(), 0, GroundType::ShortCut, &objects);
  if (!found) {
    _onShortCutCheckTime = 0;
    _onShortCutObj = nullptr;
    return;
  }
  // Stepping from one shortcut to another drops the old candidate, so the new one can be chosen
  // below.
  if (_onShortCutObj && std::find(objects.begin(), objects.end(), _onShortCutObj.get()) == objects.end()) {
    _onShortCutObj = nullptr;
    _onShortCutCheckTime = 0;
  }
  if (!_onShortCutObj) {
    // There is no break, so the last suitable object in the list wins.
    for (GameObject* go : objects)
      if (go->GetComponent<ShortCut>() && !InShortCuts(go)) _onShortCutObj = go;
    if (!_onShortCutObj) return;
  }
  ShortCut* sc = _onShortCutObj->GetComponent<ShortCut>();
  if (!sc) {
    Log::Error("没有ShortCut组件，不知道在什么Object上 Name:" + _onShortCutObj->name);
    return;
  }
  if (sc->passCount <= 0) {
    const float r = Random::Value();
    if (shortCutAi >= r && CanWalkShortCut(_onShortCutObj.get())) {
      Log::Info("要走捷径,当前捷径状态:" + std::to_string(sc->passCount) + _onShortCutObj->name);
      // The state comes first because it releases the agent; SetAreaOpen logs an error if the
      // agent is stopped when the shortcut area opens.
      SetRobotState(RobotNavState::SHORTCUT);
      SetAreaOpen(RoleNavArea::AREA_SHORTCUT, true);
      SetSpeed(SpeedFactor(SpeedCase::ShortCut));
      // The count lives on the shortcut itself, so other robots standing there do not take it
      // while it is above zero.
      sc->passCount += 1;
      _shortCuts.emplace_back(_onShortCutObj.get());
    }
  }
  _onShortCutCheckTime += Time::deltaTime();
}

// ---------------------------------------------------------------- areas and paths

void Robot::SetAreaOpen(int area, bool open) {
  if (!navMeshAgent) return;
  const unsigned bit = RoleNavArea::Bit(area);
  if (!open) {
    navMeshAgent->areaMask &= ~bit;
    return;
  }
  // The bit must be set before AutoNavNewPath, or the new path would still avoid the shortcut.
  // Closing an area only clears its bit and plans nothing.
  navMeshAgent->areaMask |= bit;
  if (area == RoleNavArea::AREA_SHORTCUT) {
    if (navMeshAgent->isStopped) Log::Error("SetAreaOpen AREA_SHORTCUT Current is Shop AutoNav ?????");
    AutoNavNewPath();
  }
}

bool Robot::isAreaOpen(int area) const {
  return navMeshAgent && (navMeshAgent->areaMask & RoleNavArea::Bit(area)) != 0;
}

void Robot::AutoNavNewPath() {
  if (!navMeshAgent) return;
  navMeshAgent->ResetPath();
  NavMeshPath path;
  navMeshAgent->CalculatePath(EndPosition(), path);
  if (!navMeshAgent->SetPath(path)) Log::Info("设置失败");
}

// ---------------------------------------------------------------- contacts

void Robot::OnTriggerExit(Collider& other) {
  RoleTriggerEnter(other);
  GameObject* go = other.gameObject();
  if (go->tag != "ShortCut") return;
  // A shortcut that was taken is already listed, so leaving its trigger does not break off
  // SHORTCUT; OnUpdate ends that state.
  if (InShortCuts(go)) return;
  _shortCuts.emplace_back(go);
  GameMgr* mgr = GameMgr::Instance();
  if (mgr && mgr->gameState == GameState::Play) {
    SetAreaOpen(RoleNavArea::AREA_SHORTCUT, false);
    SetRobotState(RobotNavState::AUTO);
  }
}

void Robot::OnTransmit(PortalDoor* portalDoor) {
  if (!portalDoor) return;
  transform()->setPosition(portalDoor->ExitPosition());
  transform()->setRotation(portalDoor->ExitRotation());
}

// Unlike the player, a robot gets no revive offer and does not call GameOver. Leaving PLAY also
// keeps RoleUpdate's depth check from firing again.
void Robot::OnDie() { roleState = RoleState::DIE; }

// ---------------------------------------------------------------- debug sector

void Robot::DrawAttackSector(const Transform& t, Vector3 center, float angle, float radius) {
  std::vector<Vector3> vertices;
  // The centre must come first, since CreateMesh uses vertex 0 as the corner shared by its
  // triangles. The loop adds 100 rim points, giving 99 triangles.
  vertices.push_back(center);
  for (int k = -1; k <= 98; ++k) {
    const Quaternion q = Quaternion::AngleAxis(k * angle / 100 - angle * 0.5f, Vector3::up());
    vertices.push_back(center + (q * t.forward()) * radius);
  }
  CreateMesh(vertices);
}

void Robot::CreateMesh(const std::vector<Vector3>& vertices) {
  // The object is made once and reused; each call gives it a new mesh.
  if (!_aiArea) {
    GameObject* go = scene::Create("RobotAiArea");
    go->transform().setPosition(Vector3(0, 0.1f, 0));
    go->AddComponent<MeshRenderer>();
    _aiArea = go;
  }
  MeshRenderer* mr = _aiArea->GetComponent<MeshRenderer>();
  if (!mr) mr = _aiArea->AddComponent<MeshRenderer>();
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = vertices;
  const int n = static_cast<int>(vertices.size());
  // Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4; fewer than three give none.
  for (int j = 0; j + 2 < n; ++j) {
    mesh->indices.push_back(0);
    mesh->indices.push_back(static_cast<uint32_t>(j + 1));
    mesh->indices.push_back(static_cast<uint32_t>(j + 2));
  }
  mesh->RecalculateNormals();
  mesh->MarkChanged();
  mr->SetMesh(mesh);
  mr->material.shader = "unlit";
  mr->setColor(Color(1, 0, 0, 1));
}

}  // namespace isle
