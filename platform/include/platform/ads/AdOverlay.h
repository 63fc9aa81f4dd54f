#pragma once
// What the window paints while a video plays: a full-screen overlay with the slot,
// a countdown and a close button. The window reads Current() every frame and calls
// Close() when the button is pressed; headless nothing reads it and videos run
// (and close) on their own. With several videos on screen the oldest is shown.
#include <memory>
#include <string>

namespace isle {

class AdVideo;

struct AdOverlayState {
  bool active = false;    // a video is on screen
  bool rewarded = false;  // rewarded (pays when watched) or full-screen
  std::string slotId;     // the slot code of its request
  float duration = 0;     // seconds
  float secondsLeft = 0;  // countdown, seconds
  bool watched = false;   // played to the end: closing now keeps the reward
  bool closable = false;  // the close button works (closing early forfeits a reward)
};

class AdOverlay {
 public:
  AdOverlay() = delete;
  static AdOverlayState Current();
  // Whether any video is on screen, from its "shown" until it is closed (the engine
  // holds the game meanwhile, Engine::videoOnScreen).
  static bool AnyOnScreen();
  // Closes the video shown by Current(); false when there is none.
  static bool Close();
  // Called by a video when it starts playing.
  static void Register(const std::shared_ptr<AdVideo>& video);
};

}  // namespace isle
