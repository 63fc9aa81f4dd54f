#include "devtools/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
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
#include "racers/Robot.h"
#include "racers/RoleNavArea.h"
#include "screens/UIMgr.h"
#include "services/AudioMgr.h"

namespace isle::app {

using GameSaveData::PlayerSaver;

namespace {

constexpr int kMinStands = 8;
constexpr int kMinPodiums = 8;
constexpr int kMinScoreBlocks = 5;
// How far a navigation path may end from the finish point and still reach it, units.
constexpr float kFinishReach = 1.0f;
// Frames a level gets to load and prepare before it counts as broken.
constexpr int kPrepareFrames = 30;

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::string Fmt(Vector3 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return buf;
}

// Road (or a score block, which lies on the road layer) under a point.
bool RoadUnder(Vector3 p) {
  static const unsigned mask = Layers::GetMask({"Road"});
  return Physics::Raycast(Vector3(p.x, p.y + 2.0f, p.z), Vector3::down(), 4.0f, mask);
}

// Every "template" a scene file names, in file order.
void CollectTemplates(const nlohmann::json& node, std::vector<std::string>& out) {
  if (node.is_object()) {
    if (auto it = node.find("template"); it != node.end() && it->is_string()) out.push_back(it->get<std::string>());
    for (const auto& [key, value] : node.items()) CollectTemplates(value, out);
  } else if (node.is_array()) {
    for (const auto& value : node) CollectTemplates(value, out);
  }
}

// A headless engine with the game's build list and the level saved as LevelId.
std::unique_ptr<Engine> MakeEngine(const LevelCheckOptions& options, uint64_t seed, int level) {
  EngineOptions eo;
  eo.headless = true;
  eo.seed = seed;
  if (!options.assetsDir.empty()) eo.assetsDir = options.assetsDir;
  auto engine = std::make_unique<Engine>(eo);
  engine->scenes().SetBuildList(BuildList());
  PlayerSaver::SetLevelId(level);
  return engine;
}

// Loads the scene the way the game switches scenes and runs frames until the match
// controller has prepared the level. False when that never happens.
bool LoadAndPrepare(Engine& engine, const std::string& scene) {
  engine.scenes().LoadScene(scene);
  engine.scenes().ProcessPending();
  if (engine.scenes().currentScene() != scene) return false;
  for (int i = 0; i < kPrepareFrames; ++i) {
    GameMgr* mgr = GameMgr::Instance();
    if (mgr && mgr->IsPrepared()) return true;
    engine.Frame();
  }
  GameMgr* mgr = GameMgr::Instance();
  return mgr && mgr->IsPrepared();
}

int LevelNumber(const std::string& scene) {
  char* end = nullptr;
  long v = std::strtol(scene.c_str(), &end, 10);
  return end && *end == '\0' && v > 0 ? static_cast<int>(v) : 1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// One race with robots only: the player's racer stays on its stand. Adds the robots'
// finish times (seconds after the start signal) to times; returns robots started and
// finished.
std::pair<int, int> RaceRobots(const std::string& scene, int level, uint64_t seed, const LevelCheckOptions& options,
                               std::vector<double>& times) {
  auto engine = MakeEngine(options, seed, level);
  if (!LoadAndPrepare(*engine, scene)) return {0, 0};
  GameMgr* mgr = GameMgr::Instance();
  mgr->StartGame();
  const int maxFrames = static_cast<int>((options.raceSeconds + 10.0f) * 60.0f);
  int frame = 0;
  while (mgr->gameState != GameState::Play && frame++ < 60 * 20) engine->Frame();
  if (mgr->gameState != GameState::Play) return {0, 0};
  const double t0 = engine->time();
  std::vector<bool> done(mgr->robots.size(), false);
  int finished = 0;
  for (frame = 0; frame < maxFrames; ++frame) {
    bool allDone = true;
    for (size_t i = 0; i < mgr->robots.size(); ++i) {
      Robot* r = mgr->robots[i].get();
      if (done[i]) continue;
      if (!r || r->roleState == RoleState::DIE) {
        done[i] = true;
      } else if (r->rank > 0) {
        done[i] = true;
        ++finished;
        times.push_back(engine->time() - t0);
      } else {
        allDone = false;
      }
    }
    if (allDone || engine->time() - t0 > options.raceSeconds) break;
    engine->Frame();
  }
  return {static_cast<int>(mgr->robots.size()), finished};
}

// One race with the autopilot playing the player's racer; true when it won.
bool RacePilot(const std::string& scene, int level, uint64_t seed, const LevelCheckOptions& options) {
  auto engine = MakeEngine(options, seed, level);
  AutopilotOptions ao;
  ao.seed = seed;
  ao.levels = 1;
  ao.skill = options.pilotSkill;
  ao.levelTimeLimit = options.raceSeconds + 20.0f;
  ao.rankingWait = 0.5f;
  ao.emit = [](const std::string&) {};
  auto pilot = Autopilot::Install(*engine, ao);
  if (!LoadAndPrepare(*engine, scene)) return false;
  const int maxFrames = static_cast<int>((ao.levelTimeLimit + 30.0f) * 60.0f);
  for (int frame = 0; frame < maxFrames && !pilot->done() && !engine->quitRequested(); ++frame) engine->Frame();
  return !pilot->results().empty() && pilot->results().front().rank == 1;
}

}  // namespace

// ---------------------------------------------------------------- validation

std::vector<std::string> ValidateLoadedLevel(Engine& engine) {
  std::vector<std::string> problems;
  auto fail = [&problems](std::string text) { problems.push_back(std::move(text)); };
  World& world = engine.world();

  // The per-level objects.
  auto mgrs = world.FindObjectsOfType<GameMgr>();
  if (mgrs.size() != 1) fail("expected one GameMgr, found " + std::to_string(mgrs.size()));
  GameMgr* mgr = GameMgr::Instance();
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
    for (const auto& s : start->standTrans)
      if (s && !RoadUnder(s->transform().position())) fail("no road under start stand " + s->name);
  }

  // Finish area.
  LevelEnd* end = mgr->levelEnd.get();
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
    const int podiums = static_cast<int>(std::count_if(end->stands.begin(), end->stands.end(),
                                                       [](const Ref<GameObject>& s) { return bool(s); }));
    if (podiums != static_cast<int>(end->stands.size())) fail("an empty podium stand entry");
    if (podiums < kMinPodiums) fail("podium stands: " + std::to_string(podiums) + " < " + std::to_string(kMinPodiums));
    if (podiums < mgr->GetRoleNum())
      fail("podium stands: " + std::to_string(podiums) + " for " + std::to_string(mgr->GetRoleNum()) + " racers");
    if (static_cast<int>(end->scoreEnds.size()) < kMinScoreBlocks)
      fail("score blocks: " + std::to_string(end->scoreEnds.size()) + " < " + std::to_string(kMinScoreBlocks));
    for (size_t i = 0; i < end->scoreEnds.size(); ++i) {
      ScoreEnd* b = end->scoreEnds[i].get();
      if (!b) {
        fail("score block " + std::to_string(i) + " is missing");
        continue;
      }
      if (!b->gameObject()->CompareTag("EndScore")) fail("score block " + std::to_string(i) + " is not tagged EndScore");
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
  const int hellLayer = Layers::NameToLayer("Hell");
  for (BoxCollider* c : world.FindObjectsOfType<BoxCollider>())
    water = water || (c->gameObject()->CompareTag("Hell") && c->gameObject()->layer == hellLayer && c->isTrigger);
  if (!water) fail("no water (a trigger tagged Hell on the layer Hell)");

  // Spawners and their bricks.
  auto makers = world.FindObjectsOfType<BrickMaker>();
  if (makers.empty()) fail("no brick spawner");
  for (BrickMaker* m : makers)
    if (m->SlotCount() == 0) fail("spawner " + m->gameObject()->name + " holds no bricks");
  for (GameObject* go : world.AllObjects()) {
    if (!go->activeInHierarchy() || !go->CompareTag("Brick")) continue;
    Transform* parent = go->transform().parent();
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
    if (!d->exit) fail("portal door " + d->gameObject()->name + " has no exit");
    else if (!RoadUnder(d->exit->transform().position())) fail("no road at the exit of " + d->gameObject()->name);
  }
  for (BaseRoute* r : world.FindObjectsOfType<BaseRoute>())
    if (r->Waypoints().size() < 2) fail("route " + r->gameObject()->name + " has fewer than two waypoints");
  for (Fllow* f : world.FindObjectsOfType<Fllow>())
    if (!f->route) fail("follower " + f->gameObject()->name + " has no route");

  // Navigation: every stand reaches the finish on the road area alone.
  if (!engine.navigation().hasMesh()) {
    fail("no navigation mesh");
  } else if (start && end && end->endPoint) {
    const unsigned roadMask = 1u << RoleNavArea::AREA_ROAD;
    for (const auto& s : start->standTrans) {
      if (!s) continue;
      NavMeshPath path;
      const Vector3 from = s->transform().position();
      const bool found = engine.navigation().CalculatePath(from, endPos, roadMask, path);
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
  {
    auto engine = MakeEngine(options, 1, report.level);
    std::string why;
    if (!engine->resources().CheckScene(scene, why)) {
      report.problems.push_back("scene \"" + scene + "\" does not load: " + why);
      return report;
    }
    std::string text;
    engine->resources().ReadText("scenes/" + scene + ".json", text);
    std::vector<std::string> templates;
    CollectTemplates(nlohmann::json::parse(text, nullptr, false), templates);
    std::sort(templates.begin(), templates.end());
    templates.erase(std::unique(templates.begin(), templates.end()), templates.end());
    for (const std::string& t : templates)
      if (!engine->resources().HasTemplate(t)) report.problems.push_back("missing template \"" + t + "\"");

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
    if (engine->failed() &&
        std::none_of(report.problems.begin(), report.problems.end(),
                     [&](const std::string& p) { return p.find(engine->failure()) != std::string::npos; }))
      report.problems.push_back("the game stops: " + engine->failure());
    if (GameMgr* mgr = GameMgr::Instance()) report.racers = mgr->GetRoleNum();
  }
  if (!options.races || !report.loads) return report;

  std::vector<double> times;
  for (uint64_t seed : options.robotSeeds) {
    auto [started, finished] = RaceRobots(scene, report.level, seed, options, times);
    ++report.robotRaces;
    report.robotsStarted += started;
    report.robotsFinished += finished;
  }
  report.medianRaceTime = Median(times);
  for (uint64_t seed : options.pilotSeeds) {
    ++report.pilotRaces;
    if (RacePilot(scene, report.level, seed, options)) ++report.pilotWins;
  }
  return report;
}

// ---------------------------------------------------------------- all levels

int RunLevelChecks(const LevelCheckOptions& options, std::FILE* out) {
  std::vector<std::string> scenes = options.scenes;
  if (scenes.empty())
    for (int i = 1; i <= 25; ++i) scenes.push_back(std::to_string(i));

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
      std::fprintf(out, "missing template \"%s\"\n", t.c_str());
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
  std::fprintf(out, "robot seeds %s, autopilot seeds %s (skill %.2f), race cut after %.0f s\n",
               seedList(options.robotSeeds).c_str(), seedList(options.pilotSeeds).c_str(), options.pilotSkill,
               options.raceSeconds);
  std::fprintf(out, "| level | loads | valid | racers | robots finishing | median race time (s) | autopilot wins |\n");
  std::fprintf(out, "|---|---|---|---|---|---|---|\n");
  std::fflush(out);
  for (const std::string& scene : scenes) {
    LevelReport r = CheckLevel(scene, options);
    char robots[32] = "-", median[32] = "-", wins[32] = "-";
    if (r.robotRaces > 0) {
      std::snprintf(robots, sizeof robots, "%d/%d", r.robotsFinished, r.robotsStarted);
      if (r.robotsFinished > 0) std::snprintf(median, sizeof median, "%.1f", r.medianRaceTime);
    }
    if (r.pilotRaces > 0) std::snprintf(wins, sizeof wins, "%d/%d", r.pilotWins, r.pilotRaces);
    std::fprintf(out, "| %s | %s | %s | %d | %s | %s | %s |\n", scene.c_str(), r.loads ? "yes" : "no",
                 r.problems.empty() ? "yes" : "no", r.racers, robots, median, wins);
    for (const std::string& p : r.problems) std::fprintf(out, "    level %s: %s\n", scene.c_str(), p.c_str());
    if (r.robotRaces > 0 && r.robotsFinished == 0)
      std::fprintf(out, "    level %s: no robot finished in %d races\n", scene.c_str(), r.robotRaces);
    std::fflush(out);
    if (!r.ok()) ++failures;
  }
  std::fprintf(out, failures ? "level check FAILED: %d problem(s)\n" : "level check passed\n", failures);
  return failures ? 1 : 0;
}

int CheckLevelsMain(int argc, char** argv) {
  LevelCheckOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](const char* what) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "--check-levels: %s needs a value\n", what);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--check-levels") continue;
    if (a == "--assets") {
      options.assetsDir = next("--assets");
    } else if (a == "--scene") {
      options.scenes.push_back(next("--scene"));
    } else if (a == "--seeds") {
      uint64_t count = 0;
      std::string error;
      if (!ParseWholeNumber("--seeds", next("--seeds"), 1, 1000, count, error)) {
        std::fprintf(stderr, "--check-levels: %s\n", error.c_str());
        return 2;
      }
      const int n = static_cast<int>(count);
      options.robotSeeds.clear();
      options.pilotSeeds.clear();
      for (int s = 1; s <= n; ++s) {
        options.robotSeeds.push_back(static_cast<uint64_t>(s));
        options.pilotSeeds.push_back(static_cast<uint64_t>(s));
      }
    } else if (a == "--no-race") {
      options.races = false;
    } else {
      std::fprintf(stderr, "--check-levels: unknown option %s (known: --assets DIR, --scene NAME, --seeds N, --no-race)\n",
                   a.c_str());
      return 2;
    }
  }
  Log::SetConsole(false);
  return RunLevelChecks(options, stdout);
}

}  // namespace isle::app
