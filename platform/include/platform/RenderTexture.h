#pragma once
// An off-screen target a camera can draw into, and the textures published to every
// shader by name ("_CameraNormalsTexture"). Headless they are only data; the window
// creates the GPU side when a camera draws into one.
#include <map>
#include <memory>
#include <string>

namespace isle {

class RenderTexture {
 public:
  RenderTexture(int width, int height, int depthBits) : width(width), height(height), depth(depthBits) {}
  int width;   // pixels
  int height;  // pixels
  int depth;   // depth buffer bits (0, 16 or 24)
  std::string name;
};

// Textures every material may read, by name.
namespace Shader {
void SetGlobalTexture(const std::string& name, std::shared_ptr<RenderTexture> texture);
// Null when nothing was published under that name.
std::shared_ptr<RenderTexture> GetGlobalTexture(const std::string& name);
void ClearGlobalTextures();
}  // namespace Shader

}  // namespace isle
