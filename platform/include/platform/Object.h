#pragma once
// Scene objects, components, behaviours and the handles that keep them.
//
// Ownership: the World owns every GameObject (shared_ptr); a GameObject owns its
// components. Everything else holds a Ref<T>, a weak handle that reads as none once
// the target is destroyed -- from the Destroy call on, even though the memory is
// only released at the end of the frame.
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"

namespace isle {

class GameObject;
class Component;
class Transform;
class Collider;
class FieldVisitor;
class World;
class Engine;
class PhysicsWorld;
class NavWorld;
class AnimationSystem;
class TweenClock;
class InputState;
class PrefsStore;
struct Collision;
template <class T>
struct ComponentRegistrar;

// One counter for changes to what the widget layout reads that no world stamp covers:
// the poses of transforms marked as read by it, the order of any transform's
// children, and the widgets' own plain values (LayoutValue below). While it stands
// still, none of those changed.
struct LayoutChanges {
  static inline unsigned long long count = 1;
  static void Note() { ++count; }
};

// Common base of everything a Ref can point at.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  bool IsDestroyed() const { return destroyed_; }

 private:
  friend class World;
  friend class GameObject;
  bool destroyed_ = false;
};

// Weak handle to a scene object or component: null once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* raw) {  // NOLINT: implicit by design, like a pointer
    if (raw) {
      p_ = std::static_pointer_cast<T>(static_cast<Object*>(raw)->shared_from_this());
      raw_ = raw;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.weak()), raw_(o.raw_) {}  // NOLINT

  T* get() const {
    // The World keeps the target alive while any share of it lives, and the world is
    // stepped on one thread: a share still counted means raw_ is still the target.
    // (Taking a share to read it would cost two atomic updates on every call.)
    if (p_.expired()) return nullptr;
    if (static_cast<const Object*>(raw_)->IsDestroyed()) return nullptr;
    return raw_;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  const std::weak_ptr<T>& weak() const { return p_; }
  void reset() {
    p_.reset();
    raw_ = nullptr;
  }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

 private:
  template <class>
  friend class Ref;
  std::weak_ptr<T> p_;
  T* raw_ = nullptr;  // the target p_ was made from
};

// Position, rotation and scale relative to a parent, and the ordered children.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  GameObject* gameObject() const { return owner_; }

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q);
  // For a rotation already normalised by Quaternion::normalized (what setLocalRotation
  // would store for it): stores it as it is, without normalising it once more.
  void setNormalizedLocalRotation(Quaternion unit) {
    localRotation_ = unit;
    Touch();
  }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void setPosition(Vector3 p);
  Quaternion rotation() const;
  void setRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  // Looks along f with the world's up.
  void setForward(Vector3 f) { setRotation(Quaternion::LookRotation(f, Vector3::up())); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return Quaternion::Inverse(rotation()) * world; }
  void LookAt(Vector3 worldTarget) { setForward(worldTarget - position()); }
  void Translate(Vector3 worldDelta) { setPosition(position() + worldDelta); }
  // Rotates by Euler angles in the object's own frame.
  void Rotate(Vector3 eulerDegrees) { setLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by name, or a path "a/b/c" of names.
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetAsLastSibling();

  // Advances whenever this transform or an ancestor changes its local pose, so the
  // physics and drawing layers can tell when to resync.
  unsigned long long WorldChangeStamp() const {
    unsigned long long s = stamp_;
    for (const Transform* p = parent_; p; p = p->parent_) s = p->stamp_ > s ? p->stamp_ : s;
    return s;
  }
  // The newest stamp of any transform: unchanged means no transform moved since.
  // Stamps only grow, so WorldChangeStamp() > an earlier LatestStamp() means this
  // transform or an ancestor moved after that moment.
  static unsigned long long LatestStamp();
  // How many colliders the physics world holds on this object and its descendants
  // (objects in a world): its walks over moved subtrees skip the parts without any.
  int colliderCount() const { return colliderCount_; }
  // From now on every change of this transform's local pose advances LayoutChanges,
  // and so does every change to its object (its components, being switched on or off,
  // destroyed or released) or to its children, or their objects.
  void MarkReadByLayout() { readByLayout_ = true; }

 private:
  friend class GameObject;
  friend class World;
  friend class PhysicsWorld;
  void Touch();
  // A change to this object (or its place among its parent's children).
  void NoteForLayout() const {
    if (readByLayout_ || (parent_ && parent_->readByLayout_)) LayoutChanges::Note();
  }
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  unsigned long long stamp_ = 0;
  int colliderCount_ = 0;
  int movedIndex_ = -1;  // place in movedIn_'s list of moved transforms; -1 when not listed
  World* movedIn_ = nullptr;
  int activityIndex_ = -1;  // place in activityIn_'s list of activity changes; -1 when not listed
  bool readByLayout_ = false;
  World* activityIn_ = nullptr;
};

// A plain value (read and assigned like one) whose every change of value advances
// one counter shared by all such fields and notes the field's address in a ring of
// recent changes: a system that mirrors them (the physics world follows colliders'
// enabled and trigger flags and objects' layers) can tell that none changed, or which
// did, without reading each one.
struct WatchedChanges {
  static constexpr unsigned long long kRing = 1024;
  static inline unsigned long long count = 1;
  static inline const void* ring[kRing] = {};
  static void Note(const void* field) {
    ring[count % kRing] = field;
    ++count;
  }
  // The addresses of the fields changed from change number from on (count when it was
  // taken), oldest first; false when some of them have left the ring.
  template <class Fn>
  static bool Since(unsigned long long from, Fn fn) {
    if (count - from > kRing) return false;
    for (unsigned long long i = from; i < count; ++i) fn(ring[i % kRing]);
    return true;
  }
};
template <class T>
class Watched {
 public:
  Watched(T v = T()) : v_(v) {}  // NOLINT: converts like the plain value
  Watched(const Watched&) = default;
  Watched& operator=(const Watched& o) { return *this = o.v_; }
  Watched& operator=(T v) {
    if (!(v == v_)) {
      v_ = v;
      WatchedChanges::Note(this);
    }
    return *this;
  }
  operator T() const { return v_; }  // NOLINT
  // Advances whenever a watched field of any type changes its value.
  static unsigned long long Changes() { return WatchedChanges::count; }

 private:
  T v_;
};

// Advances whenever any object is switched on or off or changes its parent, so an
// object's activity in the hierarchy read since then still holds.
struct ActivityChanges {
  static inline unsigned long long count = 1;
};

// A plain value (read and assigned like one) that the widget layout reads: a change
// of its bits advances LayoutChanges, so a layout that saw none can tell nothing
// changed without reading it.
template <class T>
class LayoutValue {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  explicit LayoutValue(T v = T()) : v_(v) {}
  LayoutValue(const LayoutValue&) = default;
  LayoutValue& operator=(const LayoutValue& o) { return *this = o.v_; }
  LayoutValue& operator=(T v) {
    if (std::memcmp(&v, &v_, sizeof(T)) != 0) {
      v_ = v;
      LayoutChanges::Note();
    }
    return *this;
  }
  LayoutValue& operator+=(T d) { return *this = v_ + d; }
  LayoutValue& operator-=(T d) { return *this = v_ - d; }
  operator T() const { return v_; }  // NOLINT: converts like the plain value

 private:
  T v_;
};
// A point whose coordinates are read and set one by one as well.
template <>
class LayoutValue<Vector2> {
 public:
  LayoutValue<float> x, y;
  explicit LayoutValue(Vector2 v = Vector2()) : x(v.x), y(v.y) {}
  LayoutValue(const LayoutValue&) = default;
  LayoutValue& operator=(const LayoutValue& o) { return *this = Vector2(o); }
  LayoutValue& operator=(Vector2 v) {
    x = v.x;
    y = v.y;
    return *this;
  }
  LayoutValue& operator+=(Vector2 d) { return *this = Vector2(*this) + d; }
  LayoutValue& operator-=(Vector2 d) { return *this = Vector2(*this) - d; }
  operator Vector2() const { return {x, y}; }  // NOLINT: converts like the plain value
  Vector2 operator+(Vector2 o) const { return Vector2(*this) + o; }
  Vector2 operator-(Vector2 o) const { return Vector2(*this) - o; }
  Vector2 operator*(float s) const { return Vector2(*this) * s; }
  Vector2 operator/(float s) const { return Vector2(*this) / s; }
  bool operator==(Vector2 o) const { return Vector2(*this) == o; }
  float magnitude() const { return Vector2(*this).magnitude(); }
};

// A component lives on exactly one object; its settable values are plain fields,
// listed by Reflect so scene and template files can set them by name.
class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  virtual void Reflect(FieldVisitor&) {}
  // Registered type name (as written in scene files).
  virtual const char* TypeName() const { return "Component"; }

  template <class T>
  T* GetComponent() const;

  // The engine of the world this component lives in, and its subsystems. A
  // component reaches them through its object's world; one on an object outside
  // any engine's world falls back to Engine::Current() (checked).
  Engine& engine() const;
  // The same engine, or null when there is none at all (a component made alone).
  Engine* engineIfAny() const;
  PhysicsWorld& physics() const;
  NavWorld& navigation() const;
  AnimationSystem& animation() const;
  TweenClock& tweens() const;
  InputState& input() const;
  PrefsStore& prefs() const;

  Watched<bool> enabled = true;

 protected:
  // Called once when the component is attached and its fields are set.
  virtual void OnAttached() {}
  // Called when the component's object is destroyed (deferred, at frame end).
  virtual void OnDetached() {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
};

// A component with hooks the frame loop calls (see docs/frame_order.md):
// OnCreate at once, OnStart before its first frame (once active), OnUpdate every
// frame, OnLateUpdate after all per-frame calls, contact hooks after each physics
// step, OnDestroyed when its object goes. Hooks run only while the behaviour is
// enabled and its object active in the hierarchy.
class Behaviour : public Component {
 public:
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnDestroyed() {}
  // Named operations raised by animation events; return false when the name is unknown.
  virtual bool OnAnimationEvent(const std::string& /*name*/) { return false; }

  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

 private:
  friend class World;
  friend class GameObject;
  template <class T>
  friend struct ComponentRegistrar;
  // Records, for a behaviour made as class T, which per-frame hooks T leaves as the
  // empty ones above, so the frame loop need not visit it for them. A hook T keeps out
  // of reach (private) counts as its own; a behaviour made without its class known
  // keeps both.
  template <class T>
  void NoteHooksOf() {
    static_assert(std::is_base_of_v<Behaviour, T>);
    if (typeid(*this) != typeid(T)) return;  // T is not the concrete class
    using Hook = void (Behaviour::*)();
    if constexpr (requires { &T::OnUpdate; }) ownUpdate_ = !std::is_same_v<decltype(&T::OnUpdate), Hook>;
    if constexpr (requires { &T::OnLateUpdate; })
      ownLateUpdate_ = !std::is_same_v<decltype(&T::OnLateUpdate), Hook>;
  }

  bool started_ = false;
  bool ownUpdate_ = true;
  bool ownLateUpdate_ = true;
  unsigned long long order_ = 0;
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  Watched<int> layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const {
    return activeSeen_ == ActivityChanges::count ? activeCached_ : WalkActive();
  }
  void SetActive(bool active);
  bool CompareTag(const std::string& t) const { return tag == t; }

  // Creates a component, attaches it and, for a behaviour, calls OnCreate at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    if constexpr (std::is_base_of_v<Behaviour, T>) raw->Behaviour::template NoteHooksOf<T>();
    Attach(std::move(c), true);
    return raw;
  }
  // Attaches a component created elsewhere (the component registry).
  Component* AddComponent(std::shared_ptr<Component> c, bool callCreate = true);
  void RemoveComponent(Component* c);  // deferred, like Destroy

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g;
         g = g->transform_.parent() ? g->transform_.parent()->gameObject() : nullptr)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  World* world() const { return world_; }
  bool persistent() const { return persistent_; }

 private:
  friend class World;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Transform* ch : transform_.children()) ch->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  void Attach(std::shared_ptr<Component> c, bool callCreate);

  Transform transform_{this};
  std::vector<std::shared_ptr<Component>> components_;
  bool WalkActive() const;

  bool active_ = true;
  bool persistent_ = false;
  World* world_ = nullptr;
  // activeInHierarchy as of ActivityChanges::count activeSeen_ (0: never asked).
  mutable bool activeCached_ = false;
  mutable unsigned long long activeSeen_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

// Inline: read by every behaviour every frame.
inline Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform() : nullptr; }
inline bool Behaviour::isActiveAndEnabled() const {
  return enabled && !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

}  // namespace isle
