#pragma once
// Asks the camera on the same object for a depth texture of the given mode, for the
// scene's materials that read depth (water edges, outlines). Applied once at
// creation and again whenever the value is changed through SetDepthTextureMode.
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class CameraDepthTextureMode : public Behaviour {
 public:
  ISLE_TYPE(CameraDepthTextureMode)
  int depthTextureMode = 0;  // a DepthTextureMode value (0 none, 1 depth, 2 depth and normals)

  void Reflect(FieldVisitor& v) override;
  void OnCreate() override;
  // Changes the mode and applies it at once.
  void SetDepthTextureMode(int mode);

 private:
  void Apply();
};

}  // namespace isle
