#pragma once
// The level checker behind `islepavers --check-levels`: it loads every level scene in
// a fresh headless engine, validates its layout (stands, podiums, score blocks, the
// finish point, the spawners and their bricks, water, the navigation mesh from every
// stand to the finish under the road area, and the templates it names), then races it
// a few times with an idle player (no input at all: its racer runs straight on) and
// with the autopilot playing, lets a lone winner run straight on from the left edge,
// the centre and the right edge of the finish line to see which score blocks it
// reaches, and prints one table row (or one JSON line) per level. The exit code is
// nonzero when a level fails validation (a stand or podium without road under a
// racer's whole footprint among them), no robot finishes it in any of the races, a
// finished racer ends below the ground, or a straight sprint reaches no score block.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace isle {

class Engine;

struct LevelCheckOptions {
  std::string assetsDir;                                     // empty: the game's assets folder
  std::vector<std::string> scenes;                           // empty: "1" to "25"
  std::vector<uint64_t> robotSeeds{1, 2, 3};                 // races of the robots and an idle player
  std::vector<uint64_t> pilotSeeds{1, 2, 3, 4, 5, 6, 7, 8};  // races with the autopilot playing
  float raceSeconds = 110;  // simulated seconds after the countdown before a race is cut
  float pilotSkill = 0.8f;  // the autopilot's sharpness, 0 to 1
  bool races = true;        // false: validate only
  bool sprints = true;      // the three straight sprints over the score blocks
  bool json = false;        // one JSON object per level and line instead of the table
};

// What the checker found for one level.
struct LevelReport {
  std::string scene;
  int level = 0;
  bool loads = false;                 // the scene file parses and builds
  std::vector<std::string> problems;  // validation failures; empty when valid
  int racers = 0;                     // racers of the match (player included)
  double firstStopSeconds = -1;       // seconds at racing speed from the stands to the first spawner or gap
  int robotRaces = 0;                 // races of the robots and an idle player
  int robotsStarted = 0;              // robots over all those races
  int robotsFinished = 0;             // of them, robots that reached the finish
  double medianRaceTime = 0;          // seconds from the start signal to a robot's finish
  double finishSpread = -1;           // smallest first-to-last finisher gap of those races in which
                                      // at least half the field finished, s
  std::vector<int> idleRanks;         // the idle player's place per race (racers when it fell)
  int pilotRaces = 0;                 // autopilot races run
  int pilotWins = 0;                  // of them, races the autopilot won
  std::vector<int> pilotRanks;        // the autopilot's place per race (0: no result)
  int offWorld = 0;                   // finished racers that ended below the ground, all races
  int bricklessCrossings = 0;         // brickless jump chains that reached road again, all races
  int shortcuts = 0;                  // shortcut strips of the level
  int shortcutTakes = 0;              // robots that took a shortcut, all races
  int shortcutsNeverTaken = 0;        // strips no robot took in any race
  std::vector<int> sprintBlocks;      // highest block (from 1; 0: none) from left edge, centre, right edge
  int idleBestRank() const;           // best idle place; 0 without races
  int straightSprintBlocks() const;   // smallest of sprintBlocks; -1 without sprints
  bool ok() const {
    return loads && problems.empty() && (robotRaces == 0 || robotsFinished > 0) && offWorld == 0 &&
           straightSprintBlocks() != 0;
  }
};

// The layout checks of a level that is loaded in engine and has run its first frame
// (so the start line, the finish area and the spawners have set up). Returns the
// problems found, one line each.
std::vector<std::string> ValidateLoadedLevel(Engine& engine);

// Loads, validates and (unless options say otherwise) races one level scene.
LevelReport CheckLevel(const std::string& scene, const LevelCheckOptions& options);

// One line of JSON with the report's figures (the --json output).
std::string ReportJson(const LevelReport& report);

// Checks every scene of the options and writes the table to out; 0 when all pass.
int RunLevelChecks(const LevelCheckOptions& options, std::FILE* out);

// `--check-levels` entry: reads the checker's own options from argv
// (--assets DIR, --scene NAME (repeatable), --seeds N (seeds 1..N), --no-race,
// --no-sprint, --json).
// defaultAssets: the assets folder when no --assets is given (empty: the engine's default).
int CheckLevelsMain(int argc, char** argv, const std::string& defaultAssets = "");

}  // namespace isle
