#pragma once
// Groups what the scene draws into batches of identical mesh and material look, so
// thousands of bricks become a handful of instanced draw calls. Colour is per
// instance, so bricks of different colours but the same pattern share one batch.
// Pure data: no GL here, so it is tested headless.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Material.h"
#include "platform/Mesh.h"

namespace isle {
class World;
class Transform;
}  // namespace isle

namespace isle::render {

// Column-major 4 x 4 matrix, as GL reads it.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
// World matrix of a transform (parents included), then the local offset and size.
Mat4 WorldMatrix(const Transform& t, Vector3 offset = {}, Vector3 size = {1, 1, 1});

// What must be equal for two renderers to share one draw call.
struct BatchKey {
  const Mesh* mesh = nullptr;
  std::string shader;
  std::string texture;
  Color patternColor;
  float patternScale = 0;
  float emission = 0;
  bool transparent = false;
  bool castShadows = true;
  bool operator==(const BatchKey&) const = default;
};

struct BatchKeyHash {
  size_t operator()(const BatchKey& k) const;
};

struct Instance {
  Mat4 model;
  Color color;
  Vector3 centre;  // world bounding sphere of the drawn mesh (metres)
  float radius = 0;
};

// World bounding sphere of a mesh drawn with a model matrix.
void BoundingSphere(const Mesh& mesh, const Mat4& model, Vector3& centre, float& radius);

struct Batch {
  BatchKey key;
  std::shared_ptr<const Mesh> mesh;  // keeps a built mesh alive while drawn
  Material material;                 // of the first instance (pattern, shader)
  std::vector<Instance> instances;
};

class InstanceBatcher {
 public:
  // Forgets the instances but keeps the batches' memory for the next frame.
  void Clear();
  void Add(const std::shared_ptr<const Mesh>& mesh, const Material& material, const Mat4& model,
           bool castShadows);
  // Every drawn MeshRenderer of the world (enabled, visible, active). Objects tagged
  // "Hell" draw with the water shader. With a view-projection matrix (column-major),
  // renderers whose bounding sphere lies outside the view by more than margin metres
  // are left out (the margin keeps shadows of things just outside the view).
  void Collect(World& world, const float* viewProj = nullptr, float margin = 4.0f);
  // Renderers left out by the view test in the last Collect.
  size_t culledCount() const { return culled_; }

  // Non-empty batches, opaque ones first, in first-seen order.
  std::vector<const Batch*> batches() const;
  // Orders every batch's instances nearest first (seen from eye, metres), with
  // instances larger than bigRadius (ground, islands) after all the small ones: the
  // depth test then rejects hidden pixels before they are shaded.
  void SortNearestFirst(Vector3 eye, float bigRadius = 6.0f);
  // Drawing order for batches: opaque ones with the smallest largest instance first
  // (bricks and racers before the ground they stand on), then the transparent ones
  // in their given order.
  static std::vector<const Batch*> DrawOrder(std::vector<const Batch*> batches);
  size_t batchCount() const;
  size_t instanceCount() const;

 private:
  std::vector<Batch> batches_;
  std::vector<std::pair<float, size_t>> order_;  // sort scratch
  std::unordered_map<BatchKey, size_t, BatchKeyHash> index_;
  size_t culled_ = 0;
};

// True when a sphere (world centre, radius in metres) is at least partly inside the
// frustum of a column-major view-projection matrix (GL clip space).
bool SphereInView(const float* viewProj, Vector3 centre, float radius);

}  // namespace isle::render
