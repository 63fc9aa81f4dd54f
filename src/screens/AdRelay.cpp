/*
 * Passes video callbacks on to a screen while it exists and falls back to a stored reward once it
 * is gone. For parks each new relay in one shared list. Completion, failure and closing take it
 * out again; showing leaves it waiting.
 */
#include "screens/AdRelay.h"

#include <algorithm>
#include <vector>

namespace isle {

namespace {
std::vector<std::shared_ptr<AdRelay>>& Pending() {
  static std::vector<std::shared_ptr<AdRelay>> list;
  return list;
}
}  // namespace

AdListenerRef AdRelay::For(IAdResultListener* screen, std::function<void()> lateReward) {
  auto relay = std::make_shared<AdRelay>();
  relay->screen_ = AdListenerRef(screen);
  relay->lateReward_ = std::move(lateReward);
  auto& list = Pending();
  if (list.size() >= MaxPending) list.erase(list.begin());
  list.push_back(relay);
  return AdListenerRef(std::static_pointer_cast<IAdResultListener>(relay));
}

size_t AdRelay::pendingCount() { return Pending().size(); }

IAdResultListener* AdRelay::Screen() const { return screen_.get(); }

void AdRelay::Release() {
  auto& list = Pending();
  auto self = shared_from_this();  // keeps this alive until the call returns
  // Removes nothing if the relay was already released or pushed out by For.
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

void AdRelay::OnAdShow() {
  if (IAdResultListener* s = Screen()) s->OnAdShow();
}

void AdRelay::OnAdCompleted() {
  // The calls below may request another video, and For could then drop this relay from the list;
  // this reference keeps its members valid.
  auto keep = shared_from_this();
  if (IAdResultListener* s = Screen()) {
    s->OnAdCompleted();
  } else if (lateReward_) {
    lateReward_();
  }
  // One video pays once: a second completion report finds nothing to pay.
  lateReward_ = nullptr;
  // A close reported after completion is therefore no longer forwarded.
  screen_ = AdListenerRef();
  Release();
}

void AdRelay::OnAdFailed() {
  auto keep = shared_from_this();
  if (IAdResultListener* s = Screen()) s->OnAdFailed();
  Release();
}

void AdRelay::OnAdClosed() {
  auto keep = shared_from_this();
  if (IAdResultListener* s = Screen()) s->OnAdClosed();
  Release();
}

}  // namespace isle
