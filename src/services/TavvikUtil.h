#pragma once
// The engine-side companion of the native utility library: a scene singleton made on
// first use, with a share entry point (which only logs on this platform) and a
// routine that copies a texture into a readable one. No per-frame work.
#include <memory>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class RenderTexture;

class TavvikUtil : public Behaviour {
 public:
  ISLE_TYPE(TavvikUtil)

  // The one TavvikUtil: an existing one of the loaded scene, or a new object
  // named "isle::TavvikUtil" carrying it.
  static TavvikUtil* Instance();
  void SysShare(const std::string& text, const std::string& url, std::shared_ptr<RenderTexture> texture);

 private:
  // A readable copy of source, of the same size (null for a null source).
  std::shared_ptr<RenderTexture> DeCompress(const std::shared_ptr<RenderTexture>& source);

  static Ref<TavvikUtil> _instance;
};

}  // namespace isle
