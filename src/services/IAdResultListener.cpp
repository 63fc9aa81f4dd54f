/*
 * Wraps a requester in a weak handle and decides at each get() whether it may still be called.
 */
#include "services/IAdResultListener.h"

#include "platform/Log.h"
#include "platform/Object.h"

namespace isle {

AdListenerRef::AdListenerRef(IAdResultListener* listener) {
  if (!listener) return;
  // A screen is a scene component: hold it through its object's weak handle.
  if (auto* object = dynamic_cast<Object*>(listener)) {
    object_ = object->weak_from_this();
    // Expired here means no shared_ptr owns the object, so its lifetime cannot be watched; raw_
    // stays null and the error below is logged.
    if (!object_.expired()) {
      raw_ = listener;
      isObject_ = true;
      return;
    }
  }
  Log::Error(
      "AdMgr: a listener that is not a scene component must be passed as a std::shared_ptr; "
      "this request runs without it");
}

AdListenerRef::AdListenerRef(const std::shared_ptr<IAdResultListener>& listener)
    : raw_(listener.get()), shared_(listener) {}

IAdResultListener* AdListenerRef::get() const {
  if (!raw_) return nullptr;
  if (isObject_) {
    auto o = object_.lock();
    // A destroyed component may still be held in memory by someone, so a successful lock alone is
    // not enough.
    return o && !o->IsDestroyed() ? raw_ : nullptr;
  }
  return shared_.expired() ? nullptr : raw_;
}

}  // namespace isle
