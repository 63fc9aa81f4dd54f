/*
 * Runs the playback of one ad video as a small state machine, from Loaded through Starting and
 * Playing to Finished, with Ended between when it was watched through. StartPlayback draws the
 * whole outcome, Begin raises the shown event, and Step reschedules itself through AdClock until
 * the video finishes. The Raise methods turn each event into the listener calls of the concrete
 * video.
 */
#include "platform/ads/AdVideo.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/ads/AdClock.h"
#include "platform/ads/AdOverlay.h"

namespace isle {

AdVideo::AdVideo(AdVideoKind kind, AdSlotRequest request) : kind_(kind), request_(std::move(request)) {}

float AdVideo::secondsLeft() const {
  if (phase_ == Phase::Loaded || phase_ == Phase::Starting) return duration_;
  if (phase_ != Phase::Playing) return 0;
  return std::max(0.0f, duration_ - static_cast<float>(AdClock::Now() - start_));
}

void AdVideo::Close() {
  // Step acts on the flag later, so the closing events come from the playback loop and not from
  // inside this call.
  if (onScreen()) closeRequested_ = true;
}

bool AdVideo::StartPlayback() {
  if (phase_ != Phase::Loaded) {
    Log::Warning("Ad video for slot '" + request_.codeId + "' was already shown; ignored");
    return false;
  }
  const AdSettings& s = AdSdk::Settings();
  duration_ = s.duration;
  // Draw every chance of the playback up front, in a fixed order.
  bool error = AdSdk::Chance(s.errorRate);
  bool close = AdSdk::Chance(s.closeRate);
  bool bar = AdSdk::Chance(s.barClickRate);
  verified_ = AdSdk::Chance(s.verifyRate);
  // An error takes precedence over an early close. With a duration of 30 either comes at 15
  // seconds and the bar click at 7.5.
  if (error)
    errorAt_ = duration_ * 0.5f;
  else if (close)
    closeAt_ = duration_ * 0.5f;
  if (bar) barAt_ = duration_ * 0.25f;
  phase_ = Phase::Starting;
  auto self = shared_from_this();
  AdOverlay::Register(self);
  // The callback owns a reference, so the video lives on while it plays even if the game drops it.
  AdClock::Schedule(0, [self] { self->Begin(); });
  return true;
}

void AdVideo::Begin() {
  phase_ = Phase::Playing;
  start_ = AdClock::Now();
  RaiseShown();
  Step();
}

void AdVideo::Step() {
  const float elapsed = static_cast<float>(AdClock::Now() - start_);
  if (phase_ == Phase::Playing) {
    if (barAt_ >= 0 && !barDone_ && elapsed >= barAt_) {
      barDone_ = true;
      RaiseBarClicked();
    }
    if (errorAt_ >= 0 && elapsed >= errorAt_) {
      // The phase changes before the events go out, so a listener that asks during the callback
      // already finds the video finished.
      Finish();
      RaisePlaybackError();
      return;
    }
    if (closeRequested_ || (closeAt_ >= 0 && elapsed >= closeAt_)) {
      Finish();
      RaiseEarlyClose();
      RaiseClosed();
      return;
    }
    // The small tolerance keeps float rounding from holding the end back by one more step.
    if (elapsed + 1e-4f >= duration_) {
      phase_ = Phase::Ended;
      watched_ = true;
      RaiseWatched(verified_);
      // Without auto close the video stays in Ended and keeps stepping until Close is called.
      if (AdSdk::AutoClose()) {
        Finish();
        RaiseClosed();
        return;
      }
    }
  } else if (phase_ == Phase::Ended) {
    if (closeRequested_) {
      Finish();
      RaiseClosed();
      return;
    }
  } else {
    return;
  }
  auto self = shared_from_this();
  AdClock::Schedule(0, [self] { self->Step(); });
}

void AdVideo::Finish() { phase_ = Phase::Finished; }

}  // namespace isle
