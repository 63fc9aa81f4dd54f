/*
 * Holds pictures as RGBA bytes, moves them to and from PNG files, and keeps the shared tables that
 * hand them out by name. A picture's bytes enter through SetPixels, whether they were drawn or
 * read from a file, and that is where its version advances. The global textures and the sprites
 * are separate maps behind one mutex. Downsample is the averaging step that turns an enlarged
 * picture into its final size.
 */
#include "platform/RenderTexture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <filesystem>
#include <mutex>

#include "platform/Log.h"
#include "render/Offscreen.h"

namespace isle {

// The size must be exactly width * height * 4 bytes. On a mismatch the old pixels and the version
// stay as they were.
bool RenderTexture::SetPixels(std::vector<uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return false;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

uint32_t RenderTexture::PixelAt(int x, int y) const {
  if (pixels_.empty() || x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width + x) * 4];
  // Red lands in the top byte and alpha in the lowest: 255, 128, 0, 255 gives 0xFF8000FF.
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool RenderTexture::WritePng(const std::string& path) const {
  if (pixels_.empty()) {
    Log::Error("RenderTexture: no picture to write to " + path);
    return false;
  }
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  // A failure here is not reported from ec; it shows when the write below cannot open the file.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(path.c_str(), width, height, 4, pixels_.data(), width * 4)) {
    Log::Error("RenderTexture: cannot write " + path);
    return false;
  }
  return true;
}

std::shared_ptr<RenderTexture> RenderTexture::ReadPng(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes the loader expand every picture to RGBA; n only receives the file's own
  // channel count.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    Log::Error("RenderTexture: cannot read " + path + (why ? std::string(": ") + why : std::string()));
    return nullptr;
  }
  auto tex = std::make_shared<RenderTexture>(w, h, 0);
  // The bytes are copied into the vector, so the loader's buffer still has to be freed.
  tex->SetPixels(std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4));
  stbi_image_free(data);
  return tex;
}

namespace {
std::mutex g_mutex;
// Built on first use. The caller must hold g_mutex for as long as it uses the returned reference.
std::map<std::string, std::shared_ptr<RenderTexture>>& Globals() {
  static std::map<std::string, std::shared_ptr<RenderTexture>> m;
  return m;
}
std::map<std::string, std::shared_ptr<RenderTexture>>& SpriteMap() {
  static std::map<std::string, std::shared_ptr<RenderTexture>> m;
  return m;
}
}  // namespace

namespace Shader {
void SetGlobalTexture(const std::string& name, std::shared_ptr<RenderTexture> texture) {
  std::lock_guard lock(g_mutex);
  Globals()[name] = std::move(texture);
}
std::shared_ptr<RenderTexture> GetGlobalTexture(const std::string& name) {
  std::lock_guard lock(g_mutex);
  auto it = Globals().find(name);
  // The returned pointer shares ownership, so the texture outlives a later replacement or clear.
  return it == Globals().end() ? nullptr : it->second;
}
void ClearGlobalTextures() {
  std::lock_guard lock(g_mutex);
  Globals().clear();
}
}  // namespace Shader

namespace Sprites {
void Register(const std::string& name, std::shared_ptr<RenderTexture> picture) {
  std::lock_guard lock(g_mutex);
  // A null picture removes the name.
  if (picture)
    SpriteMap()[name] = std::move(picture);
  else
    SpriteMap().erase(name);
}
std::shared_ptr<RenderTexture> Find(const std::string& name) {
  std::lock_guard lock(g_mutex);
  auto it = SpriteMap().find(name);
  return it == SpriteMap().end() ? nullptr : it->second;
}
void Clear() {
  std::lock_guard lock(g_mutex);
  SpriteMap().clear();
}
}  // namespace Sprites

namespace render {
namespace {
OffscreenDraw& Draw() {
  static OffscreenDraw draw;
  return draw;
}
}  // namespace
void SetOffscreenDraw(OffscreenDraw draw) { Draw() = std::move(draw); }
const OffscreenDraw& GetOffscreenDraw() { return Draw(); }

// Colours are weighted by alpha so that see-through pixels do not darken edges. With factor 2, one
// opaque red pixel among three clear black ones gives red 65025 / 255 = 255 and alpha (255 + 2) /
// 4 = 64.
std::vector<uint8_t> Downsample(const std::vector<uint8_t>& big, int width, int height, int factor) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4, 0);
  // Unusable input yields a fully transparent picture of the requested size.
  if (factor < 1 || big.size() != out.size() * factor * factor) return out;
  const int bigW = width * factor;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      unsigned long rgb[3] = {0, 0, 0}, alpha = 0;
      for (int dy = 0; dy < factor; ++dy)
        for (int dx = 0; dx < factor; ++dx) {
          const uint8_t* p = &big[(static_cast<size_t>(y * factor + dy) * bigW + x * factor + dx) * 4];
          for (int c = 0; c < 3; ++c) rgb[c] += static_cast<unsigned long>(p[c]) * p[3];
          alpha += p[3];
        }
      uint8_t* o = &out[(static_cast<size_t>(y) * width + x) * 4];
      const unsigned long n = static_cast<unsigned long>(factor) * factor;
      for (int c = 0; c < 3; ++c) {
        if (alpha > 0) {
          // Adding half the divisor rounds to nearest.
          o[c] = static_cast<uint8_t>((rgb[c] + alpha / 2) / alpha);
        } else {  // nothing drawn here: the plain average keeps the background colour
          unsigned long s = 0;
          for (int dy = 0; dy < factor; ++dy)
            for (int dx = 0; dx < factor; ++dx)
              s += big[(static_cast<size_t>(y * factor + dy) * bigW + x * factor + dx) * 4 + c];
          o[c] = static_cast<uint8_t>(s / n);
        }
      }
      o[3] = static_cast<uint8_t>((alpha + n / 2) / n);
    }
  return out;
}
}  // namespace render

}  // namespace isle
