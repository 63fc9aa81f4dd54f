#pragma once
// The start line of a level: the stand points on which the match controller places
// the racers. The stands are the active descendants of the direct child "Stands";
// a descendant that is itself named "Stands" only groups stands.
//
// Set-up (before the first frame): collects the stands and registers with the
// match controller. No per-frame work.
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class LevelStart : public Behaviour {
 public:
  ISLE_TYPE(LevelStart)
  // The stand points in hierarchy order; index i is stand i of the match controller.
  std::vector<Ref<GameObject>> standTrans;

  void OnStart() override;

  int StandCount() const { return static_cast<int>(standTrans.size()); }
  // The stand's transform, or null when the index is out of range or the stand is gone.
  Transform* Stand(int index) const;

 private:
  static void Collect(Transform* t, std::vector<Transform*>& out);
};

}  // namespace isle
