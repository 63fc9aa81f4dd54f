/*
 * Keeps the open screens in a vector whose back is the top of the stack, pairing each name with a
 * weak handle to its object. Push adds an entry only after the object exists, and Pop removes the
 * entry even when the object is already gone.
 */
#include "screens/UIMgr.h"

#include "platform/Log.h"
#include "platform/World.h"

namespace isle {

ISLE_COMPONENT(UIMgr)

UIMgr* UIMgr::Instance() { return _instance.get(); }

// A manager created later takes over as the instance.
void UIMgr::OnCreate() { _instance = this; }

Transform* UIMgr::Push(const std::string& uiName) {
  GameObject* canvas = scene::Find("Canvas");
  if (!canvas) Log::Warning("UIMgr: no \"Canvas\" in the scene; " + uiName + " is created at the root");
  return Push(uiName, canvas ? &canvas->transform() : nullptr);
}

Transform* UIMgr::Push(const std::string& uiName, Transform* canvas) {
  // Null here means "already open", so callers can't tell it from a failed template.
  if (HasUI(uiName)) return nullptr;
  GameObject* go = scene::Instantiate("ui/" + uiName, canvas);
  if (!go) return nullptr;  // the template's error line has stopped the game
  _uiList.push_back(Unit{uiName, Ref<GameObject>(go)});
  return &go->transform();
}

bool UIMgr::Pop() {
  if (_uiList.empty()) return false;
  if (GameObject* go = _uiList.back().ui.get()) scene::Destroy(go);
  _uiList.pop_back();
  return true;
}

bool UIMgr::HasUI(const std::string& uiName) const {
  for (const Unit& u : _uiList)
    if (u.name == uiName) return true;
  return false;
}

Transform* UIMgr::FindUI(const std::string& uiName) const {
  for (const Unit& u : _uiList)
    if (u.name == uiName) {
      // An entry whose object is gone gives null here, while HasUI still reports the name as open.
      GameObject* go = u.ui.get();
      return go ? &go->transform() : nullptr;
    }
  return nullptr;
}

std::vector<std::string> UIMgr::Names() const {
  std::vector<std::string> out;
  for (const Unit& u : _uiList) out.push_back(u.name);
  return out;
}

}  // namespace isle
