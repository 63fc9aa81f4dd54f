#pragma once
// A layout group that places its children in one line along an axis, spacing apart;
// the block sits in the rectangle by childAlignment. With childControl* and
// childForceExpand* along the axis the children share its length equally; likewise
// across. HorizontalLayoutGroup and VerticalLayoutGroup only choose the axis.
#include "platform/ui/LayoutGroup.h"

namespace isle {

class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;  // reference px between children
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;

  void Reflect(FieldVisitor& v) override;
  Vector2 PreferredSize() const override { return LinearPreferredSize(horizontal_, spacing); }
  void Arrange() override {
    ArrangeLinear(horizontal_, spacing, childControlWidth, childControlHeight, childForceExpandWidth,
                  childForceExpandHeight);
  }

 protected:
  explicit LinearLayoutGroup(bool horizontal) : horizontal_(horizontal) {}

 private:
  bool horizontal_;
};

}  // namespace isle
