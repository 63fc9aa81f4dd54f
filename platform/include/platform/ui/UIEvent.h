#pragma once
// A list of callbacks a widget raises (a button's click, an input field's end of
// edit). A listener may name an owner: it is skipped, and dropped, once the owner is
// destroyed, so a screen that goes away never gets called back.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Object.h"

namespace isle {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void AddListener(Listener fn) {
    if (fn) entries_.push_back(Entry{std::move(fn), {}, false});
  }
  // Held weakly: ignored once owner is destroyed.
  void AddListener(const Object* owner, Listener fn) {
    if (!fn) return;
    Entry e{std::move(fn), {}, owner != nullptr};
    if (owner) e.owner = const_cast<Object*>(owner)->weak_from_this();
    entries_.push_back(std::move(e));
  }
  void RemoveAllListeners() { entries_.clear(); }
  // Live listeners (owners still alive).
  int listenerCount() const {
    int n = 0;
    for (const Entry& e : entries_) n += Alive(e) ? 1 : 0;
    return n;
  }

  // Calls every live listener in the order added. Listeners may add or remove
  // listeners, or destroy the widget: the call works on a copy of the list.
  void Invoke(Args... args) {
    std::erase_if(entries_, [](const Entry& e) { return !Alive(e); });
    auto copy = entries_;
    for (Entry& e : copy)
      if (Alive(e)) e.fn(args...);
  }

 private:
  struct Entry {
    Listener fn;
    std::weak_ptr<Object> owner;
    bool owned = false;
  };
  static bool Alive(const Entry& e) {
    if (!e.owned) return true;
    auto o = e.owner.lock();
    return o && !o->IsDestroyed();
  }
  std::vector<Entry> entries_;
};

}  // namespace isle
