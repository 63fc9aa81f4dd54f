/*
 * Passes the playback events of AdVideo to the full-screen listener, if one is set; an early close
 * arrives as OnSkipped, and a full watch as OnComplete without the verification result.
 */
#include "platform/ads/FullScreenVideo.h"

namespace isle {

void FullScreenVideo::RaiseShown() {
  if (listener_) listener_->OnShown();
}
void FullScreenVideo::RaiseBarClicked() {
  if (listener_) listener_->OnBarClicked();
}
void FullScreenVideo::RaisePlaybackError() {
  if (listener_) listener_->OnPlaybackError();
}
void FullScreenVideo::RaiseEarlyClose() {
  if (listener_) listener_->OnSkipped();
}
void FullScreenVideo::RaiseWatched(bool /*verified*/) {
  if (listener_) listener_->OnComplete();
}
void FullScreenVideo::RaiseClosed() {
  if (listener_) listener_->OnClosed();
}

}  // namespace isle
