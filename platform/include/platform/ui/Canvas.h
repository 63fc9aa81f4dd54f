#pragma once
// The root of a tree of widgets, drawn over the 3D view. Its rectangle is the
// screen measured in reference pixels: the 1080 x 1920 portrait reference canvas is
// scaled to the screen by one factor, chosen by matchWidthOrHeight (1, the default:
// the canvas height always spans the screen height, so nothing is cut off at the top
// or bottom of a wider window; 0: the width always spans the screen width; between:
// a blend in log space). The world position of every widget is in screen pixels.
//
// Canvases paint in sortingOrder (higher on top), then in creation order. A canvas
// inside another canvas is an ordinary widget of the outer one.
#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/ui/RectTransform.h"

namespace isle {

class Canvas : public Component {
 public:
  ISLE_TYPE(Canvas)
  int sortingOrder = 0;                     // paint order among canvases
  Vector2 referenceResolution{1080, 1920};  // reference px
  float matchWidthOrHeight = 1.0f;          // 0 width, 1 height

  void Reflect(FieldVisitor& v) override;

  // Screen size in pixels this canvas is laid out for (the engine's input screen size).
  Vector2 screenSize() const;
  // Screen pixels per reference pixel.
  float scaleFactor() const;
  static float ScaleFor(Vector2 screen, Vector2 reference, float match);
  // The canvas rectangle in reference px, centred on its pivot (the screen centre).
  Rect rect() const;
  // True when no ancestor carries a canvas.
  bool isRootCanvas() const;

 protected:
  void OnAttached() override;

 private:
  // The last scale worked out and what it was worked out from: the layout asks for
  // it for every widget of the canvas every frame, and it rarely changes.
  // A field that is not a number never compares equal, so it is worked out each time.
  void Refresh() const;
  mutable Vector2 scaledScreen_{-1, -1}, scaledReference_{-1, -1};
  mutable float scaledMatch_ = -1, scale_ = 1;
  mutable Rect rect_{};
};

}  // namespace isle
