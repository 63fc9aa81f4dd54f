/*
 * Advances the registered animators once per update and caches the controllers they play.
 * Animators register and unregister themselves, and the system holds plain pointers that it does
 * not own. Controllers are shared by path, whether they were parsed from a file or registered by
 * code.
 */
#include "platform/Animation.h"

#include <algorithm>

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace isle {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {}

AnimationSystem::~AnimationSystem() {
  // An animator may outlive the system; with the pointer cleared, its destructor does not call
  // back into freed memory.
  for (Animator* a : animators_) a->system_ = nullptr;
}

void AnimationSystem::Register(Animator* a) {
  if (std::find(animators_.begin(), animators_.end(), a) == animators_.end()) animators_.push_back(a);
}

void AnimationSystem::Unregister(Animator* a) {
  // Tells a running Update that its copied list may hold a pointer that is no longer valid.
  ++removals_;
  animators_.erase(std::remove(animators_.begin(), animators_.end(), a), animators_.end());
}

void AnimationSystem::Update(float dt) {
  // Copy: an event receiver may create or destroy animators. One removed during the
  // pass is skipped (looked for only once some animator went). The copy's storage is
  // kept from frame to frame.
  std::vector<Animator*> list = std::move(pass_);
  list.assign(animators_.begin(), animators_.end());
  const unsigned long long removals = removals_;
  for (Animator* a : list) {
    // This must come before any use of the pointer, since the animator behind it may have been
    // deleted.
    if (removals_ != removals && std::find(animators_.begin(), animators_.end(), a) == animators_.end())
      continue;
    if (a->IsDestroyed() || !a->enabled || !a->gameObject() || !a->gameObject()->activeInHierarchy())
      continue;
    a->Advance(dt);
  }
  pass_ = std::move(list);
}

void AnimationSystem::RegisterController(const std::string& path,
                                         std::shared_ptr<const AnimatorController> c) {
  // Replaces a cached entry for the path, a failed load included. Animators that already hold the
  // old controller keep it.
  controllers_[path] = std::move(c);
}

std::shared_ptr<const AnimatorController> AnimationSystem::LoadController(const std::string& path) {
  if (auto it = controllers_.find(path); it != controllers_.end()) return it->second;
  std::string text, why;
  std::shared_ptr<const AnimatorController> c;
  if (engine_.resources().ReadText(path, text, &why)) c = AnimatorController::Parse(text, path, &why);
  // The null result of a failed load is cached as well, so later requests return null without
  // reading or reporting again.
  controllers_[path] = c;  // one line per broken file
  if (!c) {
    const std::string where =
        Resources::InsideAssets(path) ? " from " + engine_.resources().AssetPath(path) : "";
    engine_.Fail("Animator controller " + path + " could not be loaded" + where + ": " + why);
  }
  return c;
}

}  // namespace isle
