/*
 * Reads the command line into an AppOptions and works out the folders a run uses. ParseAppOptions
 * lets CLI11 fill the text, flag and path fields, then converts the number options from their
 * text, and last settles the data, cache and assets folders. The first problem ends the parse with
 * an exit code, so out may be half filled then and is complete only when nothing is returned.
 * Fields whose option is absent keep the values out came in with, apart from the folders resolved
 * at the end.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "app/AssetsFolder.h"
#include "app/WindowRun.h"
#include "devtools/NumberArg.h"

namespace isle::app {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/x the result is
// /x/isle-pavers; with neither variable usable, the folder lies in the system's temporary
// directory. The path is only built here, not created.
std::string DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "isle-pavers").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "isle-pavers").string();
  return (fs::temp_directory_path() / "isle-pavers").string();
}

// Same lookup as DefaultDataDir with the cache variable. The temporary fallback carries its own
// "-cache" ending, so saved data and cache stay apart even when neither HOME nor an XDG variable
// is set.
std::string DefaultCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg) return (fs::path(xdg) / "isle-pavers").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".cache" / "isle-pavers").string();
  return (fs::temp_directory_path() / "isle-pavers-cache").string();
}

// An empty variable names no display. The null test on sdl has to come before the std::string is
// built, since constructing one from a null pointer is undefined.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  const char* sdl = std::getenv("SDL_VIDEODRIVER");
  return (x && *x) || (w && *w) || (sdl && std::string(sdl) == "offscreen");
}

namespace {
// Kept as uint64_t to serve as the upper bound for ParseWholeNumber; a value within it fits the
// later cast to int without loss.
constexpr uint64_t kIntMax = std::numeric_limits<int>::max();
}  // namespace

std::optional<int> ParseAppOptions(int argc, char** argv, AppOptions& out) {
  CLI::App cli{"Isle Pavers: race across the islands, paving your way with bricks.", "islepavers"};
  // ISLE_VERSION: the project's version, set by the build.
  cli.set_version_flag("--version", std::string("islepavers (Isle Pavers) ") + ISLE_VERSION,
                       "Print the program's name and version, then exit");
  // Numbers are taken as text and read here, so a bad one is reported with its range.
  std::string frames, seed, level, levels, skill;
  cli.add_flag("--headless", out.headless, "Run without a window: fixed 1/60 s frames, as fast as possible");
  cli.add_option("--frames", frames, "Stop after N frames (0 to 2147483647)");
  cli.add_option("--seed", seed, "Seed of the engine's random source (0 to 18446744073709551615)");
  // The option's handle is kept because the text alone cannot tell "left out" from "given as an
  // empty name"; the checks at the end ask its count().
  auto* dataOpt = cli.add_option("--data-dir", out.dataDir,
                                 "Folder of the saved data, the log and the analytics store (default: "
                                 "$XDG_DATA_HOME/isle-pavers, else ~/.local/share/isle-pavers)");
  cli.add_option("--level", level, "Save N as the level to play next, then boot (1 to 2147483647)");
  // Kept for the same reason as dataOpt.
  auto* assetsOpt = cli.add_option("--assets", out.assetsDir,
                                   std::string("Assets folder (default: ") + ISLE_ASSETS_FROM_EXE +
                                       " from the program's folder, else the source tree's)");
  // Window mode options.
  std::string windowSize;
  cli.add_option("--window", windowSize, "Window size WxH in pixels (default 540x960)");
  cli.add_flag("--fullscreen", out.fullscreen, "Open the window full screen");
  cli.add_option("--screenshot", out.screenshot,
                 "Render --frames frames (default 60), save the last as this PNG, exit");
  std::string renderScale;
  cli.add_option("--render-scale", renderScale,
                 "Draw the 3D scene at this share of the window's resolution, 0.6 to 1, or auto: lower "
                 "while frames run long (default auto; 1 with --screenshot)");
  cli.add_flag("--gles", out.gles, "Draw with an OpenGL ES 3.0 context (the phones' API) instead of GL 3.3");
  // Autoplay options.
  cli.add_flag("--autoplay", out.autoplay, "The autopilot plays; prints one JSON line per finished level");
  cli.add_option("--levels", levels, "With --autoplay: end after K finished levels (0: no limit)");
  cli.add_option("--skill", skill, "With --autoplay: autopilot sharpness from 0 to 1");
  // Phone-service stand-ins.
  cli.add_option("--ads", out.ads,
                 "Video-ad stand-in settings, e.g. delay=0.5,fill=1,close=0,error=0 (docs/services.md)");
  cli.add_option("--ads-file", out.adsFile, "File of video-ad stand-in settings (same pairs)");
  cli.add_flag("--analytics", out.analytics,
               "Print the analytics reports recorded in the data folder, then exit");
  // Replays.
  std::string keepReplays;
  cli.add_option("--record", out.record, "Record this run (its input and frame steps) into FILE");
  cli.add_option("--replay", out.replay,
                 "Play a recorded run back (headless: its result lines; in a window: Space pause, 2 double "
                 "speed, C free camera); the saved data is not touched");
  cli.add_option(
      "--keep-replays", keepReplays,
      "In a window, keep the last N runs as replays in the data folder's replays/ (default 5, 0: none)");
  // Debug: screen showcase.
  cli.add_option("--show-screen", out.showScreen,
                 "Debug: bring the level to one screen (StartUI, StoreUI, GameUI, ReviveUI, BalanceUI)");
  cli.add_option("--lang", out.lang,
                 "Language of the screens: zh or en, remembered in the data folder's settings.json; "
                 "auto: follow the locale (default: the remembered choice, else the locale; Chinese "
                 "without a window)")
      ->check(CLI::IsMember({"zh", "en", "auto"}));
  // CLI11 also throws for --help and --version, so landing in the catch is not always an error.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() gives 0 for help and version, which is passed on; its various error codes are all
    // folded into 2, the code refuse uses.
    const int code = cli.exit(e);  // prints the help, or the error and a hint
    return code == 0 ? 0 : 2;
  }
  // Returning the int fills the optional result, so "return refuse(...)" both reports the problem
  // and tells the caller to stop.
  auto refuse = [](const std::string& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  };
  // error and v are shared by the number blocks below; each copies v into out only after its own
  // parse succeeded.
  std::string error;
  uint64_t v = 0;
  // Asking count() instead of testing the text for empty sends an empty argument to the parser
  // too, rather than treating it as not given.
  if (cli.count("--frames")) {
    if (!ParseWholeNumber("--frames", frames, 0, kIntMax, v, error)) return refuse(error);
    out.frames = static_cast<int>(v);
  }
  if (cli.count("--seed")) {
    // The seed may use all 64 bits, so its bound is the type's own maximum and no narrowing
    // follows.
    if (!ParseWholeNumber("--seed", seed, 0, std::numeric_limits<uint64_t>::max(), v, error))
      return refuse(error);
    out.seed = v;
  }
  if (cli.count("--level")) {
    if (!ParseWholeNumber("--level", level, 1, kIntMax, v, error)) return refuse(error);
    out.level = static_cast<int>(v);
  }
  if (cli.count("--levels")) {
    if (!ParseWholeNumber("--levels", levels, 0, kIntMax, v, error)) return refuse(error);
    out.levels = static_cast<int>(v);
  }
  // The count is capped at 1000; 0 is accepted and means that none are kept.
  if (cli.count("--keep-replays")) {
    if (!ParseWholeNumber("--keep-replays", keepReplays, 0, 1000, v, error)) return refuse(error);
    out.keepReplays = static_cast<int>(v);
  }
  // An empty name is also what the field holds when the option is absent, so it has to be refused
  // here, while the two can still be told apart.
  if (cli.count("--record") && out.record.empty()) return refuse("--record: the file name is empty");
  if (cli.count("--replay") && out.replay.empty()) return refuse("--replay: the file name is empty");
  if (cli.count("--skill")) {
    char* end = nullptr;
    const double s = std::strtod(skill.c_str(), &end);
    // Three tests are needed: strtod accepts empty text by leaving end on the terminator, "0.5x"
    // stops at the x, and "nan" parses as a number. The range is written as a negated "inside"
    // test because NaN fails both comparisons and is refused that way.
    if (skill.empty() || *end != '\0' || !(s >= 0.0 && s <= 1.0))
      return refuse("--skill: \"" + skill + "\" is not a number from 0 to 1");
    out.skill = static_cast<float>(s);
  }
  if (cli.count("--render-scale")) {
    // "auto" is compared first, as strtod finds no number in it. It stores 0, which differs from
    // leaving the option out: then the optional stays unset and --screenshot can choose full
    // scale. "0.5" and "nan" both fail the range test and are refused.
    char* end = nullptr;
    const double r = std::strtod(renderScale.c_str(), &end);
    if (renderScale == "auto")
      out.renderScale = 0.0f;
    else if (!renderScale.empty() && *end == '\0' && r >= 0.6 && r <= 1.0)
      out.renderScale = static_cast<float>(r);
    else
      return refuse("--render-scale: \"" + renderScale + "\" is not auto or a number from 0.6 to 1");
  }
  if (!windowSize.empty() && !ParseWindowSize(windowSize, out.windowWidth, out.windowHeight))
    return refuse("--window: expected WxH with each side from 64 to 8192 pixels (e.g. 540x960), got " +
                  windowSize);
  // An empty folder name would quietly mean the default folder: the real save data.
  if (dataOpt->count() && out.dataDir.empty())
    return refuse("--data-dir: the folder name is empty; name a folder, or leave the option out to use " +
                  DefaultDataDir());
  if (assetsOpt->count() && out.assetsDir.empty())
    return refuse("--assets: the folder name is empty; name a folder, or leave the option out to use " +
                  FindAssetsDir());
  // Decided by whether the option was given: --data-dir /tmp/a puts the cache in /tmp/a as well,
  // while a run without it uses the separate default.
  out.cacheDir = dataOpt->count() ? out.dataDir : DefaultCacheDir();
  // From here on neither folder is empty: the names given were checked above, and the ones left
  // out get their defaults now.
  if (out.dataDir.empty()) out.dataDir = DefaultDataDir();
  if (out.assetsDir.empty()) out.assetsDir = FindAssetsDir();
  return std::nullopt;
}

}  // namespace isle::app
