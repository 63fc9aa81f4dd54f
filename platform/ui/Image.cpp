/*
 * Exposes an image's fields to reflection and turns its raw fill amount into a fraction from 0 to
 * 1.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Image)

void Image::Reflect(FieldVisitor& v) {
  Graphic::Reflect(v);
  v.Field("sprite", sprite);
  v.Field("fillMethod", fillMethod);
  v.Field("fillAmount", fillAmount);
  v.Field("fillOrigin", fillOrigin);
  v.Field("fillClockwise", fillClockwise);
}

float Image::EffectiveFill() const {
  if (fillMethod == FillMethod::None) return 1.0f;
  // NaN would pass through the clamp; infinities also give 0.
  if (!std::isfinite(fillAmount)) return 0.0f;
  return std::clamp(fillAmount, 0.0f, 1.0f);
}

}  // namespace isle
