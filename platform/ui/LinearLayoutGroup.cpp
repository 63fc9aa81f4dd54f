/*
 * Adds the spacing and the per-axis child control and expand switches to the fields that
 * LayoutGroup lists for reflection.
 */
#include "platform/ui/LinearLayoutGroup.h"

#include "platform/Reflect.h"

namespace isle {

void LinearLayoutGroup::Reflect(FieldVisitor& v) {
  LayoutGroup::Reflect(v);
  v.Field("spacing", spacing);
  v.Field("childControlWidth", childControlWidth);
  v.Field("childControlHeight", childControlHeight);
  v.Field("childForceExpandWidth", childForceExpandWidth);
  v.Field("childForceExpandHeight", childForceExpandHeight);
}

}  // namespace isle
