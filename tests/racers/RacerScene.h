#pragma once
// Small race scenes for the racer tests, built as scene-file JSON: a match
// controller, a screen stack, a start line with stands facing +z, roads (solid, on
// the "Road" layer, walkable area 31), floorless lanes over gaps (walkable only),
// water under everything, and a finish area with podium stands and score blocks.
// The fixture loads the scene in a headless engine, builds the navigation mesh and
// runs the first frame, so the match controller has created the player's racer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameMgr.h"
#include "core/LevelEnd.h"
#include "platform/Collider.h"
#include "platform/Engine.h"
#include "platform/Json.h"
#include "platform/NavMeshAgent.h"
#include "platform/Navigation.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "racers/Character.h"
#include "racers/Player.h"
#include "racers/Robot.h"
#include "support/TestEngine.h"

namespace isle::test {

using json = nlohmann::json;

struct RacerSceneBuilder {
  json objects = json::array();
  json stands = json::array();
  json endChildren = json::array();
  json podiumRefs = json::array();
  json scoreRefs = json::array();
  Vector3 endPoint{0, 0, 200};
  int nextId = 500;

  RacerSceneBuilder() {
    objects.push_back(
        {{"name", "GameMgr"}, {"components", {{{"type", "GameMgr"}, {"roleAngularSpeed", 720}}}}});
    objects.push_back({{"name", "UIMgr"}, {"components", {{{"type", "UIMgr"}}}}});
    objects.push_back({{"name", "Canvas"}, {"layer", "UI"}});
    objects.push_back({{"name", "Water"}, {"template", "model/Water"}, {"pos", {0, 0, 0}}});
  }
  RacerSceneBuilder& Stand(float x, float z, float yaw = 0) {
    stands.push_back(
        {{"name", "Stand" + std::to_string(stands.size())}, {"pos", {x, 0, z}}, {"rot", {0, yaw, 0}}});
    return *this;
  }
  // A road box from z0 to z1 (top at height 0), width wide, centred on x.
  RacerSceneBuilder& Road(float z0, float z1, float width = 10, float x = 0) {
    float len = z1 - z0;
    objects.push_back({{"name", "Road"},
                       {"tag", "Road"},
                       {"layer", "Road"},
                       {"pos", {x, 0, (z0 + z1) / 2}},
                       {"components",
                        {{{"type", "BoxCollider"}, {"center", {0, -0.5, 0}}, {"size", {width, 1, len}}},
                         {{"type", "NavMeshSurface"},
                          {"area", 31},
                          {"center", {0, -0.1, 0}},
                          {"size", {width, 0.2, len}}}}}});
    return *this;
  }
  // Walkable for navigation over a gap, with no floor.
  RacerSceneBuilder& Lane(float z0, float z1, float width = 10, float x = 0, int area = 31) {
    float len = z1 - z0;
    objects.push_back({{"name", "Lane"},
                       {"pos", {x, 0, (z0 + z1) / 2}},
                       {"components",
                        {{{"type", "NavMeshSurface"},
                          {"area", area},
                          {"center", {0, -0.1, 0}},
                          {"size", {width, 0.2, len}}}}}});
    return *this;
  }
  RacerSceneBuilder& Object(json node) {
    objects.push_back(std::move(node));
    return *this;
  }
  // A spawner of cols x rows bricks, 1.2 x 1.0 apart, centred at (x, 0, z).
  RacerSceneBuilder& Spawner(const std::string& name, float x, float z, int cols = 3, int rows = 3) {
    json kids = json::array();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        kids.push_back({{"name", "Brick"},
                        {"template", "model/Brick"},
                        {"pos", {(c - (cols - 1) / 2.0) * 1.2, 0, (r - (rows - 1) / 2.0) * 1.0}}});
    objects.push_back({{"name", name},
                       {"pos", {x, 0, z}},
                       {"components", {{{"type", "BrickMaker"}, {"loopTime", 30}}}},
                       {"children", kids}});
    return *this;
  }
  RacerSceneBuilder& End(Vector3 p) {
    endPoint = p;
    return *this;
  }
  RacerSceneBuilder& Podium(float x, float z) {
    int id = nextId++;
    endChildren.push_back({{"name", "Podium"}, {"id", id}, {"pos", {x - endPoint.x, 0, z - endPoint.z}}});
    podiumRefs.push_back({{"ref", id}});
    return *this;
  }
  // A solid score block (Road layer, tag "EndScore") 4 x 3 centred at (x, 0, z).
  RacerSceneBuilder& ScoreBlock(float x, float z) {
    int id = nextId++;
    endChildren.push_back({{"name", "Score" + std::to_string(scoreRefs.size())},
                           {"id", id},
                           {"tag", "EndScore"},
                           {"layer", "Road"},
                           {"pos", {x - endPoint.x, 0, z - endPoint.z}},
                           {"components",
                            {{{"type", "ScoreEnd"}},
                             {{"type", "BoxCollider"}, {"center", {0, -0.5, 0}}, {"size", {4, 1, 3}}}}}});
    scoreRefs.push_back({{"ref", id}});
    return *this;
  }
  std::string Text() const {
    json objs = objects;
    objs.push_back({{"name", "LevelStart"},
                    {"components", {{{"type", "LevelStart"}}}},
                    {"children", {{{"name", "Stands"}, {"children", stands}}}}});
    json kids = endChildren;
    kids.push_back({{"name", "EndPoint"}, {"id", 1}});
    objs.push_back({{"name", "LevelEnd"},
                    {"pos", {endPoint.x, endPoint.y, endPoint.z}},
                    {"components",
                     {{{"type", "LevelEnd"},
                       {"endPoint", {{"ref", 1}}},
                       {"stands", podiumRefs},
                       {"scoreEnds", scoreRefs}}}},
                    {"children", kids}});
    return json{{"objects", objs}}.dump();
  }
};

// A loaded racer scene with the player's racer created (first frame run).
class RacerFixture {
 public:
  explicit RacerFixture(const std::string& sceneText, uint64_t seed = 1)
      : eng_(TestEngineOptions{seed, "", ""}) {
    Resources& res = eng_->resources();
    // A stand-in revive offer, so the first death has a screen to open.
    if (!res.HasTemplate("ui/ReviveUI"))
      res.RegisterTemplate("ui/ReviveUI",
                           [](World& w, Transform* parent) { return w.CreateObject("ReviveUI", parent); });
    ok_ = eng_.LoadSceneText(sceneText);
    eng_->navigation().Build();
    eng_->Frame();  // the match controller prepares: the player's racer appears
    eng_->Frame();  // the racer's set-up
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  bool ok() const { return ok_; }
  Engine& engine() { return eng_.engine(); }
  GameMgr* mgr() { return GameMgr::Instance(); }
  Player* player() { return mgr() ? mgr()->player.get() : nullptr; }

  // The race is on without the start sequence: the game in Play, the player racing.
  void Play() {
    mgr()->gameState = GameState::Play;
    if (player()) player()->roleState = RoleState::PLAY;
  }
  // A robot from its template at (x, 0, z) facing +z, released into the race.
  Robot* AddRobot(float x, float z) {
    GameObject* go = scene::Instantiate("model/Robot", Vector3(x, 0, z), Quaternion::identity());
    Robot* r = go ? go->GetComponent<Robot>() : nullptr;
    if (!r) return nullptr;
    r->roleState = RoleState::WAIT;
    r->SetRobotState(RobotNavState::WAIT);
    eng_->Frame();  // set-up
    r->roleState = RoleState::PLAY;
    r->SetRobotState(RobotNavState::AUTO);
    return r;
  }
  template <class Pred>
  bool RunUntil(Pred pred, int maxFrames) {
    return eng_.RunUntil(pred, maxFrames);
  }
  void Run(int frames) { eng_->RunFrames(frames); }

 private:
  TestEngine eng_;
  bool ok_ = false;
};

}  // namespace isle::test
