#include "services/TavvikUtil.h"

#include "platform/Log.h"
#include "platform/RenderTexture.h"
#include "platform/World.h"

namespace isle {

ISLE_COMPONENT(TavvikUtil)

Ref<TavvikUtil> TavvikUtil::_instance;

TavvikUtil* TavvikUtil::Instance() {
  if (!_instance) {
    if (auto* existing = scene::FindObjectOfType<TavvikUtil>()) {
      _instance = existing;
    } else {
      GameObject* go = scene::Create("isle::TavvikUtil");
      _instance = go->AddComponent<TavvikUtil>();
    }
  }
  return _instance.get();
}

void TavvikUtil::SysShare(const std::string& /*text*/, const std::string& /*url*/,
                          std::shared_ptr<RenderTexture> /*texture*/) {
  Log::Info("NativeShare");
}

std::shared_ptr<RenderTexture> TavvikUtil::DeCompress(const std::shared_ptr<RenderTexture>& source) {
  if (!source) return nullptr;
  // A target of the source's size without depth; the window fills its pixels when it
  // draws the source into it. Headless a texture is only its size and name.
  auto copy = std::make_shared<RenderTexture>(source->width, source->height, 0);
  copy->name = source->name;
  return copy;
}

}  // namespace isle
