/*
 * Reaches the phone's features by member name through the native bridge, fetching the utility
 * object anew for each call.
 */
#include "services/SdkInterface.h"

#include "core/SettingSaver.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/native/NativeBridge.h"

namespace isle {

NativeObjectRef SdkInterface::UtilObject() {
  NativeClassRef cls = NativeBridge::FindClass(ISLE_NATIVE_UTIL_CLASS);
  return cls.CallStaticObject("getInstance", {std::string("Test")});
}

void SdkInterface::Vibrate() {
  if (!GameSaveData::SettingSaver::IsVibrateOpen()) return;
  // Waits 0 ms, then vibrates 20 ms; -1 means no repeat. The explicit widths matter: Android's
  // vibration pattern is an array of 64-bit longs, the repeat index a 32-bit int.
  UtilObject().Call("Vibrate", {std::vector<int64_t>{0, 20}, int32_t{-1}});
}

void SdkInterface::OpenUrl(const std::string& appID) {
  Log::Info("Android OpenUrl");
  UtilObject().Call("OpenBrowser", {appID});
}

void SdkInterface::SysShare(const std::string& msg, const std::string& /*url*/,
                            std::shared_ptr<RenderTexture> /*texture*/) {
  Log::Info("Android SysShare");
  UtilObject().Call("SysShare", {msg});
}

}  // namespace isle
