#pragma once
// A loaded full-screen video: pays nothing; reports complete at its end and skipped
// when the viewer closes it early.
#include <memory>

#include "platform/ads/AdPlayListeners.h"
#include "platform/ads/AdVideo.h"

namespace isle {

class FullScreenVideo : public AdVideo {
 public:
  explicit FullScreenVideo(AdSlotRequest request) : AdVideo(AdVideoKind::FullScreen, std::move(request)) {}
  void SetPlayListener(std::shared_ptr<IFullScreenPlayListener> listener) { listener_ = std::move(listener); }
  // Puts the video on screen; its events follow from the next frame on.
  void Show() { StartPlayback(); }

 private:
  void RaiseShown() override;
  void RaiseBarClicked() override;
  void RaisePlaybackError() override;
  void RaiseEarlyClose() override;
  void RaiseWatched(bool verified) override;
  void RaiseClosed() override;
  std::shared_ptr<IFullScreenPlayListener> listener_;
};

}  // namespace isle
