#pragma once
// The racer the person drives. It shares the whole racer behaviour of Role and adds
// the steering and the single revive.
//
// Set-up: the chosen skin and brick style, the shared set-up, the navigation agent
// switched off, the heading object "PlayerForward", the saved name on the label.
// Per frame:
//   1. test brick (template flag): one brick whenever none is carried;
//   2. the shared racer step (ground, props, paving, finish);
//   3. in Play: the permanent prop cycle (rewarded video), then, while racing or
//      sprinting, the speed on road, the drag steering (a drag of 1080 px turns the
//      heading 120 degrees) or the steering keys (slow at first, faster while held),
//      the turn towards the heading (6 x dt of the rest per frame) and the move forward at the agent's speed;
//      held at height 0 while paving;
//   4. the name label faces the camera (the main camera found last, looked up again
//      once it is gone, switched off or no longer tagged "MainCamera").
// Contacts: the shared handling, then "End" runs the finish.
#include <algorithm>

#include "platform/ComponentRegistry.h"
#include "racers/Role.h"

namespace isle {

class Camera;

class Player : public Role {
 public:
  ISLE_TYPE(Player)
  Ref<GameObject> visualPoint;  // camera pose behind the racer during the race (template)
  Ref<GameObject> waitPoint;    // camera pose at the start screen (template)
  Ref<GameObject> storePoint;   // camera pose while the store is open (template)
  bool testAccel = false;       // test flag: speed factor 2 on road and the move doubled
  bool testBrick = false;       // test flag: a brick whenever none is carried
  bool isRevive = false;        // true once the single revive has been used
  int scoreEndIndex = 0;        // highest score block touched during the finishing sprint

  // Degrees the heading turns per pixel of horizontal drag: 120 over 1080 px.
  static constexpr float DragDegreesPerPixel = 120.0f / 1080.0f;
  // Turn rate of the facing towards the heading, per second.
  static constexpr float TurnFactor = 6.0f;
  // Keyboard steering (arrows, A/D): the heading turns at KeySteerStartRate degrees
  // a second when a key goes down, rising to KeySteerFullRate after
  // KeySteerRampSeconds of holding it. A 0.1 s tap turns about 3 degrees.
  static constexpr float KeySteerStartRate = 20.0f;
  static constexpr float KeySteerFullRate = 150.0f;
  static constexpr float KeySteerRampSeconds = 0.6f;
  // Degrees the heading turns while a key is held for `held` seconds.
  static float KeySteerDegrees(float held);
  // Bricks given by a revive.
  static constexpr int ReviveBricks = 20;

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTransmit(PortalDoor* portalDoor) override;
  void OnDie() override;
  // The revive offer's video was watched: back on the last road spot with 20 bricks.
  void OnRevive();

  // The heading object's forward direction (the way the steering points).
  Vector3 HeadingForward() const;

 protected:
  float RoadSpeedFactor() const override { return testAccel ? 2.0f : 1.0f; }
  int ScoreEndReached() const override { return scoreEndIndex; }
  void NoteScoreEnd(int factorIndex) override { scoreEndIndex = std::max(scoreEndIndex, factorIndex); }

 private:
  void Steer(float dt);
  Camera* MainCamera();

  Vector3 _lastInputPos;      // pointer position of the previous frame of the press, pixels
  Ref<GameObject> _forward;   // the heading object "PlayerForward"; only its rotation is used
  int _keySide = 0;           // steering key held: -1 left, 1 right, 0 none
  float _keyHeldSeconds = 0;  // how long it has been held
  int _keyHeldFrames = 0;     // frames it has been held (logged on release)
  Ref<Camera> _mainCamera;    // the main camera the label faced last frame
};

}  // namespace isle
