#pragma once
// Answers the autopilot's "can a racer run here?": road or a paved brick under a
// point, by a ray straight down from above the course. Road answers are remembered
// per point while the road stays exactly as it was (the same road colliders with the
// same fields, switches and transform stamps), because a plan samples the same
// points along the same path corners again and again; paved bricks come and go all
// race long, so a point without road is always asked anew. Answers are remembered
// only once a physics step has run since the road last changed (a field edit reaches
// the physics world at its next step).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"

namespace isle {

class Collider;

class GroundSampler {
 public:
  // Road or a paved brick under (p.x, p.z).
  bool HasGround(Vector3 p);
  // Forgets every remembered answer (a new level).
  void Clear();

 private:
  // What a ray against the road layer reads of one road collider.
  struct RoadEntry {
    const Collider* collider;
    unsigned long long id, stamp;
    unsigned flags;   // enabled, active, trigger, destroyed
    int kind;         // shape kind
    float fields[8];  // centre and shape fields
    bool operator==(const RoadEntry&) const = default;
  };
  // Drops the remembered answers when the road differs from when they were taken.
  void CheckRoad();
  void ReadRoad(std::vector<RoadEntry>& out, bool& cacheable) const;

  std::vector<RoadEntry> road_, scratch_;
  bool cacheable_ = false;  // road answers may be remembered now
  double changedAt_ = 0;    // engine time the road was last seen to change, seconds
  bool queriesHitTriggers_ = false;
  unsigned long long checkedStructure_ = 0, checkedActivity_ = 0, checkedDestroys_ = 0;
  unsigned long long checkedStamp_ = 0;
  int64_t checkedFrame_ = -1;
  std::unordered_map<uint64_t, bool> roadHit_;  // by the point's x and z bits
};

}  // namespace isle
