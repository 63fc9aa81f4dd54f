/*
 * Loads levels in an engine without a window, checks how they are laid out, measures them by
 * simulated sprints and races, and prints a table or one JSON object per level. CheckLevel takes a
 * scene through ValidateLoadedLevel, then SprintStraight, RaceIdle and RacePilot; these three
 * build a new engine for each run, so a run starts from a newly loaded world. RaceWatch samples
 * the racers between frames and fills a RaceFigures, which CheckLevel adds to its LevelReport.
 * RunLevelChecks prints the reports and turns failures into the exit status. The match controller
 * is looked up after a scene has loaded and belongs to that run.
 */
#include "devtools/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "core/GameConst.h"
#include "core/GameMgr.h"
#include "core/GameSetup.h"
#include "core/LevelEnd.h"
#include "core/LevelStart.h"
#include "core/PlayerSaver.h"
#include "core/ScoreEnd.h"
#include "course/BaseRoute.h"
#include "course/BrickMaker.h"
#include "course/CameraMgr.h"
#include "course/Fllow.h"
#include "course/PortalDoor.h"
#include "course/ShortCut.h"
#include "devtools/Autopilot.h"
#include "devtools/NumberArg.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/Layers.h"
#include "platform/Light.h"
#include "platform/Log.h"
#include "platform/NavMeshAgent.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/World.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "racers/RoleNavArea.h"
#include "screens/UIMgr.h"
#include "services/AudioMgr.h"

namespace isle {

using GameSaveData::PlayerSaver;

namespace {

// The least a level may have. Podiums must also cover the racers: with 10 racers, 8 podium stands
// pass this minimum but still fail the comparison with GetRoleNum.
constexpr int kMinStands = 8;
constexpr int kMinPodiums = 8;
constexpr int kMinScoreBlocks = 5;
// How far a navigation path may end from the finish point and still reach it, units.
constexpr float kFinishReach = 1.0f;
// Frames a level gets to load and prepare before it counts as broken.
constexpr int kPrepareFrames = 30;
// A racer's footprint: the radius of the racer templates' capsule.
constexpr float kRacerRadius = 0.4f;

// Distance over the ground plane, height ignored: from (0, 5, 0) to (3, 9, 4) it is 5.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// One decimal is enough to find a spot in a level. snprintf cuts a text that would not fit in the
// buffer.
std::string Fmt(Vector3 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return buf;
}

// Road (or a score block, which lies on the road layer) under a point.
bool RoadUnder(Vector3 p) {
  // Built on the first call and kept, since the checks cast this ray very often.
  static const unsigned mask = Layers::GetMask({"Road"});
  // The ray runs from 2 units above the point to 2 below it. For a point at y = 1 it finds road
  // between y = 3 and y = -1, so a marker need not lie exactly on the surface.
  return Physics::Raycast(Vector3(p.x, p.y + 2.0f, p.z), Vector3::down(), 4.0f, mask);
}

// The finish line: the trigger tagged "End".
const GameObject* FinishLine(World& world) {
  // Tag and trigger flag must both fit, and the first match is returned. Callers have to expect
  // null.
  for (BoxCollider* c : world.FindObjectsOfType<BoxCollider>())
    if (c->gameObject()->CompareTag("End") && c->isTrigger) return c->gameObject();
  return nullptr;
}

// Every "template" a scene file names, in file order.
void CollectTemplates(const nlohmann::json& node, std::vector<std::string>& out) {
  // The walk goes through all nested objects and arrays, so a template is found at whatever depth
  // it is named. Duplicates stay in the list. A value that is neither object nor array, such as
  // the discarded result of a failed parse, adds nothing and ends the recursion.
  if (node.is_object()) {
    if (auto it = node.find("template"); it != node.end() && it->is_string())
      out.push_back(it->get<std::string>());
    for (const auto& [key, value] : node.items()) CollectTemplates(value, out);
  } else if (node.is_array()) {
    for (const auto& value : node) CollectTemplates(value, out);
  }
}

// A headless engine with the game's build list and the level saved as LevelId.
std::unique_ptr<Engine> MakeEngine(const LevelCheckOptions& options, uint64_t seed, int level) {
  // An empty assets directory leaves the engine's own default in place. The level id is stored
  // here, before the caller loads a scene, so the loading already finds the right level.
  EngineOptions eo;
  eo.headless = true;
  eo.seed = seed;
  eo.physics = PhysicsTuning::FromEnvironment();
  if (!options.assetsDir.empty()) eo.assetsDir = options.assetsDir;
  auto engine = std::make_unique<Engine>(eo);
  engine->scenes().SetBuildList(BuildList());
  PlayerSaver::SetLevelId(level);
  return engine;
}

// Loads the scene the way the game switches scenes and runs frames until the match
// controller has prepared the level. False when that never happens.
bool LoadAndPrepare(Engine& engine, const std::string& scene) {
  // LoadScene puts the switch in the queue and ProcessPending carries it out at once, without a
  // frame in between. If the current scene then has another name, the load failed and waiting for
  // a controller would be pointless.
  engine.scenes().LoadScene(scene);
  engine.scenes().ProcessPending();
  if (engine.scenes().currentScene() != scene) return false;
  for (int i = 0; i < kPrepareFrames; ++i) {
    // Asked again on each turn because the controller may not exist yet. The test comes before the
    // frame, so a level that is ready straight after loading runs no frame at all.
    GameMgr* mgr = GameMgr::Instance();
    if (mgr && mgr->IsPrepared()) return true;
    engine.Frame();
  }
  // The last frame of the loop may have finished the preparation, and the loop ends without
  // looking at it.
  GameMgr* mgr = GameMgr::Instance();
  return mgr && mgr->IsPrepared();
}

// The whole name must be a positive number: "12" gives 12, while "12b", "0", "-3" and an empty
// name give level 1.
int LevelNumber(const std::string& scene) {
  char* end = nullptr;
  long v = std::strtol(scene.c_str(), &end, 10);
  return end && *end == '\0' && v > 0 ? static_cast<int>(v) : 1;
}

// Takes a copy because sorting changes the order. An odd count gives the middle value, an even one
// the mean of the middle two: {4, 1, 3, 2} gives 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Road or a paved brick right under a racer's feet, seen from above: a racer against
// an island's side wall below its top does not stand on it.
bool StandsOnTop(Vector3 p) {
  static const unsigned mask = Layers::GetMask({"Road", "PaveBrick"});
  RaycastHit hit;
  // The ray reaches from 0.5 above the feet to 0.3 below, so feet at y = 0 stand on a surface
  // between y = -0.3 and y = 0.5. The normal must point mostly up: 0.7 is the cosine of about 45
  // degrees, and steeper faces do not count.
  return Physics::Raycast(Vector3(p.x, p.y + 0.5f, p.z), Vector3::down(), 0.8f, mask, &hit) &&
         hit.normal.y > 0.7f;
}

// Road under a racer's whole footprint: its centre and eight points on its rim.
bool RoadUnderFootprint(Vector3 p) {
  // The centre goes first, so a point well off the road costs one ray instead of nine.
  if (!RoadUnder(p)) return false;
  for (int k = 0; k < 8; ++k) {
    // Steps of 45 degrees: k = 1 tests the point about 0.28 units away in both x and z. The rim
    // points keep the height of the centre, so road that drops more than 2 units within the
    // footprint counts as missing.
    const float a = static_cast<float>(k) * 0.25f * Mathf::PI;
    if (!RoadUnder(Vector3(p.x + kRacerRadius * std::cos(a), p.y, p.z + kRacerRadius * std::sin(a))))
      return false;
  }
  return true;
}

// What the checker learns from one race, racer by racer and frame by frame.
struct RaceFigures {
  // These times count from the moment handed to RaceWatch as its start.
  std::vector<double> robotTimes;   // robots' finish times, seconds after the start signal
  std::vector<double> finishTimes;  // every finisher's (the player's too)
  int robotsStarted = 0;
  int robotsFinished = 0;
  int playerRank = 0;  // the player's place; the racer count when it fell or never finished
  int offWorld = 0;
  int bricklessCrossings = 0;
  int shortcutTakes = 0;
  // Names, not pointers, because the objects of one race are gone when the next one runs;
  // CheckLevel merges the names of all races into a set.
  std::vector<std::string> shortcutsTaken;
};

// Follows the racers of a race. A brickless crossing is a chain of two or more jumps
// of a racer without bricks that ends standing on road or a paved brick, with no
// cloud and no portal (a jump of a position in one frame) on the way.
class RaceWatch {
 public:
  explicit RaceWatch(double t0) : t0_(t0) {}

  // To be called once per frame: jumps and sudden moves are found by comparing a racer with its
  // state at the previous call, so skipped frames would hide a jump or look like a portal.
  void Step(Engine& engine, GameMgr& mgr) {
    std::vector<Role*> roles;
    if (mgr.player) roles.push_back(mgr.player.get());
    for (const Ref<Robot>& r : mgr.robots)
      if (r) roles.push_back(r.get());
    const double now = engine.time() - t0_;
    for (Role* role : roles) {
      // The first sight of a racer creates its entry with the default values.
      Entry& e = entries_[role];
      const Vector3 p = role->transform()->position();
      // Taken once, at the first sample that shows a rank. The time is that of the sample, so it
      // is exact to about a frame.
      if (e.finish < 0 && role->rank > 0) {
        e.finish = now;
        e.player = role->IsPlayerRole();
        e.rank = role->rank;
        e.role = role;
      }
      // Chains are followed in play alone. In other states they are dropped, so a racer that comes
      // back starts with a clean count.
      if (role->roleState == RoleState::PLAY) {
        // Needs a previous position, hence the test of seen. At 10 units a second and 60 frames a
        // second a racer moves about 0.17 units a frame, far below the limit of 3.
        if (e.seen && Flat(p, e.last) > kTeleport) e.chainSpoilt = true;
        if (role->isPropNoBrick) e.chainSpoilt = true;
        // Counts the change into the jump state, not the frames spent in it, so a long jump is
        // still one.
        if (role->playState == PlayState::JUMP && e.lastPlay != PlayState::JUMP && role->BrickCount() == 0)
          ++e.jumps;
        if (StandsOnTop(p)) {
          // Tested before the counters are cleared. One jump is ordinary play; a chain of two or
          // three adds a single crossing on landing, unless a cloud or a portal spoilt it.
          if (e.jumps >= 2 && !e.chainSpoilt) ++brickless_;
          e.jumps = 0;
          e.chainSpoilt = false;
        }
      } else {
        e.jumps = 0;
        e.chainSpoilt = false;
      }
      // Kept up in all states, so a racer returning to play is compared with its place one frame
      // ago and not with the place where it left play.
      e.last = p;
      e.seen = true;
      e.lastPlay = role->playState;
    }
  }

  // The race is over at engine time now: the figures. Finished racers count as off
  // the world when they stand below the ground at least settle seconds after their
  // finish (the podium walk has ended by then); the winning player's sprint ends in
  // the water by design.
  void Collect(Engine& engine, GameMgr& mgr, RaceFigures& out) const {
    const double now = engine.time() - t0_;
    for (const auto& [role, e] : entries_) {
      // Racers that never got a rank give no times and are not judged as off the world.
      if (e.finish < 0) continue;
      out.finishTimes.push_back(e.finish);
      if (!e.player) out.robotTimes.push_back(e.finish);
      if (e.player && e.rank == 1) continue;
      // With a settle time of 3 s, a racer that finished at 92 s in a race ending at 94 s is left
      // out, since it may still be on its way to the podium.
      if (now - e.finish >= kSettle && e.role && e.role->transform()->position().y < -1.0f) ++out.offWorld;
    }
    // CheckLevel relies on this order: it takes the spread as the last entry minus the first.
    std::sort(out.finishTimes.begin(), out.finishTimes.end());
    out.robotsStarted = static_cast<int>(mgr.robots.size());
    out.robotsFinished = static_cast<int>(out.robotTimes.size());
    out.bricklessCrossings = brickless_;
    const int racers = mgr.GetRoleNum();
    // A player without a rank is given the last place, so idle ranks stay comparable between
    // races.
    out.playerRank = mgr.player && mgr.player->rank > 0 ? mgr.player->rank : racers;
    for (ShortCut* s : engine.world().FindObjectsOfType<ShortCut>()) {
      // A negative count is treated as no take, so it cannot lower the sum of the other strips.
      out.shortcutTakes += std::max(0, s->passCount);
      if (s->passCount > 0) out.shortcutsTaken.push_back(s->gameObject()->name);
    }
  }

  // Public because RaceIdle goes on for the same time after its last robot is done; that makes the
  // last finisher old enough for the test in Collect.
  static constexpr double kSettle = 3.0;  // seconds a podium walk takes at most

 private:
  static constexpr float kTeleport = 3.0f;  // more than a racer runs in one frame
  // What is remembered of a racer between two calls of Step.
  struct Entry {
    // Set at the finish, and tested before Collect asks for the position.
    Ref<Role> role;
    Vector3 last;
    bool seen = false;
    PlayState lastPlay = PlayState::RUN;
    int jumps = 0;
    bool chainSpoilt = false;
    // Negative until the racer has a rank; this also keeps the first finish time from being
    // overwritten.
    double finish = -1;
    bool player = false;
    int rank = 0;
  };
  double t0_;
  int brickless_ = 0;
  // The key serves to tell racers apart; Collect reaches the racer through the entry's role
  // instead of the key.
  std::map<Role*, Entry> entries_;
};

// One race of the robots with an idle player: the race is started and the player's
// racer gets no input at all, so it runs straight on from its stand (and, when it
// falls, lets the revive offer run out). The race ends a few seconds after the last
// robot has finished or drowned, or when it is cut.
bool RaceIdle(const std::string& scene, int level, uint64_t seed, const LevelCheckOptions& options,
              RaceFigures& out) {
  // False means that the race never got going, and the figures then keep their defaults.
  auto engine = MakeEngine(options, seed, level);
  if (!LoadAndPrepare(*engine, scene)) return false;
  GameMgr* mgr = GameMgr::Instance();
  mgr->StartGame();
  // The loop below gives the start sequence up to 1200 frames, which is 20 s at 60 frames a
  // second.
  int frame = 0;
  while (mgr->gameState != GameState::Play && frame++ < 60 * 20) engine->Frame();
  // The wait also ends by running out of frames, so the state has to be looked at once more.
  if (mgr->gameState != GameState::Play) return false;
  // Read after the start signal, so finish times leave out the countdown.
  const double t0 = engine->time();
  RaceWatch watch(t0);
  // A second limit behind the cut by engine time below, with 10 s to spare: a race of 100 s may
  // take 6600 frames.
  const int maxFrames = static_cast<int>((options.raceSeconds + 10.0f) * 60.0f);
  double allDoneAt = -1;
  for (frame = 0; frame < maxFrames; ++frame) {
    // Sampled before the frame runs, so the state at the start signal is seen too.
    watch.Step(*engine, *mgr);
    // A robot is done when it has died or holds a rank. With no robots at all this is true from
    // the start, and the race ends after the settle time.
    bool allDone = true;
    for (const Ref<Robot>& r : mgr->robots)
      if (r && r->roleState != RoleState::DIE && r->rank <= 0) allDone = false;
    const double now = engine->time() - t0;
    // Remembers the first moment at which all were done; the settle time counts from there.
    if (allDone && allDoneAt < 0) allDoneAt = now;
    if (allDone && now - allDoneAt >= RaceWatch::kSettle) break;
    if (now > options.raceSeconds) break;
    engine->Frame();
  }
  // A race cut by the time limit is still evaluated, with the racers that finished until then.
  watch.Collect(*engine, *mgr, out);
  return true;
}

// One race with the autopilot playing the player's racer; true when it won.
bool RacePilot(const std::string& scene, int level, uint64_t seed, const LevelCheckOptions& options,
               RaceFigures& out, int& rank) {
  // The autopilot is installed before the scene loads, so it is in place when the level starts.
  // Unlike RaceIdle, nothing here calls StartGame.
  auto engine = MakeEngine(options, seed, level);
  AutopilotOptions ao;
  ao.seed = seed;
  ao.levels = 1;
  ao.skill = options.pilotSkill;
  ao.levelTimeLimit = options.raceSeconds + 20.0f;
  ao.rankingWait = 0.5f;
  // An empty receiver swallows the autopilot's own messages, which would otherwise mix with the
  // report.
  ao.emit = [](const std::string&) {};
  auto pilot = Autopilot::Install(*engine, ao);
  if (!LoadAndPrepare(*engine, scene)) return false;
  GameMgr* mgr = GameMgr::Instance();
  // The clock starts at the prepared level, so times include the wait before play. CheckLevel uses
  // no finish times from these races, and the settle test compares two times on the same clock, so
  // the offset cancels out.
  RaceWatch watch(engine->time());
  // The loop outlasts the autopilot's own limit by 30 s, so normally the autopilot ends the race:
  // with raceSeconds at 120 it has 140 s, and the loop has 10200 frames.
  const int maxFrames = static_cast<int>((ao.levelTimeLimit + 30.0f) * 60.0f);
  for (int frame = 0; frame < maxFrames && !pilot->done() && !engine->quitRequested(); ++frame) {
    if (mgr->gameState == GameState::Play) watch.Step(*engine, *mgr);
    engine->Frame();
  }
  watch.Collect(*engine, *mgr, out);
  // One level is played, so the first result is the one wanted. Rank 0 stands for a race that
  // ended without a result.
  rank = pilot->results().empty() ? 0 : pilot->results().front().rank;
  return rank == 1;
}

// A lone winner crosses the finish line at x (world) and runs straight on with no
// bricks and no input. Returns the highest score block it stood on or touched,
// counted from 1; 0 when it reached none.
int SprintStraight(const std::string& scene, int level, float x, const LevelCheckOptions& options) {
  // A fixed seed, so that sprints from different crossing points differ in x alone.
  auto engine = MakeEngine(options, 1, level);
  if (!LoadAndPrepare(*engine, scene)) return 0;
  GameMgr* mgr = GameMgr::Instance();
  Player* player = mgr->player.get();
  LevelEnd* end = mgr->levelEnd.get();
  const GameObject* line = FinishLine(engine->world());
  // A level that lacks one of these gives 0, the same as a sprint that reaches no block.
  if (!player || !end || !line) return 0;
  mgr->PlayGame();  // no robots: the player is first at the line
  const float lineZ = line->transform().position().z;
  // Set down 3 units before the line, as the course runs towards larger z; the racer then crosses
  // the line by running, which sets off the finish in the normal way.
  player->transform()->setPosition(Vector3(x, 0, lineZ - 3.0f));
  static const unsigned roadMask = Layers::GetMask({"Road"});
  int best = 0;
  // At most 1800 frames, 30 s at 60 frames a second, for a racer that never reaches the end state.
  for (int frame = 0; frame < 60 * 30 && player->roleState != RoleState::END; ++frame) {
    engine->Frame();
    if (player->roleState == RoleState::END) break;
    RaycastHit hit;
    const Vector3 p = player->transform()->position();
    // The block underfoot is found by the same short ray as in StandsOnTop, on the road layer
    // alone. A factorIndex of 2 gives block 3. Plain road has no ScoreEnd and changes nothing.
    if (Physics::Raycast(Vector3(p.x, p.y + 0.5f, p.z), Vector3::down(), 0.8f, roadMask, &hit) &&
        hit.collider)
      if (ScoreEnd* b = hit.collider->gameObject()->GetComponent<ScoreEnd>())
        best = std::max(best, b->factorIndex + 1);
    // Adds blocks that the racer registered by touching them. Index 0 adds nothing here, so the
    // first block counts through the ray above.
    if (player->scoreEndIndex > 0) best = std::max(best, player->scoreEndIndex + 1);
  }
  return best;
}

// How far a racer runs from the stands before it meets the first spawner or the
// first stretch without road on its way to the finish, in seconds at racing speed.
double FirstStopSeconds(Engine& engine) {
  // Returns -1 when the level lacks what the measurement needs or nothing stops the racer on the
  // way.
  GameMgr* mgr = GameMgr::Instance();
  LevelStart* start = mgr ? mgr->levelStart.get() : nullptr;
  LevelEnd* end = mgr ? mgr->levelEnd.get() : nullptr;
  if (!start || !end || !end->endPoint || start->standTrans.empty()) return -1;
  // The distance is taken from the mean position of the stands that exist, so it does not favour a
  // racer at the edge.
  Vector3 from;
  int n = 0;
  for (const auto& s : start->standTrans)
    if (s) from = from + s->transform().position(), ++n;
  if (n == 0) return -1;
  from = from * (1.0f / static_cast<float>(n));
  float best = 1e9f;
  for (BrickMaker* m : engine.world().FindObjectsOfType<BrickMaker>()) {
    const Vector3 c = m->transform()->position();
    // Spawners behind the stands are passed over. The distance is a straight line over the ground,
    // not the length of the path.
    if (c.z > from.z) best = std::min(best, Flat(from, c));
  }
  NavMeshPath path;
  const unsigned roadMask = 1u << RoleNavArea::AREA_ROAD;
  if (engine.navigation().CalculatePath(from, end->endPoint->transform().position(), roadMask, path)) {
    // Walks along the corners and tests for road about every half unit. A stretch of 2.3 units
    // gives 4 steps of 0.575; a very short one still gets one step.
    float travelled = 0;
    Vector3 a = from;
    for (const Vector3& b : path.corners) {
      const float len = Flat(a, b);
      const int steps = std::max(1, static_cast<int>(len / 0.5f));
      bool found = false;
      // The walk stops once it is as far out as the best distance so far, since a gap beyond the
      // nearest spawner cannot change the result.
      for (int i = 1; i <= steps && travelled + len * i / steps < best; ++i) {
        if (!RoadUnder(Vector3::Lerp(a, b, static_cast<float>(i) / steps))) {
          best = std::min(best, travelled + len * i / steps);
          found = true;
          break;
        }
      }
      // The break above leaves just the steps of this stretch; this one leaves the path.
      if (found) break;
      travelled += len;
      a = b;
    }
  }
  // 10 units a second stands in when the level sets no speed. A best distance of 30 then gives 3
  // s.
  const float speed = mgr->roleVelocity > 0 ? mgr->roleVelocity : 10.0f;
  // best started at 1e9, so a value still that large means that neither a spawner nor a gap was
  // found.
  return best < 1e8f ? best / speed : -1;
}

}  // namespace

// ---------------------------------------------------------------- validation

std::vector<std::string> ValidateLoadedLevel(Engine& engine) {
  // Expects a prepared level, because the start and the finish are read from the match controller.
  // Problems are collected rather than ending the check, so one run shows them all.
  std::vector<std::string> problems;
  auto fail = [&problems](std::string text) { problems.push_back(std::move(text)); };
  World& world = engine.world();

  // The per-level objects.
  auto mgrs = world.FindObjectsOfType<GameMgr>();
  if (mgrs.size() != 1) fail("expected one GameMgr, found " + std::to_string(mgrs.size()));
  GameMgr* mgr = GameMgr::Instance();
  // The checks below read the start, the finish and the racer count through the controller, so
  // without it they cannot go on.
  if (!mgr) {
    fail("no match controller");
    return problems;
  }
  if (world.FindObjectsOfType<UIMgr>().empty()) fail("no screen stack (UIMgr)");
  if (!world.Find("Canvas")) fail("no \"Canvas\" object");
  if (world.FindObjectsOfType<AudioMgr>().empty()) fail("no sound player (AudioMgr)");
  if (world.FindObjectsOfType<Light>().empty()) fail("no light");
  Camera* cam = Camera::main();
  if (!cam || !cam->GetComponent<CameraMgr>()) fail("no main camera with a camera rig");

  // Start line.
  LevelStart* start = mgr->levelStart.get();
  if (!start) {
    fail("no start line registered (LevelStart)");
  } else {
    if (start->StandCount() < kMinStands)
      fail("start stands: " + std::to_string(start->StandCount()) + " < " + std::to_string(kMinStands));
    // Empty entries are skipped here; StandCount above decides whether there are enough stands.
    for (const auto& s : start->standTrans)
      if (s && !RoadUnderFootprint(s->transform().position()))
        fail("no road under a racer's whole footprint on start stand " + s->name + " " +
             Fmt(s->transform().position()));
  }

  // Finish area.
  LevelEnd* end = mgr->levelEnd.get();
  // Stays at the origin without a finish point. The navigation check further down asks for the
  // finish point again before it uses this value.
  Vector3 endPos;
  if (!end) {
    fail("no finish area registered (LevelEnd)");
  } else {
    if (!end->endPoint) {
      fail("the finish area has no finish point");
    } else {
      endPos = end->endPoint->transform().position();
      if (!RoadUnder(endPos)) fail("no road under the finish point " + Fmt(endPos));
    }
    // Counts the entries that are set, so a gap in the list shows as a difference from its size
    // and does not help to reach the minimum.
    const int podiums = static_cast<int>(std::count_if(end->stands.begin(), end->stands.end(),
                                                       [](const Ref<GameObject>& s) { return bool(s); }));
    if (podiums != static_cast<int>(end->stands.size())) fail("an empty podium stand entry");
    for (size_t i = 0; i < end->stands.size(); ++i) {
      GameObject* s = end->stands[i].get();
      if (s && !RoadUnderFootprint(s->transform().position()))
        fail("no road under a racer's whole footprint on podium stand " + std::to_string(i + 1) + " (" +
             s->name + ") " + Fmt(s->transform().position()));
    }
    if (podiums < kMinPodiums)
      fail("podium stands: " + std::to_string(podiums) + " < " + std::to_string(kMinPodiums));
    // The minimum of 8 does not depend on the level, but a bigger field needs a stand for each
    // racer.
    if (podiums < mgr->GetRoleNum())
      fail("podium stands: " + std::to_string(podiums) + " for " + std::to_string(mgr->GetRoleNum()) +
           " racers");
    if (static_cast<int>(end->scoreEnds.size()) < kMinScoreBlocks)
      fail("score blocks: " + std::to_string(end->scoreEnds.size()) + " < " +
           std::to_string(kMinScoreBlocks));
    for (size_t i = 0; i < end->scoreEnds.size(); ++i) {
      ScoreEnd* b = end->scoreEnds[i].get();
      if (!b) {
        fail("score block " + std::to_string(i) + " is missing");
        // The remaining tests would reach through the empty entry.
        continue;
      }
      if (!b->gameObject()->CompareTag("EndScore"))
        fail("score block " + std::to_string(i) + " is not tagged EndScore");
      if (!b->visualPoint) fail("score block " + std::to_string(i) + " has no camera point");
      if (!b->GetComponent<BoxCollider>()) fail("score block " + std::to_string(i) + " has no collider");
    }
  }
  bool endLine = false;
  for (BoxCollider* c : world.FindObjectsOfType<BoxCollider>())
    endLine = endLine || (c->gameObject()->CompareTag("End") && c->isTrigger);
  if (!endLine) fail("no finish line (a trigger tagged End)");

  // Water.
  bool water = false;
  // The water must have the tag, the layer and the trigger flag on the same object; three objects
  // with one each do not pass.
  const int hellLayer = Layers::NameToLayer("Hell");
  for (BoxCollider* c : world.FindObjectsOfType<BoxCollider>())
    water =
        water || (c->gameObject()->CompareTag("Hell") && c->gameObject()->layer == hellLayer && c->isTrigger);
  if (!water) fail("no water (a trigger tagged Hell on the layer Hell)");

  // Spawners and their bricks.
  auto makers = world.FindObjectsOfType<BrickMaker>();
  if (makers.empty()) fail("no brick spawner");
  for (BrickMaker* m : makers)
    if (m->SlotCount() == 0) fail("spawner " + m->gameObject()->name + " holds no bricks");
  for (GameObject* go : world.AllObjects()) {
    // AllObjects is filtered to active objects, so bricks switched off in the scene are not
    // judged.
    if (!go->activeInHierarchy() || !go->CompareTag("Brick")) continue;
    Transform* parent = go->transform().parent();
    // The parent is tested first because a brick at the top of the scene has none. A grandchild of
    // a spawner fails as well. Road is looked for under correctly placed bricks, so a brick gives
    // one message at most.
    if (!parent || !parent->gameObject()->GetComponent<BrickMaker>())
      fail("brick at " + Fmt(go->transform().position()) + " is not a direct child of a spawner");
    else if (!RoadUnder(go->transform().position()))
      fail("no road under the brick at " + Fmt(go->transform().position()));
  }

  // Course objects.
  const int shortLayer = Layers::NameToLayer("ShortCut");
  for (ShortCut* s : world.FindObjectsOfType<ShortCut>()) {
    GameObject* go = s->gameObject();
    if (!go->CompareTag("ShortCut") || go->layer != shortLayer || !go->GetComponent<BoxCollider>())
      fail("shortcut " + go->name + " needs the tag and layer ShortCut and a collider");
  }
  for (PortalDoor* d : world.FindObjectsOfType<PortalDoor>()) {
    if (!d->exit)
      fail("portal door " + d->gameObject()->name + " has no exit");
    else if (!RoadUnder(d->exit->transform().position()))
      fail("no road at the exit of " + d->gameObject()->name);
  }
  for (BaseRoute* r : world.FindObjectsOfType<BaseRoute>())
    if (r->Waypoints().size() < 2) fail("route " + r->gameObject()->name + " has fewer than two waypoints");
  for (Fllow* f : world.FindObjectsOfType<Fllow>())
    if (!f->route) fail("follower " + f->gameObject()->name + " has no route");

  // Navigation: every stand reaches the finish on the road area alone.
  if (!engine.navigation().hasMesh()) {
    // One message for the whole level instead of one for each stand.
    fail("no navigation mesh");
  } else if (start && end && end->endPoint) {
    // The mask has the road area's bit alone, so a way that needs another area, such as a
    // shortcut, does not make a level valid.
    const unsigned roadMask = 1u << RoleNavArea::AREA_ROAD;
    for (const auto& s : start->standTrans) {
      if (!s) continue;
      NavMeshPath path;
      const Vector3 from = s->transform().position();
      const bool found = engine.navigation().CalculatePath(from, endPos, roadMask, path);
      // The order matters: corners must be known not to be empty before back() is read. The end is
      // compared as well, since a path may be complete and still stop short of the exact point; up
      // to 1 unit over the ground is accepted.
      if (!found || path.status != NavMeshPathStatus::PathComplete || path.corners.empty() ||
          Flat(path.corners.back(), endPos) > kFinishReach)
        fail("no road path from stand " + s->name + " " + Fmt(from) + " to the finish");
    }
  }
  return problems;
}

// ---------------------------------------------------------------- one level

LevelReport CheckLevel(const std::string& scene, const LevelCheckOptions& options) {
  LevelReport report;
  report.scene = scene;
  report.level = LevelNumber(scene);
  // Declared outside the block below because the sprints run after its engine is gone.
  std::vector<float> sprintXs;  // where the straight sprints cross the finish line
  {
    auto engine = MakeEngine(options, 1, report.level);
    std::string why;
    // Asked before loading, so that the report can give the reason the resources name.
    if (!engine->resources().CheckScene(scene, why)) {
      report.problems.push_back("scene \"" + scene + "\" does not load: " + why);
      return report;
    }
    std::string text;
    engine->resources().ReadText("scenes/" + scene + ".json", text);
    std::vector<std::string> templates;
    // Parsing without exceptions: unreadable text gives a discarded value, in which
    // CollectTemplates finds nothing.
    CollectTemplates(nlohmann::json::parse(text, nullptr, false), templates);
    std::sort(templates.begin(), templates.end());
    // unique removes neighbours that are equal, which is why the list is sorted first. A template
    // used many times is then reported once.
    templates.erase(std::unique(templates.begin(), templates.end()), templates.end());
    for (const std::string& t : templates)
      if (!engine->resources().HasTemplate(t)) report.problems.push_back("missing template \"" + t + "\"");

    // Has to exist before the load, since errors written earlier would not be captured.
    LogCapture log;
    if (!LoadAndPrepare(*engine, scene)) {
      report.problems.push_back("the level does not prepare (no match controller after loading)");
      return report;
    }
    report.loads = true;
    for (const auto& line : log.lines())
      if (line.level == LogLevel::Error) report.problems.push_back("error while loading: " + line.text);
    auto found = ValidateLoadedLevel(*engine);
    report.problems.insert(report.problems.end(), found.begin(), found.end());
    // The racers' models and their animations are built in the frames after the
    // preparation; a file they need that is broken stops the game there.
    for (int i = 0; i < 2 && !engine->failed(); ++i) engine->Frame();
    // The same failure may already be listed through a captured log line, so its text is searched
    // for in the problems first.
    if (engine->failed() &&
        std::none_of(report.problems.begin(), report.problems.end(),
                     [&](const std::string& p) { return p.find(engine->failure()) != std::string::npos; }))
      report.problems.push_back("the game stops: " + engine->failure());
    if (GameMgr* mgr = GameMgr::Instance()) report.racers = mgr->GetRoleNum();
    report.shortcuts = static_cast<int>(engine->world().FindObjectsOfType<ShortCut>().size());
    report.firstStopSeconds = FirstStopSeconds(*engine);
    if (options.sprints) {
      if (const GameObject* line = FinishLine(engine->world())) {
        const BoxCollider* box = line->GetComponent<BoxCollider>();
        const float cx = line->transform().position().x;
        // Half the line's width in the world. With size 10, scale 1 and centre 2 it is 5, the
        // reach is 4.6 and the sprints cross at -2.6, 2 and 6.6. On a line narrower than a racer
        // the reach is 0 and all three cross at the centre.
        const float half = box ? 0.5f * box->size.x * line->transform().lossyScale().x : 0.0f;
        // The outermost crossing points a racer's footprint still has on the line.
        const float reach = std::max(0.0f, half - kRacerRadius);
        sprintXs = {cx - reach, cx, cx + reach};
      }
    }
  }
  if (!report.loads) return report;
  for (float x : sprintXs) report.sprintBlocks.push_back(SprintStraight(scene, report.level, x, options));
  if (!options.races) return report;

  // Times from all seeds go into one list, so the median is over robots and a race with many
  // finishers weighs more.
  std::vector<double> times;
  std::set<std::string> taken;
  // Adds up what both kinds of race share. Robot counts, ranks and times are handled by the loops
  // themselves.
  auto add = [&](const RaceFigures& f) {
    report.offWorld += f.offWorld;
    report.bricklessCrossings += f.bricklessCrossings;
    report.shortcutTakes += f.shortcutTakes;
    taken.insert(f.shortcutsTaken.begin(), f.shortcutsTaken.end());
  };
  for (uint64_t seed : options.robotSeeds) {
    RaceFigures f;
    // A race that did not start counts as a last place for the player and still as a race run.
    if (!RaceIdle(scene, report.level, seed, options, f)) f.playerRank = report.racers;
    ++report.robotRaces;
    report.robotsStarted += f.robotsStarted;
    report.robotsFinished += f.robotsFinished;
    times.insert(times.end(), f.robotTimes.begin(), f.robotTimes.end());
    report.idleRanks.push_back(f.playerRank);
    // A race counts for the spread when at least half the field finished: two
    // survivors of a hard level that arrive together are no pack.
    if (f.finishTimes.size() >= 2 && 2 * static_cast<int>(f.finishTimes.size()) >= report.racers) {
      const double spread = f.finishTimes.back() - f.finishTimes.front();
      // The closest finish of all seeds is kept. A negative value means that no race has counted
      // yet.
      if (report.finishSpread < 0 || spread < report.finishSpread) report.finishSpread = spread;
    }
    add(f);
  }
  report.medianRaceTime = Median(times);
  for (uint64_t seed : options.pilotSeeds) {
    RaceFigures f;
    // Counted before the race, so one that fails to load is a race without a win and has rank 0.
    ++report.pilotRaces;
    int rank = 0;
    if (RacePilot(scene, report.level, seed, options, f, rank)) ++report.pilotWins;
    report.pilotRanks.push_back(rank);
    add(f);
  }
  // A strip counts as taken if some race of either kind used it: with 3 strips and 2 names in the
  // set, 1 is left.
  report.shortcutsNeverTaken = report.shortcuts - static_cast<int>(taken.size());
  return report;
}

int LevelReport::idleBestRank() const {
  // The best place is the smallest number; 0 says that no idle race was run.
  return idleRanks.empty() ? 0 : *std::min_element(idleRanks.begin(), idleRanks.end());
}

int LevelReport::straightSprintBlocks() const {
  // The worst crossing point decides: {5, 3, 4} gives 3. Here -1 means that no sprint was run,
  // while 0 means that one of them reached no block.
  return sprintBlocks.empty() ? -1 : *std::min_element(sprintBlocks.begin(), sprintBlocks.end());
}

std::string ReportJson(const LevelReport& r) {
  auto round1 = [](double v) { return std::round(v * 10.0) / 10.0; };
  // The ordered kind keeps the keys in the order they are set here, so lines of different levels
  // can be compared.
  nlohmann::ordered_json j;
  j["level"] = r.level;
  j["scene"] = r.scene;
  j["loads"] = r.loads;
  j["valid"] = r.problems.empty();
  j["ok"] = r.ok();
  j["racers"] = r.racers;
  j["robotsRaced"] = r.robotsStarted;
  j["robotsFinishing"] = r.robotsFinished;
  j["medianRaceSeconds"] = round1(r.medianRaceTime);
  // An unmeasured spread becomes null, so a reader does not take the -1 for a time.
  j["finishSpreadSeconds"] =
      r.finishSpread < 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(round1(r.finishSpread));
  j["autopilotRaces"] = r.pilotRaces;
  j["autopilotWins"] = r.pilotWins;
  j["autopilotRanks"] = r.pilotRanks;
  j["idleBestRank"] = r.idleBestRank();
  j["idleRanks"] = r.idleRanks;
  j["offWorld"] = r.offWorld;
  j["bricklessCrossings"] = r.bricklessCrossings;
  j["shortcuts"] = r.shortcuts;
  j["shortcutTakes"] = r.shortcutTakes;
  j["shortcutsNeverTaken"] = r.shortcutsNeverTaken;
  j["straightSprintBlocks"] = r.straightSprintBlocks();
  j["sprintBlocks"] = r.sprintBlocks;
  j["firstStopSeconds"] = round1(r.firstStopSeconds);
  j["problems"] = r.problems;
  // Without an indent the object stays on one line, which gives the caller one line per level.
  return j.dump();
}

// ---------------------------------------------------------------- all levels

namespace {

// The difficulty the levels aim at, checked on the figures (reported, not failed:
// they are tuning goals that a change of seeds can move).
void PrintTargets(const std::vector<LevelReport>& reports, std::FILE* out) {
  // Names are added with a space in front, so "missed in" can be joined directly to them and an
  // empty string means that the target is met.
  std::string idleEasy, packed, late, untaken;
  int winsEarly = 0, winsLate = 0, racesEarly = 0, racesLate = 0;
  bool raced = false;
  for (const LevelReport& r : reports) {
    const std::string n = r.scene;
    if (r.firstStopSeconds > 5.0) late += " " + n;
    if (r.robotRaces > 0) {
      raced = true;
      // With 8 racers, an idle player in place 4 is listed (4 * 2 <= 8), one in place 5 is not.
      if (r.level >= 4 && r.idleBestRank() * 2 <= r.racers) idleEasy += " " + n;
      if (r.finishSpread < 1.0) packed += " " + n;
      if (r.shortcutsNeverTaken > 0) untaken += " " + n;
    }
    // Levels 11 to 15 and those above 25 belong to neither group.
    if (r.level >= 1 && r.level <= 10) winsEarly += r.pilotWins, racesEarly += r.pilotRaces;
    if (r.level >= 16 && r.level <= 25) winsLate += r.pilotWins, racesLate += r.pilotRaces;
  }
  auto line = [out](const char* what, const std::string& levels) {
    // The joined string lives until the end of the whole call, so its c_str() is still valid while
    // fprintf reads it.
    std::fprintf(out, "target %s: %s\n", what, levels.empty() ? "met" : ("missed in" + levels).c_str());
  };
  // Printed before the return below because it needs no race.
  line("first spawner or gap within 5 s of the start", late);
  if (!raced) return;
  line("idle player worse than half the field from level 4", idleEasy);
  line("first and last finishers at least 1 s apart", packed);
  line("every shortcut taken at least once", untaken);
  // Compared only when both groups were raced. The numbers of wins are compared, and an equal
  // number is a miss.
  if (racesEarly > 0 && racesLate > 0)
    std::fprintf(out, "target fewer autopilot wins in 16-25 than in 1-10: %d/%d vs %d/%d, %s\n", winsLate,
                 racesLate, winsEarly, racesEarly, winsLate < winsEarly ? "met" : "missed");
}

}  // namespace

int RunLevelChecks(const LevelCheckOptions& options, std::FILE* out) {
  std::vector<std::string> scenes = options.scenes;
  if (scenes.empty())
    for (int i = 1; i <= 25; ++i) scenes.push_back(std::to_string(i));

  // Counts missing common templates and failed levels; a level with five problems adds one.
  int failures = 0;
  // The templates every level needs, whatever its scene names.
  {
    EngineOptions eo;
    if (!options.assetsDir.empty()) eo.assetsDir = options.assetsDir;
    Engine engine(eo);
    std::vector<std::string> needed{"model/Player", "model/Robot", "model/Brick", "model/PaveBrick"};
    for (auto name : GameConst::SkinNames) needed.push_back("character/" + std::string(name));
    for (const std::string& t : needed) {
      if (engine.resources().HasTemplate(t)) continue;
      // In JSON mode this goes to stderr, so that the output keeps to one JSON object per line.
      std::fprintf(options.json ? stderr : out, "missing template \"%s\"\n", t.c_str());
      ++failures;
    }
  }

  auto seedList = [](const std::vector<uint64_t>& seeds) {
    std::string s;
    for (uint64_t v : seeds) {
      if (!s.empty()) s += ',';
      s += std::to_string(v);
    }
    return s;
  };
  if (!options.json) {
    std::fprintf(out, "idle-player seeds %s, autopilot seeds %s (skill %.2f), race cut after %.0f s\n",
                 seedList(options.robotSeeds).c_str(), seedList(options.pilotSeeds).c_str(),
                 options.pilotSkill, options.raceSeconds);
    std::fprintf(
        out,
        "| level | valid | racers | robots finishing | median race (s) | finish spread (s) | autopilot wins "
        "| "
        "idle best rank | off world | brickless crossings | shortcut takes | straight sprint blocks | "
        "first stop (s) |\n");
    std::fprintf(out, "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  }
  std::fflush(out);
  std::vector<LevelReport> reports;
  for (const std::string& scene : scenes) {
    LevelReport r = CheckLevel(scene, options);
    if (options.json) {
      std::fprintf(out, "%s\n", ReportJson(r).c_str());
    } else {
      // A dash stands for what was not measured, so it cannot be mistaken for a zero.
      char robots[32] = "-", median[32] = "-", spread[32] = "-", wins[32] = "-", idle[32] = "-",
           takes[64] = "-", sprint[64] = "-", first[32] = "-";
      if (r.robotRaces > 0) {
        std::snprintf(robots, sizeof robots, "%d/%d", r.robotsFinished, r.robotsStarted);
        if (r.robotsFinished > 0) std::snprintf(median, sizeof median, "%.1f", r.medianRaceTime);
        if (r.finishSpread >= 0) std::snprintf(spread, sizeof spread, "%.1f", r.finishSpread);
        std::snprintf(idle, sizeof idle, "%d", r.idleBestRank());
      }
      if (r.pilotRaces > 0) std::snprintf(wins, sizeof wins, "%d/%d", r.pilotWins, r.pilotRaces);
      // Seven takes on two of four strips print as "7 (2/4 strips)".
      if (r.shortcuts > 0 && (r.robotRaces > 0 || r.pilotRaces > 0))
        std::snprintf(takes, sizeof takes, "%d (%d/%d strips)", r.shortcutTakes,
                      r.shortcuts - r.shortcutsNeverTaken, r.shortcuts);
      if (!r.sprintBlocks.empty()) {
        std::string parts;
        for (int b : r.sprintBlocks) {
          if (!parts.empty()) parts += '/';
          parts += std::to_string(b);
        }
        // The lowest block comes first and the separate sprints follow: "3 (5/3/4)".
        std::snprintf(sprint, sizeof sprint, "%d (%s)", r.straightSprintBlocks(), parts.c_str());
      }
      if (r.firstStopSeconds >= 0) std::snprintf(first, sizeof first, "%.1f", r.firstStopSeconds);
      std::fprintf(out, "| %s | %s | %d | %s | %s | %s | %s | %s | %d | %d | %s | %s | %s |\n", scene.c_str(),
                   !r.loads             ? "no (does not load)"
                   : r.problems.empty() ? "yes"
                                        : "no",
                   r.racers, robots, median, spread, wins, idle, r.offWorld, r.bricklessCrossings, takes,
                   sprint, first);
      for (const std::string& p : r.problems)
        std::fprintf(out, "    level %s: %s\n", scene.c_str(), p.c_str());
      if (r.robotRaces > 0 && r.robotsFinished == 0)
        std::fprintf(out, "    level %s: no robot finished in %d races\n", scene.c_str(), r.robotRaces);
      if (r.offWorld > 0)
        std::fprintf(out, "    level %s: %d finished racer(s) ended below the ground\n", scene.c_str(),
                     r.offWorld);
      if (r.straightSprintBlocks() == 0)
        std::fprintf(out, "    level %s: a winner running straight on reaches no score block\n",
                     scene.c_str());
    }
    // A level can take long, so its result is written out before the next one starts.
    std::fflush(out);
    if (!r.ok()) ++failures;
    // The report is moved, so r must not be read after this.
    reports.push_back(std::move(r));
  }
  if (!options.json) {
    PrintTargets(reports, out);
    // The text for success has no place for the number; printf ignores surplus arguments.
    std::fprintf(out, failures ? "level check FAILED: %d problem(s)\n" : "level check passed\n", failures);
  }
  return failures ? 1 : 0;
}

int CheckLevelsMain(int argc, char** argv, const std::string& defaultAssets) {
  LevelCheckOptions options;
  options.assetsDir = defaultAssets;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the following argument and moves i on, so the loop does not read the value as an
    // option. A missing value ends the program with status 2.
    auto next = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "--check-levels: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    // The switch that chose this mode is still among the arguments.
    if (a == "--check-levels") continue;
    if (a == "--assets") {
      options.assetsDir = next("--assets");
    } else if (a == "--scene") {
      // May be given several times; the scenes are checked in the order given.
      options.scenes.push_back(next("--scene"));
    } else if (a == "--seeds") {
      uint64_t count = 0;
      std::string error;
      if (!ParseWholeNumber("--seeds", next("--seeds"), 1, 1000, count, error)) {
        std::fprintf(stderr, "--check-levels: %s\n", error.c_str());
        return 2;
      }
      const int n = static_cast<int>(count);
      // The new seeds replace the ones set before, for both kinds of race: --seeds 3 gives 1, 2, 3
      // to each.
      options.robotSeeds.clear();
      options.pilotSeeds.clear();
      for (int s = 1; s <= n; ++s) {
        options.robotSeeds.push_back(static_cast<uint64_t>(s));
        options.pilotSeeds.push_back(static_cast<uint64_t>(s));
      }
    } else if (a == "--no-race") {
      options.races = false;
    } else if (a == "--no-sprint") {
      options.sprints = false;
    } else if (a == "--json") {
      options.json = true;
    } else {
      std::fprintf(stderr,
                   "--check-levels: unknown option %s (known: --assets DIR, --scene NAME, --seeds N, "
                   "--no-race, --no-sprint, --json)\n",
                   a.c_str());
      // Status 2 marks wrong usage, apart from the 1 that RunLevelChecks returns for failed
      // levels.
      return 2;
    }
  }
  // Switched off before the engines are built, so that their log lines do not run into the report
  // on the console.
  Log::SetConsole(false);
  return RunLevelChecks(options, stdout);
}

}  // namespace isle
