#pragma once
// The video-ad service: builds a slot request per placement, loads the video from
// the ad SDK (platform/ads), shows it as soon as it has loaded and tells the
// requesting screen how it went (IAdResultListener). Nothing is loaded ahead of time
// and nothing records requests in flight: every request runs and reports on its own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "core/SingletonProvider.h"
#include "services/IAdResultListener.h"

namespace isle {

class AdLoader;

class AdMgr : public SingletonProvider<AdMgr> {
 public:
  // Where the game runs, for the slot codes.
  enum class AdPlatform { Android, IPhone, Other };

  // Slot code of each placement; empty until Init.
  std::map<AdType, std::string> adParams;

  // Once at boot: debug off, then the slot codes of this platform.
  void Init();
  bool IsDebug() const { return _debug; }
  // Loads and shows the placement's video; an unknown placement does nothing.
  void ShowAd(AdType adType, AdListenerRef adResultListener);
  void LoadRewardAd(const std::string& adSlotId, AdListenerRef adResultListener);
  void LoadFullScreenVideoAd(const std::string& adSlotId, AdListenerRef adResultListener);

  // The platform this build runs on (the desktop is Other).
  static AdPlatform CurrentPlatform();
  // The five slot codes of a platform in placement order FullScreen, RewardDraw,
  // RewardSkill, RewardRevive, RewardTreble (build settings; empty strings for Other).
  static std::vector<std::string> SlotCodes(AdPlatform platform);

 private:
  friend class SingletonProvider<AdMgr>;
  AdMgr() = default;
  AdLoader& Loader();

  class RewardVideoAdListener;
  class RewardAdInteractionListener;
  class FullScreenVideoAdListener;
  class FullScreenAdInteractionListener;

  bool _debug = false;
  std::shared_ptr<AdLoader> adLoader;  // created by the first request, then reused
};

}  // namespace isle
