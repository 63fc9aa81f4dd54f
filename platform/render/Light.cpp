/*
 * Exposes a light's colour and strengths to field visitors and finds a light in the running world,
 * or null without an engine.
 */
#include "platform/Light.h"

#include "platform/Engine.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Light)

void Light::Reflect(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("intensity", intensity);
  v.Field("ambient", ambient);
}

Light* Light::Sun() {
  if (!Engine::HasCurrent()) return nullptr;
  return Engine::Current().world().FindObjectOfType<Light>();
}

}  // namespace isle
