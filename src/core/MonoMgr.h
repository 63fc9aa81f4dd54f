#pragma once
// Frame listeners and routines for code that is not a scene object, hosted on a
// persistent scene object "MonoController" created with the service. When the host
// is gone (its engine was shut down and another started), the next call makes a new
// one in the current engine; listeners of the old host went with it.
#include <string>

#include "core/MonoController.h"
#include "core/SingletonProvider.h"

namespace isle {

class MonoMgr : public SingletonProvider<MonoMgr> {
 public:
  MonoMgr();

  void AddUpdateListener(const UpdateListener& fun);
  void RemoveUpdateListener(const UpdateListener& fun);
  void StartCoroutine(Routine routine);
  void StartCoroutine(const std::string& name);
  void StartCoroutine(const std::string& name, Ref<Object> arg);

  // The host behaviour (created again if it is gone).
  MonoController* Controller();

 private:
  Ref<MonoController> controller;
};

}  // namespace isle
