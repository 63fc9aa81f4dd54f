#pragma once
// Base of the layout containers: places the active child widgets of its object in
// its rectangle, inside the padding, on every layout. A placed child is anchored
// at the container's top-left corner and gets its position (and, where the
// container controls it, its size) written; its own anchors and position are
// overwritten. A child with LayoutElement.ignoreLayout is left alone.
// With fitWidth / fitHeight the container resizes itself to hold its children (a
// scroll view's content grows with its items this way).
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace isle {

class LayoutGroup : public Component {
 public:
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;  // reference px
  TextAnchor childAlignment = TextAnchor::UpperLeft;  // where the block of children sits
  bool fitWidth = false;                              // set own width to the children's extent
  bool fitHeight = false;                             // set own height to the children's extent

  void Reflect(FieldVisitor& v) override;

  // The children it places, in sibling order.
  std::vector<RectTransform*> LayoutChildren() const;
  // Size the children need, padding included (reference px).
  virtual Vector2 PreferredSize() const = 0;
  // Writes the children's anchors, positions and controlled sizes.
  virtual void Arrange() = 0;
  // Applies fitWidth / fitHeight.
  void Fit();

 protected:
  // Puts child with its top-left corner at (left, top) from this rectangle's top-left
  // corner (top grows downwards), with size w x h; reference px.
  static void PlaceChild(RectTransform* child, float left, float top, float w, float h);
  // Shared by the horizontal and vertical containers.
  Vector2 LinearPreferredSize(bool horizontalAxis, float spacing) const;
  void ArrangeLinear(bool horizontalAxis, float spacing, bool controlWidth, bool controlHeight,
                     bool expandWidth, bool expandHeight);
};

// Marks a child that layout containers skip.
class LayoutElement : public Component {
 public:
  ISLE_TYPE(LayoutElement)
  bool ignoreLayout = false;
  void Reflect(FieldVisitor& v) override;
};

}  // namespace isle
