#pragma once
// Extra-brick pickup (tag "PropBrickBuff", trigger on the same object): while it
// lasts, a collected brick may count twice; the racer destroys the pickup.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class BrickBuff : public Behaviour {
 public:
  ISLE_TYPE(BrickBuff)
  float duration = 0;  // seconds the buff lasts

  void Reflect(FieldVisitor& v) override;
};

}  // namespace isle
