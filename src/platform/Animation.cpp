/*
 * Keeps an engine reference; Update ignores its time step and changes nothing.
 */
#include "platform/Animation.h"
namespace isle {
AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) { (void)engine_; }
AnimationSystem::~AnimationSystem() = default;
void AnimationSystem::Update(float) {}
}  // namespace isle
