/*
 * Walks the tree under "Stands" depth first and keeps the nodes that serve as stands. Registration
 * with the match controller comes last, so the list is already filled when the controller receives
 * this object.
 */
#include "core/LevelStart.h"

#include <string>

#include "core/GameMgr.h"
#include "platform/Log.h"

namespace isle {

ISLE_COMPONENT(LevelStart)

void LevelStart::OnStart() {
  Transform* stands = transform()->Find("Stands");
  std::vector<Transform*> found;
  if (stands) {
    Collect(stands, found);
  } else {
    Log::Error("LevelStart: no child \"Stands\" under " + gameObject()->name);
  }
  Log::Info("关卡起点 Points:" + std::to_string(found.size()));
  // Collect also returns the "Stands" root itself, so the count logged above can exceed the number
  // of stands; the name test drops it.
  for (Transform* t : found)
    if (t->gameObject()->name != "Stands") standTrans.emplace_back(t->gameObject());
  if (GameMgr* mgr = GameMgr::Instance()) {
    mgr->SetLevelStart(this);
  } else {
    Log::Error("LevelStart: no GameMgr in the scene");
  }
}

// A node before its children, siblings in order; inactive subtrees are skipped.
void LevelStart::Collect(Transform* t, std::vector<Transform*>& out) {
  if (!t->gameObject()->activeInHierarchy()) return;
  out.push_back(t);
  for (Transform* child : t->children()) Collect(child, out);
}

Transform* LevelStart::Stand(int index) const {
  if (index < 0 || index >= StandCount()) return nullptr;
  GameObject* go = standTrans[index].get();
  return go ? &go->transform() : nullptr;
}

}  // namespace isle
