#pragma once
// The enumerations shared by the match controller, the racers, the screens and the
// services. Values are stored as 32-bit integers in fields and scene files.
#include <cstdint>

namespace isle {

// Phase of a level: before the tap, during robot creation and the countdown, racing.
enum class GameState : int32_t { Wait = 0, Start = 1, Play = 2 };

// A racer's life state.
enum class RoleState : int32_t { WAIT = 0, PLAY = 1, WAIT_REVIVE = 2, DIE = 3, END = 4, END_SPRINT = 5 };

// A racer's movement state: on road, off road paving, in the air for lack of bricks.
enum class PlayState : int32_t { RUN = 0, PAVE_ROAD = 1, JUMP = 2 };

// The ground a probe looks for.
enum class GroundType : int32_t { Road = 0, PaveBrick = 1, ShortCut = 2 };

// A robot's navigation state.
enum class RobotNavState : int32_t { WAIT = 0, AUTO = 1, FIND_BRICK = 2, SHORTCUT = 3 };

// Value of the racer model's integer animation parameter "RoleState" (no 0).
enum class CharacterState : int32_t {
  RUN_EMPTY = 1,
  RUN_BRICK = 2,
  RUN_PAVE = 3,
  JUMP = 4,
  CLOUD_UP = 5,
  CLOUD_STAND = 6,
  CLOUD_DOWN = 7,
  VICTORY = 8
};

// Video placements.
enum class AdType : int32_t {
  FullScreen = 0,
  RewardDraw = 1,
  RewardSkill = 2,
  RewardRevive = 3,
  RewardTreble = 4
};

}  // namespace isle
