#include "platform/RenderTexture.h"

#include <mutex>

namespace isle {

namespace Shader {
namespace {
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<RenderTexture>>& Globals() {
  static std::map<std::string, std::shared_ptr<RenderTexture>> m;
  return m;
}
}  // namespace

void SetGlobalTexture(const std::string& name, std::shared_ptr<RenderTexture> texture) {
  std::lock_guard lock(g_mutex);
  Globals()[name] = std::move(texture);
}
std::shared_ptr<RenderTexture> GetGlobalTexture(const std::string& name) {
  std::lock_guard lock(g_mutex);
  auto it = Globals().find(name);
  return it == Globals().end() ? nullptr : it->second;
}
void ClearGlobalTextures() {
  std::lock_guard lock(g_mutex);
  Globals().clear();
}
}  // namespace Shader

}  // namespace isle
