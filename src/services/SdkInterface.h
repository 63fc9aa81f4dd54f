#pragma once
// The phone features behind the native utility class: a short vibration, opening a
// web page and the share sheet. Each call looks the class up afresh through the
// native bridge (its name is the build setting ISLE_NATIVE_UTIL_CLASS), asks it for
// its utility object ("getInstance" with "Test") and calls the member on it.
#include <memory>
#include <string>

namespace isle {

class RenderTexture;
class NativeObjectRef;

class SdkInterface {
 public:
  SdkInterface() = delete;
  // One 20 ms pulse (pattern {0, 20}, no repeat), unless vibration is switched off,
  // in which case nothing reaches the bridge.
  static void Vibrate();
  // Passes appID unchanged to "OpenBrowser".
  static void OpenUrl(const std::string& appID);
  // Passes only msg to "SysShare"; url and texture stay here.
  static void SysShare(const std::string& msg, const std::string& url,
                       std::shared_ptr<RenderTexture> texture);

 private:
  static NativeObjectRef UtilObject();
};

}  // namespace isle
