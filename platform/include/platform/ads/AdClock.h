#pragma once
// The ad stand-in's timer: calls due after a delay of frame time, run at the start of
// a frame (posted with Engine::Post, frame step 1) on the main thread. It keeps
// running while the game is paused and across scene loads (which clear the tween
// clock), like a real video would. It belongs to the current engine: when a new
// engine takes over (tests make one per case), calls of the old one are dropped.
#include <functional>

namespace isle {

class AdClock {
 public:
  AdClock() = delete;
  // fn at the first frame at least `seconds` of frame time from now (0: next frame).
  static void Schedule(float seconds, std::function<void()> fn);
  // Seconds of frame time this clock has counted for the current engine.
  static double Now();
  // Calls waiting (for tests and the overlay).
  static int pendingCount();
};

}  // namespace isle
