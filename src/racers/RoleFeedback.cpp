#include "racers/RoleFeedback.h"

#include <cmath>
#include <functional>
#include <vector>

#include "core/GameConst.h"
#include "core/ScoreEnd.h"
#include "course/CameraMgr.h"
#include "course/hell.h"
#include "platform/Collider.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody.h"
#include "platform/TextLabel3D.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "racers/Character.h"
#include "racers/Role.h"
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

// How long before a falling racer meets the water its splash starts: the revive
// offer opens on the frame the player's racer meets it and covers the racer.
constexpr float kSplashLead = 0.25f;
// Roads and paved bricks stand a metre above the water, and a falling racer's round
// foot may still catch an edge a capsule radius below their tops: a racer lower than
// this over the water can land nowhere else.
constexpr float kSplashHeight = 0.55f;

ParticleEffect* Fx(Role& role, const char* child) {
  Transform* t = role.transform()->Find(child);
  return t ? t->gameObject()->GetComponent<ParticleEffect>() : nullptr;
}

// A short swell of one value of an object (a scale, a mesh size, a colour): set is
// given the value the swell started from and the swell's strength k, rising from 0
// to 1 and back over `seconds`. A swell started again while one runs starts from the
// value the first one found, so swells never pile up.
struct Swell {
  const void* target = nullptr;
  Ref<Object> owner;
  Vector3 base;
  Tween tween;
};
std::vector<Swell>& Swells() {
  static std::vector<Swell> swells;
  return swells;
}

void StartSwell(Object* owner, const void* target, Vector3 now, std::function<void(Vector3, float)> set,
                float seconds) {
  auto& swells = Swells();
  std::erase_if(swells, [](const Swell& s) { return !s.owner || !s.tween.IsActive(); });
  Vector3 base = now;
  for (Swell& s : swells) {
    if (s.target != target) continue;
    base = s.base;
    s.tween.Kill();
  }
  std::erase_if(swells, [target](const Swell& s) { return s.target == target; });
  auto phase = std::make_shared<float>(0.0f);
  Ref<Object> ref(owner);
  Tween t = Tweens().To([phase] { return *phase; },
                        [phase, base, set, ref](float p) {
                          *phase = p;
                          if (!ref) return;
                          set(base, std::sin(3.1415927f * p));
                        },
                        1.0f, seconds, ref);
  swells.push_back({target, ref, base, t});
}

// Each component grows by its share of `amount` at the swell's height.
Vector3 Grown(Vector3 base, Vector3 amount, float k) {
  return {base.x * (1 + amount.x * k), base.y * (1 + amount.y * k), base.z * (1 + amount.z * k)};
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

void BrickTaken(Role& role, Vector3 at) {
  if (ParticleEffect* fx = Fx(role, "PickupFx")) fx->Burst(at + Vector3(0, 0.3f, 0));
}

void BasketBounce(Role& role) {
  Character* model = role.character.get();
  Transform* basket = model && model->Basket ? &model->Basket->transform() : nullptr;
  Transform* parent = basket ? basket->parent() : nullptr;
  // The frame beside the basket point, never the point itself: the carried bricks
  // hang from the point, and a knocked-off brick keeps its place in the world.
  Transform* frame = parent ? parent->Find("BasketFrame") : nullptr;
  if (!frame) return;
  GameObject* go = frame->gameObject();
  // Wide and tall enough to read from the camera behind and above the racer.
  StartSwell(
      go, frame, frame->localScale(),
      [frame](Vector3 base, float k) {
        frame->setLocalScale(Grown(base, {0.3f, 0.5f, 0.3f}, k));
      },
      0.25f);
}

void BrickLaid(Role& role, Vector3 at) {
  if (ParticleEffect* fx = Fx(role, "PaveFx")) fx->Burst(at);
}

void Splash(Role& role, float waterTop) {
  ParticleEffect* fx = Fx(role, "SplashFx");
  if (!fx || fx->sinceLastBurst() < kSplashLead + 0.2f) return;
  const Vector3 p = role.transform()->position();
  fx->Burst(Vector3(p.x, waterTop, p.z));
}

void WaterAhead(Role& role) {
  // A racer goes into the water from a jump (no bricks left to pave with); a racer
  // running down a road or paving may come as low and as fast for a moment.
  if (role.playState != PlayState::JUMP) return;
  const Rigidbody* rb = role.GetComponent<Rigidbody>();
  if (!rb) return;
  const Vector3 v = rb->velocity();
  if (v.y > -0.5f) return;  // only a racer falling
  ParticleEffect* fx = Fx(role, "SplashFx");
  if (!fx || fx->sinceLastBurst() < kSplashLead + 0.2f) return;
  // The racer's feet are its position; the water is the top of a "Hell" trigger under them.
  const Vector3 p = role.transform()->position();
  for (hell* water : scene::FindObjectsOfType<hell>()) {
    const Collider* c = water->GetComponent<Collider>();
    if (!c) continue;
    const Bounds b = c->bounds();
    if (p.x < b.min.x || p.x > b.max.x || p.z < b.min.z || p.z > b.max.z) continue;
    const float above = p.y - b.max.y;
    if (above < 0 || above > kSplashHeight) continue;
    const float seconds = above / -v.y;
    if (seconds > kSplashLead) continue;
    fx->Burst(Vector3(p.x + v.x * seconds, b.max.y, p.z + v.z * seconds));
    return;
  }
}

void PropTaken(Role& role, int propId) {
  ParticleEffect* fx = Fx(role, "PropFx");
  if (!fx) return;
  switch (propId) {
    case GameConst::PropShoes:
      fx->color = {1.0f, 0.6f, 0.15f, 1};
      break;
    case GameConst::PropCloud:
      fx->color = {0.85f, 0.95f, 1.0f, 1};
      break;
    default:
      fx->color = {0.4f, 1.0f, 0.45f, 1};
      break;
  }
  fx->Burst(role.transform()->position() + Vector3(0, 0.8f, 0));
}

void Hurt(Role& role) {
  if (ParticleEffect* fx = Fx(role, "HurtFx")) fx->Burst(role.transform()->position() + Vector3(0, 1.9f, 0));
}

void Finish(Role& role) {
  if (ParticleEffect* fx = Fx(role, "FinishFx"))
    fx->Burst(role.transform()->position() + Vector3(0, 1.0f, 0));
}

void ScoreBlockReached(ScoreEnd* block) {
  if (!block) return;
  GameObject* go = block->gameObject();
  // The block rises, flashes towards white and its label swells: seen from above and
  // behind, a flash and a label read where a taller slab alone does not.
  if (auto* mesh = go->GetComponent<MeshRenderer>()) {
    StartSwell(
        go, mesh, mesh->size,
        [mesh](Vector3 base, float k) {
          mesh->size = Grown(base, {0.08f, 1.2f, 0.15f}, k);
        },
        0.35f);
    const Color c = mesh->color();
    StartSwell(
        go, &mesh->material, Vector3(c.r, c.g, c.b),
        [mesh](Vector3 base, float k) {
          const float w = 0.7f * k;
          Color now = mesh->color();
          now.r = base.x + (1 - base.x) * w, now.g = base.y + (1 - base.y) * w,
          now.b = base.z + (1 - base.z) * w;
          mesh->setColor(now);
        },
        0.35f);
  }
  if (auto* label = go->GetComponentInChildren<TextLabel3D>()) {
    StartSwell(
        go, label, Vector3(label->fontSize, 0, 0),
        [label](Vector3 base, float k) { label->fontSize = base.x * (1 + 0.9f * k); }, 0.35f);
  }
}

}  // namespace isle::RoleFeedback
