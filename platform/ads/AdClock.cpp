#include "platform/ads/AdClock.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Engine.h"

namespace isle {

namespace {

struct Entry {
  double due;
  uint64_t order;
  std::function<void()> fn;
};

struct ClockState {
  uint64_t engineId = 0;
  double now = 0;
  uint64_t nextOrder = 0;
  bool tickPosted = false;
  std::vector<Entry> entries;
};

ClockState& State() {
  static ClockState s;
  return s;
}

// Binds the clock to the current engine, dropping what an earlier engine left.
bool Bind() {
  if (!Engine::HasCurrent()) return false;
  ClockState& s = State();
  uint64_t id = Engine::Current().id();
  if (s.engineId != id) {
    s = ClockState{};
    s.engineId = id;
  }
  return true;
}

void PostTick();

void Tick() {
  ClockState& s = State();
  if (!Engine::HasCurrent() || Engine::Current().id() != s.engineId) return;
  s.tickPosted = false;
  s.now += Engine::Current().deltaTime();
  std::vector<Entry> due;
  auto split = std::stable_partition(s.entries.begin(), s.entries.end(),
                                     [&](const Entry& e) { return e.due > s.now + 1e-6; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(s.entries.end()));
  s.entries.erase(split, s.entries.end());
  std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  const uint64_t engine = s.engineId;
  for (auto& e : due) {
    e.fn();
    if (State().engineId != engine) return;  // a callback replaced the engine
  }
  if (!State().entries.empty()) PostTick();
}

void PostTick() {
  ClockState& s = State();
  if (s.tickPosted) return;
  s.tickPosted = true;
  Engine::Current().Post(Tick);
}

}  // namespace

void AdClock::Schedule(float seconds, std::function<void()> fn) {
  if (!fn || !Bind()) return;
  ClockState& s = State();
  // Due times count from the last tick; the next tick adds this frame's time, so a
  // delay of 0 runs at the start of the next frame.
  s.entries.push_back({s.now + std::max(0.0f, seconds), s.nextOrder++, std::move(fn)});
  PostTick();
}

double AdClock::Now() {
  Bind();
  return State().now;
}

int AdClock::pendingCount() {
  Bind();
  return static_cast<int>(State().entries.size());
}

}  // namespace isle
