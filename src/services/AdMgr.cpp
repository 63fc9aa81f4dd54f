/*
 * Asks the ad SDK for a video, shows it on arrival and relays its events to the requester. ShowAd
 * looks up the placement's slot code in adParams, so Init must have filled that first, and picks
 * the rewarded or the full-screen route. Each route gives the loader a load listener; when the
 * video arrives, that listener attaches a play listener and shows it. The requester travels along
 * as a weak handle that is asked again at each event, so it may vanish midway.
 */
#include "services/AdMgr.h"

#include "platform/BuildSettings.h"
#include "platform/Log.h"
#include "platform/ads/AdLoadListeners.h"
#include "platform/ads/AdLoader.h"
#include "platform/ads/AdPlayListeners.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSlotRequest.h"
#include "platform/ads/FullScreenVideo.h"
#include "platform/ads/RewardVideo.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace isle {

// Plays a loaded rewarded video and passes its events on; pays on verification.
class AdMgr::RewardAdInteractionListener final : public IRewardPlayListener {
 public:
  RewardAdInteractionListener(std::string id, AdListenerRef listener)
      : adId(std::move(id)), adResultListener(std::move(listener)) {}
  void OnShown() override {
    Log::Info("rewardVideoAd show");
    // The handle is resolved anew in each callback and the pointer is never stored: the requester
    // can be destroyed between two events of the same video.
    if (auto* l = adResultListener.get()) l->OnAdShow();
  }
  void OnBarClicked() override { Log::Info("rewardVideoAd bar click"); }
  void OnClosed() override {
    Log::Info("rewardVideoAd close");
    if (auto* l = adResultListener.get()) l->OnAdClosed();
  }
  // Reaching the end does not pay here; only OnRewardVerified reports completion to the requester.
  void OnComplete() override { Log::Info("rewardVideoAd complete"); }
  void OnPlaybackError() override {
    Log::Error("rewardVideoAd error");
    if (auto* l = adResultListener.get()) l->OnAdFailed();
  }
  // Amount and name go to the log only, as OnAdCompleted carries no arguments.
  void OnRewardVerified(bool verified, int amount, const std::string& name) override {
    Log::Info(std::string("verify:") + (verified ? "True" : "False") + " amount:" + std::to_string(amount) +
              " name:" + name);
    if (!verified) return;
    if (auto* l = adResultListener.get()) l->OnAdCompleted();
  }

  std::string adId;
  AdListenerRef adResultListener;
};

// Hears how loading a rewarded video went and shows it as soon as it has loaded.
class AdMgr::RewardVideoAdListener final : public IRewardVideoLoadListener {
 public:
  RewardVideoAdListener(std::string id, AdListenerRef listener)
      : adId(std::move(id)), adResultListener(std::move(listener)) {}
  void OnLoadError(int /*code*/, const std::string& message) override {
    // The requester is not told; it may simply ask again.
    Log::Error("OnRewardError: " + message);
  }
  void OnLoaded(std::shared_ptr<RewardVideo> video) override {
    Log::Info("OnRewardVideoAdLoad");
    // Attached before Show so that no play event can come without a listener. The handle is
    // copied, not moved, so this load listener keeps its own.
    video->SetPlayListener(std::make_shared<RewardAdInteractionListener>(adId, adResultListener));
    video->Show();
  }
  void OnExpressLoaded(std::shared_ptr<RewardVideo> /*video*/) override {}
  // Only logged: showing hangs on OnLoaded, not on the cached event.
  void OnCached() override { Log::Info("OnRewardVideoCached"); }

  std::string adId;
  AdListenerRef adResultListener;
};

// Plays a loaded full-screen video: completion at its end, failure when skipped.
class AdMgr::FullScreenAdInteractionListener final : public IFullScreenPlayListener {
 public:
  FullScreenAdInteractionListener(std::string id, AdListenerRef listener)
      : adId(std::move(id)), adResultListener(std::move(listener)) {}
  void OnShown() override {
    Log::Info("fullScreenVideoAd show");
    if (auto* l = adResultListener.get()) l->OnAdShow();
  }
  void OnBarClicked() override { Log::Info("fullScreenVideoAd bar click"); }
  void OnClosed() override {
    Log::Info("fullScreenVideoAd close");
    if (auto* l = adResultListener.get()) l->OnAdClosed();
  }
  // Unlike the rewarded video there is no verification step, so playing to the end is itself what
  // pays.
  void OnComplete() override {
    Log::Info("fullScreenVideoAd complete");
    if (auto* l = adResultListener.get()) l->OnAdCompleted();
  }
  void OnPlaybackError() override {
    Log::Info("fullScreenVideoAd OnVideoError");
    if (auto* l = adResultListener.get()) l->OnAdFailed();
  }
  // A skip takes the same path as a playback error, so the requester cannot tell the two apart.
  void OnSkipped() override {
    Log::Info("fullScreenVideoAd OnSkippedVideo");
    if (auto* l = adResultListener.get()) l->OnAdFailed();
  }

  std::string adId;
  AdListenerRef adResultListener;
};

// Hears how loading a full-screen video went and shows it as soon as it has loaded.
class AdMgr::FullScreenVideoAdListener final : public IFullScreenVideoLoadListener {
 public:
  FullScreenVideoAdListener(std::string id, AdListenerRef listener)
      : adId(std::move(id)), adResultListener(std::move(listener)) {}
  // A load failure does reach the requester here, so OnAdFailed can come without an OnAdShow
  // before it.
  void OnLoadError(int /*code*/, const std::string& message) override {
    Log::Warning("FullScreenVideoAdListener OnFullScreenError: " + message);
    if (auto* l = adResultListener.get()) l->OnAdFailed();
  }
  void OnLoaded(std::shared_ptr<FullScreenVideo> video) override {
    Log::Info("FullScreenVideoAdListener OnFullScreenAdLoad");
    video->SetPlayListener(std::make_shared<FullScreenAdInteractionListener>(adId, adResultListener));
    video->Show();
  }
  void OnExpressLoaded(std::shared_ptr<FullScreenVideo> /*video*/) override {}
  void OnCached() override { Log::Info("OnFullScreenVideoCached"); }

  std::string adId;
  AdListenerRef adResultListener;
};

// Settled at compile time. TARGET_OS_IPHONE is also 1 for iPad and simulator builds, while a Mac
// build has it 0 and falls through to Other.
AdMgr::AdPlatform AdMgr::CurrentPlatform() {
#if defined(__ANDROID__)
  return AdPlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
  return AdPlatform::IPhone;
#else
  return AdPlatform::Other;
#endif
}

// The position in the list is the only link between a code and its placement: Init pairs the
// entries by index, so each list must keep five entries in the same order.
std::vector<std::string> AdMgr::SlotCodes(AdPlatform platform) {
  switch (platform) {
    case AdPlatform::Android:
      return {ISLE_AD_SLOT_ANDROID_FULLSCREEN, ISLE_AD_SLOT_ANDROID_DRAW, ISLE_AD_SLOT_ANDROID_SKILL,
              ISLE_AD_SLOT_ANDROID_REVIVE, ISLE_AD_SLOT_ANDROID_TREBLE};
    case AdPlatform::IPhone:
      // The second set of the build settings ("OTHER") is the iPhone account's.
      return {ISLE_AD_SLOT_OTHER_FULLSCREEN, ISLE_AD_SLOT_OTHER_DRAW, ISLE_AD_SLOT_OTHER_SKILL,
              ISLE_AD_SLOT_OTHER_REVIVE, ISLE_AD_SLOT_OTHER_TREBLE};
    case AdPlatform::Other:
      break;
  }
  // Still five entries, because Init reads indexes 0 to 4 whatever the platform.
  return {"", "", "", "", ""};
}

void AdMgr::Init() {
  _debug = false;
  const auto codes = SlotCodes(CurrentPlatform());
  // Must match the order of SlotCodes: index 0 gives FullScreen its code, index 4 gives
  // RewardTreble its own.
  const AdType order[] = {AdType::FullScreen, AdType::RewardDraw, AdType::RewardSkill, AdType::RewardRevive,
                          AdType::RewardTreble};
  // emplace leaves an existing key untouched, so without this a repeated Init would keep the old
  // codes.
  adParams.clear();
  for (size_t i = 0; i < 5; ++i) adParams.emplace(order[i], codes[i]);
}

void AdMgr::ShowAd(AdType adType, AdListenerRef adResultListener) {
  // Uses find rather than operator[], so that asking for a missing placement adds no entry to
  // adParams; it yields an empty code instead.
  auto code = [this](AdType t) {
    auto it = adParams.find(t);
    return it == adParams.end() ? std::string() : it->second;
  };
  switch (adType) {
    case AdType::FullScreen:
      LoadFullScreenVideoAd(code(adType), std::move(adResultListener));
      break;
    // The four rewarded placements share one route and differ only in their slot code.
    case AdType::RewardDraw:
    case AdType::RewardSkill:
    case AdType::RewardRevive:
    case AdType::RewardTreble:
      LoadRewardAd(code(adType), std::move(adResultListener));
      break;
    default:
      break;  // not a placement
  }
}

// The loader is made on first use and kept in adLoader, so the returned reference stays good while
// AdMgr holds it. CreateAdLoader has to return a loader, since the result is dereferenced
// unchecked.
AdLoader& AdMgr::Loader() {
  if (!adLoader) adLoader = AdSdk::CreateAdLoader();
  return *adLoader;
}

void AdMgr::LoadRewardAd(const std::string& adSlotId, AdListenerRef adResultListener) {
  // The slot id doubles as the reward name, so the name logged on verification can tell which
  // placement was asked for.
  AdSlotRequest request = AdSlotRequest::Builder()
                              .SetCodeId(adSlotId)
                              .SetSupportDeepLink(true)
                              .SetAcceptedImageSize(1920, 1080)
                              .SetRewardName(adSlotId)
                              .SetRewardAmount(1)
                              .SetUserId("user123")
                              .SetMediaExtra("media_extra")
                              .SetOrientation(AdOrientation::Vertical)
                              .Build();
  // AdMgr keeps no pointer to the load listener; the shared_ptr passed here is what hands it over
  // to the loader.
  Loader().LoadRewardVideo(request,
                           std::make_shared<RewardVideoAdListener>(adSlotId, std::move(adResultListener)));
}

void AdMgr::LoadFullScreenVideoAd(const std::string& adSlotId, AdListenerRef adResultListener) {
  Log::Info("AdMgr LoadFullScreenVideoAd id:" + adSlotId);
  // Carries no reward name, amount or user id, as this route verifies no reward.
  AdSlotRequest request = AdSlotRequest::Builder()
                              .SetCodeId(adSlotId)
                              .SetSupportDeepLink(true)
                              .SetAcceptedImageSize(1920, 1080)
                              .SetOrientation(AdOrientation::Vertical)
                              .Build();
  Loader().LoadFullScreenVideo(
      request, std::make_shared<FullScreenVideoAdListener>(adSlotId, std::move(adResultListener)));
}

}  // namespace isle
