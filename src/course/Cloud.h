#pragma once
// Cloud pickup (tag "PropCloud", trigger on the same object): the racer flies over
// gaps without paving for duration seconds; the racer destroys the pickup.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Cloud : public Behaviour {
 public:
  ISLE_TYPE(Cloud)
  float duration = 0;  // seconds the cloud lasts

  void Reflect(FieldVisitor& v) override;
};

}  // namespace isle
