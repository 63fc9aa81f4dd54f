#include "devtools/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GameMgr.h"
#include "core/Global.h"
#include "core/LevelEnd.h"
#include "core/PlayerSaver.h"
#include "core/SceneMgr.h"
#include "course/BrickMaker.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "platform/Navigation.h"
#include "platform/SceneManager.h"
#include "platform/ads/AdClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "racers/RoleNavArea.h"
#include "screens/UIMgr.h"

namespace isle {

using GameSaveData::PlayerSaver;

namespace {
// Where the steering finger rests: the lower middle of the screen, clear of buttons.
constexpr float kFingerY = 380.0f;
constexpr float kFingerHome = 540.0f;
constexpr float kFingerMin = 60.0f, kFingerMax = 1020.0f;
// Longest drag per frame, pixels (a quick thumb).
constexpr float kMaxDragPerFrame = 70.0f;
// World units a carried brick is counted to cover when planning a gap (a little
// under the truth: a paved brick is 4 units long and the next one goes down about
// 3.4 units on at paving speed).
constexpr float kMetresPerBrick = 3.0f;
// Farthest a spawner may lie for a detour, world units.
constexpr float kFetchRadius = 45.0f;
// Look-ahead along the path for the next gap, world units.
constexpr float kGapLookAhead = 70.0f;
// Largest fresh aim error per plan at skill 0, degrees.
constexpr float kAimErrorDegrees = 14.0f;
// Chance per plan, at skill 0, that the pilot looks away (scaled by 1 - skill), and
// the mean length of such a lapse, seconds.
constexpr float kLapseChance = 0.08f;
constexpr float kLapseSeconds = 0.7f;
// Largest share by which a pilot of skill 0 underestimates a gap's bricks.
constexpr float kMisjudge = 0.6f;
// Simulated seconds without a race in the scene before the autopilot gives up.
constexpr float kNoRaceSeconds = 30.0f;
// The result screen, looked for every racing frame.
const std::string kResultScreen = "BalanceUI";

float Yaw(Vector3 v) { return std::atan2(v.x, v.z) * Mathf::Rad2Deg; }
float Flat(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

Vector3 EndPoint(GameMgr* mgr) {
  LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
  return end && end->endPoint ? end->endPoint->transform().position() : Vector3::zero();
}
}  // namespace

// ---------------------------------------------------------------- result line

std::string AutopilotLevelResult::ToJson() const {
  nlohmann::ordered_json j;
  j["level"] = level;
  j["scene"] = scene;
  j["racers"] = racers;
  j["win"] = win;
  j["rank"] = rank;
  j["coinsBefore"] = coinsBefore;
  j["coinsAfter"] = coinsAfter;
  j["frames"] = frames;
  j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
  j["revives"] = revives;
  if (secondsAfterRevive >= 0)
    j["secondsAfterRevive"] = std::round(secondsAfterRevive * 1000.0) / 1000.0;
  else
    j["secondsAfterRevive"] = nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Entry& e : ranking) {
    nlohmann::ordered_json r;
    r["rank"] = e.rank;
    r["name"] = e.name;
    r["player"] = e.player;
    list.push_back(r);
  }
  j["ranking"] = list;
  // Names come from the saved data and may hold bytes that are not UTF-8.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string Autopilot::DebugText() const {
  char buf[160];
  const Vector3 c = corner_ < path_.size() ? path_[corner_] : Vector3{};
  std::snprintf(buf, sizeof buf, "%s corner %zu/%zu (%.1f, %.1f) goal %d need %d",
                fetching_ ? "fetch" : "race", corner_, path_.size(), c.x, c.z, fetchGoal_, fetchNeed_);
  return buf;
}

// ---------------------------------------------------------------- set-up

Autopilot::Autopilot(AutopilotOptions options)
    : options_(std::move(options)), random_(options_.seed ^ 0x5eed) {
  if (!options_.emit) {
    options_.emit = [](const std::string& line) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  }
  options_.skill = Mathf::Clamp01(options_.skill);
}

std::shared_ptr<Autopilot> Autopilot::Install(Engine& engine, AutopilotOptions options) {
  auto pilot = std::make_shared<Autopilot>(std::move(options));
  Engine* e = &engine;
  engine.AddPreFrameHook([pilot, e] { pilot->Tick(*e); });
  return pilot;
}

void Autopilot::BeginLevel(Engine& engine, GameMgr* mgr) {
  mgr_ = mgr;
  phase_ = Phase::Waiting;
  ground_.Clear();
  current_ = AutopilotLevelResult{};
  current_.level = PlayerSaver::GetLevelId();
  current_.scene = engine.scenes().currentScene();
  current_.coinsBefore = PlayerSaver::GetCoin();
  levelStartFrame_ = engine.frameCount();
  levelStartTime_ = engine.time();
  tapCooldown_ = 10;
  reviveTaps_ = 0;
  reviveAt_ = -1;
  okTaps_ = 0;
  tapRelease_ = false;
  path_.clear();
  corner_ = 0;
  replanIn_ = 0;
  fetching_ = false;
  noFetchFor_ = 0;
  lapse_ = 0;
  aimError_ = 0;
  pointerDown_ = false;
  releaseFrames_ = 0;
}

// ---------------------------------------------------------------- per frame

void Autopilot::Tick(Engine& engine) {
  InputSample idle;
  idle.pointer = Vector2(kFingerHome, kFingerY);
  if (tapRelease_) {
    // The second half of a tap: release over the same spot.
    tapRelease_ = false;
    idle.pointer = tapPos_;
    Feed(engine, idle);
    return;
  }
  Feed(engine, idle);
  if (done()) return;
  // A video holds the screen (and the game): watch it, touch nothing.
  if (engine.videoOnScreen()) return;

  GameMgr* mgr = GameMgr::Instance();
  if (!mgr) {
    // A scene without a race (the boot scene for a moment, or a broken level).
    if (++framesWithoutRace_ == static_cast<int>(kNoRaceSeconds * 60) && acts()) {
      Log::Error("Autopilot: no race in scene \"" + engine.scenes().currentScene() + "\"; stopping");
      engine.Quit();
    }
    return;
  }
  framesWithoutRace_ = 0;
  if (mgr != mgr_.get()) BeginLevel(engine, mgr);
  if (tapCooldown_ > 0) --tapCooldown_;
  const double elapsed = engine.time() - levelStartTime_;
  Player* player = mgr->player.get();
  UIMgr* ui = UIMgr::Instance();

  switch (phase_) {
    case Phase::NoLevel:
      return;
    case Phase::Reported:
      // The result screen may take a moment before its OK answers: tap again.
      if (tapCooldown_ == 0 && acts() && ui && ui->HasUI("BalanceUI")) {
        if (++okTaps_ > 30) {
          Log::Warning("Autopilot: the result screen does not close; loading the next level");
          SceneMgr::Instance().LoadScene(Global::Instance().GetNextLevelSceneName(), [] {});
          tapCooldown_ = 600;
        } else {
          TapButton(engine, "BalanceUI", "OnOkCLick");
        }
      }
      return;
    case Phase::Waiting:
      if (mgr->gameState == GameState::Play) {
        phase_ = Phase::Racing;
        break;
      }
      if (mgr->gameState != GameState::Wait || !mgr->IsPrepared() || tapCooldown_ > 0) return;
      if (ui && ui->HasUI("StartUI")) {
        TapButton(engine, "StartUI", "OnTapClick");
      } else if (elapsed > 2.0 && acts()) {
        Log::Warning("Autopilot: no start screen; starting the race directly");
        mgr->StartGame();
      }
      return;
    case Phase::Racing:
      break;
    case Phase::Result:
      FinishResult(engine, mgr);
      return;
  }

  // Racing.
  if (!player) return;
  const bool ranked = mgr->GetPlayerRank().has_value();
  // The revive happens in a frame's first step; the time after it runs until the
  // player is ranked (the finish, or last place at its death).
  if (player->isRevive && reviveAt_ < 0) reviveAt_ = engine.time();
  if (reviveAt_ >= 0 && ranked && current_.secondsAfterRevive < 0)
    current_.secondsAfterRevive = engine.time() - reviveAt_;
  if ((ranked &&
       (player->roleState == RoleState::END || player->roleState == RoleState::DIE || mgr->isOver)) ||
      (ui && ui->HasUI(kResultScreen))) {
    current_.frames = engine.frameCount() - levelStartFrame_;
    current_.seconds = elapsed;
    current_.coinsAfter = PlayerSaver::GetCoin();
    resultFrame_ = engine.frameCount();
    resultTime_ = engine.time();
    phase_ = Phase::Result;
    return;
  }
  if (elapsed > options_.levelTimeLimit && acts()) {
    GiveUp(engine, mgr);
    return;
  }
  if (player->roleState == RoleState::WAIT_REVIVE) {
    pointerDown_ = false;
    if (ui && ui->HasUI("ReviveUI")) {
      // One video at a time: tap again only when the last request came to nothing
      // (no video loading or due on the ad clock).
      if (tapCooldown_ == 0 && reviveTaps_ < 3 && AdClock::pendingCount() == 0 &&
          TapButton(engine, "ReviveUI", "OnReviveClick"))
        ++reviveTaps_;
    } else if (!ui || !ui->HasUI("ReviveUI")) {
      // No offer on screen (no template, or it went without a decision): the level is lost.
      if (tapCooldown_ == 0 && acts()) {
        Log::Warning("Autopilot: no revive offer on screen; the level is lost");
        mgr->GameOver(false);
        tapCooldown_ = 30;
      }
    }
    path_.clear();
    return;
  }
  if (options_.mode == AutopilotMode::Drive &&
      (player->roleState == RoleState::PLAY || player->roleState == RoleState::END_SPRINT))
    Drive(engine, mgr, player);
}

// ---------------------------------------------------------------- steering

void Autopilot::Drive(Engine& engine, GameMgr* mgr, Player* player) {
  const float dt = engine.deltaTime();
  const Vector3 pos = player->transform()->position();
  replanIn_ -= dt;
  if (fetching_) {
    fetchTime_ += dt;
    sinceGain_ += dt;
    if (player->BrickCount() > lastCount_) sinceGain_ = 0;
    lastCount_ = player->BrickCount();
    if (player->BrickCount() >= fetchGoal_) replanIn_ = 0;  // enough: back to the race at once
    if (sinceGain_ > 2.5f) {
      // Not getting any closer: give this spawner up for a while.
      fetching_ = false;
      noFetchFor_ = 3.0f;
      replanIn_ = 0;
    }
  } else if (noFetchFor_ > 0) {
    noFetchFor_ -= dt;
  }
  if (replanIn_ <= 0 || path_.empty()) Replan(engine, mgr, player);
  if (lapse_ > 0) {
    // Looking away: the thumb rests where it is and the racer runs on straight.
    lapse_ -= dt;
    HoldPointer(engine);
    return;
  }

  Vector3 target = EndPoint(mgr);
  if (player->roleState == RoleState::END_SPRINT) {
    LevelEnd* end = mgr->levelEnd.get();
    if (end && !end->scoreEnds.empty() && end->scoreEnds.back())
      target = end->scoreEnds.back()->transform()->position();
  } else if (!path_.empty()) {
    // A corner counts as reached when near, or when it has slipped behind within
    // the turning circle (aiming back at it would only circle round it).
    const Vector3 heading = player->HeadingForward();
    while (corner_ + 1 < path_.size()) {
      Vector3 d = path_[corner_] - pos;
      d.y = 0;
      const float dist = d.magnitude();
      const bool behind = d.x * heading.x + d.z * heading.z < 0;
      if (dist < 2.0f || (behind && dist < 6.0f)) {
        ++corner_;
      } else {
        break;
      }
    }
    target = path_[corner_];
  }
  SteerToward(engine, player, target);
}

void Autopilot::Replan(Engine& engine, GameMgr* mgr, Player* player) {
  const float sloppy = 1.0f - options_.skill;
  replanIn_ = (0.2f + 0.6f * sloppy) * (0.6f + 0.8f * random_.Value());
  // The aim wanders: half of the last error stays, plus a fresh one.
  aimError_ = 0.5f * aimError_ + (random_.Value() * 2 - 1) * sloppy * kAimErrorDegrees;
  // Now and then the pilot looks away for a moment (more often when sloppier).
  if (player->isOnRoad && random_.Value() < sloppy * kLapseChance)
    lapse_ = kLapseSeconds * (0.5f + random_.Value());
  const Vector3 pos = player->transform()->position();
  const int carried = player->BrickCount();
  NavWorld& nav = engine.navigation();
  const unsigned roadMask = RoleNavArea::Bit(RoleNavArea::AREA_ROAD);

  if (fetching_) {
    Target brick = FindBrick(engine, mgr, pos, player->HeadingForward(), carried);
    // Enough, or enough for the gap and the next brick would mean turning round.
    Vector3 toBrick = brick.point - pos;
    toBrick.y = 0;
    const float turn =
        brick.valid ? std::fabs(Mathf::DeltaAngle(Yaw(player->HeadingForward()), Yaw(toBrick))) : 0.0f;
    const bool enough = carried >= fetchGoal_ || (carried >= fetchNeed_ && turn > 60.0f);
    if (enough || fetchTime_ > 10.0f || !brick.valid || Flat(brick.point, fetchPoint_) > 12.0f) {
      fetching_ = false;
    } else {
      path_ = brick.corners;
      corner_ = 0;
      return;
    }
  }

  NavMeshPath path;
  path_.clear();
  corner_ = 0;
  const Vector3 end = EndPoint(mgr);
  if (nav.CalculatePath(pos, end, roadMask, path) && !path.corners.empty()) path_ = path.corners;
  if (path_.empty()) path_.push_back(end);

  // Bricks for the next gap; a sloppy pilot sometimes forgets to count.
  if (!player->isOnRoad || noFetchFor_ > 0 || random_.Value() < sloppy * 0.25f) return;
  const int measured = BricksForNextGap(engine, path_, pos);
  // The gap is judged by eye: a sloppy pilot may think it shorter than it is.
  const int need =
      measured <= 0
          ? 0
          : std::max(1,
                     static_cast<int>(std::lround(measured * (1.0f - sloppy * kMisjudge * random_.Value()))));
  if (need <= 0 || carried >= need) return;
  Target brick = FindBrick(engine, mgr, pos, player->HeadingForward(), carried);
  if (!brick.valid) return;
  fetching_ = true;
  fetchTime_ = 0;
  sinceGain_ = 0;
  lastCount_ = carried;
  fetchPoint_ = brick.point;
  const int margin = static_cast<int>(std::lround(1 + 2 * options_.skill));
  fetchGoal_ = need + margin;
  fetchNeed_ = need;
  path_ = brick.corners;
  corner_ = 0;
}

int Autopilot::BricksForNextGap(Engine& /*engine*/, const std::vector<Vector3>& corners, Vector3 from) const {
  float travelled = 0;
  float gapStart = -1, gapLength = 0;
  Vector3 a = from;
  for (const Vector3& b : corners) {
    const float len = Flat(a, b);
    const int steps = std::max(1, static_cast<int>(len / 0.5f));
    for (int i = 1; i <= steps; ++i) {
      const Vector3 p = Vector3::Lerp(a, b, static_cast<float>(i) / steps);
      const float d = travelled + len * i / steps;
      const bool ground = ground_.HasGround(p);
      if (!ground && gapStart < 0) gapStart = d;
      if (ground && gapStart >= 0) {
        gapLength = d - gapStart;
        return static_cast<int>(std::ceil(gapLength / kMetresPerBrick)) + 1;
      }
      if (d > kGapLookAhead && gapStart < 0) return 0;
    }
    travelled += len;
    a = b;
  }
  if (gapStart >= 0) return static_cast<int>(std::ceil((travelled - gapStart) / kMetresPerBrick)) + 1;
  return 0;
}

Autopilot::Target Autopilot::FindBrick(Engine& engine, GameMgr* mgr, Vector3 from, Vector3 heading,
                                       int carried) const {
  // Spawners in order of the detour they cost on the way to the finish; of the
  // nearest few, the first reachable with the bricks carried (a lane over a gap is
  // walkable for the navigation mesh but must be paved). Of its bricks, the one
  // easiest to run into: near and ahead rather than behind.
  const Vector3 end = EndPoint(mgr);
  std::vector<std::pair<float, BrickMaker*>> spawners;
  for (const Ref<BrickMaker>& bm : mgr->brickMakers) {
    if (!bm || bm->BrickCount() <= 0) continue;
    const Vector3 c = bm->transform()->position();
    const float toIt = Flat(from, c);
    if (toIt > kFetchRadius) continue;
    spawners.emplace_back(toIt + Flat(c, end) - Flat(from, end), bm.get());
  }
  std::stable_sort(spawners.begin(), spawners.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const float headingYaw = Yaw(heading);
  const unsigned roadMask = RoleNavArea::Bit(RoleNavArea::AREA_ROAD);
  int tried = 0;
  for (const auto& [detour, spawner] : spawners) {
    if (++tried > 3) break;
    Target t;
    float bestScore = 1e9f;
    for (Transform* b : spawner->Bricks()) {
      Vector3 d = b->position() - from;
      d.y = 0;
      const float turn = d.sqrMagnitude() > 1e-4f ? std::fabs(Mathf::DeltaAngle(headingYaw, Yaw(d))) : 0.0f;
      // Inside the turning circle a brick beside or behind cannot be run into: the
      // racer would only circle round it.
      if (turn > 75.0f && d.magnitude() < 6.0f) continue;
      // A sharp turn swings wide: on a narrow road, off it. Only bricks ahead.
      if (turn > 65.0f) continue;
      const float score = d.magnitude() * (1.0f + (turn / 30.0f) * (turn / 30.0f));
      if (score < bestScore) {
        bestScore = score;
        t.point = b->position();
        t.valid = true;
      }
    }
    if (!t.valid) continue;
    NavMeshPath path;
    if (engine.navigation().CalculatePath(from, t.point, roadMask, path) && !path.corners.empty())
      t.corners = path.corners;
    t.corners.push_back(t.point);
    if (BricksForNextGap(engine, t.corners, from) > carried) continue;
    return t;
  }
  return {};
}

void Autopilot::HoldPointer(Engine& engine) {
  InputSample s;
  s.pointer = Vector2(pointerX_, kFingerY);
  s.pointerDown = pointerDown_;
  Feed(engine, s);
}

void Autopilot::SteerToward(Engine& engine, Player* player, Vector3 point) {
  InputSample s;
  s.pointer = Vector2(pointerX_, kFingerY);
  if (releaseFrames_ > 0) {
    --releaseFrames_;
    s.pointerDown = false;
    Feed(engine, s);
    return;
  }
  if (!pointerDown_) {
    pointerDown_ = true;
    pointerX_ = kFingerHome;
    s.pointer = Vector2(pointerX_, kFingerY);
    s.pointerDown = true;
    Feed(engine, s);
    return;
  }
  Vector3 want = point - player->transform()->position();
  want.y = 0;
  Vector3 heading = player->HeadingForward();
  heading.y = 0;
  float err = 0;
  if (want.sqrMagnitude() > 1e-4f && heading.sqrMagnitude() > 1e-6f)
    err = Mathf::DeltaAngle(Yaw(heading), Yaw(want));
  err += aimError_;
  float dx = std::fabs(err) < 0.5f ? 0.0f : err / Player::DragDegreesPerPixel;
  dx = Mathf::Clamp(dx, -kMaxDragPerFrame, kMaxDragPerFrame);
  const float x = pointerX_ + dx;
  if (x < kFingerMin || x > kFingerMax) {
    // Out of room on the screen: lift the finger and put it down again in the middle.
    pointerDown_ = false;
    releaseFrames_ = 1;
    s.pointerDown = false;
    Feed(engine, s);
    return;
  }
  pointerX_ = x;
  s.pointer = Vector2(pointerX_, kFingerY);
  s.pointerDown = true;
  Feed(engine, s);
}

// ---------------------------------------------------------------- screens

bool Autopilot::TapButton(Engine& engine, const std::string& screen, const std::string& call) {
  UIMgr* ui = UIMgr::Instance();
  Transform* root = ui ? ui->FindUI(screen) : nullptr;
  if (!root || !acts()) return false;
  for (Button* b : root->gameObject()->GetComponentsInChildren<Button>()) {
    if (b->onClickCall != call || !b->IsClickable()) continue;
    RectTransform* rt = RectTransform::Of(b->gameObject());
    Rect r = rt ? rt->ComputeScreenRect() : Rect{};
    tapCooldown_ = 20;
    if (r.empty()) return b->Click();
    // A press this frame and the release over the same spot the next.
    InputSample down;
    down.pointer = r.center();
    down.pointerDown = true;
    Feed(engine, down);
    tapPos_ = down.pointer;
    tapRelease_ = true;
    pointerDown_ = false;
    return true;
  }
  return false;
}

void Autopilot::FinishResult(Engine& engine, GameMgr* mgr) {
  // Wait for the robots still running, within limits, so the ranking is complete --
  // unless someone else plays, who may leave the result screen at once.
  bool waiting = false;
  if (options_.mode == AutopilotMode::Watch) {
    Report(engine, mgr);
    return;
  }
  for (const Ref<Robot>& r : mgr->robots)
    if (r && r->rank < 0 && r->roleState != RoleState::DIE) waiting = true;
  if (waiting && engine.time() - resultTime_ < options_.rankingWait) return;
  Report(engine, mgr);
}

void Autopilot::Report(Engine& engine, GameMgr* mgr) {
  const auto pr = mgr->GetPlayerRank();
  current_.racers = mgr->GetRoleNum();
  current_.win = mgr->isWin;
  current_.rank = pr ? pr->rank : 0;
  if (Player* player = mgr->player.get()) current_.revives = player->isRevive ? 1 : 0;
  std::vector<Rank> ranks = mgr->ranks;
  std::stable_sort(ranks.begin(), ranks.end(), [](const Rank& a, const Rank& b) { return a.rank < b.rank; });
  for (const Rank& r : ranks) current_.ranking.push_back({r.rank, r.name, r.isPlayer});
  results_.push_back(current_);
  options_.emit(current_.ToJson());
  phase_ = Phase::Reported;

  if (done()) {
    engine.Quit();
    return;
  }
  UIMgr* ui = UIMgr::Instance();
  if (ui && ui->HasUI("BalanceUI")) {
    TapButton(engine, "BalanceUI", "OnOkCLick");  // retried in the Reported phase
  } else if (acts()) {
    // No result screen to confirm: go on to the level the saved progress names.
    SceneMgr::Instance().LoadScene(Global::Instance().GetNextLevelSceneName(), [] {});
  }
}

void Autopilot::Feed(Engine& engine, const InputSample& s) const {
  if (options_.mode == AutopilotMode::Drive) engine.input().Feed(s);
}

void Autopilot::GiveUp(Engine& /*engine*/, GameMgr* mgr) {
  Log::Warning("Autopilot: the level did not end in time; giving it up as lost");
  mgr->GameOver(false);
}

}  // namespace isle
