#pragma once
// Entry point of the desktop video-ad stand-in: creates the ad loader and holds the
// process-wide settings (AdSettings) and the stand-in's own seeded random source.
// It also keeps a record of every load request, which tests and the "--ads" debug
// output read.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdSettings.h"
#include "platform/ads/AdSlotRequest.h"

namespace isle {

class AdLoader;

enum class AdVideoKind { Rewarded, FullScreen };

class AdSdk {
 public:
  AdSdk() = delete;
  static std::shared_ptr<AdLoader> CreateAdLoader();

  // Replaces the settings and reseeds the random source from settings.seed.
  static void Configure(const AdSettings& settings);
  static const AdSettings& Settings();
  // True with the given chance (0 never, 1 always), from the stand-in's source.
  static bool Chance(float rate);
  // Whether a video closes by itself after its end (autoclose, or headless).
  static bool AutoClose();

  struct LoadRecord {
    AdVideoKind kind;
    AdSlotRequest request;
  };
  static const std::vector<LoadRecord>& LoadRequests();
  static void ClearLoadRequests();
  static void RecordLoad(AdVideoKind kind, const AdSlotRequest& request);
};

}  // namespace isle
