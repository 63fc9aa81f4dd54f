#pragma once
// A computer-driven racer. It shares the whole racer behaviour of Role and adds a
// small navigation brain: it walks the navigation mesh to the finish with the
// shortcut areas closed, detours on a straight walk to a spawner ahead when it is low
// on bricks, and opens a free shortcut when it stands on one and carries enough
// bricks to pave it.
//
// Set-up: a random skin and brick style, the shared set-up, the agent aimed at the
// finish with the road area open and the shortcut area closed, a rival name.
// Per frame: the shared racer step first; then, in Play, the shortcut probe and by
// navState: SHORTCUT ends once back on road, FIND_BRICK walks straight to the brick,
// AUTO may start a brick search; in AUTO the shortcut decision follows.
// Contacts: the shared handling on entry; on exit the shared handling again, and a
// shortcut left without being taken is marked passed and forces AUTO.
#include <vector>

#include "platform/ComponentRegistry.h"
#include "racers/Role.h"

namespace isle {

class BrickMaker;

class Robot : public Role {
 public:
  ISLE_TYPE(Robot)
  bool isOnShortCut = false;   // this frame's shortcut-ground probe
  float checkAngle = 90;       // full opening of the brick search sector, degrees (template)
  float checkRadius = 15;      // radius of the brick search sector, world units (template)
  int minCheckBrick = 5;       // searches for bricks only while carrying at most this many (template)
  float checkRandRate = 0.1f;  // chance per frame that an eligible robot searches (template)
  float shortCutAi = 0.05f;    // chance per frame to take a free shortcut it stands on (template)
  RobotNavState navState = RobotNavState::WAIT;

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerExit(Collider& other) override;
  void OnTransmit(PortalDoor* portalDoor) override;
  void OnDie() override;

  // Stores the state; the agent walks only in AUTO and SHORTCUT.
  void SetRobotState(RobotNavState state);
  // Sets or clears bit (area mod 32) of the agent's mask; opening the shortcut area re-plans.
  void SetAreaOpen(int area, bool open);
  bool isAreaOpen(int area) const;
  // Clears the agent's path and plans a new one to the finish under the current mask.
  void AutoNavNewPath();
  // Spawners with at least 3 bricks inside the search sector, in the match controller's order.
  std::vector<BrickMaker*> FindNearestBrick();
  // Whether toTran lies closer than radius and within angle / 2 of fromTran's forward.
  static bool InArea(const Transform& fromTran, const Transform& toTran, float angle, float radius);
  // Whether the bricks carried suffice to pave that shortcut.
  bool CanWalkShortCut(GameObject* shortCut) const;
  // The per-frame shortcut decision (in AUTO).
  void UpdateCheckShortCut();
  // Debug drawing of the search sector as a mesh "RobotAiArea".
  void DrawAttackSector(const Transform& t, Vector3 center, float angle, float radius);
  void CreateMesh(const std::vector<Vector3>& vertices);

  const std::vector<Ref<GameObject>>& ShortCuts() const { return _shortCuts; }

 private:
  void WalkToBrick(float dt);
  void StartBrickSearch();
  bool InShortCuts(const GameObject* go) const;

  std::vector<Ref<GameObject>> _shortCuts;  // shortcuts taken or passed
  Ref<GameObject> _aiArea;                  // the debug sector mesh object
  Ref<GameObject> _onShortCutObj;           // the shortcut under the robot being considered
  float _onShortCutCheckTime = 0;           // seconds in AUTO on the current candidate
  Vector3 _fromPosition;                    // position when the current direct walk began
  Vector3 _toPosition;                      // the target brick of the direct walk
  float _lastDisDelta = 99999;              // horizontal distance to the target last frame
};

}  // namespace isle
