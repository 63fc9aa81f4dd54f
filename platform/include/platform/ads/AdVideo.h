#pragma once
// A loaded video of the ad stand-in and its playback, shared by both kinds.
// Playback, one step per frame on the ad clock once shown:
//   1 the first step reports shown and starts the countdown;
//   2 a download-bar click a quarter in, when planned;
//   3 a playback error halfway ends the video, when planned;
//   4 an early close (planned halfway, or the viewer's Close()) ends it unwatched;
//   5 at the end: complete (and, rewarded, the reward verification), then closed at
//     once when the video closes by itself, otherwise when the viewer closes it.
// What happens is drawn from the settings when the video is shown.
#include <memory>

#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSlotRequest.h"

namespace isle {

class AdVideo : public std::enable_shared_from_this<AdVideo> {
 public:
  AdVideo(AdVideoKind kind, AdSlotRequest request);
  virtual ~AdVideo() = default;
  AdVideo(const AdVideo&) = delete;
  AdVideo& operator=(const AdVideo&) = delete;

  AdVideoKind kind() const { return kind_; }
  const AdSlotRequest& request() const { return request_; }
  // Shown and not yet closed (the overlay is up).
  bool onScreen() const { return phase_ == Phase::Playing || phase_ == Phase::Ended; }
  bool finished() const { return phase_ == Phase::Finished; }
  bool watchedToEnd() const { return phase_ == Phase::Ended || watched_; }
  float duration() const { return duration_; }  // seconds
  float secondsLeft() const;                    // of the countdown
  // The viewer's close button: before the end an early close, after it the close.
  void Close();

 protected:
  // Starts playback; false (warning line) when the video was shown before.
  bool StartPlayback();
  virtual void RaiseShown() = 0;
  virtual void RaiseBarClicked() = 0;
  virtual void RaisePlaybackError() = 0;
  // Closed before the end (a full-screen video reports skipped here).
  virtual void RaiseEarlyClose() = 0;
  // Played to the end: complete, and for a rewarded video the verification.
  virtual void RaiseWatched(bool verified) = 0;
  virtual void RaiseClosed() = 0;

 private:
  enum class Phase { Loaded, Starting, Playing, Ended, Finished };
  void Begin();
  void Step();
  void Finish();

  AdVideoKind kind_;
  AdSlotRequest request_;
  Phase phase_ = Phase::Loaded;
  double start_ = 0;    // ad clock seconds at the first step
  float duration_ = 0;  // seconds
  float barAt_ = -1;    // seconds into playback, or -1
  float errorAt_ = -1;
  float closeAt_ = -1;
  bool barDone_ = false;
  bool verified_ = false;
  bool watched_ = false;
  bool closeRequested_ = false;
};

}  // namespace isle
