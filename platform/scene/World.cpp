#include "platform/World.h"

#include <algorithm>

#include "platform/Assert.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace isle {

World::World(Engine* engine) : engine_(engine) {}
World::~World() {
  ClearAll();
  for (Transform* t : moved_)
    if (t) t->movedIndex_ = -1;
  moved_.clear();
  for (Transform* t : activity_)
    if (t) t->activityIndex_ = -1;
  activity_.clear();
}

void World::NoteActivityChange(GameObject* obj) {
  ++activityStamp_;
  Transform* t = &obj->transform();
  if (t->activityIndex_ >= 0) return;
  t->activityIndex_ = static_cast<int>(activity_.size());
  t->activityIn_ = this;
  activity_.push_back(t);
}

void World::ForgetActivity(Transform* t) {
  activity_[static_cast<size_t>(t->activityIndex_)] = nullptr;
  t->activityIndex_ = -1;
}

bool World::TakeActivityChanges(std::vector<Transform*>& out) {
  out.clear();
  for (Transform* t : activity_)
    if (t) {
      t->activityIndex_ = -1;
      out.push_back(t);
    }
  activity_.clear();
  const bool known = !activityUnknown_;
  activityUnknown_ = false;
  return known;
}

void World::ForgetMoved(Transform* t) {
  moved_[static_cast<size_t>(t->movedIndex_)] = nullptr;
  t->movedIndex_ = -1;
}

void World::TakeMovedTransforms(std::vector<Transform*>& out) {
  out.clear();
  // Only the topmost: a moved transform under another moved one is in its subtree.
  // Those without colliders below them are left out before that walk up (most of them:
  // the parts an animation poses).
  for (Transform* t : moved_) {
    if (!t || t->colliderCount() == 0) continue;
    bool under = false;
    for (const Transform* p = t->parent_; p && !under; p = p->parent_) under = p->movedIndex_ >= 0;
    if (!under) out.push_back(t);
  }
  for (Transform* t : moved_)
    if (t) t->movedIndex_ = -1;
  moved_.clear();
}

void World::DropMovedTransforms() {
  for (Transform* t : moved_)
    if (t) t->movedIndex_ = -1;
  moved_.clear();
}

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  auto obj = std::make_shared<GameObject>(name);
  obj->world_ = this;
  GameObject* raw = obj.get();
  objects_.push_back(std::move(obj));
  if (parent) raw->transform().SetParent(parent, false);
  NoteActivityChange(raw);
  ++structureStamp_;  // an object without components is in no type's list
  return raw;
}

void World::LogStructure(const std::type_info* type) {
  if (structureLog_.size() >= 4096) {
    structureLog_.clear();
    logFloor_ = structureStamp_;
  }
  structureLog_.emplace_back(structureStamp_, type);
}

bool World::CacheStillHolds(const TypeCache& cache) const {
  if (cache.stamp < logFloor_) return false;
  auto it = std::upper_bound(structureLog_.begin(), structureLog_.end(), cache.stamp,
                             [](unsigned long long s, const auto& e) { return s < e.first; });
  for (; it != structureLog_.end(); ++it) {
    if (!it->second) return false;
    auto known = cache.offsets.find(it->second);
    if (known == cache.offsets.end() || known->second != kNotCastable) return false;
  }
  return true;
}

void World::RegisterComponent(Component* c, bool callCreate) {
  ++structureStamp_;
  if (c->gameObject()) c->gameObject()->transform().NoteForLayout();
  LogStructure(&typeid(*c));
  if (IsBehaviourClass(c)) {
    auto* b = static_cast<Behaviour*>(c);
    b->order_ = nextOrder_++;
    behaviours_.push_back(b);
    if (b->ownUpdate_) updaters_.push_back(b);
    if (b->ownLateUpdate_) lateUpdaters_.push_back(b);
    unstarted_.push_back(b);
  }
  if (callCreate) CompleteCreation(c);
}

void World::CompleteCreation(Component* c) {
  if (c->IsDestroyed()) return;
  c->OnAttached();
  if (IsBehaviourClass(c) && !c->IsDestroyed()) static_cast<Behaviour*>(c)->OnCreate();
}

void World::MarkDestroyed(GameObject* obj) {
  if (obj->destroyed_) return;
  obj->destroyed_ = true;
  marked_.push_back(obj);
  obj->transform().NoteForLayout();
  for (auto& c : obj->components_) c->destroyed_ = true;
  for (Transform* ch : obj->transform().children()) MarkDestroyed(ch->gameObject());
}

void World::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  MarkDestroyed(obj);
  pendingObjects_.push_back(obj);
  NoteActivityChange(obj);
  ++destroyStamp_;
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  c->destroyed_ = true;
  if (c->gameObject()) c->gameObject()->transform().NoteForLayout();
  pendingComponents_.push_back(c);
  ++destroyStamp_;
  ++componentDestroyStamp_;
}

void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // Only a root keeps its subtree; like a scene root, a child follows its parent.
  Transform* root = &obj->transform();
  while (root->parent()) root = root->parent();
  root->gameObject()->persistent_ = true;
}

const std::vector<World::TypeEntry>& World::TypeEntries(std::type_index type, TypeCaster cast) const {
  TypeCache& cache = typeCaches_[type];
  // Only a component of a class that casts to the type changes its list (objects and
  // other components keep their relative order).
  if (cache.stamp != structureStamp_ && cache.stamp != 0 && CacheStillHolds(cache))
    cache.stamp = structureStamp_;
  if (cache.stamp != structureStamp_) {
    cache.entries.clear();
    for (auto& o : objects_)
      for (auto& c : o->components_) {
        Component* comp = c.get();
        auto [it, added] = cache.offsets.try_emplace(&typeid(*comp), kNotCastable);
        if (added) {
          if (void* t = cast(comp)) it->second = static_cast<char*>(t) - reinterpret_cast<char*>(comp);
        }
        if (it->second == kNotCastable) continue;
        cache.entries.push_back({o.get(), comp, reinterpret_cast<char*>(comp) + it->second});
      }
    cache.stamp = structureStamp_;
  }
  return cache.entries;
}

GameObject* World::Find(const std::string& nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  std::string first = nameOrPath.substr(0, slash);
  for (auto& o : objects_) {
    if (o->destroyed_ || !o->activeInHierarchy()) continue;
    if (slash == std::string::npos) {
      if (o->name == nameOrPath) return o.get();
    } else if (!o->transform().parent() && o->name == first) {
      Transform* t = o->transform().Find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
  }
  return nullptr;
}

std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->transform().parent() && !o->destroyed_) out.push_back(o.get());
  return out;
}

void World::RunStarts() {
  if (unstarted_.empty()) return;
  // Those still waiting are waiting for their object to be switched on or for being
  // enabled: with no switch, no enabled flag changed and no component made or gone
  // since the last pass, none of them can start.
  const StartsSeen now{structureStamp_, ActivityChanges::count, WatchedChanges::count};
  if (now == startsSeen_) return;
  startsSeen_ = now;
  // Index loop: behaviours created inside an OnStart are appended and started too.
  bool any = false;
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Behaviour* b = unstarted_[i];
    if (b->started_ || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    any = true;
    b->OnStart();
  }
  if (any)
    unstarted_.erase(
        std::remove_if(unstarted_.begin(), unstarted_.end(), [](Behaviour* b) { return b->started_; }),
        unstarted_.end());
}

void World::RunUpdates() {
  size_t n = updaters_.size();  // those created during this step wait for their start
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = updaters_[i];
    if (b->started_ && b->isActiveAndEnabled()) b->OnUpdate();
  }
}

void World::RunLateUpdates() {
  size_t n = lateUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = lateUpdaters_[i];
    if (b->started_ && b->isActiveAndEnabled()) b->OnLateUpdate();
  }
}

bool World::IsBehaviourClass(Component* c) {
  auto [it, added] = behaviourClasses_.try_emplace(&typeid(*c), false);
  if (added) it->second = dynamic_cast<Behaviour*>(c) != nullptr;
  return it->second;
}

void World::ForEachBehaviour(GameObject* obj, const std::function<void(Behaviour&)>& fn) {
  if (!obj || obj->destroyed_ || !obj->activeInHierarchy()) return;
  // The list as it was: a hook may add components (appended, not visited here) or
  // destroy them (they stay listed, marked, until the frame's end), and may dispatch
  // again. Nothing is released while a hook runs, so indices keep their components.
  const auto& comps = obj->components_;
  const size_t n = comps.size();
  ++dispatchDepth_;
  struct Leave {
    size_t& depth;
    ~Leave() { --depth; }
  } leave{dispatchDepth_};
  for (size_t i = 0; i < n; ++i) {
    Component* c = comps[i].get();
    if (!IsBehaviourClass(c)) continue;
    auto* b = static_cast<Behaviour*>(c);
    if (b->isActiveAndEnabled()) fn(*b);
  }
}

void World::Release(GameObject* obj) {
  obj->transform().NoteForLayout();
  // Children first, so a parent's OnDestroyed still sees a consistent subtree above.
  auto kids = obj->transform().children();
  for (Transform* ch : kids) Release(ch->gameObject());
  for (auto& c : obj->components_)
    if (IsBehaviourClass(c.get())) static_cast<Behaviour*>(c.get())->OnDestroyed();
  for (auto& c : obj->components_) c->OnDetached();
  obj->transform().SetParent(nullptr, true);
}

void World::NoteReleasedTypes() {
  releasedTypes_.clear();
  for (GameObject* o : marked_) {
    for (auto& c : o->components_) {
      const std::type_info* t = &typeid(*c);
      if (std::find(releasedTypes_.begin(), releasedTypes_.end(), t) == releasedTypes_.end())
        releasedTypes_.push_back(t);
    }
  }
}

void World::FlushDestroyed() {
  if (flushing_) return;
  ISLE_ASSERT(dispatchDepth_ == 0, "World::FlushDestroyed called from inside a contact or event hook");
  flushing_ = true;
  // Hooks may destroy more; loop until the queues are empty.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    auto comps = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (Component* c : comps) {
      GameObject* o = c->gameObject();
      if (o->destroyed_) continue;  // goes with its object below
      if (IsBehaviourClass(c)) static_cast<Behaviour*>(c)->OnDestroyed();
      c->OnDetached();
      for (auto* list : {&behaviours_, &updaters_, &lateUpdaters_, &unstarted_})
        list->erase(std::remove(list->begin(), list->end(), c), list->end());
      o->transform().NoteForLayout();
      auto& v = o->components_;
      const std::type_info* type = &typeid(*c);
      v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
      ++structureStamp_;
      LogStructure(type);
    }
    auto objs = std::move(pendingObjects_);
    pendingObjects_.clear();
    // The classes of every component going with the destroyed objects.
    if (!objs.empty()) NoteReleasedTypes();
    auto logReleased = [this] {
      ++structureStamp_;
      for (const std::type_info* t : releasedTypes_) LogStructure(t);
    };
    if (!objs.empty()) logReleased();
    for (GameObject* o : objs) Release(o);
    if (!objs.empty()) {
      for (auto* list : {&behaviours_, &updaters_, &lateUpdaters_, &unstarted_})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](Behaviour* b) { return b->gameObject()->destroyed_; }),
                    list->end());
      objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                     objects_.end());
      marked_.clear();
      logReleased();  // released hooks may have cached the objects just freed
    }
  }
  flushing_ = false;
}

void World::ClearScene() {
  for (auto& o : objects_) {
    if (o->transform().parent() || o->persistent_) continue;
    Destroy(o.get());
  }
  FlushDestroyed();
}

void World::ClearAll() {
  for (auto& o : objects_)
    if (!o->transform().parent()) Destroy(o.get());
  FlushDestroyed();
}

// ---- scene:: shortcuts ----
namespace scene {
World& world() { return Engine::Current().world(); }
GameObject* Create(const std::string& name, Transform* parent) { return world().CreateObject(name, parent); }
GameObject* Find(const std::string& nameOrPath) { return world().Find(nameOrPath); }
void Destroy(GameObject* obj) { world().Destroy(obj); }
void Destroy(Component* c) { world().Destroy(c); }
void DontDestroyOnLoad(GameObject* obj) { world().DontDestroyOnLoad(obj); }
GameObject* Instantiate(const std::string& path, Vector3 position, Quaternion rotation, Transform* parent) {
  return Engine::Current().resources().Instantiate(path, position, rotation, parent);
}
GameObject* Instantiate(const std::string& path, Transform* parent) {
  return Engine::Current().resources().Instantiate(path, parent);
}
}  // namespace scene

}  // namespace isle
