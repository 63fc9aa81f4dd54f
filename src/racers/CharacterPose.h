#pragma once
// Poses a skin's limbs from its animator's state, so the eight presentation states
// read differently on screen: a run with swinging arms (empty), a run holding the
// basket straps (carrying bricks), a leaning run with arms forward (paving), a tucked
// jump, rising onto the cloud, riding it with arms spread, stepping down, and a
// hopping victory with raised arms.
//
// It sits next to the model's Animator and looks for the parts by name among the
// object's direct children: "ArmL", "ArmR" (pivots at the shoulders), "LegL", "LegR"
// (pivots at the hips), "Head"; missing parts are skipped. The object itself bobs.
//
// After all per-frame updates (so the state set this frame shows at once): reads
// "RoleState" and the clip time, and sets the parts' local rotations and the
// object's height. Looks only: nothing in the game reads the pose.
//
// A part whose angles did not change since it was last posed (and whose rotation
// nobody else set since) is left alone; a rotation formed lately for the same angles
// (another racer in step, a held pose) is reused, and of the three axis turns of a
// changed part only those whose angle changed are computed anew. The rotation
// written is exactly Quaternion::Euler of the angles.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class Animator;

class CharacterPose : public Behaviour {
 public:
  ISLE_TYPE(CharacterPose)
  float stride = 35;     // leg swing while running, degrees either way
  float bounce = 0.06f;  // height of the running bob, units

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnLateUpdate() override;

  // The pose of state at clip time t (seconds), applied to the parts.
  void ApplyPose(int state, float t);

 private:
  // One posed part and what it was last given.
  struct Part {
    Ref<GameObject> object;
    // The part's transform, used while object's target lives (checked without taking
    // a share of it, as a Ref's get does on every call).
    Transform* transform = nullptr;
    bool posed = false;
    Vector3 angles;  // Euler angles last applied, degrees
    bool turned = false;
    Vector3 turnAngles;              // the angles of the axis turns below
    Quaternion turnY, turnX, turnZ;  // the axis turns of turnAngles
    Quaternion written;              // the local rotation as stored after the last pose
  };
  static void Pose(Part& part, float x, float y, float z);

  Ref<Animator> _animator;
  int _roleStateAt = -1;  // where _animator keeps RoleState, once it has it
  Part _armL, _armR, _legL, _legR, _head;
  Vector3 _basePosition;  // the object's local position before any bob
};

}  // namespace isle
