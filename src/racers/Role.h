#pragma once
// The behaviour shared by every racer: the player's racer and the robots.
//
// It holds the racer's life and movement state, its props, its brick stack in the
// basket on the model's back and its finishing data. The subclass set-up shows the
// skin and then runs RoleSetup; the subclass per-frame step runs RoleUpdate.
//
// Per frame (RoleUpdate), while the game is in Play:
//   1. probes road and paved ground under the racer (isOnRoad, isOnPaveBrick);
//   2. ages the props (shoes, cloud, extra-brick buff) and the hurt protection;
//   3. runs the play-state machine: RUN on road, PAVE_ROAD off it (one brick laid
//      every 0.08 s unless standing on a paved brick), JUMP when out of bricks;
//   4. remembers the last road position (the revive point).
// In every game state: the distance to the finish point, and the finish run within 1.
//
// Contacts: a trigger entered dispatches on its tag (bricks, portal doors, the three
// pickups, water, score blocks); a collision with the ball hazard throws bricks off.
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "platform/Material.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class CapsuleCollider;
class Character;
class Collider;
class NavMeshAgent;
class ParticleEffect;
class PortalDoor;
class Rigidbody;

class Role : public Behaviour {
 public:
  bool isOnRoad = false;                 // this frame's road probe
  bool isOnPaveBrick = false;            // this frame's paved-brick probe
  Ref<GameObject> nameCanvas;            // name label above the racer, faces the camera (template)
  Ref<GameObject> nameTxt;               // object carrying the label text (template)
  Ref<NavMeshAgent> navMeshAgent;        // the racer's navigation agent (template)
  Ref<ParticleEffect> particleFlame;     // speed-shoes effect (template)
  Ref<GameObject> cloud;                 // cloud model under the racer (template)
  Ref<ParticleEffect> particleAddBrick;  // extra-brick effect (template)
  float jumpForce = 0;                   // upward force of a jump, newtons (template)
  std::vector<std::string> blockMats;    // material name per brick style (template, 24)
  int brickIndex = 0;                    // brick style of this racer's bricks
  std::string roleName;                  // display name

  bool isPropAccel = false;     // speed shoes active
  float accelTime = 0;          // seconds the shoes have been active
  float accelTotalTime = 0;     // seconds the shoes last
  float accelFactor = 1;        // speed factor of the shoes; 1 without shoes
  bool isPropNoBrick = false;   // cloud active: flies, lays no bricks
  float noBrickTime = 0;        // seconds the cloud has been active
  float noBrickTotalTime = 0;   // seconds the cloud lasts
  bool isPropAddBrick = false;  // extra-brick buff active
  float addBrickTime = 0;       // seconds the buff has been active
  float addBrickTotalTime = 0;  // seconds the buff lasts

  RoleState roleState = RoleState::WAIT;
  PlayState playState = PlayState::RUN;
  float disEnd = 0;  // world units from the racer to the finish point
  int score = 0;     // bricks gained in this level
  int rank = -1;     // finishing place from 1; -1 until finished
  bool isAlive = false;
  Ref<Character> character;  // the current visual model

  // Seconds between two paving decisions.
  static constexpr float PaveInterval = 0.08f;
  // Seconds a hurt protects the racer from the next one.
  static constexpr float HurtProtectTime = 0.5f;

  void Reflect(FieldVisitor& v) override;

  // A portal door was entered.
  virtual void OnTransmit(PortalDoor* portalDoor) = 0;
  // The racer touched the water.
  virtual void OnDie() = 0;

  void OnTriggerEnter(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;

  // Ground probe: colliders of the ground type's layers under the racer's capsule
  // at p (four points raidus around p when raidus is not 0). Objects tagged as the
  // ground type are appended to onObjects when it is given.
  bool IsOnGround(Vector3 p, float raidus, GroundType groundType, std::vector<GameObject*>* onObjects);
  // Standing on top of ground of the type: the probe at p finds a collider whose top
  // is at most OnTopTolerance above p (the racer's feet). A racer touching an island's
  // side wall below its top, sinking or falling beside it, is not on top of it.
  // top, when given, receives the highest such top (world height).
  bool IsOnTopOf(Vector3 p, GroundType groundType, float* top = nullptr);
  // How far the feet may sit below a top and still stand on it, world units: a racer
  // coming down on a road or brick sinks into it by up to about this for a frame or
  // two before the contact pushes it out.
  static constexpr float OnTopTolerance = 0.1f;
  // Agent speed = roleVelocity x speed; the model's animation speed = speed.
  void SetSpeed(float speed);
  // Where a racer runs, for its speed factor.
  enum class SpeedCase { Road, Paving, ShortCut };
  // The one place that decides the speed factor: on road 1 (or the racer's own
  // road factor), off the road while paving the match controller's roleAccFactor,
  // on a shortcut 1.5 times that; the speed shoes multiply each by their factor.
  float SpeedFactor(SpeedCase where) const;
  // The match controller's base speed (world units per second), or the default.
  static float Velocity();
  // The match controller's factor off the road, or the default.
  static float AccFactor();
  // One brick into the basket (two with the extra-brick buff, half of the time).
  void AddBrick();
  // The carried bricks, bottom of the stack first.
  const std::vector<Ref<GameObject>>& GetBricks() const { return _bricks; }
  int BrickCount() const { return static_cast<int>(_bricks.size()); }

  // Starts or extends a prop (GameConst prop ids).
  void UseProp(int propId, float duration, float param = 0);
  // The racer reached the finish: ranked, then to its podium stand or the sprint.
  void RunToEndStand();
  // End of the first player's sprint over the score blocks.
  void GamePlayerEnd();
  // Replaces the racer's model with skin `skin` (0 to 23).
  void ShowSkin(int skin);

  // Stops the shoes and extra-brick effects (the racer waits on its stand).
  void StopParticles();
  // True when this racer is the match controller's player.
  bool IsPlayerRole() const;
  bool IsHurtProtected() const { return _forbidHurt; }
  // Local basket position of brick number n with a basket of W x H.
  static Vector3 BasketSlot(int n, int W, int H);
  // Bricks a hurt throws off with n carried: min(n, max(5, ceil(n x 0.3))).
  static int HurtCount(int n);

 protected:
  // Shared set-up, run by the subclass set-up after the skin is shown.
  void RoleSetup();
  // Shared per-frame step, run by the subclass per-frame step.
  void RoleUpdate();
  // Shared trigger handling by tag.
  void RoleTriggerEnter(Collider& other);
  Vector3 GetLastRoadPosition() const { return _lastRoadPosition; }
  Rigidbody* body() const;
  // Hooks for what only some racers have. The factor on road without shoes (1).
  virtual float RoadSpeedFactor() const { return 1.0f; }
  // The finishing sprint over the score blocks: the highest block reached (-1 for
  // a racer without a sprint), and a block touched.
  virtual int ScoreEndReached() const { return -1; }
  virtual void NoteScoreEnd(int /*factorIndex*/) {}

  std::vector<Ref<GameObject>> _bricks;  // carried bricks, top of the stack last
  Vector3 _lastRoadPosition;             // position in the last frame on top of road, on its surface
  // The racer probes the shortcut ground where it stands right after the road and
  // bricks (a robot): the probe of those finds that answer in the same pass.
  bool _probesShortCut = false;

 private:
  void TriggerHurt();
  void UpdateProps(float dt);
  void PaveBrick();
  void Jump();
  // The racer went into the water: the sprinting player's sprint ends, a finished
  // player stays finished, any other racer dies.
  void FellIntoWater();
  // Deeper than this (metres) a racer is below the water and every ground; beyond
  // the water's extent nothing else catches it.
  static constexpr float BelowWorldDepth = -20.0f;
  // Moving up faster than RisingSpeed (just after a jump's push).
  bool Rising() const;
  static constexpr float RisingSpeed = 0.5f;  // metres per second
  void CollectBrick(GameObject* brick);
  void ShowAnimator(CharacterState state);
  Transform* BasketTransform() const;

  // The finish point's world position, formed again when it or a parent moved.
  Vector3 FinishPointPosition(Transform& point);

  bool _forbidHurt = false;           // hurt protection on
  float _forbidHurtTimeCount = 0;     // seconds the protection has lasted
  float _lastBrickPaveTime = 999999;  // seconds since the last paving decision
  Ref<CapsuleCollider> _capsuleCollider;
  const Transform* _finishPoint = nullptr;  // the finish point _finishAt was formed for
  unsigned long long _finishStamp = 0;      // its WorldChangeStamp then
  Vector3 _finishLocal;                     // its local position then
  Vector3 _finishAt;                        // its world position then
  float _capsuleRadius = 0;                 // probe capsule radius, world units
  float _overLapCapsuleOffset = 0;          // probe reach below the capsule, world units

  // The colliders the probe capsule at q overlaps for a ground type; false for a type
  // without a mask. A repeated probe within a frame (the robots' shortcut check, the
  // player's steering) is answered by the physics world's own query cache.
  bool ProbeAt(Vector3 q, GroundType groundType, std::vector<Collider*>& hits);
  // The same for a layer mask already looked up.
  void ProbeMask(Vector3 q, unsigned mask, std::vector<Collider*>& hits);
  // The ends of the probe capsule at q (the centres of its caps).
  void ProbeEnds(Vector3 q, Vector3* bottom, Vector3* top);
  // Whether one of hits (the probe's at p) has its top at most OnTopTolerance above p;
  // top, when given, receives the highest such top.
  static bool OnTop(Vector3 p, const std::vector<Collider*>& hits, float* top);
  // IsOnTopOf for the road (with its top) and for bricks at p, from one probe.
  void StandingOn(Vector3 p, bool* onRoad, float* roadTop, bool* onPave);
  // The probes' lists, kept to reuse their storage.
  std::vector<Collider*> _probeHits, _paveHits;
  // The last probe's spot, pose and sizes, and the ends they gave (see ProbeEnds).
  struct ProbePlace {
    bool valid = false;
    Vector3 q;
    Quaternion rotation;
    float height = 0, radius = 0, offset = 0;
    Vector3 bottom, top;
  };
  ProbePlace _probePlace;
};

}  // namespace isle
