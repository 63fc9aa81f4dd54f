/*
 * Exposes the pickup's speed factor and duration to reflection under their field names.
 */
#include "course/Shoes.h"

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Shoes)

void Shoes::Reflect(FieldVisitor& v) {
  v.Field("accelFactor", accelFactor);
  v.Field("accelTime", accelTime);
}

}  // namespace isle
