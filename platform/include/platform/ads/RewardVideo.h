#pragma once
// A loaded rewarded video: pays through its reward verification, which comes only
// when it has been watched to the end.
#include <memory>

#include "platform/ads/AdPlayListeners.h"
#include "platform/ads/AdVideo.h"

namespace isle {

class RewardVideo : public AdVideo {
 public:
  explicit RewardVideo(AdSlotRequest request) : AdVideo(AdVideoKind::Rewarded, std::move(request)) {}
  void SetPlayListener(std::shared_ptr<IRewardPlayListener> listener) { listener_ = std::move(listener); }
  // Puts the video on screen; its events follow from the next frame on.
  void Show() { StartPlayback(); }

 private:
  void RaiseShown() override;
  void RaiseBarClicked() override;
  void RaisePlaybackError() override;
  void RaiseEarlyClose() override {}
  void RaiseWatched(bool verified) override;
  void RaiseClosed() override;
  std::shared_ptr<IRewardPlayListener> listener_;
};

}  // namespace isle
