#pragma once
// Small helpers the screens share: showing and hiding widgets held by weak handles,
// setting label texts, and finding the open screens' behaviours on the stack.
#include <string>
#include <vector>

#include "platform/Object.h"
#include "screens/UIMgr.h"

namespace isle::screen {

// Shows or hides the object of a widget; nothing when the widget is gone.
template <class T>
void SetShown(const Ref<T>& w, bool shown) {
  if (T* t = w.get()) {
    if constexpr (std::is_same_v<T, GameObject>)
      t->SetActive(shown);
    else
      t->gameObject()->SetActive(shown);
  }
}

// Whether the widget's object is active itself (false when the widget is gone).
template <class T>
bool IsShown(const Ref<T>& w) {
  T* t = w.get();
  if (!t) return false;
  if constexpr (std::is_same_v<T, GameObject>)
    return t->activeSelf();
  else
    return t->gameObject()->activeSelf();
}

// Entry i, or none past the end.
template <class T>
Ref<T> At(const std::vector<Ref<T>>& v, size_t i) {
  return i < v.size() ? v[i] : Ref<T>();
}

// The behaviour T of the open screen named name, or null.
template <class T>
T* Find(const std::string& name) {
  UIMgr* ui = UIMgr::Instance();
  Transform* t = ui ? ui->FindUI(name) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace isle::screen
