#pragma once
// The screen stack of one level scene. Screens are overlays created from the
// templates "ui/" + name under the scene's "Canvas"; a name is open at most once.
// Push opens a screen on top, Pop closes the top one whatever its name.
//
// Creation: becomes Instance(). No per-frame work.
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class UIMgr : public Behaviour {
 public:
  ISLE_TYPE(UIMgr)

  // One open screen.
  struct Unit {
    std::string name;    // the screen's name
    Ref<GameObject> ui;  // the root of the screen's object
  };

  // The screen stack of the current scene, or null.
  static UIMgr* Instance();

  void OnCreate() override;

  // Opens the screen under the object named "Canvas"; null when it is open already
  // or its template cannot be made.
  Transform* Push(const std::string& uiName);
  Transform* Push(const std::string& uiName, Transform* canvas);
  // Destroys the top screen; false with an empty stack.
  bool Pop();
  bool HasUI(const std::string& uiName) const;
  // The open screen's root, searching from the bottom; null when it is not open.
  Transform* FindUI(const std::string& uiName) const;
  // The open screens' names, bottom first.
  std::vector<std::string> Names() const;

 private:
  std::vector<Unit> _uiList;  // bottom first

  static inline Ref<UIMgr> _instance;
};

}  // namespace isle
