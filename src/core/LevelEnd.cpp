/*
 * Hands out finishing places and runs the row of score blocks. OnStart numbers and hides the
 * blocks, and ShowScorePoints later switches them on by timer. A racer's place is the length of
 * rankRoles just after it is appended, so entries must never be removed during a level.
 */
#include "core/LevelEnd.h"

#include "core/GameMgr.h"
#include "platform/Log.h"
#include "platform/Reflect.h"
#include "platform/Tween.h"
#include "racers/Role.h"

namespace isle {

ISLE_COMPONENT(LevelEnd)

void LevelEnd::Reflect(FieldVisitor& v) {
  v.Field("endPoint", endPoint);
  v.Field("stands", stands);
  v.Field("scoreEnds", scoreEnds);
}

void LevelEnd::OnStart() {
  if (GameMgr* mgr = GameMgr::Instance()) {
    mgr->SetLevelEnd(this);
  } else {
    Log::Error("LevelEnd: no GameMgr in the scene");
  }
  for (size_t i = 0; i < scoreEnds.size(); ++i) {
    ScoreEnd* block = scoreEnds[i].get();
    if (!block) {
      Log::Warning("LevelEnd: score block " + std::to_string(i) + " is missing");
      continue;
    }
    block->factorIndex = static_cast<int>(i);
    block->ShowScore();
    block->gameObject()->SetActive(false);
  }
}

int LevelEnd::AddRankRole(Role* role) {
  if (!role) return -1;
  for (const Ref<Role>& r : rankRoles)
    if (r.get() == role) return -1;
  rankRoles.emplace_back(role);
  return static_cast<int>(rankRoles.size());
}

void LevelEnd::ShowScorePoints() {
  for (size_t i = 0; i < scoreEnds.size(); ++i) {
    Ref<ScoreEnd> block = scoreEnds[i];
    if (!block) continue;
    // Block 0 gets delay 0 and block 5 gets 0.5 s. The callback tests the Ref again because the
    // block may be destroyed while its timer runs.
    Tweens().DelayedCall(
        static_cast<float>(i) * ScoreRevealInterval,
        [block] {
          if (ScoreEnd* b = block.get()) b->gameObject()->SetActive(true);
        },
        Ref<Object>(block.get()));
  }
}

}  // namespace isle
