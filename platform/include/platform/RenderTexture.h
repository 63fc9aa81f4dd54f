#pragma once
// An off-screen target a camera can draw into, and the textures published to every
// shader by name ("_CameraNormalsTexture"). Headless they are only data; with a
// window, Camera::Render draws a camera's world into its target texture and keeps the
// picture's pixels here, where the widgets can show it by name (Sprites).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace isle {

class RenderTexture {
 public:
  RenderTexture(int width, int height, int depthBits) : width(width), height(height), depth(depthBits) {}
  int width;   // pixels
  int height;  // pixels
  int depth;   // depth buffer bits (0, 16 or 24)
  std::string name;
  // 1, 2 or 4: a camera draws the picture this many times larger each way and
  // averages it down, for smooth edges.
  int antiAliasing = 1;

  // The picture as last drawn or read: RGBA, 8 bits a channel, straight alpha, rows
  // from the top; empty until then. Where a camera drew nothing, alpha is the
  // camera's background alpha (0: see-through).
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  bool hasPixels() const { return !pixels_.empty(); }
  // Advances whenever the pixels change, so a copy on the graphics card follows.
  uint64_t version() const { return version_; }
  // Replaces the picture; false (nothing changes) unless rgba holds width x height
  // pixels.
  bool SetPixels(std::vector<uint8_t> rgba);
  // The pixel at (x, y) from the top-left, RGBA; zero outside or when empty.
  uint32_t PixelAt(int x, int y) const;

  // The picture as a PNG file (the folder is made); false, with a log line naming
  // the file, when there is no picture or the file cannot be written.
  bool WritePng(const std::string& path) const;
  // A texture holding the picture of a PNG file; null, with a log line naming the
  // file, when it cannot be read.
  static std::shared_ptr<RenderTexture> ReadPng(const std::string& path);

 private:
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 0;
};

// Textures every material may read, by name.
namespace Shader {
void SetGlobalTexture(const std::string& name, std::shared_ptr<RenderTexture> texture);
// Null when nothing was published under that name.
std::shared_ptr<RenderTexture> GetGlobalTexture(const std::string& name);
void ClearGlobalTextures();
}  // namespace Shader

// Pictures the widgets paint by name (an Image's sprite). A name not registered here
// is looked for once, by the window, as the file sprites/<name>.png of the assets
// folder; without either the image paints its plain colour.
namespace Sprites {
void Register(const std::string& name, std::shared_ptr<RenderTexture> picture);
// Null when nothing is registered under that name.
std::shared_ptr<RenderTexture> Find(const std::string& name);
void Clear();
}  // namespace Sprites

}  // namespace isle
