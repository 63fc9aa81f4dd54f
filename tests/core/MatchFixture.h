#pragma once
// A level scene driven headless for the match tests. The engine reads the game's
// own assets (templates of racers and screens); the scene itself comes from
// tests/assets/scenes/ or is generated here. The start and result screens are
// replaced by empty stand-ins so these tests see only the match controller.
#include <fstream>
#include <sstream>
#include <string>

#include "core/GameMgr.h"
#include "core/PlayerSaver.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle::test {

inline std::string ReadTestScene(const std::string& name) {
  std::ifstream in(TestAssetsDir() + "/scenes/" + name + ".json");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A minimal level: controller, screen stack, canvas, a road to stand on, a start
// line with `stands` stand points along x (2 m apart, 1 m up, turned 30 degrees)
// and a finish area.
inline std::string StandScene(int stands) {
  std::string s = R"({"objects":[
    {"name":"GameMgr","components":[{"type":"GameMgr"}]},
    {"name":"UIMgr","components":[{"type":"UIMgr"}]},
    {"name":"Canvas"},
    {"name":"Ground","tag":"Road","layer":"Road",
     "components":[{"type":"BoxCollider","center":[0,-0.5,0],"size":[200,1,200]}]},
    {"name":"LevelEnd","pos":[0,0,50],"components":[{"type":"LevelEnd","endPoint":{"ref":1}}],
     "children":[{"name":"EndPoint","id":1}]},
    {"name":"LevelStart","components":[{"type":"LevelStart"}],"children":[{"name":"Stands","children":[)";
  for (int i = 0; i < stands; ++i) {
    if (i) s += ",";
    s += R"({"name":"S)" + std::to_string(i) + R"(","pos":[)" + std::to_string(2 * i) +
         R"(,1,3],"rot":[0,30,0]})";
  }
  return s + "]}]}]}";
}

class MatchScene {
 public:
  // Loads the scene text with the saved level set to levelId; nothing has run yet.
  MatchScene(const std::string& sceneText, int levelId, uint64_t seed = 1)
      : eng_(TestEngineOptions{seed, "", ""}) {
    auto empty = [](const char* name) {
      return [name](World& w, Transform* parent) { return w.CreateObject(name, parent); };
    };
    eng_->resources().RegisterTemplate("ui/StartUI", empty("StartUI"));
    eng_->resources().RegisterTemplate("ui/BalanceUI", empty("BalanceUI"));
    GameSaveData::PlayerSaver::SetLevelId(levelId);
    loaded_ = eng_.LoadSceneText(sceneText);
  }
  bool loaded() const { return loaded_; }
  Engine& engine() { return eng_.engine(); }
  TestEngine& test() { return eng_; }
  GameMgr& mgr() { return *GameMgr::Instance(); }
  float time() const { return static_cast<float>(const_cast<TestEngine&>(eng_)->time()); }
  // Runs the first frame: set-up and preparation.
  void Prepare() { eng_->Frame(); }
  template <class Pred>
  bool RunUntil(Pred p, int maxFrames) {
    return eng_.RunUntil(p, maxFrames);
  }

 private:
  TestEngine eng_;
  bool loaded_ = false;
};

}  // namespace isle::test
