#pragma once
// The rectangle of a widget inside its parent's rectangle, in reference-canvas pixels
// (the 1080 x 1920 portrait canvas; see docs/ui.md).
//
// Anchors are fractions of the parent's rectangle (0,0 bottom-left, 1,1 top-right).
// With both anchors at one point the widget has the fixed size sizeDelta; with the
// anchors apart it stretches with the parent, sizeDelta then being what it adds to
// the anchors' span. anchoredPosition is the pivot's offset from the anchor
// reference point (the anchors' span at the pivot's fractions).
//
// The UI layout (UISystem::Layout) writes the object's local position from these
// values: the pivot's position relative to the parent rectangle's pivot. A move of
// the transform by other code (a tween, a script) is taken back into
// anchoredPosition at the next layout, so both ways of moving a widget work.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class Canvas;

// An axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
  bool empty() const { return width <= 0 || height <= 0; }
  // The overlap of two rectangles (empty, with zero size, when they do not meet).
  Rect Intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  ISLE_TYPE(RectTransform)
  LayoutValue<Vector2> anchorMin{Vector2{0.5f, 0.5f}};  // fraction of the parent rectangle
  LayoutValue<Vector2> anchorMax{Vector2{0.5f, 0.5f}};  // fraction of the parent rectangle
  LayoutValue<Vector2> pivot{Vector2{0.5f, 0.5f}};      // fraction of this rectangle
  LayoutValue<Vector2> anchoredPosition{
      Vector2{0, 0}};                                 // reference px, pivot from the anchor reference point
  LayoutValue<Vector2> sizeDelta{Vector2{100, 100}};  // reference px, size beyond the anchors' span

  void Reflect(FieldVisitor& v) override;

  // This rectangle in its own space, relative to the pivot (reference px): x, y is
  // the bottom-left corner, so x = -pivot.x * width.
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // The parent's rectangle in the parent's own space (relative to its pivot). An
  // object between two widgets without a rectangle of its own passes its parent's
  // on; a root canvas gives the canvas rectangle.
  Rect parentRect() const;

  // Sets the width or height whatever the anchors (changes sizeDelta).
  void SetWidth(float width);
  void SetHeight(float height);
  void SetSize(Vector2 size) {
    SetWidth(size.x);
    SetHeight(size.y);
  }
  // Anchors at both corners of the parent and no size of its own: fills the parent.
  void Stretch();
  void SetAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // Where the pivot lies in the parent's space (reference px, relative to the parent's
  // pivot), from the anchors and anchoredPosition.
  Vector2 PivotLocalPosition() const;
  // Moves the widget so that its pivot lies at p in the parent's space.
  void SetPivotLocalPosition(Vector2 p);
  // World position of the rectangle's centre (world space is screen pixels).
  Vector3 WorldCenter() const;
  // The rectangle on screen in pixels (origin bottom-left), as of the last layout.
  Rect screenRect() const { return screenRect_; }
  // The same, computed now from the transforms.
  Rect ComputeScreenRect() const;

  // Layout step: writes the transform's local position (keeping z) from the fields,
  // first taking back any move of the transform made since the last write.
  void ApplyLayout();

  // The rectangle component of an object, or null.
  static RectTransform* Of(const GameObject* go);

 private:
  friend class UISystem;
  // Which components rect() and parentRect() read: the root canvas on this object and
  // the nearest ancestor that gives the parent rectangle. Looked up again whenever
  // the world creates, releases or re-parents anything, or a cached one was destroyed.
  struct Links {
    unsigned long long structure = 0, activity = 0;  // the world's stamps when taken
    Canvas* ownRootCanvas = nullptr;
    Canvas* parentCanvas = nullptr;       // the parent rectangle is this root canvas's
    RectTransform* parentRect = nullptr;  // or this widget's
  };
  const Links& links() const;
  // The same as rect(), PivotLocalPosition(), ComputeScreenRect() and ApplyLayout()
  // (on a widget that is not a root canvas) with the parent's rectangle, or this
  // rectangle, given: the layout walk passes it down instead of looking it up again.
  Rect RectIn(const Rect& parent) const;
  Vector2 PivotLocalPositionIn(const Rect& parent) const;
  Rect ScreenRectOf(const Rect& r) const;
  void ApplyLayoutIn(const Rect& parent);
  mutable Links links_;
  Vector3 written_{};
  bool hasWritten_ = false;
  Rect screenRect_{};
};

}  // namespace isle
