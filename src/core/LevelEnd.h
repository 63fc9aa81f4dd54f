#pragma once
// The finish area of a level: the finish point, the podium stands, the finishing
// order of the racers and the row of score blocks the winning player runs over.
//
// Set-up (before the first frame): registers with the match controller, numbers
// and labels the score blocks and hides them until the sprint. No per-frame work.
#include <vector>

#include "core/ScoreEnd.h"
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Role;

class LevelEnd : public Behaviour {
 public:
  ISLE_TYPE(LevelEnd)
  Ref<GameObject> endPoint;              // within 1 world unit of it a racer has finished
  std::vector<Ref<GameObject>> stands;   // podium stands; place k runs to element k - 1
  std::vector<Ref<ScoreEnd>> scoreEnds;  // block i multiplies the reward by i + 1
  std::vector<Ref<Role>> rankRoles;      // racers in finishing order

  // Seconds between the reveals of two neighbouring score blocks.
  static constexpr float ScoreRevealInterval = 0.1f;

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;

  // The racer's place from 1; -1 (and no change) when it already has one.
  int AddRankRole(Role* role);
  // Reveals block i after i x 0.1 s, each on its own timer.
  void ShowScorePoints();
};

}  // namespace isle
