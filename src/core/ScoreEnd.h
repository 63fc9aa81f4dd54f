#pragma once
// One score block of the finish area (tag "EndScore"). The winning player sprints
// over the row of blocks; block i multiplies the rank reward by i + 1 and may show
// that multiplier on a world-space text label.
//
// No per-frame work.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class ScoreEnd : public Behaviour {
 public:
  ISLE_TYPE(ScoreEnd)
  Ref<GameObject> visualPoint;  // camera pose while the winner runs onto this block
  int factorIndex = 0;          // index in the finish area's row, set by the finish area

  void Reflect(FieldVisitor& v) override;

  // Writes "X" and factorIndex + 1 on the label; nothing without a label.
  void ShowScore();
  // The text of the label as last written ("" without a label).
  std::string LabelText() const;
};

}  // namespace isle
