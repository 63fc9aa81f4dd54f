#include "racers/RoleFeedback.h"

#include <cmath>
#include <functional>
#include <vector>

#include "core/GameConst.h"
#include "core/ScoreEnd.h"
#include "course/CameraMgr.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleEffect.h"
#include "platform/TextLabel3D.h"
#include "platform/Tween.h"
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

ParticleEffect* Fx(Role& role, const char* child) {
  Transform* t = role.transform()->Find(child);
  return t ? t->gameObject()->GetComponent<ParticleEffect>() : nullptr;
}

// A short swell of a size of one object (a scale, a mesh size): each component grows
// by its share of `amount` and comes back over `seconds`. A swell started again while
// one runs starts from the size the first one found, so swells never pile up.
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

void StartSwell(Object* owner, const void* target, Vector3 now, std::function<void(Vector3)> set,
                Vector3 amount, float seconds) {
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
  Tween t = Tweens().To(
      [phase] { return *phase; },
      [phase, base, amount, set, ref](float p) {
        *phase = p;
        if (!ref) return;
        const float k = std::sin(3.1415927f * p);
        set({base.x * (1 + amount.x * k), base.y * (1 + amount.y * k), base.z * (1 + amount.z * k)});
      },
      1.0f, seconds, ref);
  swells.push_back({target, ref, base, t});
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
  StartSwell(
      go, frame, frame->localScale(), [frame](Vector3 v) { frame->setLocalScale(v); },
      Vector3(0.18f, 0.3f, 0.18f), 0.22f);
}

void BrickLaid(Role& role, Vector3 at) {
  if (ParticleEffect* fx = Fx(role, "PaveFx")) fx->Burst(at);
}

void Splash(Role& role, float waterTop) {
  const Vector3 p = role.transform()->position();
  if (ParticleEffect* fx = Fx(role, "SplashFx")) fx->Burst(Vector3(p.x, waterTop, p.z));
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
  if (auto* mesh = go->GetComponent<MeshRenderer>())
    StartSwell(
        go, mesh, mesh->size, [mesh](Vector3 v) { mesh->size = v; }, Vector3(0.06f, 0.5f, 0.12f), 0.3f);
  if (auto* label = go->GetComponentInChildren<TextLabel3D>()) {
    StartSwell(
        go, label, Vector3(label->fontSize, 0, 0), [label](Vector3 v) { label->fontSize = v.x; },
        Vector3(0.6f, 0, 0), 0.3f);
  }
}

}  // namespace isle::RoleFeedback
