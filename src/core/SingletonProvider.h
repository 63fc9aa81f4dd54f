#pragma once
// Base of the game's process-wide services: the one instance of T, created on first
// use (under a lock) and never destroyed. Derive as
//   class Global : public SingletonProvider<Global> { ... };
// and reach it as Global::Instance().
#include <mutex>

namespace isle {

template <class T>
class SingletonProvider {
 public:
  static T& Instance() {
    T* inst = _instance;
    if (inst) return *inst;
    std::lock_guard<std::mutex> lock(_synclock);
    if (!_instance) _instance = new T();  // lives to the end of the process
    return *_instance;
  }

 protected:
  SingletonProvider() = default;

 private:
  static inline T* _instance = nullptr;
  static inline std::mutex _synclock;
};

}  // namespace isle
