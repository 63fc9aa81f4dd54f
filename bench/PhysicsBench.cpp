// Physics costs in a level-sized world: a capsule overlap query (the racers' ground
// probe) among 2000 static boxes, and a fixed step with 16 dynamic capsules on it
// (BM_Step16Capsules2000Statics/<asleep>: 1 once they have come to rest and sleep,
// 0 kept awake the way racers are, moved by code every step).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Layers.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Rigidbody.h"
#include "platform/World.h"

namespace isle {
namespace {

// 2000 unit boxes on a 300 x 300 m grid (bricks and road pieces), roads under them.
std::unique_ptr<Engine> LevelWorld() {
  Log::SetConsole(false);
  auto engine = std::make_unique<Engine>(EngineOptions{});
  World& w = engine->world();
  for (int i = 0; i < 2000; ++i) {
    GameObject* g = w.CreateObject("Box");
    g->layer = i % 3 == 0 ? Layers::PaveBrick : Layers::Road;
    g->transform().setPosition({(i % 45) * 6.6f - 150, -0.5f, (i / 45) * 6.6f - 150});
    g->AddComponent<BoxCollider>()->size = {2, 1, 2};
  }
  engine->Frame();
  return engine;
}

void BM_OverlapCapsule2000Statics(benchmark::State& state) {
  auto engine = LevelWorld();
  unsigned mask = ~(1u << Layers::Role);
  int i = 0;
  for (auto _ : state) {
    Vector3 p{(i % 45) * 6.6f - 150, 0, ((i / 45) % 45) * 6.6f - 150};
    benchmark::DoNotOptimize(
        Physics::OverlapCapsule(p + Vector3{0, 0.25f, 0}, p + Vector3{0, 1.55f, 0}, 0.45f, mask));
    ++i;
  }
}
BENCHMARK(BM_OverlapCapsule2000Statics);

void BM_Step16Capsules2000Statics(benchmark::State& state) {
  auto engine = LevelWorld();
  World& w = engine->world();
  for (int i = 0; i < 16; ++i) {
    GameObject* g = w.CreateObject("Racer");
    g->layer = Layers::Role;
    g->transform().setPosition({(i % 45) * 6.6f - 150, 0.5f, -150});
    g->AddComponent<CapsuleCollider>();
    g->AddComponent<Rigidbody>()->FreezeRotation(true);
  }
  const bool asleep = state.range(0) != 0;
  std::vector<Transform*> racers;
  for (GameObject* g : w.AllObjects())
    if (g->name == "Racer") racers.push_back(&g->transform());
  for (int i = 0; i < (asleep ? 240 : 60); ++i) engine->physics().Step(1.0f / 60);  // settle
  for (auto _ : state) {
    if (!asleep)
      for (Transform* t : racers) t->setPosition(t->position());  // moved by code: awake
    engine->physics().Step(1.0f / 60);
  }
}
BENCHMARK(BM_Step16Capsules2000Statics)->Arg(0)->Arg(1)->ArgName("asleep");

}  // namespace
}  // namespace isle
