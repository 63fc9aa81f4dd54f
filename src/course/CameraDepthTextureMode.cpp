/*
 * Copies a depth texture mode onto the camera of the same object, at creation and on each change
 * through the setter.
 */
#include "course/CameraDepthTextureMode.h"

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(CameraDepthTextureMode)

void CameraDepthTextureMode::Reflect(FieldVisitor& v) { v.Field("depthTextureMode", depthTextureMode); }

void CameraDepthTextureMode::OnCreate() { Apply(); }

void CameraDepthTextureMode::SetDepthTextureMode(int mode) {
  depthTextureMode = mode;
  Apply();
}

// The field keeps the mode even without a camera, so a later call can still apply it.
void CameraDepthTextureMode::Apply() {
  Camera* cam = GetComponent<Camera>();
  if (!cam) {
    Log::Warning("CameraDepthTextureMode on " + gameObject()->name + ": no camera on the object");
    return;
  }
  cam->depthTextureMode = depthTextureMode;
}

}  // namespace isle
