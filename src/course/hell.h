#pragma once
// Marks the water under the course. What kills is the tag "Hell" on a trigger; the
// layer "Hell" keeps the water out of the ground probes. No logic of its own.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class hell : public Behaviour {  // NOLINT: named like the water's tag and layer
 public:
  ISLE_TYPE(hell)
};

}  // namespace isle
