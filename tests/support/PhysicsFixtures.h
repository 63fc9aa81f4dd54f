#pragma once
// Small scene pieces for the physics tests.
#include <string>

#include "platform/Collider.h"
#include "platform/World.h"

namespace isle::test {

// A box collider on a new object at pos, size in metres, on layer.
inline GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, int layer = 0,
                       bool trigger = false) {
  GameObject* g = scene::Create(name);
  g->layer = layer;
  g->transform().setPosition(pos);
  auto* b = g->AddComponent<BoxCollider>();
  b->size = size;
  b->isTrigger = trigger;
  return g;
}

}  // namespace isle::test
