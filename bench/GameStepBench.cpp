// The game's own per-frame cost: whole levels played headless by the seeded autopilot
// (racers, spawners, paved and thrown-off bricks, physics, navigation, screens), and
// the load of every level scene.
//
// BM_GameStepLevel/<LevelId>: one iteration plays the level from the boot scene to the
// autopilot's report (level 9 plays scene 13 with 8 racers, 14 scene 17 with 10, 16
// scene 19 with 10). Only the race frames (game state Play) are clocked, with the
// thread's CPU clock. Counters:
//   us_per_racer_s  CPU microseconds per simulated racer-second (frame cost / racers / dt)
//   frame_us        CPU microseconds per race frame
//   floor_us        the ground probes the racers must make per frame (two per racer, one
//                   more for the player and for each robot), times the cost of one such
//                   capsule overlap measured in the same world during the same race
//   ratio           frame_us / floor_us
//   race60_ms       CPU milliseconds for 60 simulated seconds of race at this cost
// BM_GameStepExtraBricks/<n>: BM_GameStepLevel/9 with n static paved bricks added to the
// level scene far from every racer: what bricks at rest cost a race frame (frame_us).
// Under callgrind with --collect-atstart=no, only the race frames are counted (the
// steadier figure on a busy machine): instructions / frames = instructions per frame.
// BM_LoadLevel/<scene>/<warm>: scene file, templates, physics world and navigation mesh;
// warm 1 with the scene's navigation mesh in the cache folder, 0 with the cache file
// removed before every load (the mesh is built and saved).
#include <benchmark/benchmark.h>
#include <time.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ISLE_RACE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define ISLE_RACE_COLLECT()
#endif
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameMgr.h"
#include "core/GameTypes.h"
#include "core/PlayerSaver.h"
#include "devtools/Autopilot.h"
#include "platform/BuildSettings.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "racers/Player.h"
#include "racers/Robot.h"

namespace isle {
namespace {

double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec * 1e-3;
}

std::unique_ptr<Engine> BootedEngine(uint64_t seed, int level, const std::string& cacheDir = "") {
  Log::SetConsole(false);
  EngineOptions eo;
  eo.cacheDir = cacheDir;
  eo.headless = true;
  eo.seed = seed;
  eo.physics = PhysicsTuning::FromEnvironment();
  auto engine = std::make_unique<Engine>(eo);  // in-memory store
  std::vector<std::string> list{ISLE_BOOT_SCENE};
  for (int i = 1; i <= 25; ++i) list.push_back(std::to_string(i));
  engine->scenes().SetBuildList(list);
  if (level > 0) GameSaveData::PlayerSaver::SetLevelId(level);
  engine->scenes().LoadScene(ISLE_BOOT_SCENE);
  engine->scenes().ProcessPending();
  return engine;
}

// Every racer of the level: the player first, then the robots.
std::vector<Role*> Racers(GameMgr& mgr) {
  std::vector<Role*> out;
  if (Player* p = mgr.player.get()) out.push_back(p);
  for (auto& r : mgr.robots)
    if (Robot* rb = r.get()) out.push_back(rb);
  return out;
}

// Times the per-frame ground probes of every racer where it stands now, with the
// shapes and masks the racers use; returns microseconds per query.
double ProbeCostMicros(const std::vector<Role*>& racers, int repeats) {
  const unsigned masks[3] = {
      ~Layers::GetMask({"Default", "Role", "ShortCut", "Hell", "PaveBrick", "UI"}),  // road
      ~Layers::GetMask({"Default", "Role", "ShortCut", "Hell", "Road", "UI"}),       // paved bricks
      ~Layers::GetMask({"Default", "Role", "Hell", "PaveBrick", "Road", "UI"})};     // shortcuts
  struct Probe {
    Vector3 bottom, top;
    float radius;
  };
  std::vector<Probe> probes;
  for (Role* r : racers) {
    auto* cap = r->GetComponent<CapsuleCollider>();
    const float radius = cap ? cap->radius * 0.9f : 0.45f;
    const float height = cap ? cap->height : 2.0f;
    const Vector3 p = r->transform()->position();
    const Vector3 up = r->transform()->up();
    probes.push_back({p + up * radius - up * 0.2f, p + up * height - up * radius, radius});
  }
  if (probes.empty()) return 0;
  size_t hits = 0;
  const double t0 = ThreadCpuMicros();
  for (int k = 0; k < repeats; ++k)
    for (const Probe& q : probes)
      for (unsigned m : masks) hits += Physics::OverlapCapsule(q.bottom, q.top, q.radius, m).size();
  const double t1 = ThreadCpuMicros();
  benchmark::DoNotOptimize(hits);
  return (t1 - t0) / (static_cast<double>(repeats) * probes.size() * 3);
}

// Static paved bricks in rows far off the course (kilometres from any racer), added to
// the level scene before its race starts.
void AddFarBricks(int n) {
  for (int i = 0; i < n; ++i) {
    GameObject* brick = scene::Instantiate("model/PaveBrick", static_cast<Transform*>(nullptr));
    if (!brick) return;
    brick->transform().setPosition({3000.0f + (i % 100) * 1.5f, 0, 3000.0f + (i / 100) * 5.0f});
    if (auto* box = brick->GetComponent<BoxCollider>()) box->enabled = true;
  }
}

// Plays the level once per iteration (seeds 7, 8, ...) and sets the counters; the level
// scene gets extraBricks far bricks as soon as it is loaded.
void PlayLevel(benchmark::State& state, int level, int extraBricks) {
  double raceMicros = 0, racerSeconds = 0, probeMicrosSum = 0;
  int64_t raceFrames = 0, probeSamples = 0, racersSum = 0;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = BootedEngine(7 + runs, level);
    AutopilotOptions ao;
    ao.seed = 7 + runs;
    ao.levels = 1;
    ao.emit = [](const std::string&) {};
    auto pilot = Autopilot::Install(*engine, ao);
    state.ResumeTiming();
    const float dt = engine->options().headlessDeltaTime;
    bool added = extraBricks == 0;
    for (int frame = 0; frame < 60 * 60 * 8 && !pilot->done(); ++frame) {
      GameMgr* mgr = GameMgr::Instance();
      if (!added && mgr && engine->scenes().currentScene() != ISLE_BOOT_SCENE) {
        AddFarBricks(extraBricks);
        added = true;
      }
      const bool racing = mgr && mgr->gameState == GameState::Play && !mgr->isOver;
      if (racing) ISLE_RACE_COLLECT();
      const double t0 = ThreadCpuMicros();
      engine->Frame(dt);
      const double t1 = ThreadCpuMicros();
      if (racing) ISLE_RACE_COLLECT();
      if (!racing) continue;
      std::vector<Role*> racers = Racers(*mgr);
      raceMicros += t1 - t0;
      racerSeconds += racers.size() * dt;
      racersSum += static_cast<int64_t>(racers.size());
      ++raceFrames;
      // The floor, sampled every second of race in the world as it is then.
      if (raceFrames % 60 == 30) {
        probeMicrosSum += ProbeCostMicros(racers, 20);
        ++probeSamples;
      }
    }
    ++runs;
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  if (raceFrames == 0 || probeSamples == 0) {
    state.SkipWithError("no race frames");
    return;
  }
  const double frameUs = raceMicros / raceFrames;
  const double racers = static_cast<double>(racersSum) / raceFrames;
  const double probeUs = probeMicrosSum / probeSamples;
  const double floorUs = probeUs * racers * 3;
  state.counters["racers"] = racers;
  state.counters["race_s"] = raceFrames / 60.0 / runs;
  state.counters["us_per_racer_s"] = raceMicros / racerSeconds;
  state.counters["frame_us"] = frameUs;
  state.counters["probe_us"] = probeUs;
  state.counters["floor_us"] = floorUs;
  state.counters["ratio"] = frameUs / floorUs;
  state.counters["race60_ms"] = frameUs * 3600 / 1000;
}

void BM_GameStepLevel(benchmark::State& state) { PlayLevel(state, static_cast<int>(state.range(0)), 0); }
BENCHMARK(BM_GameStepLevel)->Arg(9)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GameStepExtraBricks(benchmark::State& state) {
  PlayLevel(state, 9, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_GameStepExtraBricks)->Arg(0)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadLevel(benchmark::State& state) {
  namespace fs = std::filesystem;
  const std::string scene = std::to_string(state.range(0));
  const bool warm = state.range(1) != 0;
  const fs::path cacheDir = fs::temp_directory_path() / ("isle-bench-navcache-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(cacheDir, ec);
  auto engine = BootedEngine(1, 0, cacheDir.string());
  int polys = 0;
  bool allFromCache = true;
  if (warm) {  // fills the cache
    engine->scenes().LoadScene(scene);
    engine->scenes().ProcessPending();
  }
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      fs::remove_all(cacheDir, ec);
      state.ResumeTiming();
    }
    engine->scenes().LoadScene(scene);
    engine->scenes().ProcessPending();
    polys = engine->navigation().polyCount();
    allFromCache = allFromCache && engine->navigation().lastBuildFromCache();
  }
  state.counters["objects"] = static_cast<double>(engine->world().objectCount());
  state.counters["polys"] = polys;
  engine.reset();
  fs::remove_all(cacheDir, ec);
  if (polys > 0 && allFromCache != warm)
    state.SkipWithError(warm ? "a warm load built the mesh" : "a cold load found a cached mesh");
}
BENCHMARK(BM_LoadLevel)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 25, 1), {0, 1}})
    ->ArgNames({"", "warm"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace isle
