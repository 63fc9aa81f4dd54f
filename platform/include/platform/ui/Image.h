#pragma once
// A coloured rectangle, or a named picture tinted by colour. A filled image shows
// only fillAmount of itself: a bar growing from one side, or a pie sweeping round
// its centre (a countdown ring).
#include <string>

#include "platform/ui/Graphic.h"

namespace isle {

// In scene files: 0 None, 1 Horizontal, 2 Vertical, 3 Radial.
enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };

class Image : public Graphic {
 public:
  ISLE_TYPE(Image)
  std::string sprite;                        // picture name ("ui/coin"); empty: plain colour
  FillMethod fillMethod = FillMethod::None;  // None: the whole image, fillAmount unused
  float fillAmount = 1.0f;                   // 0 to 1, clamped when drawn
  // Horizontal: 0 from the left, 1 from the right. Vertical: 0 from the bottom, 1 from
  // the top. Radial: 0 starts at the top, 1 right, 2 bottom, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;  // radial sweep direction

  void Reflect(FieldVisitor& v) override;
  // fillAmount clamped to [0, 1] (1 when not filled; 0 when not a number).
  float EffectiveFill() const;
};

}  // namespace isle
