/*
 * Exposes the pickup's duration to reflection under its field name.
 */
#include "course/Cloud.h"

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Cloud)

void Cloud::Reflect(FieldVisitor& v) { v.Field("duration", duration); }

}  // namespace isle
