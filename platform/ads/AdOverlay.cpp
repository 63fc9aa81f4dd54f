/*
 * Finds the ad video now on screen, describes it and can ask it to close. AdVideo registers itself
 * when playback starts; the queries go through Front, which prunes the shared list and returns its
 * first video on screen. The list holds weak pointers, so it keeps no video alive.
 */
#include "platform/ads/AdOverlay.h"

#include <algorithm>
#include <vector>

#include "platform/ads/AdClock.h"
#include "platform/ads/AdVideo.h"

namespace isle {

namespace {
std::vector<std::weak_ptr<AdVideo>>& Videos() {
  static std::vector<std::weak_ptr<AdVideo>> v;
  return v;
}

std::shared_ptr<AdVideo> Front() {
  AdClock::Now();  // drops the videos of an engine that is gone
  auto& v = Videos();
  v.erase(std::remove_if(v.begin(), v.end(),
                         [](const std::weak_ptr<AdVideo>& w) {
                           auto p = w.lock();
                           return !p || p->finished();
                         }),
          v.end());
  for (auto& w : v)
    if (auto p = w.lock(); p && p->onScreen()) return p;
  return nullptr;
}
}  // namespace

AdOverlayState AdOverlay::Current() {
  AdOverlayState s;
  auto v = Front();
  if (!v) return s;
  s.active = true;
  s.rewarded = v->kind() == AdVideoKind::Rewarded;
  s.slotId = v->request().codeId;
  s.duration = v->duration();
  s.secondsLeft = v->secondsLeft();
  s.watched = v->watchedToEnd();
  s.closable = true;
  return s;
}

bool AdOverlay::AnyOnScreen() { return Front() != nullptr; }

bool AdOverlay::Close() {
  auto v = Front();
  if (!v) return false;
  // The video only notes the request and finishes in a later Step, so true means that a video was
  // there to ask.
  v->Close();
  return true;
}

void AdOverlay::Register(const std::shared_ptr<AdVideo>& video) { Videos().push_back(video); }

}  // namespace isle
