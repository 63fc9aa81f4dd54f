/*
 * Passes the playback events of AdVideo to the reward listener, if one is set; a full watch gives
 * OnComplete first and then OnRewardVerified with the drawn result and the slot's reward.
 */
#include "platform/ads/RewardVideo.h"

namespace isle {

void RewardVideo::RaiseShown() {
  if (listener_) listener_->OnShown();
}
void RewardVideo::RaiseBarClicked() {
  if (listener_) listener_->OnBarClicked();
}
void RewardVideo::RaisePlaybackError() {
  if (listener_) listener_->OnPlaybackError();
}
void RewardVideo::RaiseWatched(bool verified) {
  if (!listener_) return;
  auto keep = listener_;  // a callback may replace the listener
  keep->OnComplete();
  keep->OnRewardVerified(verified, request().rewardAmount, request().rewardName);
}
void RewardVideo::RaiseClosed() {
  if (listener_) listener_->OnClosed();
}

}  // namespace isle
