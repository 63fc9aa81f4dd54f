#pragma once
// A shortcut stretch (tag "ShortCut", layer "ShortCut"): open ground that any racer
// paves across and that robots may choose when they carry enough bricks. Robots
// count themselves in passCount, which never resets within a level.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class ShortCut : public Behaviour {
 public:
  ISLE_TYPE(ShortCut)
  int passCount = 0;  // robots that have taken this shortcut in this level

  void Reflect(FieldVisitor& v) override;
};

}  // namespace isle
