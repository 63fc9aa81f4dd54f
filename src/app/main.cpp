// The program: parses the command line, opens the log and the saved data in the data
// folder, boots the game and runs its frames -- headless with fixed steps, or (once
// the window exists) in a window.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "app/AppOptions.h"
#include "app/AssetsFolder.h"
#include "app/LanguageSetting.h"
#include "app/ReplayRun.h"
#include "app/WindowRun.h"
#include "core/GameSetup.h"
#include "devtools/Autopilot.h"
#include "devtools/LevelChecker.h"
#include "devtools/ScreenShowcase.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSettings.h"
#include "platform/analytics/AnalyticsStore.h"

namespace isle::app {
namespace {

// Fixed 1/60 s frames as fast as possible, until --frames have run or the game quits.
int RunHeadless(Engine& engine, const AppOptions& opts) {
  int64_t frames = 0;
  while (!engine.quitRequested() && (opts.frames < 0 || frames < opts.frames)) {
    engine.Frame(engine.options().headlessDeltaTime);
    ++frames;
    // Per-frame checks of other run modes (the autopilot's level count) go here.
  }
  return 0;
}

// Window mode: the game window's loop (app/WindowRun.cpp).
int RunWindowed(Engine& engine, const AppOptions& opts) {
  WindowOptions wo;
  wo.width = opts.windowWidth;
  wo.height = opts.windowHeight;
  wo.fullscreen = opts.fullscreen;
  wo.gles = opts.gles;
  // A screenshot is drawn at full scale unless asked otherwise: the same on every machine.
  wo.renderScale = opts.renderScale.value_or(opts.screenshot.empty() ? 0.0f : 1.0f);
  return app::RunWindowed(engine, wo, static_cast<int>(opts.frames), opts.screenshot);
}

int Run(int argc, char** argv) {
  // The level checker is a run mode of its own with its own options (devtools/LevelChecker.h).
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--check-levels") return CheckLevelsMain(argc, argv, FindAssetsDir());
  AppOptions opts;
  if (auto code = ParseAppOptions(argc, argv, opts)) return *code;
  bool headless = opts.headless || !HasDisplay();
  if (opts.analytics) return AnalyticsStore::PrintFolder(opts.dataDir, std::cout, std::cerr);
  if (!opts.replay.empty()) return ReplayMain(opts, headless);

  std::error_code ec;
  std::filesystem::create_directories(opts.dataDir, ec);
  Log::OpenFile((std::filesystem::path(opts.dataDir) / "isle-pavers.log").string());

  EngineOptions eo;
  eo.headless = headless;
  eo.seed = opts.seed;
  eo.assetsDir = opts.assetsDir;
  eo.dataDir = opts.dataDir;
  eo.cacheDir = opts.cacheDir;
  eo.physics = PhysicsTuning::FromEnvironment();
  Engine engine(eo);
  UseRunLanguage(engine, opts.lang, headless, opts.dataDir);
  if (!opts.ads.empty() || !opts.adsFile.empty()) {
    AdSettings ads;
    if (!opts.adsFile.empty()) AdSettings::LoadFile(opts.adsFile, ads);
    if (!opts.ads.empty()) AdSettings::Parse(opts.ads, ads);
    AdSdk::Configure(ads);
  }
  // A recording (--record, or the last runs kept in a window) starts from the saved
  // values as they are before the boot.
  std::string recordPath = opts.record;
  if (recordPath.empty() && !headless && opts.screenshot.empty() && opts.showScreen.empty() &&
      opts.keepReplays > 0)
    recordPath = KeptReplayPath(opts.dataDir, opts.keepReplays);
  std::unique_ptr<RunRecording> recording;
  if (!recordPath.empty()) recording = std::make_unique<RunRecording>(engine, opts, headless, recordPath);
  // Autoplay: the autopilot feeds the input before every frame and quits the engine
  // after --levels finished levels. A recorded run without it has the autopilot watch,
  // for the result lines the replay compares.
  std::shared_ptr<Autopilot> pilot;
  if (opts.autoplay || recording) {
    AutopilotOptions ao;
    ao.seed = opts.seed;
    ao.levels = opts.autoplay ? opts.levels : 0;
    ao.skill = opts.skill;
    ao.mode = opts.autoplay ? AutopilotMode::Drive : AutopilotMode::Watch;
    RunRecording* rec = recording.get();
    const bool print = opts.autoplay;
    ao.emit = [rec, print](const std::string& line) {
      if (print) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
      }
      if (rec) rec->AddResult(line);
    };
    pilot = Autopilot::Install(engine, ao);
    if (!opts.autoplay) pilot.reset();  // watching only: no level count to check
  }
  // Debug: drive the level to one screen.
  if (!opts.showScreen.empty()) {
    if (!IsShowcaseScreen(opts.showScreen)) return 2;
    InstallScreenShowcase(engine, opts.showScreen);
  }
  // A boot scene that cannot be loaded has stopped the game with a line naming it.
  if (!PrepareBoot(engine, opts.level)) return 1;
  const int code = headless ? RunHeadless(engine, opts) : RunWindowed(engine, opts);
  if (recording && !recording->Save() && !opts.record.empty()) return 1;
  // A scene, template or data file the game needed was missing or broken.
  if (engine.failed()) return 1;
  if (pilot && opts.levels > 0 && pilot->levelsDone() < opts.levels) {
    Log::Error("Autoplay: " + std::to_string(pilot->levelsDone()) + " of " + std::to_string(opts.levels) +
               " levels finished");
    return 1;
  }
  return code;
}

}  // namespace
}  // namespace isle::app

int main(int argc, char** argv) { return isle::app::Run(argc, argv); }
