#pragma once
// A scroll view: shows the part of its content rectangle that falls inside the
// viewport, clipping the rest. normalizedPosition says which part: x 0 shows the
// left end of the content and 1 the right end; y 0 the bottom and 1 the top. The
// layout places the content from it on every frame (a tween of the position moves
// the content), and a drag over the view changes it, stopping at the ends.
// Along an axis that does not scroll, or where the content is no bigger than the
// viewport, the content is left where it is and the position does not change.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvent.h"

namespace isle {

class ScrollRect : public Component {
 public:
  ISLE_TYPE(ScrollRect)
  Ref<RectTransform> content;   // the scrolled rectangle, a descendant of the viewport
  Ref<RectTransform> viewport;  // the visible window; none: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  Vector2 normalizedPosition{0, 1};  // 0 to 1 per axis
  UIEvent<Vector2> onValueChanged;

  void Reflect(FieldVisitor& v) override;

  float horizontalNormalizedPosition() const { return normalizedPosition.x; }
  float verticalNormalizedPosition() const { return normalizedPosition.y; }
  // Sets the position (clamped to [0, 1]; a value that is not a number is ignored).
  void SetNormalizedPosition(Vector2 p);
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition.y}); }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition.x, y}); }

  // The viewport in use (viewport, or this object's rectangle).
  RectTransform* viewRect() const;
  // Layout step: puts the content where normalizedPosition says.
  void PlaceContent();
  // Scrolls by a pointer move of delta screen pixels (the content follows the pointer).
  void Drag(Vector2 screenDelta);

 private:
  // How far the content reaches past the viewport, in the content parent's space.
  Vector2 HiddenSize() const;
};

}  // namespace isle
