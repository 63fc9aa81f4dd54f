/*
 * Implements the object tree: transforms store local poses and derive world ones by walking up the
 * parents, and components reach the engine's systems through their object's world. Pose changes
 * end in Touch, which stamps the transform and may list it with the world. Changes of parent or
 * active flag advance a shared count that dates each object's cached activity.
 */
#include "platform/Object.h"

#include <algorithm>
#include <atomic>

#include "platform/Engine.h"
#include "platform/World.h"

namespace isle {

namespace {
unsigned long long g_stampCounter = 1;
unsigned long long NextStamp() { return ++g_stampCounter; }
}  // namespace

unsigned long long Transform::LatestStamp() { return g_stampCounter; }

// ---- Transform ----

Transform::~Transform() {
  // An index of zero or more means this transform is still listed, so it takes itself off before
  // its memory goes.
  if (movedIndex_ >= 0 && movedIn_) movedIn_->ForgetMoved(this);
  if (activityIndex_ >= 0 && activityIn_) activityIn_->ForgetActivity(this);
}

void Transform::Touch() {
  // Only this transform gets a new stamp; its children keep theirs although their world poses move
  // with it.
  stamp_ = NextStamp();
  if (readByLayout_) LayoutChanges::Note();
  // Only a transform with colliders on or below it is listed: a collider counted below
  // one that moved uncounted came later, and is placed as it comes (registered, switched
  // back on, or moved there with its own transform).
  if (movedIndex_ < 0 && colliderCount_ != 0 && owner_ && owner_->world_) owner_->world_->NoteMoved(this);
}

void Transform::setLocalPosition(Vector3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::setLocalRotation(Quaternion q) {
  localRotation_ = q.normalized();
  Touch();
}
void Transform::setLocalScale(Vector3 s) {
  localScale_ = s;
  Touch();
}

Vector3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}
void Transform::setPosition(Vector3 p) { setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}
void Transform::setRotation(Quaternion q) {
  setLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  // As setPosition then setRotation (each reads only the parent's chain), in one change
  // with one stamp: the bodies' poses come this way after every physics step.
  if (parent_) {
    localPosition_ = parent_->InverseTransformPoint(p);
    localRotation_ = (Quaternion::Inverse(parent_->rotation()) * q).normalized();
  } else {
    localPosition_ = p;
    localRotation_ = q.normalized();
  }
  Touch();
}
// Multiplies scales axis by axis and ignores rotations, so a rotated object under an unevenly
// scaled parent gets an approximation.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
  return s;
}
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localRotation_ * Vector3::Scale(local, localScale_) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}
// Undoes the parents from the root down, then this offset, rotation and scale: unrotated at the
// root, with offset 1 and scale 2, world 5 gives (5 - 1) / 2 = 2. An axis scaled to nearly zero
// yields 0 instead of a huge or infinite value.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 l = Quaternion::Inverse(localRotation_) * (p - localPosition_);
  auto inv = [](float s) { return std::fabs(s) > 1e-9f ? 1.0f / s : 0.0f; };
  return {l.x * inv(localScale_.x), l.y * inv(localScale_.y), l.z * inv(localScale_.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (const Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  NoteForLayout();
  // The world pose is read while the old parent is still linked; after the switch it would be
  // computed through the new one.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  // The colliders below this object leave the old parent's chain for the new one's.
  if (colliderCount_ != 0) {
    // An ancestor shared by both chains ends where it began: moving 3 colliders under it gives 5 -
    // 3 + 3 = 5.
    for (Transform* p = parent_; p; p = p->parent_) p->colliderCount_ -= colliderCount_;
    for (Transform* p = parent; p; p = p->parent_) p->colliderCount_ += colliderCount_;
  }
  parent_ = parent;
  ++ActivityChanges::count;
  if (parent_) parent_->children_.push_back(this);
  NoteForLayout();
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    // The local scale becomes the old world scale over the new parent's: 6 under a parent of 2
    // gives 3. Where the parent's axis is nearly zero, the old world value is kept undivided.
    Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  Touch();
  if (owner_->world()) owner_->world()->NoteActivityChange(owner_);
}

// Each part between slashes picks the first child of that name not yet destroyed, inactive ones
// included. The search does not back up: for "a/b", if the first "a" has no "b", a second "a" is
// not tried and the result is null.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (!c->owner_->IsDestroyed() && c->owner_->name == part) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}
void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& s = parent_->children_;
  if (s.back() == this) return;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.push_back(this);
  LayoutChanges::Note();  // the widget layout reads the order of children
}

// ---- Component / Behaviour ----

Engine& Component::engine() const {
  World* w = gameObject_ ? gameObject_->world() : nullptr;
  if (w && w->engine()) return *w->engine();
  return Engine::Current();
}
// Looks in the same places as engine(), but gives null when no engine exists, where engine() would
// abort.
Engine* Component::engineIfAny() const {
  World* w = gameObject_ ? gameObject_->world() : nullptr;
  if (w && w->engine()) return w->engine();
  return Engine::HasCurrent() ? &Engine::Current() : nullptr;
}
PhysicsWorld& Component::physics() const { return engine().physics(); }
NavWorld& Component::navigation() const { return engine().navigation(); }
AnimationSystem& Component::animation() const { return engine().animation(); }
TweenClock& Component::tweens() const { return engine().tweens(); }
InputState& Component::input() const { return engine().input(); }
PrefsStore& Component::prefs() const { return engine().prefs(); }

// ---- GameObject ----

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

bool GameObject::WalkActive() const {
  bool on = true;
  // The walk up stops at the first inactive object. The answer is stored with the current change
  // count, which SetActive and SetParent advance, so an outdated one can be recognised.
  for (const Transform* t = &transform_; t && on; t = t->parent()) on = t->gameObject()->active_;
  activeCached_ = on;
  activeSeen_ = ActivityChanges::count;
  return on;
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  ++ActivityChanges::count;
  transform_.NoteForLayout();
  if (world_) world_->NoteActivityChange(this);
}

void GameObject::Attach(std::shared_ptr<Component> c, bool callCreate) {
  c->gameObject_ = this;
  // Taken before the move empties the shared pointer. The owner is already set by the time the
  // world registers the component.
  Component* raw = c.get();
  components_.push_back(std::move(c));
  if (world_) world_->RegisterComponent(raw, callCreate);
}

Component* GameObject::AddComponent(std::shared_ptr<Component> c, bool callCreate) {
  Component* raw = c.get();
  Attach(std::move(c), callCreate);
  return raw;
}

// The component list is not changed here: the world is asked to destroy the component, and without
// a world nothing happens.
void GameObject::RemoveComponent(Component* c) {
  if (world_) world_->Destroy(c);
}

}  // namespace isle
