#pragma once
// Marks a box in the object's frame as walkable ground for the navigation mesh, with
// an area index 0-31 (roads and lanes across gaps 31, shortcuts 4). Upward faces of
// the box become walkable; the marker has no physical presence (a lane over a gap
// can be walkable while nothing holds a racer up there). The mesh is built from all
// active markers when a scene loads. Scene file:
//   {"type":"NavMeshSurface","area":31,"size":[10,0.2,40],"center":[0,-0.1,0]}
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Reflect.h"

namespace isle {

class NavMeshSurface : public Component {
 public:
  ISLE_TYPE(NavMeshSurface)
  void Reflect(FieldVisitor& v) override {
    v.Field("area", area);
    v.Field("size", size);
    v.Field("center", center);
  }
  int area = 31;             // area index 0-31
  Vector3 size{1, 0.2f, 1};  // full box extents, metres before scale
  Vector3 center{};          // local centre of the box, metres before scale
};

}  // namespace isle
