#pragma once
// What a screen hears about the video it asked for, and how the ad service holds it.
//
// The rule for passing a listener to AdMgr::ShowAd:
//   - a screen (any scene component) passes `this`: AdMgr keeps only a weak handle
//     and skips every callback once the component is destroyed (popped screen,
//     scene change), so a late video never calls into a screen that is gone;
//   - a listener that is not a scene object is passed as a std::shared_ptr and is
//     also held weakly: drop the last shared_ptr and its callbacks stop;
//   - nullptr (or a raw pointer to anything that is not a scene component, which is
//     refused with an error line) runs the request with no listener.
#include <cstddef>
#include <memory>

namespace isle {

class Object;

class IAdResultListener {
 public:
  virtual ~IAdResultListener() = default;
  // The video has started playing.
  virtual void OnAdShow() = 0;
  // The video has paid: its reward was verified (rewarded) or it played to the end
  // (full-screen).
  virtual void OnAdCompleted() = 0;
  // Loading (full-screen only), playback, or a full-screen skip failed.
  virtual void OnAdFailed() = 0;
  // The video's window has closed.
  virtual void OnAdClosed() = 0;
};

// A weak handle to a requester: get() is null once it is gone.
class AdListenerRef {
 public:
  AdListenerRef() = default;
  AdListenerRef(std::nullptr_t) {}                                    // NOLINT: like a pointer
  AdListenerRef(IAdResultListener* listener);                         // NOLINT: a scene component
  AdListenerRef(const std::shared_ptr<IAdResultListener>& listener);  // NOLINT

  IAdResultListener* get() const;
  explicit operator bool() const { return get() != nullptr; }
  // True when a listener was given at all (even if it is gone by now).
  bool given() const { return raw_ != nullptr; }

 private:
  IAdResultListener* raw_ = nullptr;
  bool isObject_ = false;
  std::weak_ptr<Object> object_;             // set for scene components
  std::weak_ptr<IAdResultListener> shared_;  // set for shared listeners
};

}  // namespace isle
