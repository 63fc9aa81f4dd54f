/*
 * Builds the point and distance tables of a closed route, with one extra entry that repeats the
 * first waypoint.
 */
#include "course/LoopRoute.h"

namespace isle {

ISLE_COMPONENT(LoopRoute)

void LoopRoute::CachePositionsAndDistances() {
  auto wps = Waypoints();
  const int n = static_cast<int>(wps.size());
  points.assign(n + 1, Vector3{});
  distances.assign(n + 1, 0.0f);
  if (n == 0) return;
  float sum = 0;
  // Four waypoints in a square of side 10 give distances 0, 10, 20, 30, 40; the last is the full
  // lap.
  for (int k = 0; k <= n; ++k) {
    Transform* a = wps[k % n];
    Transform* b = wps[(k + 1) % n];
    if (!a || !b) continue;  // a missing waypoint leaves its entry at zero
    points[k] = a->position();
    distances[k] = sum;
    sum += Vector3::Distance(a->position(), b->position());
  }
}

}  // namespace isle
