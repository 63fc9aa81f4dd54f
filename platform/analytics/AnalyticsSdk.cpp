/*
 * Records analytics reports in a local store that belongs to the current engine. The public calls
 * turn their arguments into a kind, a subject and a JSON detail, which Record writes with the
 * engine's time. Store opens the database when it is first needed and replaces it when another
 * engine has become current. With no engine, reports are dropped with a warning.
 */
#include "platform/analytics/AnalyticsSdk.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace isle {

namespace {

struct SdkState {
  uint64_t engineId = 0;
  std::unique_ptr<AnalyticsStore> store;
};

SdkState& State() {
  static SdkState s;
  return s;
}

// The current engine's store, opened on its first report.
AnalyticsStore* Store() {
  if (!Engine::HasCurrent()) {
    Log::Warning("Analytics: no engine; report dropped");
    return nullptr;
  }
  SdkState& s = State();
  Engine& e = Engine::Current();
  // The id is compared, not the address, since a new engine may sit where an old one was.
  if (!s.store || s.engineId != e.id()) {
    const std::string& dir = e.options().dataDir;
    // An empty data folder means a store in memory, whose records are gone once it closes.
    s.store =
        std::make_unique<AnalyticsStore>(dir.empty() ? std::string(":memory:") : AnalyticsStore::PathIn(dir));
    s.engineId = e.id();
  }
  return s.store.get();
}

void Record(const std::string& kind, const std::string& subject, const nlohmann::json& detail) {
  if (AnalyticsStore* store = Store())
    store->Write(kind, subject, detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                 Engine::Current().time());
}

}  // namespace

void AnalyticsSdk::StartTracking(const std::string& appId, const std::string& channel) {
  Record("track_start", appId, {{"channel", channel}});
}

std::string AnalyticsSdk::DeviceId() {
  // FNV-1a of the machine id: stable per machine, without handing the raw id on.
  std::string seed = "isle-desktop";
  std::ifstream f("/etc/machine-id");
  std::string line;
  // If the file is missing or its first line is empty, the prefix alone is hashed, which gives one
  // common id to such machines.
  if (f && std::getline(f, line) && !line.empty()) seed += line;
  uint64_t h = 1469598103934665603ull;
  // Unsigned bytes matter: a signed char above 127 would be sign-extended and change the upper
  // bits of the hash.
  for (unsigned char c : seed) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen hex digits and the terminator.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(h));
  return buf;
}

void AnalyticsSdk::SetAccount(const std::string& accountId) {
  Record("account", accountId, nlohmann::json::object());
}

void AnalyticsSdk::SetAccountType(AnalyticsAccountType type) {
  Record("account_type", type == AnalyticsAccountType::Anonymous ? "anonymous" : "registered",
         nlohmann::json::object());
}

void AnalyticsSdk::MissionBegin(const std::string& missionId) {
  Record("mission_begin", missionId, nlohmann::json::object());
}

void AnalyticsSdk::MissionCompleted(const std::string& missionId) {
  Record("mission_completed", missionId, nlohmann::json::object());
}

void AnalyticsSdk::MissionFailed(const std::string& missionId, const std::string& cause) {
  Record("mission_failed", missionId, {{"cause", cause}});
}

void AnalyticsSdk::CustomEvent(const std::string& eventId, const std::map<std::string, std::string>& values) {
  // Starts as an object so that an event without values is stored as {} and not as null.
  nlohmann::json detail = nlohmann::json::object();
  for (const auto& [k, v] : values) detail[k] = v;
  Record("event", eventId, detail);
}

// Opens the store if need be, so records kept by an earlier run in the same folder are returned
// too.
std::vector<AnalyticsRecord> AnalyticsSdk::Records() {
  if (AnalyticsStore* store = Store()) return store->ReadAll();
  return {};
}

}  // namespace isle
