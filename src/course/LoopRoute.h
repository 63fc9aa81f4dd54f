#pragma once
// A route that closes on itself: the last waypoint joins back to the first, and the
// cached distances include that closing segment.
#include "course/BaseRoute.h"

namespace isle {

class LoopRoute : public BaseRoute {
 public:
  ISLE_TYPE(LoopRoute)
  void CachePositionsAndDistances() override;
};

}  // namespace isle
