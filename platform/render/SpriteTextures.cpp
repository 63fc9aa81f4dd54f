/*
 * Gives each named sprite picture a GL texture, uploaded on first use and again when the picture
 * changes. SpriteTexture gets the picture through PictureOf, from the registry or else from a PNG
 * in the assets, and compares it with the cached copy. Both caches last until
 * ReleaseSpriteTextures; uploading and releasing need the GL context current.
 */
#include "render/SpriteTextures.h"

#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <memory>

#include "platform/RenderTexture.h"
#include "platform/Resources.h"

namespace isle::render {

namespace {

struct Copy {
  // Weak, so the cache does not keep a replaced picture alive.
  std::weak_ptr<RenderTexture> source;
  uint64_t version = 0;
  GLuint texture = 0;
  int width = 0, height = 0;
};

std::map<std::string, Copy>& Copies() {
  static std::map<std::string, Copy> m;
  return m;
}
// Sprite names whose file was looked for (found or not).
std::map<std::string, bool>& FilesTried() {
  static std::map<std::string, bool> m;
  return m;
}

std::shared_ptr<RenderTexture> PictureOf(const std::string& name, const Resources& resources) {
  if (auto p = Sprites::Find(name)) return p;
  auto [it, first] = FilesTried().emplace(name, false);
  // A name that failed before returns here without touching the disk again.
  if ((!first && !it->second) || !Resources::InsideAssets("sprites/" + name + ".png")) return nullptr;
  const std::string path = resources.AssetPath("sprites/" + name + ".png");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  auto p = RenderTexture::ReadPng(path);
  if (p) Sprites::Register(name, p);
  it->second = p != nullptr;
  return p;
}

}  // namespace

unsigned SpriteTexture(const std::string& name, const Resources& resources, int* width, int* height) {
  if (name.empty()) return 0;
  std::shared_ptr<RenderTexture> picture = PictureOf(name, resources);
  if (!picture || !picture->hasPixels()) return 0;
  Copy& c = Copies()[name];
  // Re-uploading reuses the texture name, so a handle returned earlier shows the new pixels.
  if (!c.texture || c.source.lock() != picture || c.version != picture->version()) {
    if (!c.texture) glGenTextures(1, &c.texture);
    glBindTexture(GL_TEXTURE_2D, c.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->pixels().data());
    // Only level 0 exists; the default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    c.source = picture;
    c.version = picture->version();
    c.width = picture->width;
    c.height = picture->height;
  }
  if (width) *width = c.width;
  if (height) *height = c.height;
  return c.texture;
}

void ReleaseSpriteTextures() {
  for (auto& [_, c] : Copies()) glDeleteTextures(1, &c.texture);
  Copies().clear();
  // Lets names that had no file be looked for again.
  FilesTried().clear();
}

}  // namespace isle::render
