#pragma once
// Places the children one under another, top to bottom, spacing apart; the block
// sits in the rectangle by childAlignment. With childControlHeight and
// childForceExpandHeight the children share the height equally; likewise for the
// width across.
#include "platform/ui/LayoutGroup.h"

namespace isle {

class VerticalLayoutGroup : public LayoutGroup {
 public:
  ISLE_TYPE(VerticalLayoutGroup)
  float spacing = 0;  // reference px between children
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  void Reflect(FieldVisitor& v) override;
  Vector2 PreferredSize() const override { return LinearPreferredSize(false, spacing); }
  void Arrange() override {
    ArrangeLinear(false, spacing, childControlWidth, childControlHeight, childForceExpandWidth,
                  childForceExpandHeight);
  }
};

}  // namespace isle
