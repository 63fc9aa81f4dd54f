#pragma once
// A brick spawner: the "Brick" objects under it at level start become its slots.
// It hands a brick over when a racer runs into it and puts a fresh brick back into
// every empty slot at a fixed interval, so bricks never run out on the course.
//
// Set-up (before the first frame): fixes loopTime, records the slots in depth-first
// order, registers with the match controller's brickMakers.
// Per frame (every game state): makerTime += frame time; once it reaches loopTime,
// CheckBrick schedules the refills (0.04 s apart on the tween clock) and the timer
// restarts.
#include <vector>

#include "course/BrickInfo.h"
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class BrickMaker : public Behaviour {
 public:
  ISLE_TYPE(BrickMaker)
  // Seconds between two refill checks; at least 1 (a smaller value becomes 5).
  float loopTime = 0;
  // Seconds since the last refill check.
  float makerTime = 0;

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  // Occupied slots.
  int BrickCount() const;
  // The bricks lying in occupied slots, in slot order (the caller's own list; the
  // transforms are valid for this frame).
  std::vector<Transform*> Bricks() const;
  // Schedules a refill of every empty slot, 0.04 s apart in slot order.
  void CheckBrick();
  // A racer took this brick: its slot empties and the brick is destroyed (also when
  // no slot held it).
  void CollBrick(GameObject* brick);
  // Puts a fresh "model/Brick" into the slot.
  void SupplyBrick(int index);

  // Number of slots found at set-up.
  int SlotCount() const { return static_cast<int>(_brickInfos.size()); }
  const std::vector<BrickInfo>& BrickInfos() const { return _brickInfos; }

  // Delay between two refills of one check, in seconds.
  static constexpr float SupplyInterval = 0.04f;

 private:
  void CollectSlots(Transform* t);

  std::vector<Ref<GameObject>> _bricks;  // one per slot; none when empty
  std::vector<BrickInfo> _brickInfos;    // one per slot, same index
};

}  // namespace isle
