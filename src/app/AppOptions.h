#pragma once
// The program's command line: what to run (headless or in a window), for how long,
// with which seed, and where the saved data and the assets live.
#include <cstdint>
#include <optional>
#include <string>

namespace isle::app {

struct AppOptions {
  bool headless = false;  // no window; fixed 1/60 s frames as fast as possible
  int frames = -1;        // stop after this many frames; -1: until the game quits
  uint64_t seed = 1;      // engine random source
  std::string dataDir;    // store, log and analytics store
  // Folder of the navigation mesh cache: the data folder when --data-dir names one (runs
  // side by side never share a cache), else DefaultCacheDir().
  std::string cacheDir;
  std::string assetsDir;     // scenes, templates, static data
  std::optional<int> level;  // saved as LevelId before the boot
  // Window mode.
  int windowWidth = 540;  // screen pixels
  int windowHeight = 960;
  bool fullscreen = false;
  std::string screenshot;  // PNG of the last of --frames frames, then exit
  // Share of the window's resolution the 3D scene is drawn at (0.6 to 1); 0: chosen
  // by the measured frame time. Unset: automatic, except for --screenshot (full scale,
  // so a screenshot does not depend on the machine's speed).
  std::optional<float> renderScale;
  bool gles = false;  // an OpenGL ES 3.0 context
  // Autoplay: the autopilot plays the player's racer; one JSON line per finished level.
  bool autoplay = false;
  int levels = 0;      // levels to finish before the program ends; 0: no limit
  float skill = 0.8f;  // autopilot sharpness, 0 to 1
  // The video-ad stand-in: option text ("delay=0.5,fill=1,close=0,error=0") and/or a
  // file of the same pairs; the text wins over the file.
  std::string ads;
  std::string adsFile;
  // Print what the analytics stand-in recorded in the data folder, then exit.
  bool analytics = false;
  // Replays (app/ReplayRun.h): record this run into a file; play a file back instead
  // of playing; in a window, keep the last N runs in <data>/replays/ (0: none).
  std::string record;
  std::string replay;
  int keepReplays = 5;
  // Debug: bring the first level to one screen for a look or a screenshot
  // (devtools/ScreenShowcase.h); empty: play normally.
  std::string showScreen;
  // The screens' language: "zh", "en", or "auto" (follow the locale, forget the
  // remembered choice); empty: not given (app/LanguageSetting.h).
  std::string lang;
};

// Parses argv into options. Returns an exit code when the program should stop now
// (--help: 0, a bad option: nonzero), otherwise nothing.
std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out);

// $XDG_DATA_HOME/isle-pavers, else ~/.local/share/isle-pavers.
std::string DefaultDataDir();
// $XDG_CACHE_HOME/isle-pavers, else ~/.cache/isle-pavers.
std::string DefaultCacheDir();
// True when an X or Wayland display is named in the environment, or SDL is told to
// draw offscreen (SDL_VIDEODRIVER=offscreen).
bool HasDisplay();

}  // namespace isle::app
