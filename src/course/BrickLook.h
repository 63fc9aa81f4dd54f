#pragma once
// The look of a brick that racers carry and pave ("model/PaveBrick"). One template
// serves both uses, but they want different shapes: in the basket (at the racer's
// local scale 0.5) a brick is a small block that fits one basket slot, while on the
// ground it is the long slab whose collider leaves no holes at full paving speed.
// The racer calls ShowCarried when it puts the brick into its basket and ShowPaved
// when it lays it; each call only rewrites the brick's MeshRenderer box, so the
// thousands of bricks of a race cost nothing per frame. Colliders are not touched.
//
// Paved slabs of one run overlap their neighbours (and the road's edge) in the same
// plane. Each paved brick is therefore lifted by a few millimetres, in a cycle of
// four steps, so overlapping tops never fight for the same depth.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class MeshRenderer;

class BrickLook : public Component {
 public:
  ISLE_TYPE(BrickLook)
  void Reflect(FieldVisitor& v) override;

  // Boxes in the brick's own space (before its scale), metres.
  Vector3 carriedSize{0.52f, 0.16f, 0.42f};  // one basket slot at scale 0.5, with seams
  Vector3 carriedOffset{0, 0.04f, -0.24f};   // sits on the basket floor, centred in it
  Vector3 pavedSize{1.0f, 0.16f, 4.0f};      // the collider's box
  Vector3 pavedOffset{0, -0.08f, 0};         // top flush with the road
  float pavedLift = 0.004f;                  // metres above the collider's top, lowest step
  float pavedLiftStep = 0.003f;              // metres between the four lift steps

  void ShowCarried();
  void ShowPaved();
  bool carried() const { return carried_; }

 private:
  MeshRenderer* Renderer() const;
  bool carried_ = false;
};

}  // namespace isle
