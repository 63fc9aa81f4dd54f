/*
 * Keeps an engine reference; frame updates and scene loads both change nothing.
 */
#include "platform/Navigation.h"
namespace isle {
NavWorld::NavWorld(Engine& engine) : engine_(engine) { (void)engine_; }
NavWorld::~NavWorld() = default;
void NavWorld::Update(float) {}
void NavWorld::OnSceneLoaded(const std::string&) {}
}  // namespace isle
