/*
 * Turns a distance along a closed waypoint loop into a position and a direction. At creation the
 * derived class is asked to fill the cached points and distances, and queries interpolate between
 * those cached points. A query wraps the distance, finds the segment that holds it and leaves its
 * indexes and control points in members, so even a lookup changes the object. The debug drawing
 * refills the caches before it samples them.
 */
#include "course/BaseRoute.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Reflect.h"

namespace isle {

namespace {
// Exact at both ends, so a straight route passes exactly through its waypoints.
Vector3 LerpExact(Vector3 a, Vector3 b, float t) { return a * (1.0f - t) + b * t; }

float InverseLerp(float a, float b, float v) {
  // Two waypoints at the same place give a segment of no length, which would divide by zero.
  if (a == b) return 0.0f;
  return Mathf::Clamp01((v - a) / (b - a));
}

float Repeat(float t, float length) {
  // Rounding down wraps negatives forward: t = -3 with length 10 gives -3 + 10 = 7. The clamp
  // catches rounding at the ends.
  float d = t - std::floor(t / length) * length;
  return Mathf::Clamp(d, 0.0f, length);
}
}  // namespace

void BaseRoute::Reflect(FieldVisitor& v) {
  v.Field("smoothRoute", smoothRoute);
  v.Field("editorVisualisationSubsteps", editorVisualisationSubsteps);
  v.Field("waypointList", waypointList.items);
}

void BaseRoute::OnCreate() {
  waypointList.route = Ref<BaseRoute>(this);
  if (waypointList.items.size() > 1) CachePositionsAndDistances();
  numPoints = static_cast<int>(waypointList.items.size());
}

std::vector<Transform*> BaseRoute::Waypoints() const {
  std::vector<Transform*> out;
  out.reserve(waypointList.items.size());
  for (const auto& w : waypointList.items) out.push_back(w ? &w->transform() : nullptr);
  return out;
}

Vector3 BaseRoute::CatmullRom(Vector3 _P0, Vector3 _P1, Vector3 _P2, Vector3 _P3, float _i) {
  // Exact at the ends: the curve passes through its two middle control points.
  if (_i <= 0.0f) return _P1;
  if (_i >= 1.0f) return _P2;
  float t2 = _i * _i;
  float t3 = t2 * _i;
  // At _i = 0.5 the four points weigh -1/16, 9/16, 9/16 and -1/16.
  return (_P1 * 2.0f + (_P2 - _P0) * _i + (_P0 * 2.0f - _P1 * 5.0f + _P2 * 4.0f - _P3) * t2 +
          (_P1 * 3.0f - _P0 - _P2 * 3.0f + _P3) * t3) *
         0.5f;
}

Vector3 BaseRoute::GetRoutePosition(float dist) {
  // The caches hold the waypoints counted at set-up; a list edited later is not used.
  int n = static_cast<int>(points.size()) - 1;
  if (n < 2 || distances.size() != points.size()) {
    if (!_warned) {
      Log::Error("Route " + gameObject()->name +
                 " needs at least two waypoints; it stays at its own position");
      _warned = true;
    }
    return transform()->position();
  }
  // Zero means not yet known, so the length is taken from the last cached distance on first use.
  if (_length == 0) _length = distances.back();
  numPoints = static_cast<int>(waypointList.items.size());
  if (_length <= 0) return points[0];

  float d = Repeat(dist, _length);
  int k = 0;
  while (k < n && distances[k] < d) ++k;

  // The point lies between entries k - 1 and k: with distances 0, 10, 20, 30 and d = 12, k is 2
  // and i is 0.2. At d = 0, k is 0, the start wraps to the last waypoint and i comes out as 1,
  // which is waypoint 0.
  p1n = (k - 1 + n) % n;
  p2n = k;
  i = InverseLerp(distances[p1n], distances[k], d);
  if (smoothRoute) {
    p0n = (k - 2 + n) % n;
    // k can equal n, the repeated first point, so it wraps to 0.
    p2n = k % n;
    p3n = (k + 1) % n;
    P0 = points[p0n];
    P1 = points[p1n];
    P2 = points[p2n];
    P3 = points[p3n];
    return CatmullRom(P0, P1, P2, P3, i);
  }
  return LerpExact(points[p1n], points[k], i);
}

BaseRoute::RoutePoint BaseRoute::GetRoutePoint(float dist) {
  Vector3 p = GetRoutePosition(dist);
  // The direction is that of a short chord to a point 0.1 further on; this second query overwrites
  // the members left by the first.
  Vector3 ahead = GetRoutePosition(dist + 0.1f);
  return {p, (ahead - p).normalized()};
}

std::vector<std::pair<Vector3, Vector3>> BaseRoute::VisualisationLines() {
  std::vector<std::pair<Vector3, Vector3>> lines;
  waypointList.route = Ref<BaseRoute>(this);
  auto wps = Waypoints();
  if (wps.size() < 2) return lines;
  CachePositionsAndDistances();
  _length = distances.empty() ? 0 : distances.back();
  Vector3 first = wps[0] ? wps[0]->position() : Vector3{};
  if (smoothRoute) {
    float step = editorVisualisationSubsteps > 0 ? _length / editorVisualisationSubsteps : _length;
    // A step of zero would never advance the loop below.
    if (step <= 0) return lines;
    Vector3 prev = first;
    for (float s = 0; s < _length; s += step) {
      Vector3 next = GetRoutePosition(s + 1);
      lines.push_back({prev, next});
      prev = next;
    }
    lines.push_back({prev, first});
  } else {
    Vector3 prev = first;
    for (size_t k = 1; k < wps.size(); ++k) {
      if (!wps[k]) continue;
      lines.push_back({prev, wps[k]->position()});
      prev = wps[k]->position();
    }
    lines.push_back({prev, first});
  }
  return lines;
}

}  // namespace isle
