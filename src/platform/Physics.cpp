#include "platform/Physics.h"
namespace isle {
PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) { (void)engine_; }
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step(float) {}
}  // namespace isle
