#include "racers/Role.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/GameConst.h"
#include "core/GameMgr.h"
#include "core/LevelEnd.h"
#include "course/BrickLook.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/NavMeshAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Reflect.h"
#include "platform/Rigidbody.h"
#include "platform/World.h"
#include "racers/Character.h"
#include "racers/Player.h"
#include "racers/RoleFeedback.h"

namespace isle {

void Role::Reflect(FieldVisitor& v) {
  v.Field("nameCanvas", nameCanvas);
  v.Field("nameTxt", nameTxt);
  v.Field("navMeshAgent", navMeshAgent);
  v.Field("particleFlame", particleFlame);
  v.Field("cloud", cloud);
  v.Field("particleAddBrick", particleAddBrick);
  v.Field("jumpForce", jumpForce);
  v.Field("blockMats", blockMats);
  v.Field("brickIndex", brickIndex);
  v.Field("roleName", roleName);
}

bool Role::IsPlayerRole() const {
  GameMgr* mgr = GameMgr::Instance();
  return mgr && static_cast<const Role*>(mgr->player.get()) == this;
}

void Role::StopParticles() {
  if (particleFlame) particleFlame->Stop();
  if (particleAddBrick) particleAddBrick->Stop();
}

Rigidbody* Role::body() const { return GetComponent<Rigidbody>(); }

void Role::RoleSetup() {
  isAlive = true;
  if (character) character->role = this;
  _capsuleCollider = GetComponent<CapsuleCollider>();
  _overLapCapsuleOffset = 0.2f;
  _capsuleRadius = _capsuleCollider ? _capsuleCollider->radius * 0.9f : 0.45f;
  if (!_capsuleCollider)
    Log::Error("Role " + gameObject()->name + ": no capsule collider; probes use radius 0.45");
}

// ---------------------------------------------------------------- per frame

void Role::RoleUpdate() {
  GameMgr* mgr = GameMgr::Instance();
  const float dt = Time::deltaTime();
  Transform& t = *transform();
  // The racer's position, formed again below only if the racer (or a parent) moved.
  Vector3 at = t.position();
  // Past the water's extent (a sprint run beyond the last score block, a fall off the
  // course's edge) nothing catches a falling racer, and the level would wait on it for
  // ever: far below everything it has gone into the water all the same.
  if (at.y < BelowWorldDepth && (roleState == RoleState::PLAY || roleState == RoleState::END_SPRINT)) {
    FellIntoWater();
    at = t.position();
  }
  const unsigned long long atStamp = t.WorldChangeStamp();
  if (mgr && mgr->gameState == GameState::Play) {
    const Vector3 p = at;
    // Standing on top, not merely touching: a side wall beside a sinking or falling
    // racer is neither road to run on, a place to land, nor a revive point.
    float roadTop = 0;
    bool onRoad = false, onPave = false;
    StandingOn(p, &onRoad, &roadTop, &onPave);
    isOnRoad = onRoad;
    isOnPaveBrick = onPave;

    UpdateProps(dt);

    if (_forbidHurt) {
      _forbidHurtTimeCount += dt;
      if (_forbidHurtTimeCount > HurtProtectTime) {
        _forbidHurt = false;
        _forbidHurtTimeCount = 0;
      }
    }

    switch (playState) {
      case PlayState::RUN:
        if (onRoad) {
          SetSpeed(SpeedFactor(SpeedCase::Road));
        } else {
          playState = PlayState::PAVE_ROAD;
          SetSpeed(SpeedFactor(SpeedCase::Paving));
        }
        break;
      case PlayState::PAVE_ROAD:
        if (onRoad) {
          playState = PlayState::RUN;
          SetSpeed(SpeedFactor(SpeedCase::Road));
        } else if (_lastBrickPaveTime > PaveInterval && !isPropNoBrick) {
          if (_bricks.empty()) {
            Jump();
          } else {
            if (!onPave) PaveBrick();
            _lastBrickPaveTime = 0;
          }
        }
        break;
      case PlayState::JUMP:
        // Landing is coming down on top: a racer still rising from its jump has not
        // landed on the brick or road it took off from.
        if ((onRoad || onPave) && !Rising()) {
          Log::Info("跳完了，在路上或者砖块上:" + t.position().ToString());
          playState = PlayState::RUN;
          if (!isPropAccel)
            ShowAnimator(_bricks.empty() ? CharacterState::RUN_EMPTY : CharacterState::RUN_BRICK);
        }
        break;
    }
    _lastBrickPaveTime += dt;
    // The revive point stands on the road's surface, also when the racer has sunk a
    // little into it this frame.
    if (onRoad) _lastRoadPosition = Vector3(p.x, std::max(p.y, roadTop), p.z);
    RoleFeedback::WaterAhead(*this);
  }

  if (roleState != RoleState::END) {
    LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
    if (end && end->endPoint) {
      const Vector3 here = t.WorldChangeStamp() == atStamp ? at : t.position();
      disEnd = Vector3::Distance(here, FinishPointPosition(end->endPoint->transform()));
      if (disEnd <= 1.0f) RunToEndStand();
    }
  }
}

Vector3 Role::FinishPointPosition(Transform& point) {
  // Every racer asks every frame, and the point stands still: its world position is
  // formed again only when it or a parent changed its pose (a stamp only grows; a
  // never-moved transform, stamp 0, is not trusted to be the one seen before).
  const unsigned long long stamp = point.WorldChangeStamp();
  const Vector3 local = point.localPosition();
  if (&point != _finishPoint || stamp != _finishStamp || stamp == 0 || !SameBits(local, _finishLocal)) {
    _finishPoint = &point;
    _finishStamp = stamp;
    _finishLocal = local;
    _finishAt = point.position();
  }
  return _finishAt;
}

// ---------------------------------------------------------------- ground probe

namespace {
// The probe's layer mask and tag of a ground type; mask 0 for none of the three.
unsigned GroundMask(GroundType groundType, const char** tag) {
  // The layer table is fixed, so the masks are looked up by name once.
  struct Masks {
    unsigned road = ~Layers::GetMask({"Default", "Role", "ShortCut", "Hell", "PaveBrick", "UI"});
    unsigned pave = ~Layers::GetMask({"Default", "Role", "ShortCut", "Hell", "Road", "UI"});
    unsigned shortCut = ~Layers::GetMask({"Default", "Role", "Hell", "PaveBrick", "Road", "UI"});
  };
  static const Masks masks;
  switch (groundType) {
    case GroundType::Road:
      *tag = "Road";
      return masks.road;
    case GroundType::PaveBrick:
      *tag = "PaveBrick";
      return masks.pave;
    case GroundType::ShortCut:
      *tag = "ShortCut";
      return masks.shortCut;
  }
  *tag = "";
  return 0;
}
}  // namespace

void Role::ProbeEnds(Vector3 q, Vector3* bottom, Vector3* top) {
  const Quaternion rotation = transform()->rotation();
  const CapsuleCollider* capsule = _capsuleCollider.get();
  const float height = capsule ? capsule->height : 2.0f;
  // A racer's probes of one spot in one pose (the road, the bricks, the shortcut checks
  // of a frame) share their ends: those are worked out once.
  ProbePlace& k = _probePlace;
  if (!k.valid || !SameBits(k.q, q) || !SameBits(k.rotation, rotation) || !SameBits(k.height, height) ||
      !SameBits(k.radius, _capsuleRadius) || !SameBits(k.offset, _overLapCapsuleOffset)) {
    const Vector3 up = rotation * Vector3::up();
    k = {true,
         q,
         rotation,
         height,
         _capsuleRadius,
         _overLapCapsuleOffset,
         q + up * _capsuleRadius - up * _overLapCapsuleOffset,
         q + up * height - up * _capsuleRadius};
  }
  *bottom = k.bottom;
  *top = k.top;
  Debug::DrawLine(*bottom, *top, Color(1, 0, 0, 1));
}

bool Role::ProbeAt(Vector3 q, GroundType groundType, std::vector<Collider*>& hits) {
  const char* tag = "";
  const unsigned mask = GroundMask(groundType, &tag);
  if (mask == 0) return false;
  ProbeMask(q, mask, hits);
  return true;
}

void Role::ProbeMask(Vector3 q, unsigned mask, std::vector<Collider*>& hits) {
  Vector3 bottom, top;
  ProbeEnds(q, &bottom, &top);
  physics().OverlapCapsule(bottom, top, _capsuleRadius, mask, hits);
}

bool Role::IsOnGround(Vector3 p, float raidus, GroundType groundType, std::vector<GameObject*>* onObjects) {
  Vector3 points[4];
  int count = 0;
  if (std::fabs(raidus) < FLT_MIN) {
    points[count++] = p;
  } else {
    points[count++] = p + Vector3(0, 0, raidus);
    points[count++] = p + Vector3(raidus, 0, 0);
    points[count++] = p - Vector3(0, 0, raidus);
    points[count++] = p - Vector3(raidus, 0, 0);
  }
  const char* tag = "";
  const unsigned mask = GroundMask(groundType, &tag);
  if (mask == 0) return false;
  size_t found = 0;
  std::vector<Collider*>& hits = _probeHits;
  for (int i = 0; i < count; ++i) {
    ProbeMask(points[i], mask, hits);
    found += hits.size();
    if (onObjects) {
      for (Collider* c : hits)
        if (c->gameObject()->tag == tag) onObjects->push_back(c->gameObject());
    }
  }
  return found > 0;
}

bool Role::OnTop(Vector3 p, const std::vector<Collider*>& hits, float* top) {
  bool on = false;
  for (Collider* c : hits) {
    const float y = c->bounds().max.y;
    if (p.y < y - OnTopTolerance) continue;
    if (!top) return true;
    *top = on ? std::max(*top, y) : y;
    on = true;
  }
  return on;
}

bool Role::IsOnTopOf(Vector3 p, GroundType groundType, float* top) {
  if (!ProbeAt(p, groundType, _probeHits)) return false;
  return OnTop(p, _probeHits, top);
}

void Role::StandingOn(Vector3 p, bool* onRoad, float* roadTop, bool* onPave) {
  const char* tag = "";
  const unsigned road = GroundMask(GroundType::Road, &tag);
  const unsigned pave = GroundMask(GroundType::PaveBrick, &tag);
  const unsigned later = _probesShortCut ? GroundMask(GroundType::ShortCut, &tag) : 0;
  Vector3 bottom, top;
  ProbeEnds(p, &bottom, &top);
  physics().OverlapCapsule(bottom, top, _capsuleRadius, road, _probeHits, pave, &_paveHits, later);
  *onRoad = OnTop(p, _probeHits, roadTop);
  *onPave = OnTop(p, _paveHits, nullptr);
}

// ---------------------------------------------------------------- speed, bricks

float Role::Velocity() {
  GameMgr* mgr = GameMgr::Instance();
  return mgr ? mgr->roleVelocity : GameConst::RoleVelocity;
}

float Role::AccFactor() {
  GameMgr* mgr = GameMgr::Instance();
  return mgr ? mgr->roleAccFactor : GameConst::RoleAccFactor;
}

float Role::SpeedFactor(SpeedCase where) const {
  switch (where) {
    case SpeedCase::Road:
      return isPropAccel ? accelFactor : RoadSpeedFactor();
    case SpeedCase::Paving:
      return isPropAccel ? AccFactor() * accelFactor : AccFactor();
    case SpeedCase::ShortCut:
      return SpeedFactor(SpeedCase::Paving) * 1.5f;
  }
  return 1.0f;
}

void Role::SetSpeed(float speed) {
  const float velocity = Velocity();
  if (navMeshAgent) navMeshAgent->speed = velocity * speed;
  if (character && character->animator) character->animator->speed = speed;
}

Transform* Role::BasketTransform() const {
  if (!character) return nullptr;
  if (character->Basket) return &character->Basket->transform();
  return character->transform();
}

Vector3 Role::BasketSlot(int n, int W, int H) {
  W = std::max(1, W);
  H = std::max(1, H);
  const int layer = n / (W * H);
  const int k = n % (W * H);
  const int column = k % W;
  const int row = k / W;
  return {(1 - W) * 0.3f * 0.5f + column * 0.3f, layer * 0.08f, row * 0.25f - 0.1f};
}

void Role::AddBrick() {
  int count = 1;
  if (isPropAddBrick && Random::Value() < 0.5f) {
    count = 2;
    Log::Info("道具额外添加了一个砖块");
  }
  Transform* basket = BasketTransform();
  if (!basket) {
    Log::Error("Role " + roleName + ": no model to carry bricks; brick dropped");
    return;
  }
  for (int i = 0; i < count; ++i) {
    score += 1;
    GameObject* brick = scene::Instantiate("model/PaveBrick", basket);
    if (!brick) continue;
    if (MeshRenderer* mr = brick->GetComponentInChildren<MeshRenderer>(true)) {
      if (brickIndex >= 0 && brickIndex < static_cast<int>(blockMats.size()))
        mr->SetMaterial(Material::Find(blockMats[brickIndex]));
      else
        mr->SetMaterial(Material::BrickStyle(brickIndex));
    }
    if (BoxCollider* box = brick->GetComponent<BoxCollider>()) box->enabled = false;
    const int W = character ? character->BasketWidth : 1;
    const int H = character ? character->BasketHeight : 1;
    Transform& bt = brick->transform();
    bt.setLocalPosition(BasketSlot(static_cast<int>(_bricks.size()), W, H));
    bt.setLocalRotation(Quaternion::identity());
    bt.setLocalScale(Vector3(0.5f, 0.5f, 0.5f));
    if (BrickLook* look = brick->GetComponent<BrickLook>()) look->ShowCarried();
    _bricks.emplace_back(brick);
  }
  if (!isPropNoBrick) ShowAnimator(CharacterState::RUN_BRICK);
  if (IsPlayerRole()) RoleFeedback::BasketBounce(*this);
}

void Role::PaveBrick() {
  // Drop bricks that went with their model (a skin change) from the top.
  while (!_bricks.empty() && !_bricks.back()) _bricks.pop_back();
  if (_bricks.empty()) return;
  GameObject* brick = _bricks.back().get();
  Transform& bt = brick->transform();
  const Vector3 p = transform()->position();
  bt.SetParent(nullptr, true);
  bt.setLocalScale(Vector3(1, 1, 1));
  bt.setPosition(Vector3(p.x, 0, p.z));
  bt.setEulerAngles(transform()->eulerAngles());
  if (BoxCollider* box = brick->GetComponent<BoxCollider>()) box->enabled = true;
  if (BrickLook* look = brick->GetComponent<BrickLook>()) look->ShowPaved();
  _bricks.pop_back();
  if (IsPlayerRole()) {
    RoleFeedback::Vibrate();
    RoleFeedback::PlayGetBrick();
    RoleFeedback::BrickLaid(*this, bt.position());
  }
}

bool Role::Rising() const {
  const Rigidbody* rb = body();
  return rb && rb->velocity().y > RisingSpeed;
}

void Role::Jump() {
  Log::Warning("没有砖块，需要跳起");
  playState = PlayState::JUMP;
  ShowAnimator(CharacterState::JUMP);
  if (Rigidbody* rb = body()) rb->AddForce(Vector3(0, jumpForce, 0));
}

void Role::ShowAnimator(CharacterState state) {
  if (character) character->ShowAnimator(static_cast<int>(state));
}

}  // namespace isle
