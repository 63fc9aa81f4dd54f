#pragma once
// The simulation version: which seeded results this build gives. Replays carry it and
// a build plays only the replays of its own version, so a change that makes a seeded
// race go otherwise must bump it. Most such changes also change the golden race lines
// (tests/racers/golden/), whose test (Autoplay.GoldenLinesBelongToTheSimulationVersion
// in tests/racers/AutoplayTest.cpp) fails until this number is bumped with them; a
// change the test track does not show (version 2: thrown bricks as boxes, the solver's
// early stop, sleeping thresholds; version 4: sleeping after half a second, bodies
// fallen far below everything stopped, no gyroscopic term; version 5: a query's sync
// waiting while only other layers moved) is bumped by hand, its row naming the same file.
#include <cstdint>

namespace isle {

inline constexpr uint32_t kSimulationVersion = 5;

}  // namespace isle
