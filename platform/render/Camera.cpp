/*
 * Holds the settings of a view and converts between world space and the pixels of its target,
 * which is targetTexture when set and the screen otherwise. Both conversions work from the
 * transform's pose, the vertical field of view and the aspect ratio of that target. Render does no
 * drawing itself but hands the world, the camera and the texture to the registered offscreen
 * function.
 */
#include "platform/Camera.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/Reflect.h"
#include "platform/World.h"
#include "render/Offscreen.h"

namespace isle {

ISLE_COMPONENT(Camera)

void Camera::Reflect(FieldVisitor& v) {
  v.Field("fieldOfView", fieldOfView);
  v.Field("nearClipPlane", nearClipPlane);
  v.Field("farClipPlane", farClipPlane);
  v.Field("backgroundColor", backgroundColor);
  v.Field("depth", depth);
  v.Field("depthTextureMode", depthTextureMode);
  v.Field("replacementShader", replacementShader);
  v.Field("replacementTag", replacementTag);
}

Camera* Camera::main() {
  if (!Engine::HasCurrent()) return nullptr;
  Camera* fallback = nullptr;
  for (Camera* c : Engine::Current().world().FindObjectsOfType<Camera>()) {
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    // A tagged camera wins at once; otherwise the first one found without a target texture is
    // returned, or null.
    if (!fallback && !c->targetTexture) fallback = c;
  }
  return fallback;
}

int Camera::pixelWidth() const {
  if (targetTexture) return targetTexture->width;
  return Engine::HasCurrent() ? static_cast<int>(Engine::Current().input().screenSize().x) : 1080;
}

int Camera::pixelHeight() const {
  if (targetTexture) return targetTexture->height;
  return Engine::HasCurrent() ? static_cast<int>(Engine::Current().input().screenSize().y) : 1920;
}

float Camera::aspect() const {
  int h = pixelHeight();
  // Without an engine or texture this is 1080 / 1920 = 0.5625. A zero height gives 1 instead of a
  // division by zero.
  return h > 0 ? static_cast<float>(pixelWidth()) / h : 1.0f;
}

void Camera::CopyFrom(const Camera& o) {
  fieldOfView = o.fieldOfView;
  nearClipPlane = o.nearClipPlane;
  farClipPlane = o.farClipPlane;
  backgroundColor = o.backgroundColor;
  depth = o.depth;
  depthTextureMode = o.depthTextureMode;
  targetTexture = o.targetTexture;
  replacementShader = o.replacementShader;
  replacementTag = o.replacementTag;
}

bool Camera::Render() {
  const render::OffscreenDraw& draw = render::GetOffscreenDraw();
  World* world = gameObject() ? gameObject()->world() : nullptr;
  if (!draw || !targetTexture || !world) return false;
  return draw(*world, *this, *targetTexture);
}

bool Camera::CanRender() { return static_cast<bool>(render::GetOffscreenDraw()); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Transform& t = *transform();
  Vector3 p = Quaternion::Inverse(t.rotation()) * (world - t.position());
  float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  // A point level with the camera would divide by zero. Points behind it keep their negative z,
  // which the caller can test in the result.
  if (std::fabs(p.z) < 1e-6f) p.z = 1e-6f;
  float nx = p.x / (p.z * tanHalf * aspect());
  float ny = p.y / (p.z * tanHalf);
  // Maps -1..1 to 0..size, so a point straight ahead lands at (540, 960) on a 1080 x 1920 target.
  return {(nx * 0.5f + 0.5f) * pixelWidth(), (ny * 0.5f + 0.5f) * pixelHeight(), p.z};
}

void Camera::ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const {
  const Transform& t = *transform();
  float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float nx = screen.x / std::max(1, pixelWidth()) * 2 - 1;
  float ny = screen.y / std::max(1, pixelHeight()) * 2 - 1;
  Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1};
  direction = (t.rotation() * local).normalized();
  // Dividing by the cosine to the forward axis starts the ray on the near plane: at 60 degrees off
  // axis and a near distance of 0.3, it starts 0.6 along the ray.
  origin = t.position() + direction * (nearClipPlane / Vector3::Dot(direction, t.forward()));
}

}  // namespace isle
