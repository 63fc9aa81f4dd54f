/*
 * Forwards the game's reports to the analytics SDK, writing mission ids as decimal text.
 */
#include "services/AnalyticsMgr.h"

#include <map>

#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/analytics/AnalyticsSdk.h"

namespace isle {

// Built during static initialisation, so Init must not run from another file's static initialiser,
// where these may not exist yet.
const std::string AnalyticsMgr::AnalyticsAppId = ISLE_ANALYTICS_APP_ID;
const std::string AnalyticsMgr::AnalyticsChannel = ISLE_ANALYTICS_CHANNEL;

void AnalyticsMgr::Init() {
  Log::Info("AnalyticsMgr Start ...");
  AnalyticsSdk::StartTracking(AnalyticsAppId, AnalyticsChannel);
  AnalyticsSdk::SetAccount(AnalyticsSdk::DeviceId());
  AnalyticsSdk::SetAccountType(AnalyticsAccountType::Anonymous);
}

// Begin, completed and failed write the id the same way (7 becomes "7"), which lets the reports of
// one mission be matched.
void AnalyticsMgr::OnMissionBegin(int missionId) { AnalyticsSdk::MissionBegin(std::to_string(missionId)); }

void AnalyticsMgr::OnMissionCompleted(int missionId) {
  AnalyticsSdk::MissionCompleted(std::to_string(missionId));
}

void AnalyticsMgr::OnMissionFailed(int missionId) {
  AnalyticsSdk::MissionFailed(std::to_string(missionId), "");
}

void AnalyticsMgr::OnEvent(const std::string& eventId, const std::string& value) {
  AnalyticsSdk::CustomEvent(eventId, std::map<std::string, std::string>{{"Value", value}});
}

}  // namespace isle
