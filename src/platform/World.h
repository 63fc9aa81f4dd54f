#pragma once
// The live scene: every GameObject, the behaviours in creation order, and the
// deferred destroy queue. The frame loop (Engine) drives the hooks through it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

namespace isle {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A new active object at the origin, under parent when one is given.
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Marks the object (and its subtree) destroyed now; it goes at the end of the frame.
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* obj);

  // First active object with this name; a path "a/b" walks children from a root.
  GameObject* Find(const std::string& nameOrPath) const;
  // Every object, in creation order (including inactive and destroyed-this-frame).
  std::vector<GameObject*> AllObjects() const;
  std::vector<GameObject*> RootObjects() const;

  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_) {
      if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
      for (auto* t : o->GetComponents<T>()) {
        if constexpr (std::is_base_of_v<Component, T>) {
          if (!includeInactive && !static_cast<Component*>(t)->enabled) continue;
        }
        out.push_back(t);
      }
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType() const {
    auto all = FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
  }

  // Frame loop steps (see docs/frame_order.md).
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  // Calls fn on every live, active, enabled behaviour of obj.
  void ForEachBehaviour(GameObject* obj, const std::function<void(Behaviour&)>& fn);
  // Releases what was destroyed this frame: OnDestroyed, detach, free.
  void FlushDestroyed();
  // Destroys every object that is not persistent (a scene change), at once.
  void ClearScene();
  // Destroys everything, persistent objects included (engine shutdown).
  void ClearAll();

  size_t objectCount() const { return objects_.size(); }
  // Advances on every SetActive anywhere, so systems can resync what is enabled.
  unsigned long long activityStamp() const { return activityStamp_; }

  // Called by GameObject::Attach for every new component. With callCreate the
  // component is completed at once; otherwise the caller (the scene loader) sets its
  // fields first and then calls CompleteCreation.
  void RegisterComponent(Component* c, bool callCreate);
  // OnAttached, then OnCreate for a behaviour.
  void CompleteCreation(Component* c);
  void NoteActivityChange() { ++activityStamp_; }

 private:
  void MarkDestroyed(GameObject* obj);
  void Release(GameObject* obj);

  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order; pruned at flush
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  unsigned long long nextOrder_ = 1;
  unsigned long long activityStamp_ = 1;
  bool flushing_ = false;
};

// Shortcuts on the current engine's world, for game code.
namespace scene {
World& world();
GameObject* Create(const std::string& name, Transform* parent = nullptr);
GameObject* Find(const std::string& nameOrPath);
void Destroy(GameObject* obj);
void Destroy(Component* c);
void DontDestroyOnLoad(GameObject* obj);
// Instantiates the template at a resource path ("model/Player") at a pose, or under
// a parent keeping the template's local pose. Null (with an error line) if missing.
GameObject* Instantiate(const std::string& path, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const std::string& path, Transform* parent);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return world().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType() {
  return world().FindObjectOfType<T>();
}
}  // namespace scene

}  // namespace isle
