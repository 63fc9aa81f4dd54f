#pragma once
// Where a spawner's slot puts its brick, relative to the spawner.
#include "platform/Math.h"

namespace isle {

struct BrickInfo {
  Vector3 localPosition;     // world units, in the spawner's space
  Vector3 localScale;        // factors
  Vector3 localEulerAngles;  // degrees
};

}  // namespace isle
