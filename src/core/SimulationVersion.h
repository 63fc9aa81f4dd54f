#pragma once
// The simulation version: which seeded results this build gives. Replays carry it and
// a build plays only the replays of its own version, so a change that makes a seeded
// race go otherwise must bump it -- and every such change also changes the golden race
// lines (tests/racers/golden/), whose test (Autoplay.GoldenLinesBelongToTheSimulationVersion
// in tests/racers/AutoplayTest.cpp) fails until this number is bumped with them.
#include <cstdint>

namespace isle {

inline constexpr uint32_t kSimulationVersion = 2;

}  // namespace isle
