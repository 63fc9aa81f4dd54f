/*
 * Works out how much a canvas is scaled to fit the screen, and its rectangle in unscaled units.
 * Both getters go through Refresh, which recomputes only when the screen size, reference or match
 * value has changed.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(Canvas)

void Canvas::Reflect(FieldVisitor& v) {
  v.Field("sortingOrder", sortingOrder);
  v.Field("referenceResolution", referenceResolution);
  v.Field("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::OnAttached() {
  // Every widget tree needs a rectangle at its root.
  if (gameObject() && !gameObject()->GetComponent<RectTransform>())
    gameObject()->AddComponent<RectTransform>();
}

Vector2 Canvas::screenSize() const {
  // Without an engine the reference stands in for the screen, which gives a scale of 1.
  if (Engine* engine = engineIfAny()) return engine->input().screenSize();
  return referenceResolution;
}

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  // std::clamp would let NaN through, so it is replaced first.
  if (!std::isfinite(match)) match = 1.0f;
  match = std::clamp(match, 0.0f, 1.0f);
  // Blend the two ratios in log space, so 0.5 treats halving and doubling alike.
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
  // With a screen of 1600x600, a reference of 800x600 and match 0.5, the logs are 1 and 0, giving
  // 2^0.5, about 1.41. Match 0 follows width alone, 1 height alone.
  return std::exp2(lw + (lh - lw) * match);
}

void Canvas::Refresh() const {
  const Vector2 screen = screenSize();
  if (screen == scaledScreen_ && referenceResolution == scaledReference_ &&
      matchWidthOrHeight == scaledMatch_)
    return;
  scale_ = ScaleFor(screen, referenceResolution, matchWidthOrHeight);
  const float w = screen.x / scale_, h = screen.y / scale_;
  // The origin is the centre: 1600x1200 at scale 2 gives x -400, y -300, size 800x600.
  rect_ = {-w * 0.5f, -h * 0.5f, w, h};
  scaledScreen_ = screen;
  scaledReference_ = referenceResolution;
  scaledMatch_ = matchWidthOrHeight;
}

float Canvas::scaleFactor() const {
  Refresh();
  return scale_;
}

Rect Canvas::rect() const {
  Refresh();
  return rect_;
}

bool Canvas::isRootCanvas() const {
  if (!gameObject()) return true;
  // Starts at the parent, so the object's own Canvas does not count.
  for (Transform* p = gameObject()->transform().parent(); p; p = p->parent())
    if (p->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace isle
