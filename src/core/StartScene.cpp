#include "core/StartScene.h"

#include "core/Global.h"
#include "core/SceneMgr.h"
#include "core/StaticNameMgr.h"
#include "platform/Log.h"
#include "services/AdMgr.h"
#include "services/AnalyticsMgr.h"

namespace isle {

ISLE_COMPONENT(StartScene)

void StartScene::OnStart() {
  // 1. The name table; its completion step leaves for the level's scene. It runs
  //    even when the table could not be read, so the boot never stalls here.
  StaticNameMgr::Instance().Init([] {
    std::string name = Global::Instance().GetNextLevelSceneName();
    Log::Info("Start Scene:" + name);
    SceneMgr::Instance().LoadScene(name, [] { Log::Info("Scene加载完成。。。"); });
  });
  // 2. The collection (isInit stays false: the match controller sets it).
  Global::Instance().Init();
  // 3. The ad service.
  AdMgr::Instance().Init();
  // 4. Analytics.
  AnalyticsMgr::Init();
}

}  // namespace isle
