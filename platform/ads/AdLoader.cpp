/*
 * Answers ad load requests from the chances and delays in AdSettings. Each request is first
 * recorded in AdSdk; if a listener was given, Answer then draws the outcome and hands the
 * callbacks to AdClock. The load methods return nothing, so the outcome reaches the caller through
 * the listener alone.
 */
#include "platform/ads/AdLoader.h"

#include "platform/ads/AdClock.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/FullScreenVideo.h"
#include "platform/ads/RewardVideo.h"

namespace isle {

namespace {

// The answer of one load: error, express video or video, then (optionally) cached.
template <class Video, class Listener>
void Answer(const AdSlotRequest& request, std::shared_ptr<Listener> listener) {
  const AdSettings& s = AdSdk::Settings();
  // Draw every chance of the load up front, in a fixed order.
  bool filled = AdSdk::Chance(s.fillRate);
  bool express = AdSdk::Chance(s.expressRate);
  bool cached = s.cachedEvent;
  // The lambda holds copies of the request and of the shared listener, so both last through the
  // delay even if the caller drops its own.
  AdClock::Schedule(s.loadDelay, [request, listener, filled, express, cached] {
    if (!filled) {
      listener->OnLoadError(AdLoader::NoFillCode, AdLoader::NoFillMessage);
      return;
    }
    auto video = std::make_shared<Video>(request);
    if (express)
      listener->OnExpressLoaded(video);
    else
      listener->OnLoaded(video);
    if (cached) AdClock::Schedule(0, [listener] { listener->OnCached(); });
  });
}

}  // namespace

void AdLoader::LoadRewardVideo(const AdSlotRequest& request,
                               std::shared_ptr<IRewardVideoLoadListener> listener) {
  // Recorded before the listener check, so a request without a listener still shows in
  // LoadRequests, though it draws no chances.
  AdSdk::RecordLoad(AdVideoKind::Rewarded, request);
  if (listener) Answer<RewardVideo>(request, std::move(listener));
}

void AdLoader::LoadFullScreenVideo(const AdSlotRequest& request,
                                   std::shared_ptr<IFullScreenVideoLoadListener> listener) {
  AdSdk::RecordLoad(AdVideoKind::FullScreen, request);
  if (listener) Answer<FullScreenVideo>(request, std::move(listener));
}

}  // namespace isle
