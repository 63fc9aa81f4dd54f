/*
 * Builds triangle meshes in code and maintains their normals, bounds and merged geometry. The
 * primitive shapes come from three helpers that add quads, discs and surfaces of revolution, or
 * from a grid for the plane; Primitive then builds a named shape once and shares it. Triangles are
 * wound so that Cross(b - a, c - a) points out of the surface, the same rule RecalculateNormals
 * uses. Methods that alter a mesh in place end with MarkChanged, because Bounds reuses its stored
 * box while version_ stays the same.
 */
#include "platform/Mesh.h"

#include <cmath>
#include <map>
#include <mutex>

namespace isle {

namespace {

// Corners must go round the edge so that Cross(b - a, c - a) points along n. The four vertices
// belong to this quad alone, which keeps a cube's edges sharp: neighbouring faces share positions
// but not normals.
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  for (Vector3 v : {a, b, c, d}) {
    m.vertices.push_back(v);
    m.normals.push_back(n);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution about y: profile points (radius, height) from bottom to
// top, with their profile normals (radial, vertical).
Mesh Revolve(const std::vector<Vector2>& profile, const std::vector<Vector2>& normals, int segments) {
  Mesh m;
  const int rows = static_cast<int>(profile.size());
  for (int r = 0; r < rows; ++r) {
    // One vertex more than there are segments: the last lies on the first, closing the ring
    // without wrapping the indices.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * Mathf::PI * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      m.vertices.push_back({profile[r].x * ca, profile[r].y, profile[r].x * sa});
      m.normals.push_back(Vector3{normals[r].x * ca, normals[r].y, normals[r].x * sa}.normalized());
    }
  }
  const uint32_t stride = segments + 1;
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      // i0 and i1 are neighbours on this row, i2 and i3 lie above them. With 4 segments the stride
      // is 5, so the first cell uses 0, 1, 5, 6 and gives triangles 0 5 1 and 1 5 6.
      uint32_t i0 = r * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  return m;
}

void AddDisc(Mesh& m, float y, float radius, int segments, bool up) {
  auto centre = static_cast<uint32_t>(m.vertices.size());
  Vector3 n = up ? Vector3::up() : Vector3::down();
  m.vertices.push_back({0, y, 0});
  m.normals.push_back(n);
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * Mathf::PI * s / segments;
    m.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a)});
    m.normals.push_back(n);
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = centre + 1 + s, b = a + 1;
    // The angle runs from +x towards +z, so the order centre, b, a faces up and the reverse faces
    // down.
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

}  // namespace

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  colors.clear();
  indices.clear();
  MarkChanged();
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3{});
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // Left unnormalised on purpose of weighting: the cross product is twice the triangle's area
    // long, so large triangles pull a shared vertex's normal harder than small ones.
    Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    n = n.normalized();
    // Vertices that no valid triangle uses, or whose contributions cancel out, would otherwise
    // keep a zero normal.
    if (n.sqrMagnitude() == 0) n = Vector3::up();
  }
  MarkChanged();
}

void Mesh::Bounds(Vector3& mn, Vector3& mx) const {
  // The box is computed only when the version has moved since the last call. An empty mesh gives a
  // box of zero size at the origin.
  if (boundsVersion_ != version_) {
    boundsVersion_ = version_;
    boundsMin_ = boundsMax_ = vertices.empty() ? Vector3{} : vertices[0];
    for (const Vector3& v : vertices) {
      boundsMin_ = {std::min(boundsMin_.x, v.x), std::min(boundsMin_.y, v.y), std::min(boundsMin_.z, v.z)};
      boundsMax_ = {std::max(boundsMax_.x, v.x), std::max(boundsMax_.y, v.y), std::max(boundsMax_.z, v.z)};
    }
  }
  mn = boundsMin_;
  mx = boundsMax_;
}

void Mesh::Append(const Mesh& o, Vector3 offset) {
  auto base = static_cast<uint32_t>(vertices.size());
  // Must be read before the new vertices go in; afterwards an empty target could not be told from
  // an uncoloured one.
  const bool hadColors = !colors.empty() || vertices.empty();
  for (const Vector3& v : o.vertices) vertices.push_back(v + offset);
  for (size_t i = 0; i < o.vertices.size(); ++i)
    normals.push_back(i < o.normals.size() ? o.normals[i] : Vector3::up());
  if (!o.colors.empty() || !colors.empty()) {
    // Colours stay parallel to vertices: adding 3 coloured vertices to 4 uncoloured ones first
    // fills in 4 whites, then adds the 3.
    if (!hadColors) colors.resize(base, Color::white());
    for (size_t i = 0; i < o.vertices.size(); ++i)
      colors.push_back(i < o.colors.size() ? o.colors[i] : Color::white());
  }
  for (uint32_t i : o.indices) indices.push_back(base + i);
  MarkChanged();
}

Mesh Mesh::BuildCube() {
  Mesh m;
  const float h = 0.5f;
  AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, Vector3::right());
  AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, Vector3::left());
  AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, Vector3::up());
  AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, Vector3::down());
  AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, Vector3::forward());
  AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, Vector3::back());
  return m;
}

Mesh Mesh::BuildSphere(int rings, int segments) {
  std::vector<Vector2> profile, normals;
  for (int r = 0; r <= rings; ++r) {
    // Runs from the bottom pole to the top one. With 2 rings the profile is (0, -0.5), (0.5, 0),
    // (0, 0.5); the same direction at unit length serves as the normal.
    float a = -Mathf::PI / 2 + Mathf::PI * r / rings;
    profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  return Revolve(profile, normals, segments);
}

Mesh Mesh::BuildCapsule(int rings, int segments) {
  std::vector<Vector2> profile, normals;
  for (int r = 0; r <= rings; ++r) {  // lower half sphere, centre at y = -0.5
    float a = -Mathf::PI / 2 + (Mathf::PI / 2) * r / rings;
    profile.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  // Both halves include their equator row. The band Revolve puts between (0.5, -0.5) and (0.5,
  // 0.5) is the capsule's straight side, making it 2 high in all.
  for (int r = 0; r <= rings; ++r) {  // upper half sphere, centre at y = 0.5
    float a = (Mathf::PI / 2) * r / rings;
    profile.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    normals.push_back({std::cos(a), std::sin(a)});
  }
  return Revolve(profile, normals, segments);
}

Mesh Mesh::BuildCylinder(int segments) {
  Mesh m = Revolve({{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, segments);
  // The caps bring their own rim vertices, so their vertical normals do not blend with the side's
  // horizontal ones.
  AddDisc(m, 1, 0.5f, segments, true);
  AddDisc(m, -1, 0.5f, segments, false);
  return m;
}

Mesh Mesh::BuildPlane(int cells) {
  Mesh m;
  // The plane is always 10 x 10 about the origin; cells, at least 1, only sets how finely it is
  // divided.
  const float size = 10, step = size / cells;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      m.vertices.push_back({-size / 2 + x * step, 0, -size / 2 + z * step});
      m.normals.push_back(Vector3::up());
    }
  const uint32_t stride = cells + 1;
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      uint32_t i0 = z * stride + x, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
      m.indices.insert(m.indices.end(), {i0, i2, i1, i1, i2, i3});
    }
  return m;
}

Mesh Mesh::BuildQuad() {
  Mesh m;
  AddQuad(m, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, Vector3::back());
  return m;
}

// Keep this list in step with the names Primitive can build.
bool Mesh::IsPrimitiveName(const std::string& name) {
  return name == "cube" || name == "sphere" || name == "capsule" || name == "cylinder" || name == "plane" ||
         name == "quad";
}

std::shared_ptr<const Mesh> Mesh::Primitive(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const Mesh>> cache;
  std::lock_guard lock(mutex);
  // The lock is held through building as well, so two threads asking for the same shape cannot
  // build it twice. Unknown names return null and are not stored.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (name == "cube")
    m = std::make_shared<Mesh>(BuildCube());
  else if (name == "sphere")
    m = std::make_shared<Mesh>(BuildSphere());
  else if (name == "capsule")
    m = std::make_shared<Mesh>(BuildCapsule());
  else if (name == "cylinder")
    m = std::make_shared<Mesh>(BuildCylinder());
  else if (name == "plane")
    m = std::make_shared<Mesh>(BuildPlane());
  else if (name == "quad")
    m = std::make_shared<Mesh>(BuildQuad());
  else
    return nullptr;
  cache[name] = m;
  return m;
}

}  // namespace isle
