/*
 * Registers the pickup component and exposes its duration for reflection.
 */
#include "course/BrickBuff.h"

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(BrickBuff)

void BrickBuff::Reflect(FieldVisitor& v) { v.Field("duration", duration); }

}  // namespace isle
