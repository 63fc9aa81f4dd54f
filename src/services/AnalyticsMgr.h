#pragma once
// The game's analytics reports: tracking start at boot, level progress as missions
// (begin, completed, failed) and named custom events carrying one text value.
// Static facade over the analytics stand-in (platform/analytics/AnalyticsSdk.h).
#include <string>

namespace isle {

class AnalyticsMgr {
 public:
  AnalyticsMgr() = delete;

  // Build settings: 32 upper-case hexadecimal characters, and the channel name.
  static const std::string AnalyticsAppId;
  static const std::string AnalyticsChannel;

  // Once at boot: start tracking, then an anonymous account on the device id.
  static void Init();
  static void OnMissionBegin(int missionId);
  static void OnMissionCompleted(int missionId);
  // Reported with an empty failure cause.
  static void OnMissionFailed(int missionId);
  // Custom event eventId with the one entry "Value" -> value.
  static void OnEvent(const std::string& eventId, const std::string& value);
};

}  // namespace isle
