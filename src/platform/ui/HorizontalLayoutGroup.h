#pragma once
// Places the children side by side, left to right, spacing apart; the block sits in
// the rectangle by childAlignment. With childControlWidth and childForceExpandWidth
// the children share the width equally; likewise for the height across.
#include "platform/ui/LayoutGroup.h"

namespace isle {

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  ISLE_TYPE(HorizontalLayoutGroup)
  float spacing = 0;  // reference px between children
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  void Reflect(FieldVisitor& v) override;
  Vector2 PreferredSize() const override { return LinearPreferredSize(true, spacing); }
  void Arrange() override {
    ArrangeLinear(true, spacing, childControlWidth, childControlHeight, childForceExpandWidth,
                  childForceExpandHeight);
  }
};

}  // namespace isle
