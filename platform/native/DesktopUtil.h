#pragma once
// The desktop stand-in of the phone's native utility class, reached through the
// native bridge under the build setting ISLE_NATIVE_UTIL_CLASS:
//   static "getInstance"(string) -> the one utility object;
//   "Vibrate"(int64 array pattern ms [wait, on, wait, on ...], int32 repeat): a rumble
//     for the pattern's "on" time where SDL finds a haptic device; otherwise nothing
//     (said once in the log);
//   "OpenBrowser"(string): opens an http or https address with the system's opener
//     as a separate process, never through a shell; anything else is refused;
//   "SysShare"(string): puts the text on the clipboard when a window is up,
//     otherwise writes it to the log.
#include <memory>
#include <string>

#include "platform/native/NativeObject.h"

namespace isle {

class DesktopUtil : public NativeObject {
 public:
  // The class as registered with the bridge.
  static std::shared_ptr<NativeClass> Class();
  static std::shared_ptr<DesktopUtil> Instance();

  bool Call(const std::string& method, const NativeArgs& args, NativeValue& result) override;

  // The program that opens pages ("xdg-open"); tests put a harmless one in place.
  static void SetOpener(std::string program);
  static const std::string& opener();
  // True for an address the opener may receive: http:// or https://, a host part,
  // no spaces or control characters.
  static bool IsOpenableUrl(const std::string& url);

  void Vibrate(const std::vector<int64_t>& pattern, int32_t repeat);
  // Starts the opener; false (log line) when the address is refused or the start fails.
  bool OpenBrowser(const std::string& url);
  void SysShare(const std::string& text);

  ~DesktopUtil() override;

 private:
  bool hapticTried_ = false;
  void* haptic_ = nullptr;  // SDL_Haptic, when a rumble device was found
};

}  // namespace isle
