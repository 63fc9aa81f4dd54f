#pragma once
// Carries the video callbacks of a screen that must not lose a paid reward when it
// closes before the video ends (the store, the start screen, the result screen).
// While the screen exists every callback goes to it; a completion that arrives
// after it is gone runs the screen's fallback instead (which touches only saved data
// and process-wide services, never widgets).
//
// A relay lives in a small process-wide list from the request until its video
// reports completion, failure or closing. A load error tells nobody, so the list is
// bounded: the oldest relay is dropped when it is full.
#include <functional>
#include <memory>

#include "services/IAdResultListener.h"

namespace isle {

class AdRelay : public IAdResultListener, public std::enable_shared_from_this<AdRelay> {
 public:
  // Relays kept at most; older ones are dropped (their videos never answered).
  static constexpr size_t MaxPending = 32;

  // A listener to pass to AdMgr::ShowAd. screen must be a scene component.
  static AdListenerRef For(IAdResultListener* screen, std::function<void()> lateReward);
  // Relays waiting for their video.
  static size_t pendingCount();

  void OnAdShow() override;
  void OnAdCompleted() override;
  void OnAdFailed() override;
  void OnAdClosed() override;

 private:
  IAdResultListener* Screen() const;
  void Release();

  AdListenerRef screen_;              // weak: null once the screen is destroyed
  std::function<void()> lateReward_;  // the reward when the screen is gone
};

}  // namespace isle
