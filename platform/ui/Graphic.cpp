/*
 * Exposes the colour and raycast flag to field visitors by name.
 */
#include "platform/ui/Graphic.h"

#include "platform/Reflect.h"

namespace isle {

void Graphic::Reflect(FieldVisitor& v) {
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
}

}  // namespace isle
