/*
 * Plays one level under the autopilot, with the seed, level and scene name taken from environment
 * variables, and prints a trace of the player's state as it goes. It asserts nothing, so the
 * printed output is its only result.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "racers/RacerScene.h"
#include "racers/Autopilot.h"
#include "platform/SceneManager.h"
#include "core/PlayerSaver.h"
namespace isle::test {
TEST(Dbg, Level) {
  uint64_t seed = std::getenv("SEED") ? std::atoi(std::getenv("SEED")) : 1;
  TestEngine eng(TestEngineOptions{seed, "", ""});
  GameSaveData::PlayerSaver::SetLevelId(std::atoi(std::getenv("LEVEL")));
  AutopilotOptions ao; ao.seed = seed; ao.levels = 1;
  ao.emit = [](const std::string& l) { printf("%s\n", l.c_str()); };
  auto pilot = Autopilot::Install(eng.engine(), ao);
  { std::vector<std::string> bl{"Boot"}; for (int i = 1; i <= 25; ++i) bl.push_back(std::to_string(i)); eng->scenes().SetBuildList(bl); }
  eng->scenes().LoadScene(std::getenv("SCENE"));
  eng->scenes().ProcessPending();
  // At 1/60 s a frame, 7200 frames allow 120 seconds of game time; the loop ends sooner once the
  // pilot is done.
  for (int i = 0; i < 60 * 120 && !pilot->done(); ++i) {
    eng->Frame();
    GameMgr* m = GameMgr::Instance();
    Player* p = m ? m->player.get() : nullptr;
    if (i % 10 == 0 && p && m->gameState == GameState::Play) {
      Vector3 q = p->transform()->position(); Vector3 f = p->HeadingForward();
      printf("t=%.2f P %.1f,%.1f,%.1f h(%.2f,%.2f) b%d s%d p%d road%d %s\n", eng->time(), q.x,q.y,q.z,f.x,f.z,p->BrickCount(),(int)p->roleState,(int)p->playState,p->isOnRoad, pilot->DebugText().c_str());
    }
  }
}
}
