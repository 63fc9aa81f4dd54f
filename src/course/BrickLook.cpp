#include "course/BrickLook.h"

#include "platform/MeshRenderer.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(BrickLook)

namespace {
// Counts paved bricks so that neighbours get different lift steps. Only the look
// depends on it; everything runs on the main thread.
unsigned g_pavedCount = 0;
}  // namespace

void BrickLook::Reflect(FieldVisitor& v) {
  v.Field("carriedSize", carriedSize);
  v.Field("carriedOffset", carriedOffset);
  v.Field("pavedSize", pavedSize);
  v.Field("pavedOffset", pavedOffset);
  v.Field("pavedLift", pavedLift);
  v.Field("pavedLiftStep", pavedLiftStep);
}

MeshRenderer* BrickLook::Renderer() const {
  GameObject* go = gameObject();
  return go ? go->GetComponentInChildren<MeshRenderer>(true) : nullptr;
}

void BrickLook::ShowCarried() {
  carried_ = true;
  if (MeshRenderer* mr = Renderer()) {
    mr->size = carriedSize;
    mr->offset = carriedOffset;
  }
}

void BrickLook::ShowPaved() {
  carried_ = false;
  if (MeshRenderer* mr = Renderer()) {
    const float lift = pavedLift + pavedLiftStep * static_cast<float>(g_pavedCount++ % 4);
    mr->size = pavedSize;
    mr->offset = pavedOffset + Vector3(0, lift, 0);
  }
}

}  // namespace isle
