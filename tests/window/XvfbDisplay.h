#pragma once
// A private X server for window tests: starts Xvfb on a free display number (it
// reports the number itself through -displayfd), points DISPLAY at it, and stops it
// again. Unavailable (with a reason) when Xvfb is not installed or does not start.
#include <sys/types.h>

#include <string>

namespace isle::test {

class XvfbDisplay {
 public:
  XvfbDisplay(int width = 1080, int height = 1920);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool available() const { return pid_ > 0; }
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_, why_, previous_;
  bool hadPrevious_ = false;
};

// Full path of a program on PATH, or empty.
std::string FindOnPath(const std::string& program);

}  // namespace isle::test
