#pragma once
// A closed loop through an ordered list of waypoint objects. Answers where the point
// at distance d along the loop lies and which way the loop runs there, along
// straight segments or a uniform Catmull-Rom spline through the waypoints.
//
// Set-up (at creation): builds the cached positions and distances once; moving the
// waypoints later does not change the route. No per-frame work.
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class BaseRoute : public Behaviour {
 public:
  struct WaypointList {
    Ref<BaseRoute> route;                // the owning route
    std::vector<Ref<GameObject>> items;  // waypoints in loop order
  };
  struct RoutePoint {
    Vector3 position;   // world units
    Vector3 direction;  // unit length, the way the loop runs
  };

  bool smoothRoute = true;                  // spline (true) or straight segments
  float editorVisualisationSubsteps = 100;  // line pieces when the loop is drawn
  WaypointList waypointList;

  int numPoints = 0;             // waypoints N, refreshed on every query
  std::vector<Vector3> points;   // N + 1 cached positions (entry N repeats waypoint 0)
  std::vector<float> distances;  // N + 1 distances along the loop; entry N is the length

  void Reflect(FieldVisitor& v) override;
  void OnCreate() override;

  // The waypoint transforms (none for a missing one).
  std::vector<Transform*> Waypoints() const;
  // Full loop length in world units; 0 until first known.
  float Length() const { return _length; }

  // Point at distance dist along the loop (wrapped, negatives too).
  Vector3 GetRoutePosition(float dist);
  // Point and travel direction at dist.
  RoutePoint GetRoutePoint(float dist);
  // Uniform Catmull-Rom between _P1 (at 0) and _P2 (at 1).
  static Vector3 CatmullRom(Vector3 _P0, Vector3 _P1, Vector3 _P2, Vector3 _P3, float _i);
  virtual void CachePositionsAndDistances() = 0;

  // Line pieces that draw the loop (debug drawing): rebuilds the caches first.
  std::vector<std::pair<Vector3, Vector3>> VisualisationLines();

 protected:
  void SetLength(float length) { _length = length; }

 private:
  int p0n = 0, p1n = 0, p2n = 0, p3n = 0;  // control point indexes of the last query
  float i = 0;                             // interpolation parameter of the last query
  Vector3 P0, P1, P2, P3;                  // control points of the last smooth query
  float _length = 0;
  bool _warned = false;
};

}  // namespace isle
