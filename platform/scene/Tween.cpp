/*
 * Runs delayed calls, callback sequences and value animations off one per-frame clock. The
 * factories pack their work into a step function inside a shared State, and the returned Tween
 * handle points at that same State, so a kill is just a flag that the clock reads later.
 * BeginFrame comes before Update in a frame; what is made between the two is stamped with the
 * frame number. Update ages, steps and completes the tweens, then sweeps out the finished ones.
 */
#include "platform/Tween.h"

#include <optional>

#include "platform/Engine.h"

namespace isle {

struct Tween::State {
  Ref<Object> owner;
  // Tells a tween whose owner has gone from one that was made without an owner, as the Ref is
  // empty in both cases.
  bool hasOwner = false;
  bool killed = false;
  bool done = false;
  float elapsed = 0;
  // The frame it was made in, when made before that frame's tween step; that step
  // runs it without ageing it. -1: made after a tween step or outside the frame loop.
  int64_t bornFrame = -1;
  // Advances by dt; returns true when finished.
  std::function<bool(State&, float)> step;
  std::function<void()> onComplete;
};

void Tween::Kill() {
  if (s_) s_->killed = true;
}
bool Tween::IsActive() const { return s_ && !s_->killed && !s_->done; }
// Replaces an earlier callback. Set on a tween that is already done or killed, it does not run.
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (s_) s_->onComplete = std::move(fn);
  return *this;
}

// During Update, new tweens wait in added_, so they get their first step in the next Update.
Tween TweenClock::Add(std::shared_ptr<Tween::State> s) {
  if (beforeUpdate_ && !updating_) s->bornFrame = frame_;
  if (updating_)
    added_.push_back(s);
  else
    tweens_.push_back(s);
  return Tween(std::move(s));
}

namespace {
std::shared_ptr<Tween::State> NewState(Ref<Object> owner) {
  auto s = std::make_shared<Tween::State>();
  // Read before the move below empties owner.
  s->hasOwner = static_cast<bool>(owner);
  s->owner = std::move(owner);
  return s;
}
}  // namespace

Tween TweenClock::DelayedCall(float seconds, std::function<void()> fn, Ref<Object> owner) {
  auto s = NewState(std::move(owner));
  s->step = [seconds, fn = std::move(fn)](Tween::State& st, float) {
    if (st.elapsed + 1e-6f < seconds) return false;
    if (fn) fn();
    return true;
  };
  return Add(s);
}

Sequence TweenClock::NewSequence(Ref<Object> owner) { return Sequence(*this, std::move(owner)); }

Sequence& Sequence::AppendInterval(float seconds) {
  steps_.push_back({seconds, nullptr});
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  steps_.push_back({0.0f, std::move(fn)});
  return *this;
}
// Copies the steps, so a second Play runs with its own times and position. Interval 1, callback A,
// interval 2, callback B gives the times 1, 1, 3, 3; a closing interval keeps the sequence active
// until it has elapsed.
Tween Sequence::Play() {
  auto s = NewState(owner_);
  // Cumulative times: each callback fires once the waits before it have elapsed.
  auto steps = std::make_shared<std::vector<std::pair<float, std::function<void()>>>>();
  float t = 0;
  for (auto& [wait, fn] : steps_) {
    t += wait;
    steps->push_back({t, fn});
  }
  auto next = std::make_shared<size_t>(0);
  s->step = [steps, next](Tween::State& st, float) {
    while (*next < steps->size() && (*steps)[*next].first <= st.elapsed + 1e-6f) {
      // The position moves on before the callback runs. One long frame can fire several callbacks,
      // in order, unless one of them kills the sequence.
      auto fn = (*steps)[(*next)++].second;
      if (fn) fn();
      if (st.killed) return true;
    }
    return *next >= steps->size();
  };
  return clock_->Add(s);
}

Tween TweenClock::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                     float seconds, Ref<Object> owner) {
  auto s = NewState(std::move(owner));
  auto start = std::make_shared<std::optional<float>>();
  s->step = [=](Tween::State& st, float) {
    // The start value is read at the first step, not when the tween is made.
    if (!*start) *start = getter();
    // A duration of zero or less would break the division; it jumps to the end in one step.
    float t = seconds <= 0 ? 1.0f : Mathf::Clamp01(st.elapsed / seconds);
    setter(Mathf::LerpUnclamped(**start, end, EaseOutQuad(t)));
    return t >= 1.0f;
  };
  return Add(s);
}

Tween TweenClock::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 end,
                     float seconds, Ref<Object> owner) {
  auto s = NewState(std::move(owner));
  auto start = std::make_shared<std::optional<Vector3>>();
  s->step = [=](Tween::State& st, float) {
    if (!*start) *start = getter();
    float t = seconds <= 0 ? 1.0f : Mathf::Clamp01(st.elapsed / seconds);
    setter(Vector3::LerpUnclamped(**start, end, EaseOutQuad(t)));
    return t >= 1.0f;
  };
  return Add(s);
}

Tween TweenClock::Move(GameObject* obj, Vector3 target, float seconds) {
  Ref<GameObject> ref(obj);
  return To([ref] { return ref ? ref->transform().position() : Vector3{}; },
            [ref](Vector3 p) {
              if (ref) ref->transform().setPosition(p);
            },
            target, seconds, Ref<Object>(obj));
}

Tween TweenClock::MoveLocal(GameObject* obj, Vector3 target, float seconds) {
  Ref<GameObject> ref(obj);
  return To([ref] { return ref ? ref->transform().localPosition() : Vector3{}; },
            [ref](Vector3 p) {
              if (ref) ref->transform().setLocalPosition(p);
            },
            target, seconds, Ref<Object>(obj));
}

void TweenClock::BeginFrame() {
  ++frame_;
  beforeUpdate_ = true;
}

void TweenClock::Update(float dt) {
  time_ += dt;
  beforeUpdate_ = false;
  updating_ = true;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    // This copy keeps the State alive if its callback calls Clear, which empties tweens_.
    auto s = tweens_[i];
    if (s->killed || s->done) continue;
    if (s->hasOwner && !s->owner) {
      s->killed = true;  // its target is gone: drop silently
      continue;
    }
    // A tween made earlier in this frame starts at this frame's time: it is due now
    // only with no delay, and a delay of d runs on the first frame at or after d.
    if (s->bornFrame != frame_) s->elapsed += dt;
    // With dt 0.1, a 0.25 delay made before Update sees 0, 0.1, 0.2, 0.3 and fires on the fourth
    // step. A step that kills its own tween gets no completion.
    if (s->step(*s, dt) && !s->killed) {
      s->done = true;
      if (s->onComplete) s->onComplete();
    }
  }
  updating_ = false;
  std::erase_if(tweens_, [](auto& s) { return s->killed || s->done; });
  for (auto& s : added_) tweens_.push_back(s);
  added_.clear();
}

void TweenClock::Clear() {
  // Handles still held elsewhere then report inactive.
  for (auto& s : tweens_) s->killed = true;
  for (auto& s : added_) s->killed = true;
  tweens_.clear();
  added_.clear();
}

TweenClock& Tweens() { return Engine::Current().tweens(); }

}  // namespace isle
