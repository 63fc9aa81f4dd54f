/*
 * Adds up the distance travelled each frame and places the object at the route's point for that
 * distance.
 */
#include "course/Fllow.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Fllow)

void Fllow::Reflect(FieldVisitor& v) {
  v.Field("route", route);
  v.Field("speed", speed);
}

void Fllow::OnStart() { dis = 0; }

void Fllow::OnUpdate() {
  BaseRoute* r = route.get();
  if (!r) {
    if (!_warned) {
      Log::Warning("Fllow " + gameObject()->name + ": no route set, it stays in place");
      _warned = true;
    }
    return;
  }
  dis += Time::deltaTime() * speed;
  BaseRoute::RoutePoint p = r->GetRoutePoint(dis);
  Transform* t = transform();
  t->setPosition(p.position);
  // A zero direction gives nothing to face, so the object keeps the rotation it has.
  if (p.direction.sqrMagnitude() > 0) t->setRotation(Quaternion::LookRotation(p.direction, Vector3::up()));
}

}  // namespace isle
