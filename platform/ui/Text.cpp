/*
 * Exposes a text widget's fields and turns an anchor into alignment fractions.
 */
#include "platform/ui/Text.h"

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Text)

Vector2 AlignmentFractions(TextAnchor a) {
  int i = static_cast<int>(a);
  if (i < 0 || i > 8) i = 4;
  // Anchors run row by row from the top: 5 is column 2, row 1, giving (1, 0.5).
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

void Text::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("text", text);
  v.Field("fontSize", fontSize);
  v.Field("alignment", alignment);
  v.Field("bold", bold);
  v.Field("outline", outline);
  v.Field("outlineColor", outlineColor);
}

}  // namespace isle
