// Drawing cost of a race: level 1 (or a plain island when the level is missing) with
// 2000 bricks on spawner grids and paved strips in front of the camera, at 540 x 960.
// One iteration is a whole windowed frame: events, engine frame, scene and screens,
// buffer swap (vsync off). The scene is drawn at full scale, at a fixed render scale,
// or at the automatic one (given time to settle first). Needs a display: run under
//   LP_NUM_THREADS=2 xvfb-run -a -s "-screen 0 1080x1920x24" bench_islepavers --benchmark_filter=Render
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/Window.h"
#include "platform/World.h"

namespace isle {
namespace {

// CPU seconds of every thread of this process so far (llvmpipe's rasteriser threads
// included): the work a frame costs, less sensitive than wall time to a busy machine.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* sdl = std::getenv("SDL_VIDEODRIVER");
  return (x && *x) || (sdl && std::string(sdl) == "offscreen");
}

// The point on the ground (y = 0) the main camera looks at.
Vector3 Focus() {
  Camera* cam = Camera::main();
  if (!cam) return {};
  Vector3 p = cam->transform()->position(), f = cam->transform()->forward();
  if (f.y > -0.05f) return p + f * 15;
  return p + f * (-p.y / f.y);
}

void AddBricks(Engine& e, int count) {
  Resources& res = e.resources();
  const Vector3 c = Focus();
  std::string text;
  const bool templates = res.HasTemplate("model/Brick") || res.ReadText("templates/model/Brick.json", text);
  for (int i = 0; i < count; ++i) {
    // Three quarters lie on spawner grids, a quarter are paved strips.
    bool paved = i % 4 == 3;
    Vector3 pos = paved ? Vector3{c.x - 6 + (i / 4 % 12), 0.02f, c.z + 4 + (i / 48) * 0.6f}
                        : Vector3{c.x - 10 + (i % 40) * 0.5f, 0.0f, c.z - 10 + (i / 40) * 0.45f};
    GameObject* g = templates ? res.Instantiate(paved ? "model/PaveBrick" : "model/Brick", pos, {}) : nullptr;
    if (!g) {
      g = e.world().CreateObject("Brick");
      g->transform().setPosition(pos);
      auto* r = g->AddComponent<MeshRenderer>();
      r->size = {0.6f, 0.16f, 0.5f};
    }
    for (auto* r : g->GetComponentsInChildren<MeshRenderer>()) r->SetMaterial(Material::BrickStyle(i));
  }
}

const char* kPlainIsland = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "pos": [0, 12, -14], "rot": [40, 0, 0], "components": [{"type": "Camera"}]},
  {"name": "Sun", "rot": [50, 30, 0], "components": [{"type": "Light"}]},
  {"name": "Water", "tag": "Hell", "pos": [0, -1, 0], "scale": [40, 1, 40], "components": [{"type": "MeshRenderer", "mesh": "plane"}]},
  {"name": "Island", "pos": [0, -1, 0], "scale": [30, 2, 30], "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "island"}]}
]})";

void BM_RenderRaceFrame(benchmark::State& state) {
  if (!HaveDisplay()) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  Log::SetConsole(false);
  Engine engine(EngineOptions{});
  engine.scenes().SetBuildList({"1"});
  if (engine.resources().HasScene("1")) {
    engine.scenes().LoadScene("1");
    engine.scenes().ProcessPending();
  } else {
    engine.resources().LoadSceneText(kPlainIsland, engine.world(), "bench island");
  }
  engine.RunFrames(5);
  AddBricks(engine, static_cast<int>(state.range(0)));
  WindowOptions wo;
  wo.vsync = false;
  wo.pauseOnFocusLoss = false;
  std::string error;
  auto window = GameWindow::Create(wo, &error);
  if (!window) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  window->shadows = state.range(1) != 0;
  const bool automatic = state.range(2) == 0;
  window->SetRenderScale(static_cast<float>(state.range(2)) / 100.0f);
  // Warm up: shaders, buffers, font atlas; the automatic scale finds its level.
  for (int i = 0; i < (automatic ? 240 : 5); ++i) {
    window->PumpEvents(engine);
    engine.Frame();
    window->Render(engine);
    window->Present();
  }
  // A picture of the benchmarked frame, to check the look after a change.
  if (const char* shot = std::getenv("ISLE_RENDER_BENCH_SHOT")) {
    window->PumpEvents(engine);
    engine.Frame();
    window->Render(engine);
    window->SaveScreenshot(std::string(shot) + "-" + std::to_string(state.range(0)) + "-" +
                           std::to_string(state.range(1)) + "-" + std::to_string(state.range(2)) + ".png");
    window->Present();
  }
  double calls = 0, batches = 0, scale = 0;
  const double cpu0 = ProcessCpuSeconds();
  for (auto _ : state) {
    window->PumpEvents(engine);
    engine.Frame();
    window->Render(engine);
    window->Present();
    window->Finish();
    calls += window->drawCalls();
    batches += window->batchCount();
    scale += window->renderScale();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms_all_threads"] = (ProcessCpuSeconds() - cpu0) * 1000.0 / n;
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = calls / n;
  state.counters["batches"] = batches / n;
  state.counters["instances"] = window->instanceCount();
  state.counters["render_scale"] = scale / n;
}
// Arguments: bricks, sun shadows on (1) or off (0), render scale in percent (100: full
// scale, the render scale off; 0: automatic).
BENCHMARK(BM_RenderRaceFrame)
    ->Args({2000, 1, 100})
    ->Args({2000, 1, 0})
    ->Args({2000, 1, 60})
    ->Args({2000, 0, 100})
    ->Args({2000, 0, 0})
    ->Args({0, 1, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
}  // namespace isle
