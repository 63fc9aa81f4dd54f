#pragma once
// Runs the game program itself (build/src/app/islepavers) with exact arguments and
// collects its exit code, standard output and standard error.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace isle::test {

struct ProgramRun {
  int exitCode = -1;  // -1: it did not exit normally (a signal)
  std::string out, err;
  // Lines of err without the time stamp, e.g. "[error] Scene 1 could not ...".
  std::vector<std::string> ErrLines() const {
    std::vector<std::string> lines;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
      const size_t cut = line.rfind("] [", 20);
      lines.push_back(line.size() > 2 && line[0] == '[' && cut != std::string::npos ? line.substr(cut + 2)
                                                                                    : line);
    }
    return lines;
  }
  int CountErr(const std::string& line) const {
    int n = 0;
    for (const std::string& l : ErrLines()) n += l == line;
    return n;
  }
  int CountErrLevel(const std::string& level) const {
    int n = 0;
    for (const std::string& l : ErrLines()) n += l.rfind("[" + level + "] ", 0) == 0;
    return n;
  }
};

inline std::string ProgramPath() { return std::string(ISLE_BINARY_DIR) + "/src/app/islepavers"; }

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the program (exe, the build's by default) with args; HOME and XDG_DATA_HOME
// point into scratch, so a run that falls back to the default data folder never touches
// a real one.
inline ProgramRun RunGame(const std::vector<std::string>& args, const std::string& scratch,
                          const std::string& exe = ProgramPath()) {
  ProgramRun r;
  const std::string outPath = scratch + "/program.out", errPath = scratch + "/program.err";
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(outPath.c_str(), "w", stdout) || !std::freopen(errPath.c_str(), "w", stderr))
      _exit(127);
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch + "/xdg").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = ReadWhole(outPath);
  r.err = ReadWhole(errPath);
  return r;
}

// An assets folder in dir whose level scenes are all the test track (short races),
// the rest linked to the game's assets; its path.
inline std::string MakeTrackAssets(const std::string& dir) {
  namespace fs = std::filesystem;
  const fs::path assets = fs::path(dir) / "assets";
  fs::create_directories(assets / "scenes");
  for (const auto& e : fs::directory_iterator(GameAssetsDir()))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), assets / e.path().filename());
  fs::copy_file(fs::path(GameAssetsDir()) / "scenes/Boot.json", assets / "scenes/Boot.json");
  for (int i = 1; i <= 25; ++i)
    fs::copy_file(fs::path(TestAssetsDir()) / "scenes/RaceTrack.json",
                  assets / "scenes" / (std::to_string(i) + ".json"));
  return assets.string();
}

}  // namespace isle::test
