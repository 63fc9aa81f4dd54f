#pragma once
// The camera rig on the level's main camera. It places the camera in every phase of
// a level by copying or gliding to anchor objects: the player's waiting, store and
// racing views (waitPoint, storePoint, visualPoint) and a score block's view.
//
// After all per-frame updates (so it sees the racers' final poses), the first
// matching case applies:
//   store glide out / back   -> glide the position only (2/3 s); blocks every other mode
//   Play, score-block glide  -> glide position and angles to the block's view (1/3 s)
//   Play, player DIE         -> stand still
//   Play, player END         -> keep the position, turn towards the finish point
//   Play, otherwise          -> follow: copy the visualPoint's pose
//   Start, game-start glide  -> glide position and angles to the visualPoint (1 s)
//   Start, otherwise         -> follow
//   Wait                     -> stay at the waiting view
// Angles are interpolated per component, without wrap-around.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class GameMgr;
class ScoreEnd;

class CameraMgr : public Behaviour {
 public:
  ISLE_TYPE(CameraMgr)

  // Glide rates, in glide parameter per second.
  static constexpr float StoreGlideRate = 1.5f;
  static constexpr float StartGlideRate = 1.0f;
  static constexpr float ScoreGlideRate = 3.0f;
  // Turn rate towards the finish, in interpolation parameter per second.
  static constexpr float FinishTurnRate = 5.0f;

  void OnLateUpdate() override;

  // Takes the match controller and shows the player's waiting view.
  void SetGameMgr(GameMgr* gameMgr);
  // Game-start glide from the current view to the racing view.
  void MoveAway();
  // Store glide from the waiting view to the store view.
  void MoveStoreNear();
  // Store glide from where the camera is back to the waiting view.
  void MoveStoreAway();
  // Glide to a score block's view; time is kept but does not change the glide.
  void MoveScoreEnd(ScoreEnd* scoreEnd, float time);

  // The rig of the scene's main camera (the first active one), or none.
  static CameraMgr* Main();

  // Read-only views of the glide state, for the screens and tests.
  bool isStoreMove() const { return _isStoreMove; }
  bool isMoveStoreNear() const { return _moveStorNear; }
  bool isMoveStoreAway() const { return _moveStorAway; }
  bool isMoveStartGame() const { return _moveStartGame; }
  bool isMoveScoreEnd() const { return _isMoveScoreEnd; }
  float moveTime() const { return _moveTime; }
  float moveTotalTime() const { return _moveTotalTime; }
  Vector3 originalAngles() const { return _originalAngles; }

 private:
  // Returns true when the glide has completed this frame.
  bool StepGlide(float rate, bool withAngles);
  void ScoreGlide();
  void Follow();
  void TurnToFinish();

  Ref<GameMgr> _gameMgr;
  Vector3 _originalAngles;  // degrees, the waitPoint's at SetGameMgr
  Vector3 _fromPosition;
  Vector3 _toPosition;
  Vector3 _fromAngles;  // degrees
  Vector3 _toAngles;    // degrees
  bool _isStoreMove = false;
  bool _moveStorNear = false;  // NOLINT: the name the store screen knows
  bool _moveStorAway = false;
  float _moveTime = 0;       // glide parameter, 0 at the start
  float _moveTotalTime = 0;  // seconds handed to MoveScoreEnd; kept only
  bool _moveStartGame = false;
  bool _isMoveScoreEnd = false;  // set for the rest of the level once started
  bool _followSeen = false;      // _followTurn holds an anchor's turn
  Quaternion _followTurn;        // the anchor's world rotation when last followed
  Quaternion _followRotation;    // the camera's rotation from it
};

}  // namespace isle
