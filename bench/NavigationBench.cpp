// Navigation costs: building the mesh of a level-sized scene (300 x 300 m, a few
// hundred walkable boxes) and one path computation across it.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "platform/NavMeshSurface.h"
#include "platform/Navigation.h"
#include "platform/World.h"

namespace isle {
namespace {

// A 12 x 12 grid of 20 m islands over 300 x 300 m joined by 4 m road lanes, with a
// shortcut strip on every other island: 144 + 264 + 72 = 480 boxes.
std::unique_ptr<Engine> LevelScene() {
  Log::SetConsole(false);
  auto engine = std::make_unique<Engine>(EngineOptions{});
  World& w = engine->world();
  auto box = [&](Vector3 c, Vector3 size, int area) {
    GameObject* g = w.CreateObject("Walkable");
    g->transform().setPosition(c);
    auto* s = g->AddComponent<NavMeshSurface>();
    s->size = size;
    s->center = {0, -0.1f, 0};
    s->area = area;
  };
  const float step = 25;
  for (int x = 0; x < 12; ++x)
    for (int z = 0; z < 12; ++z) {
      Vector3 c{x * step - 137.5f, 0, z * step - 137.5f};
      box(c, {20, 0.2f, 20}, 31);
      if (x < 11) box(c + Vector3{12.5f, 0, 0}, {5, 0.2f, 4}, 31);
      if (z < 11) box(c + Vector3{0, 0, 12.5f}, {4, 0.2f, 5}, 31);
      if ((x + z) % 2 == 0) box(c + Vector3{0, 0.05f, 0}, {3, 0.2f, 18}, 4);
    }
  return engine;
}

void BM_BuildLevelNavMesh(benchmark::State& state) {
  auto engine = LevelScene();
  for (auto _ : state) benchmark::DoNotOptimize(engine->navigation().Build());
  state.counters["polys"] = engine->navigation().polyCount();
}
BENCHMARK(BM_BuildLevelNavMesh)->Unit(benchmark::kMillisecond);

void BM_PathAcrossLevel(benchmark::State& state) {
  auto engine = LevelScene();
  engine->navigation().Build();
  NavMeshPath path;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        engine->navigation().CalculatePath({-137.5f, 0, -137.5f}, {137.5f, 0, 137.5f}, 1u << 31, path));
  state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_PathAcrossLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace isle
