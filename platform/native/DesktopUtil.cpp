/*
 * Answers calls made by name with desktop means: SDL for rumble and clipboard, a separate opener
 * process for web pages. A caller fetches the one shared object through getInstance; Call then
 * matches method name, argument count and argument types before it forwards to the typed method.
 * The haptic device is looked for once, on the first vibration, and kept until the object is
 * destroyed. The opener's name is one process-wide string, read at each launch.
 */
#include "native/DesktopUtil.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/Engine.h"
#include "platform/Log.h"

extern char** environ;

namespace isle {

namespace {

// As a function-local static the string is built on first use, so it is ready even for a caller
// that runs during static initialisation.
std::string& OpenerProgram() {
  static std::string program = "xdg-open";
  return program;
}

class DesktopUtilClass : public NativeClass {
 public:
  bool CallStatic(const std::string& method, const NativeArgs& args, NativeValue& result) override {
    // The string must be present for the call to match, but its value is not used.
    if (method == "getInstance" && args.size() == 1 && std::holds_alternative<std::string>(args[0])) {
      result = std::static_pointer_cast<NativeObject>(DesktopUtil::Instance());
      return true;
    }
    return false;
  }
};

// Only s is lowered, so prefix must be given in lower case. The cast matters because tolower is
// undefined for negative char values.
bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::shared_ptr<NativeClass> DesktopUtil::Class() {
  static auto cls = std::make_shared<DesktopUtilClass>();
  return cls;
}

std::shared_ptr<DesktopUtil> DesktopUtil::Instance() {
  static auto instance = std::make_shared<DesktopUtil>();
  return instance;
}

DesktopUtil::~DesktopUtil() {
  if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
}

bool DesktopUtil::Call(const std::string& method, const NativeArgs& args, NativeValue& /*result*/) {
  if (method == "Vibrate" && args.size() == 2 && std::holds_alternative<std::vector<int64_t>>(args[0]) &&
      std::holds_alternative<int32_t>(args[1])) {
    Vibrate(std::get<std::vector<int64_t>>(args[0]), std::get<int32_t>(args[1]));
    return true;
  }
  if (method == "OpenBrowser" && args.size() == 1 && std::holds_alternative<std::string>(args[0])) {
    // OpenBrowser's own result is dropped: true from Call means the method was found, not that a
    // page was opened.
    OpenBrowser(std::get<std::string>(args[0]));
    return true;
  }
  if (method == "SysShare" && args.size() == 1 && std::holds_alternative<std::string>(args[0])) {
    SysShare(std::get<std::string>(args[0]));
    return true;
  }
  return false;
}

void DesktopUtil::SetOpener(std::string program) { OpenerProgram() = std::move(program); }
const std::string& DesktopUtil::opener() { return OpenerProgram(); }

bool DesktopUtil::IsOpenableUrl(const std::string& url) {
  size_t scheme = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
  if (scheme == 0 || url.size() <= scheme || url[scheme] == '/') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

void DesktopUtil::Vibrate(const std::vector<int64_t>& pattern, int32_t /*repeat*/) {
  // The pattern alternates wait and on times; the rumble lasts the on times together.
  int64_t onMs = 0;
  // Odd entries are the on times: {0, 200, 100, 300} gives 200 + 300 = 500 ms. A negative entry
  // counts as zero.
  for (size_t i = 1; i < pattern.size(); i += 2) onMs += std::max<int64_t>(0, pattern[i]);
  if (!hapticTried_) {
    // Set before the search, so a failed one is not repeated at each vibration.
    hapticTried_ = true;
    bool headless = !Engine::HasCurrent() || Engine::Current().options().headless;
    if (!headless && SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0 && SDL_NumHaptics() > 0) {
      SDL_Haptic* h = SDL_HapticOpen(0);
      if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        haptic_ = h;
        Log::Info(std::string("Vibration: rumble on ") +
                  (SDL_HapticName(0) ? SDL_HapticName(0) : "device 0"));
      } else if (h) {
        SDL_HapticClose(h);
      }
    }
    if (!haptic_) Log::Info("Vibration: no rumble device; vibrating does nothing on this machine");
  }
  // A rumble lasts 5000 ms at most: an on time of 9000 plays as 5000.
  if (haptic_ && onMs > 0)
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), 0.6f,
                         static_cast<Uint32>(std::min<int64_t>(onMs, 5000)));
}

bool DesktopUtil::OpenBrowser(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("OpenBrowser: refused '" + url + "': only http and https addresses are opened");
    return false;
  }
  // The address goes to the opener as one argument; no shell ever sees it.
  std::string program = OpenerProgram();
  // The argument array takes non-const pointers, so the constant url is copied into a local string
  // first.
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns the error number itself. Zero says only that the process was started, not
  // that a page appeared.
  if (rc != 0) {
    Log::Error("OpenBrowser: cannot start " + program + " (error " + std::to_string(rc) + ")");
    return false;
  }
  Log::Info("OpenBrowser: " + url);
  // Reap the opener when it ends, so no zombie is left behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

void DesktopUtil::SysShare(const std::string& text) {
  // SDL's clipboard needs the video subsystem, so that is tested first. If the copy fails, the
  // text still goes to the log.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0) {
    Log::Info("SysShare: text copied to the clipboard");
    return;
  }
  Log::Info("SysShare (no window): " + text);
}

}  // namespace isle
