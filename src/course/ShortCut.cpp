/*
 * Exposes the robots' pass counter to reflection under its field name.
 */
#include "course/ShortCut.h"

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(ShortCut)

void ShortCut::Reflect(FieldVisitor& v) { v.Field("passCount", passCount); }

}  // namespace isle
