#pragma once
// The analytics stand-in: tracking start, an account and its type, missions and
// custom events, each recorded as it comes in the current engine's AnalyticsStore
// (the data folder's "analytics.sqlite", or memory when the engine has no data folder).
#include <map>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsStore.h"

namespace isle {

enum class AnalyticsAccountType { Anonymous, Registered };

class AnalyticsSdk {
 public:
  AnalyticsSdk() = delete;
  static void StartTracking(const std::string& appId, const std::string& channel);
  // A stable id of this machine (hex), the same on every run.
  static std::string DeviceId();
  static void SetAccount(const std::string& accountId);
  static void SetAccountType(AnalyticsAccountType type);
  static void MissionBegin(const std::string& missionId);
  static void MissionCompleted(const std::string& missionId);
  static void MissionFailed(const std::string& missionId, const std::string& cause);
  static void CustomEvent(const std::string& eventId, const std::map<std::string, std::string>& values);

  // Everything recorded in the current engine's store, in order.
  static std::vector<AnalyticsRecord> Records();
};

}  // namespace isle
