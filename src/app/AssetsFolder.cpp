#include "app/AssetsFolder.h"

#include <filesystem>
#include <system_error>

namespace isle::app {

namespace fs = std::filesystem;

std::string ProgramPath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

std::vector<std::string> AssetsCandidates(const std::string& exePath) {
  std::vector<std::string> out;
  // ISLE_ASSETS_FROM_EXE: the installed assets folder relative to the installed
  // program's folder (e.g. "../share/isle-pavers"), set by the build.
  if (!exePath.empty())
    out.push_back((fs::path(exePath).parent_path() / ISLE_ASSETS_FROM_EXE).lexically_normal().string());
  out.push_back(ISLE_ASSETS_DIR);
  return out;
}

std::string FindAssetsDir() {
  for (const std::string& dir : AssetsCandidates(ProgramPath())) {
    std::error_code ec;
    if (fs::is_directory(fs::path(dir) / "scenes", ec)) return dir;
  }
  return ISLE_ASSETS_DIR;
}

}  // namespace isle::app
