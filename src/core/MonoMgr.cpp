/*
 * Passes each call on to a MonoController held by a scene object. All of them go through
 * Controller(), which finds or creates that host, so no method may use the field directly.
 */
#include "core/MonoMgr.h"

#include "platform/World.h"

namespace isle {

MonoMgr::MonoMgr() { Controller(); }

MonoController* MonoMgr::Controller() {
  // Tested on every call, because the Ref becomes null when the host is destroyed.
  if (!controller) {
    GameObject* host = scene::Create("MonoController");
    controller = host->AddComponent<MonoController>();
  }
  return controller.get();
}

void MonoMgr::AddUpdateListener(const UpdateListener& fun) { Controller()->AddUpdateListener(fun); }
void MonoMgr::RemoveUpdateListener(const UpdateListener& fun) { Controller()->RemoveUpdateListener(fun); }
void MonoMgr::StartCoroutine(Routine routine) { Controller()->StartCoroutine(std::move(routine)); }
void MonoMgr::StartCoroutine(const std::string& name) { Controller()->StartCoroutine(name); }
void MonoMgr::StartCoroutine(const std::string& name, Ref<Object> arg) {
  Controller()->StartCoroutine(name, std::move(arg));
}

}  // namespace isle
