#pragma once
// Answers the autopilot's "can a racer run here?": road or a paved brick under a
// point, as a ray straight down from above the course finds it (a ray under the road
// layer, and where it finds none, one under the paved bricks' layer).
//
// A plan asks for many points at once, while nothing moves. So the sampler lists,
// once per state of the world, what such a ray could test on each layer (the physics
// world's query targets: their broadphase boxes and, for box-like shapes, the boxes
// themselves) and settles each point from that list where the answer is certain: a
// point outside every target's broadphase box or clear of every shape has no ground;
// a point whose ray passes well inside a box has. Only points near an edge are left
// to a real ray. The list is taken again whenever the frame, a transform, an object's
// creation, activity or destruction, a watched field (enabled, trigger flag, layer) or
// the queries' trigger setting changed since, that is whenever a query could find the
// world otherwise.
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Physics.h"

namespace isle {

class GroundSampler {
 public:
  // Road or a paved brick under (p.x, p.z).
  bool HasGround(Vector3 p);
  // Forgets the listed targets (a new level).
  void Clear();

 private:
  enum class Answer { No, Yes, Ask };
  enum class Touch { Misses, Hits, Unsure };
  // One query target that reaches the ray's height span, ready for the ray: its
  // broadphase box and, when box-like, where it sits and its inner and outer boxes
  // (the outer one grown by its margin and a clearance, the inner one shrunk by it).
  struct Shape {
    Vector3 boxMin, boxMax;
    bool reports = false;  // a hit on it names a collider
    bool boxLike = false;
    bool innerEmpty = false;
    bool upright = false;  // its vertical is the world's
    Vector3 center;
    float toLocal[9] = {};  // world to the shape's frame, by rows
    Vector3 down;           // the ray's direction in the shape's frame
    Vector3 outer, inner;   // half extents
    // What a ray down at (x, z) certainly does with the box, by its geometry alone.
    Touch RayTouch(float x, float z) const;
  };
  // The shapes of one layer, and a grid over the ground plane naming those whose
  // broadphase boxes reach each cell.
  struct Layer {
    unsigned mask = 0;
    bool listed = false;  // listed in the current state of the world
    bool built = false;   // shapes and grid made of targets
    std::vector<QueryTarget> targets, fresh;
    std::vector<Shape> shapes;
    float minX = 0, minZ = 0, cell = 1;
    int nx = 0, nz = 0;  // 0: no shapes
    bool whole = false;  // one cell for all (boxes out of all measure)
    std::vector<uint32_t> cellStart, cellShapes, fill;
    void List();
    Answer Settle(float x, float z) const;
  };
  // Takes the lists again when the world may have changed since they were taken.
  void CheckState();

  Layer road_, pave_;
  struct State {
    int64_t frame = -1;
    unsigned long long stamp = 0, structure = 0, activity = 0, destroys = 0, componentDestroys = 0;
    unsigned long long watched = 0;
    bool hitTriggers = false;
    bool operator==(const State&) const = default;
  } state_;
};

}  // namespace isle
