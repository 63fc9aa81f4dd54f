#pragma once
// Draws the 3D scene with OpenGL 3.3 core: a sun shadow pass, instanced batches of
// every mesh renderer (opaque, then transparent), the water, particle effects and,
// when asked, the debug lines. Needs a current GL context; the window owns it.
//
// Per frame: collect renderers into batches -> upload all instance data once ->
// shadow map from the sun around the camera's focus -> opaque batches -> water and
// transparent batches -> particles (additive billboards) -> debug lines.
#include <memory>
#include <string>

#include "platform/Math.h"
#include "platform/render/InstanceBatcher.h"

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
  int shadowMapSize = 1024;  // texels per side
  float shadowExtent = 28;   // metres covered on each side of the focus point

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  InstanceBatcher batcher_;
  ViewInfo view_;
  int drawCalls_ = 0;
};

// The view of a camera (null: a default view from above the origin).
ViewInfo MakeView(const Camera* camera, int width, int height);

}  // namespace isle::render
