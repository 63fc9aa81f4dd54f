#pragma once
// A small file system of its own (a tmpfs of a given size) mounted over a fresh
// temporary folder, so a test can fill the disk or make the folder read-only for
// real, even as root (where taking away write permission stops nothing). The mount
// lives in a mount namespace private to the test process and the programs it starts;
// nothing outside the test sees it. Where mounting is not allowed, why() says so.
#include <cstddef>
#include <string>

#include "support/TestEngine.h"

namespace isle::test {

class FaultFolder {
 public:
  explicit FaultFolder(size_t bytes);
  ~FaultFolder();
  FaultFolder(const FaultFolder&) = delete;
  FaultFolder& operator=(const FaultFolder&) = delete;

  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& path() const { return dir_.path(); }

  // Takes every free byte with a filler file; Free gives them back.
  void Fill();
  void Free();
  // The whole file system read-only (true) or writable again (false).
  bool SetReadOnly(bool readOnly);

 private:
  TempDir dir_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace isle::test
