/*
 * Slides a content rectangle behind a viewport. The state is normalizedPosition, where x 0 shows
 * the content's left edge and y 1 its top. PlaceContent turns that into a shift of the content's
 * anchoredPosition; Drag turns a pointer movement into a new position through
 * SetNormalizedPosition, which clamps and notifies. Drag moves no rectangle itself: the content
 * follows when PlaceContent next runs.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(ScrollRect)

namespace {
constexpr float kMinHidden = 0.01f;  // reference px; below this an axis does not scroll

// r (in from's space) expressed in the space of to (null: world space).
Rect RectInSpace(const Rect& r, const Transform* from, const Transform* to) {
  // Two opposite corners stand for the whole rectangle, which holds while neither space is turned
  // against the other. The minimum and fabs below cover mirrored scales.
  Vector3 a = from->TransformPoint({r.xMin(), r.yMin(), 0});
  Vector3 b = from->TransformPoint({r.xMax(), r.yMax(), 0});
  if (to) {
    a = to->InverseTransformPoint(a);
    b = to->InverseTransformPoint(b);
  }
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}
}  // namespace

void ScrollRect::Reflect(FieldVisitor& v) {
  v.Field("content", content);
  v.Field("viewport", viewport);
  v.Field("horizontal", horizontal);
  v.Field("vertical", vertical);
  v.Field("normalizedPosition", normalizedPosition);
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  Vector2 next = normalizedPosition;
  // A non-finite coordinate leaves its axis as it was.
  if (std::isfinite(p.x)) next.x = std::clamp(p.x, 0.0f, 1.0f);
  if (std::isfinite(p.y)) next.y = std::clamp(p.y, 0.0f, 1.0f);
  if (next == normalizedPosition) return;
  normalizedPosition = next;
  onValueChanged.Invoke(normalizedPosition);
}

Vector2 ScrollRect::HiddenSize() const {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v || c == v) return {0, 0};
  const Transform* cp = c->transform()->parent();
  Rect view = RectInSpace(v->rect(), v->transform(), cp);
  Rect r = c->rect();
  return {r.width - view.width, r.height - view.height};
}

void ScrollRect::PlaceContent() {
  RectTransform* c = content.get();
  RectTransform* v = viewRect();
  if (!c || !v || c == v) return;
  // Values set directly on the field (a tween, a template) may be out of range.
  if (!std::isfinite(normalizedPosition.x)) normalizedPosition.x = 0;
  // The fallback for y is 1 because that end shows the top of the content.
  if (!std::isfinite(normalizedPosition.y)) normalizedPosition.y = 1;
  normalizedPosition.x = std::clamp(normalizedPosition.x, 0.0f, 1.0f);
  normalizedPosition.y = std::clamp(normalizedPosition.y, 0.0f, 1.0f);

  const Transform* cp = c->transform()->parent();
  Rect view = RectInSpace(v->rect(), v->transform(), cp);
  Rect r = c->rect();
  Vector2 pivotPos = c->PivotLocalPosition();
  Vector2 shift{0, 0};
  float hiddenW = r.width - view.width;
  float hiddenH = r.height - view.height;
  if (horizontal && hiddenW > kMinHidden) {
    // Content 1000 wide in a view 400 wide hides 600, so at 0.5 its left edge belongs 300 left of
    // the view's.
    float left = view.xMin() - normalizedPosition.x * hiddenW;
    shift.x = left - (pivotPos.x + r.x);
  }
  if (vertical && hiddenH > kMinHidden) {
    float bottom = view.yMin() - normalizedPosition.y * hiddenH;
    shift.y = bottom - (pivotPos.y + r.y);
  }
  c->anchoredPosition += shift;
}

void ScrollRect::Drag(Vector2 screenDelta) {
  RectTransform* c = content.get();
  if (!c) return;
  Vector2 hidden = HiddenSize();
  const Transform* cp = c->transform()->parent();
  Vector3 scale = cp ? cp->lossyScale() : Vector3{1, 1, 1};
  // Screen pixels become units of the content's parent. A zero scale gives no movement instead of
  // a division by zero.
  Vector2 local{scale.x != 0 ? screenDelta.x / scale.x : 0, scale.y != 0 ? screenDelta.y / scale.y : 0};
  Vector2 p = normalizedPosition;
  // Dragging right uncovers what lies to the left, hence the minus: 60 units with 600 hidden lower
  // x by 0.1.
  if (horizontal && hidden.x > kMinHidden) p.x -= local.x / hidden.x;
  if (vertical && hidden.y > kMinHidden) p.y -= local.y / hidden.y;
  SetNormalizedPosition(p);
}

}  // namespace isle
