#pragma once
// Speed-shoes pickup (tag "PropShoes", trigger on the same object). Carries the
// values a racer applies when it runs into it; the racer destroys the pickup.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Shoes : public Behaviour {
 public:
  ISLE_TYPE(Shoes)
  float accelFactor = 0;  // speed factor while worn
  float accelTime = 0;    // seconds the shoes last

  void Reflect(FieldVisitor& v) override;
};

}  // namespace isle
