/*
 * Keeps a set of brick slots filled. At start the active bricks under the spawner are recorded in
 * two lists that share one index: the brick lying in a slot, and the pose its replacement takes.
 * Taking a brick only empties its entry; a timer later finds the empty entries and schedules a
 * refill for each. Both lists must be built before the first refill, since the slot number is the
 * only link between them.
 */
#include "course/BrickMaker.h"

#include <cstdio>
#include <string>

#include "core/GameMgr.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace isle {

ISLE_COMPONENT(BrickMaker)

namespace {
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

void BrickMaker::Reflect(FieldVisitor& v) {
  v.Field("loopTime", loopTime);
  v.Field("makerTime", makerTime);
}

void BrickMaker::OnStart() {
  if (loopTime < 1) {
    Log::Error("砖块制作器循环检测的时间太小，当前是" + FloatText(loopTime) + "! 被强制设置为5秒");
    loopTime = 5;
  }
  _bricks.clear();
  _brickInfos.clear();
  CollectSlots(transform());

  if (GameMgr* mgr = GameMgr::Instance()) {
    mgr->brickMakers.push_back(Ref<BrickMaker>(this));
  } else {
    Log::Warning("BrickMaker " + gameObject()->name + ": no GameMgr in the scene, not registered");
  }
}

// Depth first, the spawner itself included; inactive subtrees hold no slots.
void BrickMaker::CollectSlots(Transform* t) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  if (go->CompareTag("Brick")) {
    // A racer finds the spawner as the brick's parent; a deeper brick is still a slot
    // (its refills come back as direct children) but cannot be handed in as it is.
    if (t != transform() && t->parent() != transform())
      Log::Warning("BrickMaker " + gameObject()->name + ": brick " + go->name +
                   " is not a direct child; racers will not find its spawner");
    _bricks.push_back(Ref<GameObject>(go));
    _brickInfos.push_back({t->localPosition(), t->localScale(), t->localEulerAngles()});
  }
  for (Transform* child : t->children()) CollectSlots(child);
}

void BrickMaker::OnUpdate() {
  makerTime += Time::deltaTime();
  if (makerTime >= loopTime) {
    CheckBrick();
    // The overshoot is dropped: with loopTime 5, a check made at 5.2 s starts the next count from
    // 0, not from 0.2.
    makerTime = 0;
  }
}

int BrickMaker::BrickCount() const {
  int count = 0;
  for (const auto& b : _bricks)
    if (b) ++count;
  return count;
}

std::vector<Transform*> BrickMaker::Bricks() const {
  std::vector<Transform*> out;
  out.reserve(_bricks.size());
  for (const auto& b : _bricks)
    if (GameObject* go = b.get()) out.push_back(&go->transform());
  return out;
}

void BrickMaker::CheckBrick() {
  int k = 0;
  Ref<Object> owner(static_cast<Object*>(this));
  for (int i = 0; i < static_cast<int>(_bricks.size()); ++i) {
    if (_bricks[i]) continue;
    // k counts empty slots only: with slots 2, 5 and 7 empty, their refills come after 0.04, 0.08
    // and 0.12 s.
    ++k;
    Ref<BrickMaker> self(this);
    Tweens().DelayedCall(
        static_cast<float>(k) * SupplyInterval,
        [self, i] {
          // The spawner may be gone when the delay ends, so the call goes through the reference
          // and not through a raw this.
          if (BrickMaker* maker = self.get()) maker->SupplyBrick(i);
        },
        owner);
  }
}

void BrickMaker::CollBrick(GameObject* brick) {
  if (!brick) return;
  // The slot is emptied before the brick is destroyed, so it counts as empty at once.
  for (auto& b : _bricks)
    if (b.get() == brick) b.reset();
  scene::Destroy(brick);
}

void BrickMaker::SupplyBrick(int index) {
  // Both lists have one entry per slot, so this check covers the write to _bricks below as well.
  if (index < 0 || index >= static_cast<int>(_brickInfos.size())) {
    Log::Warning("BrickMaker " + gameObject()->name + ": no slot " + std::to_string(index));
    return;
  }
  const BrickInfo& info = _brickInfos[index];
  GameObject* brick = scene::Instantiate("model/Brick", transform());
  // On failure the slot stays empty, and the next check schedules it again.
  if (!brick) return;  // the loader has logged why
  if (auto* box = brick->GetComponent<BoxCollider>()) box->isTrigger = true;
  Transform& t = brick->transform();
  t.setLocalPosition(info.localPosition);
  t.setLocalEulerAngles(info.localEulerAngles);
  t.setLocalScale(info.localScale);
  _bricks[index] = Ref<GameObject>(brick);
}

}  // namespace isle
