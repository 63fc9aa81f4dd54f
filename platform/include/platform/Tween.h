#pragma once
// The game-time tween clock: delayed calls, sequences (wait, call back), moves of an
// object to a position, and value tweens through a getter and a setter. Every move
// and value tween eases out quadratically and plays at once. A tween tied to an
// object that is gone is dropped silently.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

// Handle to a running tween: Kill stops it without its completion callback.
class Tween {
 public:
  Tween() = default;
  void Kill();
  bool IsActive() const;
  // Called once when the tween ends normally.
  Tween& OnComplete(std::function<void()> fn);

  struct State;  // defined in Tween.cpp

 private:
  friend class TweenClock;
  friend class Sequence;
  explicit Tween(std::shared_ptr<State> s) : s_(std::move(s)) {}
  std::shared_ptr<State> s_;
};

class TweenClock;

// Built step by step, then played at once: waits and callbacks run in order.
class Sequence {
 public:
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Tween Play();

 private:
  friend class TweenClock;
  explicit Sequence(TweenClock& c, Ref<Object> owner) : clock_(&c), owner_(std::move(owner)) {}
  TweenClock* clock_;
  Ref<Object> owner_;
  std::vector<std::pair<float, std::function<void()>>> steps_;
};

class TweenClock {
 public:
  // fn after seconds of game time. With an owner, dropped if the owner is gone.
  Tween DelayedCall(float seconds, std::function<void()> fn, Ref<Object> owner = {});
  Sequence NewSequence(Ref<Object> owner = {});
  // Moves the object's world position to target over seconds.
  Tween Move(GameObject* obj, Vector3 target, float seconds);
  // Moves the object's local position to target over seconds.
  Tween MoveLocal(GameObject* obj, Vector3 target, float seconds);
  // Tweens a float from getter() to end over seconds.
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float seconds,
           Ref<Object> owner = {});
  Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end, float seconds,
           Ref<Object> owner = {});

  // Frame step 1 begins: tweens made from now until this frame's Update were made at
  // this frame's time, so that Update does not age them (they age from the next frame).
  void BeginFrame();
  void Update(float dt);
  void Clear();
  size_t activeCount() const { return tweens_.size(); }
  float time() const { return time_; }

 private:
  friend class Sequence;
  Tween Add(std::shared_ptr<Tween::State> s);
  std::vector<std::shared_ptr<Tween::State>> tweens_;
  std::vector<std::shared_ptr<Tween::State>> added_;
  float time_ = 0;
  bool updating_ = false;
  int64_t frame_ = 0;          // frames begun (BeginFrame calls)
  bool beforeUpdate_ = false;  // between this frame's BeginFrame and its Update
};

// Ease-out quadratic: 1 - (1 - t)^2.
inline float EaseOutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

// The current engine's clock, for game code.
TweenClock& Tweens();

}  // namespace isle
