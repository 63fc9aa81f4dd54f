#pragma once
// The match controller of one level scene: decides how many racers start and
// where, creates the player's racer and the robots from their templates, runs the
// start sequence (start screen, robot creation, countdown), switches the race on,
// keeps the finishing order, pays the coins of a rank and ends the level for a
// player who is out of the race. Racers, screens, the camera and the spawners reach
// it through Instance().
//
// Creation: initialises the collection once per process, becomes Instance().
// Before the first frame: fixes the racer speeds.
// Per frame: on the first frame only, prepares the level (PrepareGame).
// Timers on the tween clock: the robot creation gaps and the countdown.
#include <optional>
#include <string>
#include <vector>

#include "core/GameConst.h"
#include "core/GameTypes.h"
#include "core/Rank.h"
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class BrickMaker;
class CameraMgr;
class GameUI;
class LevelEnd;
class LevelStart;
class Player;
class Robot;
class Role;

class GameMgr : public Behaviour {
 public:
  ISLE_TYPE(GameMgr)
  bool testShortCut = false;                       // true: the shortcuts stay untinted
  float roleVelocity = GameConst::RoleVelocity;    // base racer speed, world units per second
  float roleAccFactor = GameConst::RoleAccFactor;  // speed factor off the road while paving
  float roleAngularSpeed = 0;                      // robot turning speed, degrees per second
  Ref<LevelStart> levelStart;                      // registered by the start line
  Ref<LevelEnd> levelEnd;                          // registered by the finish area
  std::vector<Ref<BrickMaker>> brickMakers;        // every spawner appends itself
  bool permanentEffect = false;                    // the player earned props for the whole level
  int permanentLastProp = 0;                       // prop id last given by that cycle
  Ref<Player> player;                              // the player's racer
  std::vector<Ref<Robot>> robots;                  // in order of creation
  std::vector<Rank> ranks;                         // finishing records, newest first
  std::vector<Ref<Role>> roleRanks;                // all racers, the player first; re-sorted by the HUD
  GameState gameState = GameState::Wait;
  bool isOver = false;  // set once the level has ended through GameOver
  bool isWin = true;

  // Seconds of the countdown before the race starts, and how long it stays after.
  static constexpr float CountDownTime = 3.0f;
  static constexpr float CountDownLinger = 1.0f;
  // Longest gap between the creation of two robots, seconds.
  static constexpr float RobotCreateGap = 0.6f;

  // The controller of the current scene, or null.
  static GameMgr* Instance() { return _instance.get(); }

  void Reflect(FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void SetLevelStart(LevelStart* ls);
  void SetLevelEnd(LevelEnd* le);
  // Chooses the player's stand, creates the player's racer, opens the HUD and the
  // start screen, and fixes the racer count for the rest of the level. Once.
  void PrepareGame();
  // The tap on the start screen: robots one by one, then the countdown.
  void StartGame();
  // Releases every racer.
  void PlayGame();
  // Ends the level for the player without a finish; nothing once the result screen is open.
  void GameOver(bool win);
  // Shows the finish area's score blocks one after another.
  void GameSprint();

  // Racer count: min((LevelId - 1) / 2 + 4, stands), fixed when the level is prepared.
  int GetRoleNum() const;
  int GetAliveRoleCount() const;
  // Records a finish (newest first) and pays the player's coins.
  void AddRank(int rank, const std::string& name, bool isPlayer);
  // The newest record of place r, if any.
  std::optional<Rank> GetRank(int r) const;
  // The newest record of the player, if any.
  std::optional<Rank> GetPlayerRank() const;
  // Coins for a place: 60 for the first, 30 for the last, linear in between.
  int GetCoinByRank(int rank) const;

  int PlayerStandIndex() const { return _playerStandIndex; }
  bool IsPrepared() const { return _isPrepareed; }

 private:
  int ComputeRoleNum() const;
  void CreateRobot();
  void StartCountDown();
  GameObject* SpawnRacer(const std::string& path, Transform* stand) const;
  static GameUI* FindGameUI();
  // The camera rig on the scene's main camera, if any.
  static CameraMgr* FindCameraRig();

  bool _isPrepareed = false;
  int _playerStandIndex = 0;
  int _robotCreateCount = 0;
  int _roleNum = 0;  // racer count fixed at preparation; 0 before

  static inline Ref<GameMgr> _instance;
};

}  // namespace isle
