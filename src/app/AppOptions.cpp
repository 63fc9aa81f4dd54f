#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/WindowRun.h"

namespace isle::app {

namespace fs = std::filesystem;

std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "isle-pavers").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "isle-pavers").string();
  return (fs::temp_directory_path() / "isle-pavers").string();
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* sdl = std::getenv("SDL_VIDEODRIVER");
  return (x && *x) || (w && *w) || (sdl && std::string(sdl) == "offscreen");
}

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
  CLI::App cli{"Isle Pavers: race across the islands, paving your way with bricks.", "islepavers"};
  int level = 0;
  cli.add_flag("--headless", out.headless, "Run without a window: fixed 1/60 s frames, as fast as possible");
  cli.add_option("--frames", out.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seed", out.seed, "Seed of the engine's random source");
  cli.add_option("--data-dir", out.dataDir, "Folder of the saved data, the log and the analytics store")
      ->default_str(DefaultDataDir());
  auto* levelOpt = cli.add_option("--level", level, "Save N as the level to play next, then boot");
  cli.add_option("--assets", out.assetsDir, "Assets folder")->default_str(ISLE_ASSETS_DIR);
  // Window mode options.
  std::string windowSize;
  cli.add_option("--window", windowSize, "Window size WxH in pixels (default 540x960)");
  cli.add_flag("--fullscreen", out.fullscreen, "Open the window full screen");
  cli.add_option("--screenshot", out.screenshot, "Render --frames frames (default 60), save the last as this PNG, exit");
  // Autoplay options.
  cli.add_flag("--autoplay", out.autoplay, "The autopilot plays; prints one JSON line per finished level");
  cli.add_option("--levels", out.levels, "With --autoplay: end after K finished levels")->check(CLI::NonNegativeNumber);
  cli.add_option("--skill", out.skill, "With --autoplay: autopilot sharpness from 0 to 1")->check(CLI::Range(0.0, 1.0));
  // Phone-service stand-ins.
  cli.add_option("--ads", out.ads, "Video-ad stand-in settings, e.g. delay=0.5,fill=1,close=0,error=0 (docs/services.md)");
  cli.add_option("--ads-file", out.adsFile, "File of video-ad stand-in settings (same pairs)");
  cli.add_flag("--analytics", out.analytics, "Print the analytics reports recorded in the data folder, then exit");
  // Debug: screen showcase.
  cli.add_option("--show-screen", out.showScreen,
                 "Debug: bring the level to one screen (StartUI, StoreUI, GameUI, ReviveUI, BalanceUI)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (*levelOpt) out.level = level;
  if (!windowSize.empty() && !ParseWindowSize(windowSize, out.windowWidth, out.windowHeight)) {
    std::fprintf(stderr, "--window: expected WxH (e.g. 540x960), got %s\n", windowSize.c_str());
    return 2;
  }
  if (out.dataDir.empty()) out.dataDir = DefaultDataDir();
  if (out.assetsDir.empty()) out.assetsDir = ISLE_ASSETS_DIR;
  return std::nullopt;
}

}  // namespace isle::app
