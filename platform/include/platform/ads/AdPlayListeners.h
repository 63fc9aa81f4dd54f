#pragma once
// What the ad stand-in reports while a loaded video plays, one interface per kind.
// Order for a video watched to the end: shown, (bar clicked), complete, then for a
// rewarded video the reward verification, then closed. A viewer's early close gives
// closed without complete (a full-screen video reports skipped first); a playback
// error ends the video with error alone.
#include <string>

namespace isle {

class IRewardPlayListener {
 public:
  virtual ~IRewardPlayListener() = default;
  virtual void OnShown() = 0;
  virtual void OnBarClicked() = 0;
  virtual void OnClosed() = 0;
  virtual void OnComplete() = 0;
  virtual void OnPlaybackError() = 0;
  virtual void OnRewardVerified(bool verified, int amount, const std::string& name) = 0;
};

class IFullScreenPlayListener {
 public:
  virtual ~IFullScreenPlayListener() = default;
  virtual void OnShown() = 0;
  virtual void OnBarClicked() = 0;
  virtual void OnClosed() = 0;
  virtual void OnComplete() = 0;
  virtual void OnPlaybackError() = 0;
  virtual void OnSkipped() = 0;
};

}  // namespace isle
