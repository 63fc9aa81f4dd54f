#pragma once
// A camera: how the scene is seen from its object's transform (looking along the
// object's forward, +z). The window draws the scene through Camera::main(), the
// camera of the active object tagged "MainCamera" (else the first camera found).
// Cameras with a target texture draw into it instead of the screen.
#include <memory>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/RenderTexture.h"

namespace isle {

enum class DepthTextureMode { None = 0, Depth = 1, DepthNormals = 2 };

class Camera : public Component {
 public:
  ISLE_TYPE(Camera)
  void Reflect(FieldVisitor& v) override;

  float fieldOfView = 60;                         // vertical, degrees
  float nearClipPlane = 0.3f;                     // metres
  float farClipPlane = 500;                       // metres
  Color backgroundColor{0.55f, 0.78f, 0.95f, 1};  // sky colour behind everything
  float depth = 0;                                // drawing order: lower draws first
  int depthTextureMode = 0;                       // DepthTextureMode as int
  std::shared_ptr<RenderTexture> targetTexture;   // null: the screen
  std::string replacementShader;                  // shader name drawn instead of every material's
  std::string replacementTag;                     // the material tag that selects the replacement

  // The camera of the object tagged "MainCamera" (active, enabled), else the first
  // active camera drawing to the screen; null when there is none.
  static Camera* main();

  // Size in pixels of what it draws into: the target texture, else the screen.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  // Copies every setting (not the transform) from another camera.
  void CopyFrom(const Camera& other);
  void SetReplacementShader(const std::string& shader, const std::string& tag) {
    replacementShader = shader;
    replacementTag = tag;
  }
  void ResetReplacementShader() { replacementShader.clear(), replacementTag.clear(); }

  // Draws the world of this camera's object through it into targetTexture now and
  // keeps the picture in the texture (RenderTexture::pixels). False when there is no
  // target texture or nothing can draw: without a window (headless) no camera draws.
  bool Render();
  // Whether Render can draw at all (a window with its graphics context is open).
  static bool CanRender();

  // World point to screen pixels (origin bottom-left) and depth in metres along the
  // view; z <= 0 means behind the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // Ray through a screen pixel: origin on the near plane and unit direction.
  void ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const;
};

}  // namespace isle
