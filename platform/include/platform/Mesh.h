#pragma once
// Triangle meshes built in code (the robots' debug sector, islands, roads) and the
// shared primitive shapes the renderers name ("cube", "sphere", ...).
//
// Primitive sizes, in metres, centred on the origin unless said otherwise:
//   cube 1 x 1 x 1; sphere diameter 1; capsule height 2, diameter 1 (y axis);
//   cylinder height 2, diameter 1 (y axis); plane 10 x 10 in x/z at y = 0, facing up;
//   quad 1 x 1 in x/y at z = 0, facing -z (towards a camera looking along +z).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace isle {

class Mesh {
 public:
  std::vector<Vector3> vertices;  // metres, in the object's local space
  std::vector<Vector3> normals;   // unit, one per vertex (RecalculateNormals fills them)
  std::vector<Color> colors;      // optional, one per vertex; multiplied with the material
  std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside

  // Call after editing the arrays so the renderer uploads them again.
  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }
  void Clear();
  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  // Local axis-aligned bounds; zero box when empty. Cached until the next MarkChanged.
  void Bounds(Vector3& min, Vector3& max) const;
  // Appends another mesh moved by offset (used to build islands from pieces).
  void Append(const Mesh& other, Vector3 offset = {});

  // The shared primitive of that name, or null for an unknown name.
  static std::shared_ptr<const Mesh> Primitive(const std::string& name);
  static bool IsPrimitiveName(const std::string& name);

  static Mesh BuildCube();
  static Mesh BuildSphere(int rings = 12, int segments = 18);
  static Mesh BuildCapsule(int rings = 8, int segments = 16);
  static Mesh BuildCylinder(int segments = 18);
  static Mesh BuildPlane(int cells = 10);
  static Mesh BuildQuad();

 private:
  uint64_t version_ = 1;
  mutable uint64_t boundsVersion_ = 0;
  mutable Vector3 boundsMin_, boundsMax_;
};

}  // namespace isle
