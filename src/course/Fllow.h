#pragma once
// Moves its object along a route at a constant speed, facing the way of travel
// (moving scenery such as the ball hazard).
//
// First frame: dis = 0. Per frame: dis += frame time x speed; the object takes the
// route's point at dis and looks along its direction (world up). dis keeps growing;
// the route wraps it.
#include "course/BaseRoute.h"
#include "platform/ComponentRegistry.h"
#include "platform/Object.h"

namespace isle {

class Fllow : public Behaviour {  // NOLINT: the name the scenes use
 public:
  ISLE_TYPE(Fllow)
  Ref<BaseRoute> route;  // the route to follow
  float speed = 0;       // world units per second

  void Reflect(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  float Distance() const { return dis; }

 private:
  float dis = 0;  // world units travelled so far
  bool _warned = false;
};

}  // namespace isle
