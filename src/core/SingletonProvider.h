#pragma once
// Base of the game's process-wide services: the one instance of T, created on first
// use (under a lock) and never destroyed. Derive as
//   class Global : public SingletonProvider<Global> { ... };
// and reach it as Global::Instance().
#include <atomic>
#include <mutex>

namespace isle {

template <class T>
class SingletonProvider {
 public:
  static T& Instance() {
    if (T* inst = _instance.load(std::memory_order_acquire)) return *inst;
    std::lock_guard<std::mutex> lock(_synclock);
    if (!_instance.load(std::memory_order_relaxed))
      _instance.store(new T(), std::memory_order_release);  // lives to the end of the process
    return *_instance.load(std::memory_order_relaxed);
  }

 protected:
  SingletonProvider() = default;

 private:
  static inline std::atomic<T*> _instance{nullptr};
  static inline std::mutex _synclock;
};

}  // namespace isle
