#pragma once
// The persistent per-frame host behind MonoMgr: frame listeners and frame-spanning
// routines for code that is not a scene object. Its object survives scene loads.
//
// Per frame: invokes every update listener in registration order, then advances
// every running routine by one step. A listener may add or remove listeners while
// the list is invoked; the invocation in progress uses the list as it was when it
// began, the change counts from the next frame.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

// A parameterless callback with an identity, so the same registration can be
// removed later: copies compare equal, two separately made callbacks do not.
class UpdateListener {
 public:
  UpdateListener() = default;
  UpdateListener(std::function<void()> fn)  // NOLINT: implicit, like the function it wraps
      : fn_(std::make_shared<std::function<void()>>(std::move(fn))) {}
  void operator()() const {
    if (fn_ && *fn_) (*fn_)();
  }
  bool operator==(const UpdateListener& o) const { return fn_ == o.fn_; }
  explicit operator bool() const { return fn_ && *fn_; }

 private:
  std::shared_ptr<std::function<void()>> fn_;
};

// One step per frame; returns false when the routine is done.
using Routine = std::function<bool()>;

class MonoController : public Behaviour {
 public:
  ISLE_TYPE(MonoController)

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

  void AddUpdateListener(const UpdateListener& fun);
  // Removes the last registration of fun; nothing when it is not registered.
  void RemoveUpdateListener(const UpdateListener& fun);
  int listenerCount() const { return static_cast<int>(updateEvent.size()); }

  // Starts a routine that runs one step at each per-frame step from now on (the
  // current one when it has not run yet) until it returns false.
  void StartCoroutine(Routine routine);
  // Named routines: a factory registered under a name makes the routine, optionally
  // from one object argument. An unknown name is logged and nothing starts.
  void RegisterRoutine(const std::string& name, std::function<Routine(Ref<Object>)> factory);
  void StartCoroutine(const std::string& name);
  void StartCoroutine(const std::string& name, Ref<Object> arg);
  int routineCount() const { return static_cast<int>(routines_.size() + addedRoutines_.size()); }

 private:
  std::vector<UpdateListener> updateEvent;  // in order of registration
  std::vector<Routine> routines_;
  std::vector<Routine> addedRoutines_;  // started since the last step
  std::map<std::string, std::function<Routine(Ref<Object>)>> namedRoutines_;
};

}  // namespace isle
