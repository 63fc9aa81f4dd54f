#pragma once
// The engine: owns the world and every subsystem, and runs one frame in the
// documented order (docs/frame_order.md):
//   1 input and posted main-thread events, 2 first-frame hooks, 3 fixed physics
//   steps with their contact hooks, 4 per-frame hooks, 5 navigation agents and
//   animations, 6 the tween clock, 7 after-update hooks, 8 deferred destroys, then
//   a pending scene load. Drawing is the caller's, after Frame returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "platform/World.h"

namespace isle {

class PhysicsWorld;
class NavWorld;
class AnimationSystem;
class AudioOutput;
class PrefsStore;
class Resources;
class SceneManager;
class UISystem;

// Sees each frame's step and input from outside the simulation (platform/Replay.h
// records them, or plays recorded ones back).
class FrameTap {
 public:
  virtual ~FrameTap() = default;
  // At the start of Frame, before the pre-frame hooks; may replace the step.
  virtual void BeforeFrame(Engine& engine, float& dt) = 0;
  // After the pre-frame hooks, right before the pending input sample is read.
  virtual void AtInput(Engine& engine) = 0;
};

struct EngineOptions {
  bool headless = true;
  float fixedDeltaTime = 1.0f / 60.0f;     // seconds per physics step
  float headlessDeltaTime = 1.0f / 60.0f;  // seconds per frame when headless
  uint64_t seed = 1;
  std::string assetsDir = ISLE_ASSETS_DIR;
  std::string dataDir;    // empty: the store lives in memory (tests)
  std::string cacheDir;   // folder of the navigation mesh cache; empty: no cache (built at every load)
  PhysicsTuning physics;  // the physics world's shortcuts (all on)
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine created last and still alive: the one checked way in for code that
  // lives outside any world (the shortcut namespaces scene::, Input::, Random::,
  // Prefs::, Tweens(), services). Components reach their engine through the world
  // they live in (Component::engine(), physics(), ...). Calling it while no engine
  // exists is a programmer error: it logs and aborts.
  static Engine& Current();
  static bool HasCurrent();

  const EngineOptions& options() const { return options_; }
  // Serial number of this engine in the process (1, 2, ...): services that outlive
  // an engine (ads, analytics) tell a new engine from an old one by it.
  uint64_t id() const { return id_; }
  World& world() { return *world_; }
  Resources& resources() { return *resources_; }
  SceneManager& scenes() { return *scenes_; }
  TweenClock& tweens() { return tweens_; }
  InputState& input() { return input_; }
  RandomSource& random() { return random_; }
  // A second source for looks only (particle patterns, effect variety), seeded from
  // the same seed: drawing from it never moves the game's own stream.
  RandomSource& cosmeticRandom() { return cosmeticRandom_; }
  PrefsStore& prefs() { return *prefs_; }
  PhysicsWorld& physics() { return *physics_; }
  NavWorld& navigation() { return *nav_; }
  AnimationSystem& animation() { return *anim_; }
  AudioOutput& audio() { return *audio_; }
  // The widget layer: layout, pointer and keyboard for the canvases, the draw list.
  UISystem& ui() { return *ui_; }
  void SetAudio(std::unique_ptr<AudioOutput> audio);

  // One frame of dt seconds (clamped to 0.1); headless callers pass
  // options().headlessDeltaTime.
  void Frame(float dt);
  void Frame() { Frame(options_.headlessDeltaTime); }
  void RunFrames(int n);

  // Runs fn on the main thread at the start of the next frame (service callbacks).
  void Post(std::function<void()> fn);
  // Called at frame step 1 before input is read (the autopilot feeds input here).
  void AddPreFrameHook(std::function<void()> fn) { preFrame_.push_back(std::move(fn)); }
  // The replay tap (one at a time; null: none). The tap outlives its use.
  void SetFrameTap(FrameTap* tap) { tap_ = tap; }
  FrameTap* frameTap() const { return tap_; }

  float deltaTime() const { return deltaTime_; }
  double time() const { return time_; }
  int64_t frameCount() const { return frameCount_; }
  float fixedDeltaTime() const { return options_.fixedDeltaTime; }

  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }
  // Ends the run because the game cannot go on (a scene or template it needs is
  // missing or broken, and nothing can stand in for it): logs why as an error line
  // that says the game stops, and quits after this frame. The program then exits
  // nonzero. The first reason is kept.
  void Fail(const std::string& why);
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  // Paused: frames still read input and deliver posted events, the game stands still.
  void SetPaused(bool p) { paused_ = p; }
  bool paused() const { return paused_; }
  // A full-screen or rewarded video of the ad stand-in is on screen (platform/ads,
  // AdOverlay), from its "shown" until it is closed. As on a phone, where the video
  // takes the whole device, the game stands still behind it: frames still deliver
  // posted events (the ad clock, which runs on them, keeps counting, so the video
  // ends), but the widgets get no pointer and steps 2-7 do not run, so the game's
  // clock, physics, behaviours, tweens and animations wait. Decided each frame after
  // the posted events. This is not the pause: the pause overlay neither shows nor
  // ends it, and a video that is only requested or loading holds nothing.
  bool videoOnScreen() const { return videoOnScreen_; }

 private:
  EngineOptions options_;
  uint64_t id_ = 0;
  std::unique_ptr<World> world_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<NavWorld> nav_;
  std::unique_ptr<AnimationSystem> anim_;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<UISystem> ui_;
  TweenClock tweens_;
  InputState input_;
  RandomSource random_;
  RandomSource cosmeticRandom_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> preFrame_;
  FrameTap* tap_ = nullptr;
  float deltaTime_ = 0;
  double time_ = 0;
  double fixedAccumulator_ = 0;
  int64_t frameCount_ = 0;
  bool quit_ = false;
  std::string failure_;
  bool paused_ = false;
  bool videoOnScreen_ = false;
  bool inFrame_ = false;  // inside Frame (a nested Frame is a programmer error)
  Engine* previous_ = nullptr;
};

// Frame time for game code.
namespace Time {
float deltaTime();
float time();
int64_t frameCount();
float fixedDeltaTime();
}  // namespace Time

}  // namespace isle
