#pragma once
// A text label: UTF-8 text (Chinese included) in a font size of reference pixels,
// placed in its rectangle by alignment. Labels do not take the pointer unless
// raycastTarget is set, so a caption never hides the button under it.
#include <string>

#include "platform/ui/Graphic.h"

namespace isle {

// Where text sits in its rectangle. In scene files: 0 UpperLeft, 1 UpperCenter,
// 2 UpperRight, 3 MiddleLeft, 4 MiddleCenter, 5 MiddleRight, 6 LowerLeft,
// 7 LowerCenter, 8 LowerRight. Layout groups use it for their children too.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Horizontal fraction (0 left, 0.5 centre, 1 right) and vertical fraction (0 bottom,
// 1 top) of an alignment.
Vector2 AlignmentFractions(TextAnchor a);

class Text : public Graphic {
 public:
  ISLE_TYPE(Text)
  Text() { raycastTarget = false; }
  std::string text;   // UTF-8
  int fontSize = 40;  // reference px
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool outline = false;
  Color outlineColor = Color::black();

  void Reflect(FieldVisitor& v) override;
};

}  // namespace isle
