/*
 * Holds the process-wide ad settings, the random source behind the ad outcomes and the log of load
 * requests. Loader and videos read their settings here and draw through Chance, so they share one
 * sequence of random numbers.
 */
#include "platform/ads/AdSdk.h"

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/ads/AdLoader.h"

namespace isle {

namespace {
struct SdkState {
  AdSettings settings;
  RandomSource random{1};
  std::vector<AdSdk::LoadRecord> loads;
};
SdkState& State() {
  static SdkState s;
  return s;
}
}  // namespace

std::shared_ptr<AdLoader> AdSdk::CreateAdLoader() { return std::make_shared<AdLoader>(); }

void AdSdk::Configure(const AdSettings& settings) {
  State().settings = settings;
  // Seeding restarts the sequence: the same settings and the same order of draws give the same
  // outcomes again.
  State().random.Seed(settings.seed);
}

const AdSettings& AdSdk::Settings() { return State().settings; }

bool AdSdk::Chance(float rate) {
  // Always draw, so the sequence of draws does not depend on the rates.
  float r = State().random.Value();
  if (rate >= 1.0f) return true;
  return rate > 0.0f && r < rate;
}

bool AdSdk::AutoClose() {
  int a = State().settings.autoClose;
  // A negative setting leaves the choice to the engine below: close when it is headless or when
  // there is none.
  if (a >= 0) return a == 1;
  return !Engine::HasCurrent() || Engine::Current().options().headless;
}

const std::vector<AdSdk::LoadRecord>& AdSdk::LoadRequests() { return State().loads; }
void AdSdk::ClearLoadRequests() { State().loads.clear(); }
void AdSdk::RecordLoad(AdVideoKind kind, const AdSlotRequest& request) {
  State().loads.push_back({kind, request});
}

}  // namespace isle
