#pragma once
// The level checker behind `islepavers --check-levels`: it loads every level scene in
// a fresh headless engine, validates its layout (stands, podiums, score blocks, the
// finish point, the spawners and their bricks, water, the navigation mesh from every
// stand to the finish under the road area, and the templates it names), then races it
// a few times with robots only and with the autopilot playing, and prints one table
// row per level. The exit code is nonzero when a level fails validation or no robot
// finishes it in any of the races.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace isle {
class Engine;
}

namespace isle::app {

struct LevelCheckOptions {
  std::string assetsDir;                      // empty: the game's assets folder
  std::vector<std::string> scenes;            // empty: "1" to "25"
  std::vector<uint64_t> robotSeeds{1, 2, 3};  // races with robots only
  std::vector<uint64_t> pilotSeeds{1, 2, 3};  // races with the autopilot playing
  float raceSeconds = 110;  // simulated seconds after the countdown before a race is cut
  float pilotSkill = 0.8f;  // the autopilot's sharpness, 0 to 1
  bool races = true;        // false: validate only
};

// What the checker found for one level.
struct LevelReport {
  std::string scene;
  int level = 0;
  bool loads = false;                 // the scene file parses and builds
  std::vector<std::string> problems;  // validation failures; empty when valid
  int racers = 0;                     // racers of the match (player included)
  int robotRaces = 0;                 // robot-only races run
  int robotsStarted = 0;              // robots over all those races
  int robotsFinished = 0;             // of them, robots that reached the finish
  double medianRaceTime = 0;          // seconds from the start signal to a robot's finish
  int pilotRaces = 0;                 // autopilot races run
  int pilotWins = 0;                  // of them, races the autopilot won
  bool ok() const { return loads && problems.empty() && (robotRaces == 0 || robotsFinished > 0); }
};

// The layout checks of a level that is loaded in engine and has run its first frame
// (so the start line, the finish area and the spawners have set up). Returns the
// problems found, one line each.
std::vector<std::string> ValidateLoadedLevel(Engine& engine);

// Loads, validates and (unless options say otherwise) races one level scene.
LevelReport CheckLevel(const std::string& scene, const LevelCheckOptions& options);

// Checks every scene of the options and writes the table to out; 0 when all pass.
int RunLevelChecks(const LevelCheckOptions& options, std::FILE* out);

// `--check-levels` entry: reads the checker's own options from argv
// (--assets DIR, --scene NAME (repeatable), --seeds N (seeds 1..N), --no-race).
int CheckLevelsMain(int argc, char** argv);

}  // namespace isle::app
