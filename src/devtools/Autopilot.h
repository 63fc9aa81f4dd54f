#pragma once
// Plays the game headless through the real input path, as a person would: it taps
// the start screen's tap-to-start button, steers the player's racer with pointer
// drags along a navigation path to the finish (under the road area), fetches bricks
// from a spawner when it carries too few for the next gap, takes the revive offer
// and the result screen's OK, and reports every finished level as one JSON line.
//
// It runs from an engine pre-frame hook: each frame it looks at the scene, decides,
// and writes the next input sample (pointer down/position) before the frame reads
// it. Its reactions are deliberately imperfect and seeded, and the worse the lower
// its skill: a reaction delay between re-plans, an aiming error that wanders from
// plan to plan, short lapses of attention in which it does not steer, and gaps
// judged by eye (a sloppy pilot may think a gap shorter and fetch too few bricks).
// So it wins some races and loses others, and the same seed plays the same way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devtools/GroundSampler.h"
#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Random.h"

namespace isle {

class Engine;
class GameMgr;
class Player;
class Transform;

// What the autopilot does besides reporting the finished levels.
enum class AutopilotMode {
  Drive,   // plays: feeds the input, taps the buttons
  Follow,  // a replay of its run feeds the input: it only takes the steps it takes
           // outside the input (a start without a start screen, a level given up after
           // the time limit, ...), which come again as they came, and reports
  Watch,   // someone else plays (a window, a replay of one): it only reports
};

struct AutopilotOptions {
  uint64_t seed = 1;   // seeds the autopilot's own random source
  int levels = 1;      // levels to finish before asking the engine to quit (0: never)
  float skill = 0.8f;  // 0 (sloppy) to 1 (sharp): reaction delay, aim error, brick margin
  AutopilotMode mode = AutopilotMode::Drive;
  // Simulated seconds after which a level that does not end is given up (a lost level).
  float levelTimeLimit = 300.0f;
  // Simulated seconds the report waits after the result for the robots still running.
  float rankingWait = 20.0f;
  // Receives each finished level's JSON line (default: standard output).
  std::function<void(const std::string&)> emit;
};

// One finished level, as reported.
struct AutopilotLevelResult {
  int level = 0;
  std::string scene;
  int racers = 0;
  bool win = false;
  int rank = 0;
  int coinsBefore = 0;
  int coinsAfter = 0;
  int64_t frames = 0;
  double seconds = 0;
  int revives = 0;                 // 1 when the player's racer was revived
  double secondsAfterRevive = -1;  // raced after the revive until finish or death; -1: none
  struct Entry {
    int rank;
    std::string name;
    bool player;
  };
  std::vector<Entry> ranking;
  std::string ToJson() const;
};

class Autopilot {
 public:
  explicit Autopilot(AutopilotOptions options);

  // Creates an autopilot and hooks it into the engine's frames.
  static std::shared_ptr<Autopilot> Install(Engine& engine, AutopilotOptions options);

  int levelsDone() const { return static_cast<int>(results_.size()); }
  const std::vector<AutopilotLevelResult>& results() const { return results_; }
  bool done() const { return options_.levels > 0 && levelsDone() >= options_.levels; }

  // What the autopilot is doing, for diagnostics.
  std::string DebugText() const;

  // One decision step; the pre-frame hook calls it.
  void Tick(Engine& engine);

 private:
  enum class Phase { NoLevel, Waiting, Racing, Result, Reported };
  struct Target {
    Vector3 point;
    std::vector<Vector3> corners;  // the way there, ending at point
    bool valid = false;
  };

  void BeginLevel(Engine& engine, GameMgr* mgr);
  void Drive(Engine& engine, GameMgr* mgr, Player* player);
  void Replan(Engine& engine, GameMgr* mgr, Player* player);
  // Bricks needed for the next stretch without road ahead along the path.
  int BricksForNextGap(Engine& engine, const std::vector<Vector3>& corners, Vector3 from) const;
  // A brick of a spawner that costs little detour to the finish and can be reached
  // with the bricks carried, with the way there; or none.
  Target FindBrick(Engine& engine, GameMgr* mgr, Vector3 from, Vector3 heading, int carried) const;
  // Steering toward a world point: drags the pointer by the heading error.
  void SteerToward(Engine& engine, Player* player, Vector3 point);
  // Keeps the pointer as it is (a lapse: no drag this frame).
  void HoldPointer(Engine& engine);
  // Presses and releases a button of an open screen found by its click operation.
  bool TapButton(Engine& engine, const std::string& screen, const std::string& call);
  void FinishResult(Engine& engine, GameMgr* mgr);
  void Report(Engine& engine, GameMgr* mgr);
  void GiveUp(Engine& engine, GameMgr* mgr);
  // The next input sample, when driving.
  void Feed(Engine& engine, const InputSample& s) const;
  // Steps outside the input (taps by Click, scene loads, a start or an end of the
  // race): not while watching.
  bool acts() const { return options_.mode != AutopilotMode::Watch; }

  AutopilotOptions options_;
  RandomSource random_;
  mutable GroundSampler ground_;  // road or paved brick under a point, for gap planning
  std::vector<AutopilotLevelResult> results_;

  // Per level.
  Phase phase_ = Phase::NoLevel;
  Ref<GameMgr> mgr_;
  AutopilotLevelResult current_;
  int64_t levelStartFrame_ = 0;
  int64_t resultFrame_ = 0;
  double resultTime_ = 0;
  double levelStartTime_ = 0;
  int tapCooldown_ = 0;  // frames before the next widget tap
  int reviveTaps_ = 0;
  double reviveAt_ = -1;       // game time of the revive, seconds; -1 before it
  int framesWithoutRace_ = 0;  // consecutive frames with no match controller
  int okTaps_ = 0;             // taps on the result screen's OK so far
  bool tapRelease_ = false;    // the next frame releases the pointer at tapPos_
  Vector2 tapPos_;

  // Steering.
  std::vector<Vector3> path_;  // corners of the current plan
  size_t corner_ = 0;
  float replanIn_ = 0;     // seconds until the next plan
  float aimError_ = 0;     // degrees added to the heading error until the next plan
  float lapse_ = 0;        // seconds left of a lapse of attention (no steering)
  bool fetching_ = false;  // on the way to a spawner
  Vector3 fetchPoint_;
  int fetchGoal_ = 0;     // bricks wanted before leaving the spawner
  int fetchNeed_ = 0;     // bricks the next gap takes
  float fetchTime_ = 0;   // seconds spent fetching
  float sinceGain_ = 0;   // seconds since the last brick gained while fetching
  int lastCount_ = 0;     // bricks carried at the last fetching frame
  float noFetchFor_ = 0;  // seconds before the next fetch may start
  bool pointerDown_ = false;
  float pointerX_ = 540;
  int releaseFrames_ = 0;  // frames the pointer stays up before the next press
};

}  // namespace isle
