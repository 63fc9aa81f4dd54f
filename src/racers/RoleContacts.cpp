// The second half of Role: what happens when a racer touches something (bricks,
// portal doors, pickups, water, score blocks, the ball hazard), the timed props,
// the finish run with the winner's sprint, and the skin.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameConst.h"
#include "core/GameMgr.h"
#include "core/LevelEnd.h"
#include "core/PlayerSaver.h"
#include "core/SaturatingAdd.h"
#include "core/ScoreEnd.h"
#include "course/BrickBuff.h"
#include "course/BrickMaker.h"
#include "course/Cloud.h"
#include "course/PortalDoor.h"
#include "course/Shoes.h"
#include "platform/Animator.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Rigidbody.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "racers/Character.h"
#include "racers/Player.h"
#include "racers/Role.h"
#include "racers/RoleFeedback.h"

namespace isle {

using GameSaveData::PlayerSaver;

// ---------------------------------------------------------------- contacts

void Role::OnTriggerEnter(Collider& other) { RoleTriggerEnter(other); }

// The branches test the tag first and then the component, so an object with a pickup's tag but no
// matching component gives no prop and stays in the scene. A tag not listed here is ignored.
void Role::RoleTriggerEnter(Collider& other) {
  GameObject* go = other.gameObject();
  const std::string& tag = go->tag;
  if (tag == "Brick") {
    CollectBrick(go);
  } else if (tag == "PortalDoor") {
    // The touched collider belongs to a child of the door, so the PortalDoor is looked up on the
    // parent. Without one the touch has no effect.
    Transform* parent = go->transform().parent();
    PortalDoor* door = parent ? parent->gameObject()->GetComponent<PortalDoor>() : nullptr;
    if (door) OnTransmit(door);
  } else if (tag == "PropCloud") {
    if (Cloud* c = go->GetComponent<Cloud>()) {
      // The duration is read from the pickup's component, so the prop is started before the pickup
      // is destroyed. Robots take pickups too; only the effect is kept for the player.
      UseProp(GameConst::PropCloud, c->duration, 0);
      if (IsPlayerRole()) RoleFeedback::PropTaken(*this, GameConst::PropCloud);
      scene::Destroy(go);
    }
  } else if (tag == "PropShoes") {
    if (Shoes* s = go->GetComponent<Shoes>()) {
      // The two accelTime fields differ: the pickup's is how long the shoes last and ends up in
      // accelTotalTime, while the racer's own counts the seconds already used.
      UseProp(GameConst::PropShoes, s->accelTime, s->accelFactor);
      if (IsPlayerRole()) RoleFeedback::PropTaken(*this, GameConst::PropShoes);
      scene::Destroy(go);
    }
  } else if (tag == "PropBrickBuff") {
    if (BrickBuff* b = go->GetComponent<BrickBuff>()) {
      UseProp(GameConst::PropBrickBuff, b->duration, 0);
      if (IsPlayerRole()) RoleFeedback::PropTaken(*this, GameConst::PropBrickBuff);
      scene::Destroy(go);
    }
  } else if (tag == "Hell") {
    // The splash is placed at the racer's present position on the top of the water's bounds, so it
    // comes before FellIntoWater changes the racer's state. A player already finished gets no
    // splash, matching the branch there that does nothing.
    if (!(IsPlayerRole() && roleState == RoleState::END)) RoleFeedback::Splash(*this, other.bounds().max.y);
    FellIntoWater();
  } else if (tag == "EndScore") {
    if (!IsPlayerRole()) return;
    ScoreEnd* sb = go->GetComponent<ScoreEnd>();
    if (!sb) return;
    // The block is noted before ScoreEndReached is asked below, so that the block just touched
    // already counts.
    NoteScoreEnd(sb->factorIndex);
    RoleFeedback::ScoreBlockReached(sb);
    GameMgr* mgr = GameMgr::Instance();
    LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
    const int blocks = end ? static_cast<int>(end->scoreEnds.size()) : 0;
    // Block indices start at 0: with 10 blocks, reaching index 9 gives 9 + 1 >= 10 and ends the
    // sprint on the last block. Without a LevelEnd the count is 0 and the first block touched ends
    // it.
    if (ScoreEndReached() + 1 >= blocks) GamePlayerEnd();
  }
}

void Role::FellIntoWater() {
  const bool isPlayer = IsPlayerRole();
  if (isPlayer && roleState == RoleState::END_SPRINT) {
    // Falling in during the sprint is a normal end: GamePlayerEnd still pays for the highest block
    // reached. It also sets END, so a further water contact lands in the branch below.
    GamePlayerEnd();
  } else if (isPlayer && roleState == RoleState::END) {
    // A finished player may fall off its stand; it stays finished.
  } else {
    OnDie();
  }
}

void Role::OnCollisionEnter(const Collision& collision) {
  if (collision.tag == "PropBall") TriggerHurt();
}

void Role::CollectBrick(GameObject* brick) {
  // The spot is read before the maker is handed the brick, so the pickup effect plays where the
  // brick lay whatever CollBrick does with it.
  const Vector3 at = brick->transform().position();
  Transform* parent = brick->transform().parent();
  BrickMaker* maker = parent ? parent->gameObject()->GetComponent<BrickMaker>() : nullptr;
  if (!maker) {
    Log::Error("BrickMaker is NULL");
  } else {
    maker->CollBrick(brick);
  }
  // The racer gains its brick even when no maker was found; that case only adds an error line.
  AddBrick();
  if (IsPlayerRole()) {
    RoleFeedback::Vibrate();
    RoleFeedback::ShowScore();
    RoleFeedback::PlayGetBrick();
    RoleFeedback::BrickTaken(*this, at);
  }
}

int Role::HurtCount(int n) {
  if (n <= 0) return 0;
  // Worked through: 3 bricks lose all 3, since the minimum of 5 is capped by n; 10 lose 5; 18 give
  // ceil(5.4) = 6, the first range where the share outweighs the minimum.
  const int third = static_cast<int>(std::ceil(static_cast<float>(n) * 0.3f));
  return std::min(n, std::max(5, third));
}

void Role::TriggerHurt() {
  // One ball can report several collisions in a row. The flag lets the first one through and drops
  // the rest until the protection runs out.
  if (_forbidHurt) return;
  _forbidHurt = true;
  _forbidHurtTimeCount = 0;
  const int m = HurtCount(static_cast<int>(_bricks.size()));
  for (int i = 0; i < m && !_bricks.empty(); ++i) {
    // Bricks leave from the back of the list, the top of the stack, so those that remain keep
    // their basket slots. An entry whose object is gone is removed as well and counts towards m.
    GameObject* brick = _bricks.back().get();
    _bricks.pop_back();
    if (!brick) continue;
    brick->AddComponent<MeshCollider>();
    // Detaching keeps the world pose, so the brick starts its fall from where it sat in the basket
    // instead of jumping to its local coordinates.
    brick->transform().SetParent(nullptr, true);
    // RoleTriggerEnter has no branch for this tag, so a thrown-off brick cannot be collected again
    // as a "Brick".
    brick->tag = "DiscardBrick";
    Rigidbody* rb = brick->AddComponent<Rigidbody>();
    const float r1 = Random::Value();
    const float r2 = Random::Value();
    const float r3 = Random::Value();
    rb->AddForce(Vector3(r1 * 50, r2 * 10, r3 * 50));
  }
  if (IsPlayerRole()) {
    RoleFeedback::Vibrate();
    RoleFeedback::PlayForbid();
    RoleFeedback::Hurt(*this);
  }
}

// ---------------------------------------------------------------- props

void Role::UseProp(int propId, float duration, float param) {
  switch (propId) {
    case GameConst::PropCloud:
      if (isPropNoBrick) {
        // A second cloud lengthens the running one and leaves the elapsed time alone: 5 s more at
        // 3 s into a 5 s cloud makes the total 10 s, with 7 s left. Shoes and the brick buff
        // extend the same way.
        noBrickTotalTime += duration;
      } else {
        noBrickTime = 0;
        isPropNoBrick = true;
        noBrickTotalTime = duration;
      }
      // The racer flies while the cloud lasts; UpdateProps switches gravity on again when it
      // expires.
      if (Rigidbody* rb = body()) rb->useGravity = false;
      if (character) {
        // A racer already rising or standing on a cloud keeps its pose, so an extension does not
        // replay the climb.
        const int s = character->GetAnimatorState();
        if (s != static_cast<int>(CharacterState::CLOUD_UP) &&
            s != static_cast<int>(CharacterState::CLOUD_STAND))
          ShowAnimator(CharacterState::CLOUD_UP);
      }
      break;
    case GameConst::PropShoes:
      if (isPropAccel) {
        accelTotalTime += duration;
        // The stronger pair wins for the whole extended time: 1.5 followed by 1.2 stays at 1.5.
        accelFactor = std::max(accelFactor, param);
      } else {
        accelTime = 0;
        isPropAccel = true;
        accelTotalTime = duration;
        accelFactor = param;
      }
      if (particleFlame) particleFlame->Play();
      break;
    case GameConst::PropBrickBuff:
      if (isPropAddBrick) {
        addBrickTotalTime += duration;
      } else {
        addBrickTime = 0;
        isPropAddBrick = true;
        addBrickTotalTime = duration;
      }
      if (particleAddBrick) particleAddBrick->Play();
      break;
    default:
      break;
  }
}

// Each prop runs on its own clock and ends once the elapsed time passes the total. Ending puts its
// fields back to their idle values, so the next UseProp starts afresh instead of extending.
void Role::UpdateProps(float dt) {
  if (isPropAccel) {
    accelTime += dt;
    if (accelTime > accelTotalTime) {
      isPropAccel = false;
      accelTime = 0;
      accelTotalTime = 0;
      // The factor must return to 1, the value that leaves the speed unchanged.
      accelFactor = 1;
      if (particleFlame) particleFlame->Stop();
    }
  }
  if (isPropNoBrick) {
    noBrickTime += dt;
    if (noBrickTime > noBrickTotalTime) {
      isPropNoBrick = false;
      noBrickTime = 0;
      noBrickTotalTime = 0;
      if (Rigidbody* rb = body()) rb->useGravity = true;
      ShowAnimator(CharacterState::CLOUD_DOWN);
    }
  }
  if (isPropAddBrick) {
    addBrickTime += dt;
    if (addBrickTime > addBrickTotalTime) {
      isPropAddBrick = false;
      addBrickTime = 0;
      addBrickTotalTime = 0;
      if (particleAddBrick) particleAddBrick->Stop();
    }
  }
}

// ---------------------------------------------------------------- finish

void Role::RunToEndStand() {
  // A racer that has finished or is sprinting may still be near the finish point, so repeated
  // calls have to stop here before anything is ranked or paid.
  if (roleState == RoleState::END || roleState == RoleState::END_SPRINT) return;
  GameMgr* mgr = GameMgr::Instance();
  LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
  if (!mgr || !end) return;
  // The rank is claimed before any state changes; a negative answer leaves the racer, the coins
  // and the level id untouched.
  const int r = end->AddRankRole(this);
  if (r < 0) return;  // already ranked
  rank = r;
  Log::Info("Role 结束 Rank:" + std::to_string(rank));
  const bool isPlayer = IsPlayerRole();
  {
    // The player's finish is one commit: the rank's coins and the level's advance.
    GameSaveData::SaveTransaction levelEnd;
    mgr->AddRank(rank, roleName, isPlayer);
    // From here on the saved level id names the next level. That is why the balance screen is
    // given GetLevelId() - 1: finishing level 7 stores 8 and reports 7.
    if (isPlayer) PlayerSaver::SetLevelId(SaturatingAdd(PlayerSaver::GetLevelId(), 1));
  }

  // Only a player in first place sprints. A player in any other place goes to a podium stand just
  // as the robots do.
  if (isPlayer && rank == 1) {
    roleState = RoleState::END_SPRINT;
  } else {
    roleState = RoleState::END;
    if (particleFlame) particleFlame->Stop();
    if (particleAddBrick) particleAddBrick->Stop();
    if (character && character->GetAnimatorState() == static_cast<int>(CharacterState::CLOUD_STAND))
      ShowAnimator(CharacterState::CLOUD_DOWN);
    // Ranks count from 1 and stands from 0, so rank 1 takes stands[0]. A rank beyond the stands is
    // logged and the racer stays where it is.
    const int standIndex = rank - 1;
    GameObject* stand = standIndex >= 0 && standIndex < static_cast<int>(end->stands.size())
                            ? end->stands[standIndex].get()
                            : nullptr;
    if (!stand) {
      Log::Error("Role " + roleName + ": the finish area has no podium stand " + std::to_string(rank));
    } else {
      const Vector3 target = stand->transform().position();
      const float d = Vector3::Distance(transform()->position(), target);
      const float speed = navMeshAgent ? navMeshAgent->speed : 0.0f;
      // The walk takes as long as it would at the agent's speed: 6 units at speed 3 take 2 s. A
      // missing agent or a speed near zero gives 0 instead of a division by zero.
      const float t = speed > 1e-4f ? d / speed : 0.0f;
      Tweens().Move(gameObject(), target, t);
      // The callback runs after the walk, when the racer or the stand may have been destroyed, so
      // it holds Refs and tests them.
      Ref<Role> self(this);
      Ref<GameObject> standRef(stand);
      Tweens().DelayedCall(
          t,
          [self, standRef] {
            Role* role = self.get();
            if (!role) return;
            if (standRef) role->transform()->setForward(standRef->transform().forward());
            role->ShowAnimator(CharacterState::VICTORY);
            for (const Ref<GameObject>& b : role->_bricks) {
              if (!b) continue;
              b->transform().SetParent(nullptr, true);
              Rigidbody* rb = b->GetComponent<Rigidbody>();
              if (!rb) rb = b->AddComponent<Rigidbody>();
              rb->AddForce(b->transform().forward() * 100);
            }
            // Every racer reaching its stand refreshes the ranking; this does nothing while the
            // balance screen is not open.
            RoleFeedback::UpdateBalanceRanks();
          },
          Ref<Object>(this));
    }
  }

  if (isPlayer) {
    RoleFeedback::Finish(*this);
    mgr->isWin = true;
    if (rank == 1) {
      Log::Info("玩家开始冲刺");
      mgr->GameSprint();
    } else {
      RoleFeedback::OpenBalance(PlayerSaver::GetLevelId() - 1);
    }
  } else if (navMeshAgent) {
    // A robot's agent is stopped so that it does not steer against the tween that carries the
    // racer to its stand.
    navMeshAgent->isStopped = true;
  }
}

void Role::GamePlayerEnd() {
  // Both the last block and the water can end the sprint. Whichever comes first sets END, so the
  // coins are paid and the balance screen opened only once.
  if (roleState == RoleState::END) return;
  roleState = RoleState::END;
  const int i = IsPlayerRole() ? ScoreEndReached() : -1;
  Log::Info("冲刺调入水中了 ScoreEnd:" + std::to_string(i));
  GameMgr* mgr = GameMgr::Instance();
  LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
  const int blocks = end ? static_cast<int>(end->scoreEnds.size()) : 0;
  // An index inside the range also proves that end and mgr exist, since blocks is 0 without them.
  // With no block reached, i is -1 and only the balance screen follows.
  if (i >= 0 && i < blocks && end->scoreEnds[i]) {
    ScoreEnd* block = end->scoreEnds[i].get();
    // The block multiplies the coins of the rank: if the rank is worth 50, index 3 pays 50 x 4 =
    // 200. This comes on top of what AddRank handled at the finish.
    const int coins = mgr->GetCoinByRank(rank) * (i + 1);
    PlayerSaver::SetCoin(SaturatingAdd(PlayerSaver::GetCoin(), coins));
    RoleFeedback::UpdateCoin(coins);

    const Vector3 bp = block->transform()->position();
    const Vector3 target(bp.x, 0, bp.z);
    Transform& t = *transform();
    const float d = Vector3::Distance(t.position(), target);
    const float speed = navMeshAgent ? navMeshAgent->speed : 0.0f;
    // The racer moves to the block at twice the agent's speed: 8 units at speed 4 take 1 s.
    const float time = speed > 1e-4f ? d / (2 * speed) : 0.0f;
    Tweens().Move(gameObject(), target, time);
    Vector3 face = target - t.position();
    // Only the horizontal direction is kept so the racer does not tilt, and a racer already at the
    // block's centre keeps its facing because there is no direction to normalise.
    face.y = 0;
    if (face.sqrMagnitude() > 1e-8f) t.setForward(face.normalized());

    Ref<Role> self(this);
    Tweens()
        .NewSequence(Ref<Object>(this))
        .AppendCallback([self] {
          if (Role* role = self.get()) {
            Vector3 p = role->transform()->position();
            Tweens().Move(role->gameObject(), Vector3(p.x, 0, p.z), 0.1f);
          }
        })
        .AppendInterval(time + 0.1f)
        .AppendCallback([self] {
          Role* role = self.get();
          if (!role) return;
          // The body is removed once the moves have had their time, so that physics no longer
          // shifts the racer during the victory pose.
          if (Rigidbody* rb = role->body()) scene::Destroy(rb);
          role->ShowAnimator(CharacterState::VICTORY);
          Log::Info("胜利了");
        })
        .Play();
    RoleFeedback::MoveScoreEnd(block, time);
    RoleFeedback::ScoreBlockReached(block);
    RoleFeedback::Finish(*this);
  }
  RoleFeedback::OpenBalance(PlayerSaver::GetLevelId() - 1);
}

// ---------------------------------------------------------------- skin

void Role::ShowSkin(int skin) {
  if (skin < 0 || skin >= GameConst::SkinTotalCount) {
    Log::Error("ShowSkin Error Skin:" + std::to_string(skin));
    return;
  }
  std::string path = "character/" + std::string(GameConst::SkinNames[skin]);
  if (skin != 0 && !engine().resources().CheckTemplate(path)) {
    // A skin whose model is missing or broken (its error line names the file): race
    // in the first skin rather than without a model (no basket, no bricks). Without
    // the first skin the game cannot go on.
    Log::Error("ShowSkin: " + path + " cannot be shown; showing " + std::string(GameConst::SkinNames[0]));
    path = "character/" + std::string(GameConst::SkinNames[0]);
  }
  if (character) scene::Destroy(character->gameObject());
  // The reference is cleared before loading, so a failed load leaves it null and the checks on
  // character elsewhere hold.
  character = nullptr;
  GameObject* model = scene::Instantiate(path, transform());
  if (!model) return;
  model->transform().setLocalRotation(Quaternion::Euler(0, 180, 0));
  model->transform().setLocalPosition(Vector3::zero());
  character = model->GetComponent<Character>();
  if (!character) {
    Log::Error("ShowSkin: template " + path + " has no Character");
    return;
  }
  character->role = this;
  ShowAnimator(CharacterState::RUN_EMPTY);
}

}  // namespace isle
