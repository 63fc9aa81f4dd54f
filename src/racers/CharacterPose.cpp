#include "racers/CharacterPose.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/GameTypes.h"
#include "platform/Animator.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(CharacterPose)

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.1415927f;

// Rotations formed lately, by the bits of their Euler angles (16384 slots, 512 KB; the newest
// in a slot wins: racers seconds apart in the same running loop meet the same
// angles). The game steps one world at a time on one thread; a thread of its own gets
// its own table, made when it first poses.
struct RecentTurn {
  bool filled = false;
  uint32_t x = 0, y = 0, z = 0;
  Quaternion rotation;  // Quaternion::Euler of the angles, normalised as a transform stores it
};
constexpr int kRecentBits = 14;
thread_local std::unique_ptr<RecentTurn[]> g_recentTurns;

RecentTurn* RecentTurns() {
  if (!g_recentTurns) g_recentTurns = std::make_unique<RecentTurn[]>(size_t{1} << kRecentBits);
  return g_recentTurns.get();
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Quaternion::AngleAxis about a unit axis, written out: the axis is already of length
// one, so its normalising (a root and three divisions) changes nothing. The zero
// components are still products with the sine, so they carry its sign as before.
enum class Axis { X, Y, Z };
template <Axis A>
Quaternion AxisTurn(float degrees) {
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half), c = std::cos(half);
  const float zero = 0.0f;
  if constexpr (A == Axis::X) return {1.0f * s, zero * s, zero * s, c};
  if constexpr (A == Axis::Y) return {zero * s, 1.0f * s, zero * s, c};
  return {zero * s, zero * s, 1.0f * s, c};
}
}  // namespace

void CharacterPose::Pose(Part& part, float x, float y, float z) {
  if (!part.transform || part.object.weak().expired() || part.transform->gameObject()->IsDestroyed()) return;
  Transform& t = *part.transform;
  if (part.posed && SameBits(part.angles.x, x) && SameBits(part.angles.y, y) && SameBits(part.angles.z, z) &&
      SameBits(t.localRotation(), part.written))
    return;
  // Racers running in step give their limbs the same angles in a frame, and a held
  // pose repeats: the rotation of angles seen lately is looked up, not formed again.
  const uint32_t bx = std::bit_cast<uint32_t>(x), by = std::bit_cast<uint32_t>(y),
                 bz = std::bit_cast<uint32_t>(z);
  RecentTurn& recent =
      RecentTurns()[(bx * 0x9E3779B1u ^ by * 0x85EBCA77u ^ bz * 0xC2B2AE3Du) >> (32 - kRecentBits)];
  if (!(recent.filled && recent.x == bx && recent.y == by && recent.z == bz)) {
    // The product Quaternion::Euler forms: about y, then x, then z; of the part's
    // last turns only those whose angle changed are computed anew.
    const bool turned = part.turned;
    if (!turned || !SameBits(part.turnAngles.y, y)) part.turnY = AxisTurn<Axis::Y>(y);
    if (!turned || !SameBits(part.turnAngles.x, x)) part.turnX = AxisTurn<Axis::X>(x);
    if (!turned || !SameBits(part.turnAngles.z, z)) part.turnZ = AxisTurn<Axis::Z>(z);
    part.turned = true;
    part.turnAngles = Vector3(x, y, z);
    recent = {true, bx, by, bz, (part.turnY * part.turnX * part.turnZ).normalized()};
  }
  t.setNormalizedLocalRotation(recent.rotation);
  part.posed = true;
  part.angles = Vector3(x, y, z);
  part.written = recent.rotation;
}

void CharacterPose::Reflect(FieldVisitor& v) {
  v.Field("stride", stride);
  v.Field("bounce", bounce);
}

void CharacterPose::OnStart() {
  _animator = GetComponent<Animator>();
  Transform* t = transform();
  auto find = [t](Part& part, const char* name) {
    part = Part();
    Transform* c = t->Find(name);
    if (!c) return;
    part.object = c->gameObject();
    part.transform = c;
  };
  find(_armL, "ArmL");
  find(_armR, "ArmR");
  find(_legL, "LegL");
  find(_legR, "LegR");
  find(_head, "Head");
  _basePosition = t->localPosition();
}

void CharacterPose::OnLateUpdate() {
  if (!_animator) return;
  static const std::string kRoleState = "RoleState";
  if (_roleStateAt < 0) _roleStateAt = _animator->ParameterIndex(kRoleState);
  ApplyPose(_animator->GetInteger(_roleStateAt), _animator->stateTime());
}

void CharacterPose::ApplyPose(int state, float t) {
  float lift = 0;  // height of the whole figure above its base, units
  switch (static_cast<CharacterState>(state)) {
    case CharacterState::RUN_EMPTY: {
      const float s = std::sin(t / 0.6f * kTwoPi);
      Pose(_legL, stride * s, 0, 0);
      Pose(_legR, -stride * s, 0, 0);
      Pose(_armL, -30 * s, 0, -8);
      Pose(_armR, 30 * s, 0, 8);
      Pose(_head, 0, 0, 0);
      lift = bounce * std::fabs(std::cos(t / 0.6f * kTwoPi));
      break;
    }
    case CharacterState::RUN_BRICK: {
      // Hands back under the basket, shorter steps under the load.
      const float s = std::sin(t / 0.6f * kTwoPi);
      Pose(_legL, 0.8f * stride * s, 0, 0);
      Pose(_legR, -0.8f * stride * s, 0, 0);
      Pose(_armL, 45 + 5 * s, 0, -15);
      Pose(_armR, 45 - 5 * s, 0, 15);
      Pose(_head, 8, 0, 0);
      lift = 0.6f * bounce * std::fabs(std::cos(t / 0.6f * kTwoPi));
      break;
    }
    case CharacterState::RUN_PAVE: {
      // Leaning on, arms reaching forward and down as if laying the next brick.
      const float s = std::sin(t / 0.45f * kTwoPi);
      Pose(_legL, 1.2f * stride * s, 0, 0);
      Pose(_legR, -1.2f * stride * s, 0, 0);
      Pose(_armL, -70 + 15 * s, 0, -5);
      Pose(_armR, -70 - 15 * s, 0, 5);
      Pose(_head, 15, 0, 0);
      lift = bounce * std::fabs(std::cos(t / 0.45f * kTwoPi));
      break;
    }
    case CharacterState::JUMP: {
      // Knees tucked, arms thrown up, a hop over the clip.
      const float k = Clamp01(t / 0.8f);
      Pose(_legL, -55, 0, 0);
      Pose(_legR, -40, 0, 0);
      Pose(_armL, -165, 0, -25);
      Pose(_armR, -165, 0, 25);
      Pose(_head, -10, 0, 0);
      lift = 0.35f * std::sin(kPi * k);
      break;
    }
    case CharacterState::CLOUD_UP: {
      const float k = Clamp01(t / 0.5f);
      Pose(_legL, -20 * k, 0, 0);
      Pose(_legR, -20 * k, 0, 0);
      Pose(_armL, 0, 0, -75 * k);
      Pose(_armR, 0, 0, 75 * k);
      Pose(_head, -10 * k, 0, 0);
      lift = 0.35f * k;
      break;
    }
    case CharacterState::CLOUD_STAND: {
      // Riding the cloud: arms spread like wings, a slow float.
      const float s = std::sin(t / 1.0f * kTwoPi);
      Pose(_legL, -15, 0, -5);
      Pose(_legR, -15, 0, 5);
      Pose(_armL, 10 * s, 0, -85);
      Pose(_armR, -10 * s, 0, 85);
      Pose(_head, -12, 0, 6 * s);
      lift = 0.35f + 0.05f * s;
      break;
    }
    case CharacterState::CLOUD_DOWN: {
      const float k = Clamp01(t / 0.5f);
      Pose(_legL, -45 * std::sin(kPi * k), 0, 0);
      Pose(_legR, -45 * std::sin(kPi * k), 0, 0);
      Pose(_armL, -40 * k, 0, -75 * (1 - k));
      Pose(_armR, -40 * k, 0, 75 * (1 - k));
      Pose(_head, 10 * k, 0, 0);
      lift = 0.35f * (1 - k);
      break;
    }
    case CharacterState::VICTORY: {
      // Arms up in a V, hopping on the spot, head turning to the crowd.
      const float s = std::sin(t / 1.2f * kTwoPi);
      Pose(_legL, 0, 0, -6);
      Pose(_legR, 0, 0, 6);
      Pose(_armL, 0, 0, -150 - 10 * s);
      Pose(_armR, 0, 0, 150 + 10 * s);
      Pose(_head, -15, 25 * s, 0);
      lift = 0.25f * std::fabs(std::sin(t / 0.6f * kPi));
      break;
    }
    default:
      Pose(_legL, 0, 0, 0);
      Pose(_legR, 0, 0, 0);
      Pose(_armL, 0, 0, 0);
      Pose(_armR, 0, 0, 0);
      Pose(_head, 0, 0, 0);
      break;
  }
  // The same height again would only mark the figure as moved.
  Transform* self = transform();
  const Vector3 at = _basePosition + Vector3(0, lift, 0), now = self->localPosition();
  if (!(SameBits(at.x, now.x) && SameBits(at.y, now.y) && SameBits(at.z, now.z))) self->setLocalPosition(at);
}

}  // namespace isle
