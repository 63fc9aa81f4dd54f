#include "platform/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/Animation.h"
#include "platform/Assert.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/ads/AdOverlay.h"
#include "platform/ui/UISystem.h"

namespace isle {

namespace {
Engine* g_current = nullptr;
uint64_t g_nextEngineId = 1;
}  // namespace

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      cosmeticRandom_(options_.seed ^ 0x9E3779B97F4A7C15ull) {
  id_ = g_nextEngineId++;
  previous_ = g_current;
  g_current = this;
  world_ = std::make_unique<World>(this);
  resources_ = std::make_unique<Resources>(options_.assetsDir, *world_);
  scenes_ = std::make_unique<SceneManager>(*this);
  std::string store = options_.dataDir.empty()
                          ? std::string(":memory:")
                          : (std::filesystem::path(options_.dataDir) / "prefs.sqlite").string();
  prefs_ = std::make_unique<PrefsStore>(store);
  physics_ = std::make_unique<PhysicsWorld>(*this);
  nav_ = std::make_unique<NavWorld>(*this);
  anim_ = std::make_unique<AnimationSystem>(*this);
  audio_ = std::make_unique<SilentAudio>();
  ui_ = std::make_unique<UISystem>(*this);
  scenes_->AddLoadedListener([this](const std::string& name) { nav_->OnSceneLoaded(name); });
  resources_->SetFailureHandler([this](const std::string& why) { Fail(why); });
}

Engine::~Engine() {
  tweens_.Clear();
  world_->ClearAll();
  ui_.reset();
  anim_.reset();
  nav_.reset();
  physics_.reset();
  world_.reset();
  if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) {
    // A programmer error in every build: nothing can stand in for the engine.
    ISLE_ASSERT(g_current, "Engine::Current() called while no engine exists");
    Log::Error("Engine::Current() called while no engine exists");
    std::abort();
  }
  return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::SetAudio(std::unique_ptr<AudioOutput> audio) {
  if (audio) audio_ = std::move(audio);
}

void Engine::Fail(const std::string& why) {
  Log::Error(why + "; the game stops");
  if (failure_.empty()) failure_ = why;
  quit_ = true;
}

void Engine::Post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

void Engine::Frame(float dt) {
  ISLE_ASSERT(!inFrame_, "Engine::Frame called from inside a frame (a hook or behaviour ran the loop)");
  inFrame_ = true;
  if (tap_) tap_->BeforeFrame(*this, dt);
  deltaTime_ = std::clamp(dt, 0.0f, 0.1f);
  tweens_.BeginFrame();
  // 1. Input, and events posted for the main thread.
  for (auto& hook : preFrame_) hook();
  if (tap_) tap_->AtInput(*this);
  input_.BeginFrame();
  // Widgets take the pointer before anything reads it; a video covers them.
  if (!videoOnScreen_) ui_->Update();
  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& fn : posted) fn();
  audio_->Update(deltaTime_);
  // A video shown by this frame's events holds the game from this frame on; one
  // closed by them lets this frame run.
  videoOnScreen_ = AdOverlay::AnyOnScreen();
  if (!paused_ && !videoOnScreen_) {
    time_ += deltaTime_;
    // 2. First-frame hooks.
    world_->RunStarts();
    // 3. Fixed physics steps covering the elapsed time.
    fixedAccumulator_ += deltaTime_;
    const double fixed = options_.fixedDeltaTime;
    while (fixedAccumulator_ + 1e-7 >= fixed) {
      physics_->Step(options_.fixedDeltaTime);
      fixedAccumulator_ -= fixed;
    }
    // 4. Per-frame hooks.
    world_->RunUpdates();
    // 5. Navigation agents and animations.
    nav_->Update(deltaTime_);
    anim_->Update(deltaTime_);
    // 6. Tweens and timers.
    tweens_.Update(deltaTime_);
    // 7. After-update hooks.
    world_->RunLateUpdates();
  }
  // 8. Deferred destroys, then a pending scene load.
  world_->FlushDestroyed();
  scenes_->ProcessPending();
  ++frameCount_;
  inFrame_ = false;
}

void Engine::RunFrames(int n) {
  for (int i = 0; i < n && !quit_; ++i) Frame(options_.headlessDeltaTime);
}

namespace Time {
float deltaTime() { return Engine::Current().deltaTime(); }
float time() { return static_cast<float>(Engine::Current().time()); }
int64_t frameCount() { return Engine::Current().frameCount(); }
float fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
}  // namespace Time

}  // namespace isle
