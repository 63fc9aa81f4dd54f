#pragma once
// The live scene: every GameObject, the behaviours in creation order, and the
// deferred destroy queue. The frame loop (Engine) drives the hooks through it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"

namespace isle {

class Engine;

class World {
 public:
  // engine: the engine that owns this world, which its components reach their
  // subsystems through (Component::physics() and the like); null for a world alone.
  explicit World(Engine* engine = nullptr);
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

  // Objects' components of type T in creation order (objects, then their components).
  // The candidates per type are cached until the next object or component is created
  // or released, so a per-frame query does not cast every component of the scene.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    const auto& all = TypeEntries(typeid(T), [](Component* c) -> void* { return dynamic_cast<T*>(c); });
    for (const TypeEntry& e : all) {
      if (e.object->IsDestroyed() || e.component->IsDestroyed()) continue;
      if (!includeInactive && !e.object->activeInHierarchy()) continue;
      if constexpr (std::is_base_of_v<Component, T>) {
        if (!includeInactive && !e.component->enabled) continue;
      }
      out.push_back(static_cast<T*>(e.cast));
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
  // The engine that owns this world; null for a world made without one.
  Engine* engine() const { return engine_; }
  // Advances on every SetActive anywhere, so systems can resync what is enabled.
  unsigned long long activityStamp() const { return activityStamp_; }

  // Called by GameObject::Attach for every new component. With callCreate the
  // component is completed at once; otherwise the caller (the scene loader) sets its
  // fields first and then calls CompleteCreation.
  void RegisterComponent(Component* c, bool callCreate);
  // OnAttached, then OnCreate for a behaviour.
  void CompleteCreation(Component* c);
  void NoteActivityChange() {
    ++activityStamp_;
    activityUnknown_ = true;
  }
  // An activity change of obj's subtree: switched, re-parented, created or destroyed.
  void NoteActivityChange(GameObject* obj);
  // The objects (as transforms) whose subtrees changed activity since the last call,
  // each once, released ones left out; false when a change named no object (then any
  // object may have changed). The physics sync reads them instead of every collider.
  bool TakeActivityChanges(std::vector<Transform*>& out);
  // Advances whenever an object or a component is created or released.
  unsigned long long structureStamp() const { return structureStamp_; }
  // Advances whenever an object or a component is marked destroyed (before release).
  unsigned long long destroyStamp() const { return destroyStamp_; }
  // Advances whenever a component alone (not its object) is marked destroyed.
  unsigned long long componentDestroyStamp() const { return componentDestroyStamp_; }

  // The transforms whose local pose changed since the last TakeMovedTransforms, each
  // once, in the order they first changed, leaving out those below another one listed
  // (their subtrees hold them), destroyed ones and those without colliders on or below
  // them (Transform::colliderCount, when they changed and now). The physics sync reads
  // them instead of looking at every collider.
  void TakeMovedTransforms(std::vector<Transform*>& out);
  // Empties that list unread (the physics step, after writing its bodies' poses back).
  void DropMovedTransforms();
  // The transforms listed so far (as TakeMovedTransforms would take them, but with
  // released ones as null and nested ones in): a query may look at what moved without
  // taking it.
  const std::vector<Transform*>& MovedSoFar() const { return moved_; }

 private:
  friend class Transform;
  // Inline: every pose change of a listed world's transform comes here.
  void NoteMoved(Transform* t) {
    t->movedIndex_ = static_cast<int>(moved_.size());
    t->movedIn_ = this;
    moved_.push_back(t);
  }
  void ForgetMoved(Transform* t);
  std::vector<Transform*> moved_;
  void ForgetActivity(Transform* t);
  std::vector<Transform*> activity_;
  bool activityUnknown_ = false;
  struct TypeEntry {
    GameObject* object;
    Component* component;
    void* cast;  // the component as the queried type
  };
  struct TypeCache {
    unsigned long long stamp = 0;
    std::vector<TypeEntry> entries;
    // Per concrete component class: where the queried type lies inside it (bytes
    // from the Component part), or kNotCastable. A class either always casts or
    // never does, at the same offset, so a rebuild casts once per class.
    std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
  };
  static constexpr std::ptrdiff_t kNotCastable = PTRDIFF_MIN;
  // The concrete classes of the components created or released at each structure
  // stamp since logFloor_ (null: any class may be concerned). A type's list stays as it
  // is when none of them casts to the type.
  void LogStructure(const std::type_info* type);
  bool CacheStillHolds(const TypeCache& cache) const;
  std::vector<std::pair<unsigned long long, const std::type_info*>> structureLog_;
  void NoteReleasedTypes();
  std::vector<const std::type_info*> releasedTypes_;  // scratch of FlushDestroyed
  std::vector<GameObject*> marked_;                   // marked destroyed, still in objects_
  unsigned long long logFloor_ = 1;
  using TypeCaster = void* (*)(Component*);
  // Every component (live or not, active or not) that cast accepts, in query order.
  const std::vector<TypeEntry>& TypeEntries(std::type_index type, TypeCaster cast) const;

  void MarkDestroyed(GameObject* obj);
  void Release(GameObject* obj);

  // Whether a concrete component class is a Behaviour (one cast per class).
  bool IsBehaviourClass(Component* c);

  Engine* engine_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order; pruned at flush
  // The behaviours whose class has its own OnUpdate / OnLateUpdate (or may have), in
  // the same order: the per-frame loops visit only these.
  std::vector<Behaviour*> updaters_;
  std::vector<Behaviour*> lateUpdaters_;
  std::vector<Behaviour*> unstarted_;  // those not started yet, in the same order
  // The stamps (structure, activity, watched fields) as RunStarts' last pass began.
  struct StartsSeen {
    unsigned long long structure = 0, activity = 0, watched = 0;
    bool operator==(const StartsSeen&) const = default;
  } startsSeen_;
  std::vector<GameObject*> pendingObjects_;
  std::vector<Component*> pendingComponents_;
  unsigned long long nextOrder_ = 1;
  unsigned long long activityStamp_ = 1;
  unsigned long long componentDestroyStamp_ = 1;
  bool flushing_ = false;
  unsigned long long structureStamp_ = 1;
  unsigned long long destroyStamp_ = 1;
  mutable std::unordered_map<std::type_index, TypeCache> typeCaches_;
  std::unordered_map<const std::type_info*, bool> behaviourClasses_;
  size_t dispatchDepth_ = 0;  // ForEachBehaviour calls under way (they may nest)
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
