#pragma once
// A headless level with the game's real screen templates, for driving the screens
// through their handlers: match controller, screen stack, canvas, a main camera with
// its rig, a start line of eight stands and a finish area. The collection is
// re-read from this test's own saved data.
#include <string>
#include <vector>

#include "core/GameMgr.h"
#include "core/Global.h"
#include "core/MatchFixture.h"
#include "core/PlayerSaver.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSettings.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "screens/UIMgr.h"
#include "support/TestEngine.h"

namespace isle::test {

inline std::string ScreenSceneText(int stands = 8) {
  std::string s = StandScene(stands);
  // A real canvas, so the screens are laid out as on the phone.
  const std::string bare = R"({"name":"Canvas"})";
  s.replace(s.find(bare), bare.size(), R"({"name":"Canvas","components":[{"type":"Canvas"}]})");
  // A main camera carrying the rig, so the store's camera moves can be seen.
  s.insert(
      s.find("[") + 1,
      R"({"name":"Main Camera","tag":"MainCamera","components":[{"type":"Camera"},{"type":"CameraMgr"}]},)");
  return s;
}

template <class T>
T* OpenScreen(const std::string& name) {
  Transform* t = UIMgr::Instance() ? UIMgr::Instance()->FindUI(name) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Ad stand-in answers: a video loads after delay seconds and plays for duration.
inline void ConfigureAds(float delay = 0.2f, float duration = 1.0f) {
  AdSettings s;
  s.loadDelay = delay;
  s.duration = duration;
  AdSdk::Configure(s);
}

// Subjects of the custom analytics events recorded so far, in order.
inline std::vector<std::string> EventIds() {
  std::vector<std::string> out;
  for (const auto& r : AnalyticsSdk::Records())
    if (r.kind == "event") out.push_back(r.subject);
  return out;
}

class ScreenScene {
 public:
  // levelId: the saved level (5 racers at level 3); the scene is loaded, nothing ran.
  explicit ScreenScene(int levelId = 3, int stands = 8, uint64_t seed = 1)
      : eng_(TestEngineOptions{seed, "", ""}) {
    GameSaveData::PlayerSaver::SetLevelId(levelId);
    ConfigureAds();
    loaded_ = eng_.LoadSceneText(ScreenSceneText(stands));
    Global::Instance().Init();
  }
  bool loaded() const { return loaded_; }
  Engine& engine() { return eng_.engine(); }
  GameMgr& mgr() { return *GameMgr::Instance(); }
  UIMgr& ui() { return *UIMgr::Instance(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) eng_->Frame();
  }
  template <class Pred>
  bool RunUntil(Pred p, int maxFrames) {
    return eng_.RunUntil(p, maxFrames);
  }
  // The first frame: the level is prepared, the HUD and the start screen are set up.
  void Prepare() { Frame(2); }
  // Taps to start and runs until the race is on.
  bool Play() {
    mgr().StartGame();
    return RunUntil([&] { return mgr().gameState == GameState::Play; }, 900);
  }
  // Re-reads the collection after its saved data was changed by the test.
  static void SetCollection(const std::vector<int>& skins, const std::vector<int>& bricks) {
    GameSaveData::PlayerSaver::SetSkins(skins);
    GameSaveData::PlayerSaver::SetBricks(bricks);
    Global::Instance().Init();
  }
  static std::vector<int> FirstIds(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(i);
    return v;
  }

 private:
  TestEngine eng_;
  bool loaded_ = false;
};

}  // namespace isle::test
