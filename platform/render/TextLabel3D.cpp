/*
 * Pairs each listed field of the label with a fixed name, so a visitor can handle them without
 * knowing the class.
 */
#include "platform/TextLabel3D.h"

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(TextLabel3D)

void TextLabel3D::Reflect(FieldVisitor& v) {
  v.Field("text", text);
  v.Field("color", color);
  v.Field("fontSize", fontSize);
  v.Field("offset", offset);
  v.Field("outline", outline);
  v.Field("visible", visible);
  v.Field("maxDistance", maxDistance);
  v.Field("referenceDistance", referenceDistance);
}

}  // namespace isle
