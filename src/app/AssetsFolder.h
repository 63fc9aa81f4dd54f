#pragma once
// Where the program finds its assets when no --assets option names a folder: beside the
// program as installed (<program folder>/../share/isle-pavers, so an installed copy moved
// to another prefix still finds them), else the source tree of a development build.
#include <string>
#include <vector>

namespace isle::app {

// The folders FindAssetsDir tries, in order, for a program at exePath.
std::vector<std::string> AssetsCandidates(const std::string& exePath);
// The first candidate that holds the game's scenes; the development build's folder when
// none does (the run then reports the missing scene by name).
std::string FindAssetsDir();
// This program's own path (/proc/self/exe), empty when it cannot be read.
std::string ProgramPath();

}  // namespace isle::app
