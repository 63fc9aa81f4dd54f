#pragma once
// Draws the 3D scene with OpenGL 3.3 core or ES 3.0: a sun shadow pass, instanced batches of
// every mesh renderer (opaque, then transparent), the water, particle effects and,
// when asked, the debug lines. Needs a current GL context; the window owns it.
//
// Per frame: collect renderers into batches, near and small things first -> upload
// all instance data once -> shadow map from the sun over what the view shows ->
// opaque batches -> water and transparent batches -> particles (additive billboards)
// -> debug lines. Each batch draws with the shader variant of its material, and the
// closed primitives without their back faces.
#include <memory>
#include <string>

#include "platform/Math.h"
#include "render/InstanceBatcher.h"

namespace isle {
class World;
class Camera;
}  // namespace isle

namespace isle::render {

// The view the scene is drawn through (the main camera, or a default one).
struct ViewInfo {
  float viewProj[16];  // column-major
  Vector3 position;
  Vector3 forward, right, up;
  Color background;
  bool valid = false;
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders and makes the buffers; false with a reason on failure.
  bool Init(std::string* error);
  // Draws into the bound framebuffer of width x height pixels.
  void Draw(World& world, Camera* camera, int width, int height, double time, bool debugLines);

  // The view of the last Draw (labels are projected with it).
  const ViewInfo& view() const { return view_; }
  // GL draw calls of the last Draw.
  int drawCalls() const { return drawCalls_; }
  const InstanceBatcher& batcher() const { return batcher_; }

  bool shadows = true;
  int shadowMapSize = 512;    // texels per side
  float shadowDistance = 35;  // metres from the camera that receive shadows

 private:
  struct Impl;
  struct Pass;
  // The phases of Draw, in order.
  void PrepareBatches(World& world, Pass& pass);
  void SunLight(World& world, Pass& pass) const;
  void ShadowPass(Pass& pass);
  void MainPass(const Pass& pass, Camera* camera, int width, int height, unsigned target);
  void DrawParticles(World& world);
  void DrawDebugLines();
  void ReleaseUnusedMeshes();
  std::unique_ptr<Impl> impl_;
  InstanceBatcher batcher_;
  ViewInfo view_;
  int drawCalls_ = 0;
};

// The view of a camera (null: a default view from above the origin).
ViewInfo MakeView(const Camera* camera, int width, int height);

// The sun's view-projection (column-major, GL clip space) for the shadow map: an
// orthographic box around what the view shows between heights lowY and highY
// (metres) up to distance metres from the camera, reaching 250 m towards the sun for
// the casters. Fitting the box to the view spends every texel on visible ground; its
// size and centre snap to whole texels of a mapSize map so shadows do not crawl as
// the camera moves.
void ShadowViewProj(const ViewInfo& view, Vector3 sunDir, float distance, int mapSize, float out[16],
                    float lowY = -1.5f, float highY = 4.0f);

}  // namespace isle::render
