// The limb poses: a figure posed frame after frame ends up with exactly the rotations
// of a figure posed once at the same state and time, those rotations are
// Quaternion::Euler of the pose's angles, and a pose that changes nothing leaves the
// parts untouched while a part turned by other code is set back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "platform/World.h"
#include "racers/CharacterPose.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

const char* const kParts[] = {"ArmL", "ArmR", "LegL", "LegR", "Head"};

struct Figure {
  GameObject* body = nullptr;
  CharacterPose* pose = nullptr;
  Transform* part(const char* name) const { return body->transform().Find(name); }
};

Figure MakeFigure(TestEngine& te) {
  Figure f;
  f.body = te->world().CreateObject("Body");
  for (const char* n : kParts) te->world().CreateObject(n, &f.body->transform());
  f.pose = f.body->AddComponent<CharacterPose>();
  te->world().RunStarts();  // finds the parts
  return f;
}

TEST(CharacterPose, PosedFrameAfterFrameMatchesAFreshPoseBitForBit) {
  TestEngine te;
  Figure running = MakeFigure(te);
  // Every state, with runs of frames in one state, repeated times and switches back.
  struct Step {
    CharacterState state;
    float t;
  };
  std::vector<Step> steps;
  const CharacterState states[] = {
      CharacterState::RUN_EMPTY,  CharacterState::RUN_BRICK, CharacterState::RUN_PAVE,
      CharacterState::JUMP,       CharacterState::CLOUD_UP,  CharacterState::CLOUD_STAND,
      CharacterState::CLOUD_DOWN, CharacterState::VICTORY,   CharacterState::RUN_EMPTY};
  for (CharacterState s : states)
    for (int k = 0; k < 5; ++k) steps.push_back({s, k < 2 ? 0.0f : 0.07f * k});  // t 0 twice: nothing changes
  steps.push_back({static_cast<CharacterState>(99), 0.3f});                      // unknown: the rest pose
  steps.push_back({CharacterState::VICTORY, 0.55f});

  for (size_t i = 0; i < steps.size(); ++i) {
    running.pose->ApplyPose(static_cast<int>(steps[i].state), steps[i].t);
    Figure fresh = MakeFigure(te);
    fresh.pose->ApplyPose(static_cast<int>(steps[i].state), steps[i].t);
    for (const char* n : kParts) {
      const Quaternion a = running.part(n)->localRotation(), b = fresh.part(n)->localRotation();
      EXPECT_TRUE(SameBits(a, b)) << "step " << i << " part " << n << ": " << a.x << " " << a.y << " " << a.z
                                  << " " << a.w << " vs " << b.x << " " << b.y << " " << b.z << " " << b.w;
    }
    EXPECT_EQ(running.body->transform().localPosition(), fresh.body->transform().localPosition())
        << "step " << i;
  }

  // The tucked jump holds fixed angles: they are Euler's rotations exactly.
  running.pose->ApplyPose(static_cast<int>(CharacterState::JUMP), 0.2f);
  EXPECT_TRUE(SameBits(running.part("LegL")->localRotation(), Quaternion::Euler(-55, 0, 0).normalized()));
  EXPECT_TRUE(SameBits(running.part("ArmR")->localRotation(), Quaternion::Euler(-165, 0, 25).normalized()));
  EXPECT_TRUE(SameBits(running.part("Head")->localRotation(), Quaternion::Euler(-10, 0, 0).normalized()));
}

TEST(CharacterPose, UnchangedPoseLeavesPartsAloneAndOtherTurnsAreSetBack) {
  TestEngine te;
  Figure f = MakeFigure(te);
  const int jump = static_cast<int>(CharacterState::JUMP), rest = 99;
  f.pose->ApplyPose(jump, 0.1f);
  Transform* leg = f.part("LegL");
  const Quaternion posed = leg->localRotation();
  const unsigned long long stamp = leg->WorldChangeStamp();
  f.pose->ApplyPose(jump, 0.2f);  // the legs' angles do not move within the jump (the body hops)
  EXPECT_TRUE(SameBits(leg->localRotation(), posed));

  leg->setLocalRotation(Quaternion::Euler(0, 90, 0));  // something else turns the leg
  f.pose->ApplyPose(jump, 0.3f);
  EXPECT_TRUE(SameBits(leg->localRotation(), posed));

  // The rest pose twice: neither the parts nor the figure are marked as moved again.
  f.pose->ApplyPose(rest, 0.0f);
  const unsigned long long before = Transform::LatestStamp();
  f.pose->ApplyPose(rest, 0.5f);
  EXPECT_EQ(Transform::LatestStamp(), before);
  EXPECT_GT(leg->WorldChangeStamp(), stamp);

  // A part removed (a skin change) is skipped.
  te->world().Destroy(f.part("ArmL")->gameObject());
  te->world().FlushDestroyed();
  f.pose->ApplyPose(static_cast<int>(CharacterState::RUN_EMPTY), 0.1f);
  EXPECT_EQ(f.part("ArmL"), nullptr);
}

}  // namespace
}  // namespace isle::test
