#pragma once
// Renders the scene's normals into a texture that every material can read as
// "_CameraNormalsTexture" (for outlines). Before the first frame it creates a child
// camera "Normals camera" that copies this object's camera, draws with normalsShader
// in place of each material whose "RenderType" tag matches, into renderTexture, one
// step earlier than this camera. Nothing in the game logic reads the texture.
#include <memory>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Camera;
class RenderTexture;

class NormalsReplacementShader : public Behaviour {
 public:
  ISLE_TYPE(NormalsReplacementShader)
  std::string normalsShader;                     // shader name, set on the scene object
  std::shared_ptr<RenderTexture> renderTexture;  // created at start, screen-sized, 24-bit depth
  Ref<Camera> camera;                            // the extra camera created at start

  // Name of the published texture and of the shader tag that selects the replacement.
  static constexpr const char* TextureName = "_CameraNormalsTexture";
  static constexpr const char* ReplacementTag = "RenderType";

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
};

}  // namespace isle
