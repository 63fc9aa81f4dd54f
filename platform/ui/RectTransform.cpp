/*
 * Turns anchors, pivot, offset and size into a rectangle, a local position and screen bounds.
 * rect() is measured from the pivot and asks the parent for its rectangle, climbing until a root
 * canvas supplies one or no parent is found. ApplyLayout writes the position to the transform,
 * after taking moves made there by others back into anchoredPosition, so that they last. links()
 * remembers whom to ask, keyed on the world's stamps.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/Reflect.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"

namespace isle {

ISLE_COMPONENT(RectTransform)

Rect Rect::Intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  // Rectangles that merely touch do not overlap; the result then has zero size instead of a
  // negative one.
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::Reflect(FieldVisitor& v) {
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
  v.Field("pivot", pivot);
  v.Field("anchoredPosition", anchoredPosition);
  v.Field("sizeDelta", sizeDelta);
}

RectTransform* RectTransform::Of(const GameObject* go) {
  return go ? go->GetComponent<RectTransform>() : nullptr;
}

const RectTransform::Links& RectTransform::links() const {
  const World* w = gameObject() ? gameObject()->world() : nullptr;
  Links& l = links_;
  // Looked up again once either stamp has moved or a remembered component is destroyed. Without a
  // world nothing counts as fresh.
  bool fresh = w && l.structure == w->structureStamp() && l.activity == w->activityStamp() &&
               !(l.ownRootCanvas && l.ownRootCanvas->IsDestroyed()) &&
               !(l.parentCanvas && l.parentCanvas->IsDestroyed()) &&
               !(l.parentRect && l.parentRect->IsDestroyed());
  if (fresh) return l;
  l = Links{};
  if (w) {
    l.structure = w->structureStamp();
    l.activity = w->activityStamp();
  }
  if (!gameObject()) return l;
  if (auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) l.ownRootCanvas = c;
  for (Transform* t = gameObject()->transform().parent(); t; t = t->parent()) {
    GameObject* g = t->gameObject();
    // The canvas is tested first, so an ancestor with both a root canvas and a RectTransform
    // counts as the canvas. Ancestors with neither are passed over.
    if (auto* c = g->GetComponent<Canvas>(); c && c->isRootCanvas()) {
      l.parentCanvas = c;
      break;
    }
    if (auto* r = g->GetComponent<RectTransform>()) {
      l.parentRect = r;
      break;
    }
  }
  return l;
}

Rect RectTransform::parentRect() const {
  const Links& l = links();
  if (l.parentCanvas) return l.parentCanvas->rect();
  if (l.parentRect) return l.parentRect->rect();
  return {};
}

Rect RectTransform::rect() const {
  if (Canvas* c = links().ownRootCanvas) return c->rect();
  return RectIn(parentRect());
}

Rect RectTransform::RectIn(const Rect& p) const {
  // The anchors take a share of the parent and sizeDelta is added: anchors 0 and 1 in a parent 400
  // wide with sizeDelta -20 give 380, and a pivot of 0.5 puts the left edge at -190.
  float w = (anchorMax.x - anchorMin.x) * p.width + sizeDelta.x;
  float h = (anchorMax.y - anchorMin.y) * p.height + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

void RectTransform::SetWidth(float width) {
  // Solves RectIn for sizeDelta: a width of 300 with anchors 0 and 1 in a parent 400 wide stores
  // -100. The width still follows the parent if that is resized later.
  sizeDelta.x = width - (anchorMax.x - anchorMin.x) * parentRect().width;
}

void RectTransform::SetHeight(float height) {
  sizeDelta.y = height - (anchorMax.y - anchorMin.y) * parentRect().height;
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

Vector2 RectTransform::PivotLocalPosition() const { return PivotLocalPositionIn(parentRect()); }

Vector2 RectTransform::PivotLocalPositionIn(const Rect& p) const {
  Vector2 aMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
  Vector2 aMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
  // The pivot's fraction of the way between the anchors: with anchors at x -200 and 200 and a
  // pivot of 0.25, the reference is -100.
  Vector2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
  return ref + anchoredPosition;
}

// Shifts by the difference and leaves the anchors alone, so the position holds for the parent's
// present size.
void RectTransform::SetPivotLocalPosition(Vector2 p) { anchoredPosition += p - PivotLocalPosition(); }

Vector3 RectTransform::WorldCenter() const {
  Rect r = rect();
  Vector2 c = r.center();
  return transform()->TransformPoint({c.x, c.y, 0});
}

Rect RectTransform::ComputeScreenRect() const { return ScreenRectOf(rect()); }

Rect RectTransform::ScreenRectOf(const Rect& r) const {
  const Transform* t = transform();
  // The four corners climb the ancestors together, one step per transform, with the
  // arithmetic of TransformPoint; an unrotated step leaves the rotation out (widgets
  // are seldom turned). Up to the first turned step the corners' xs and ys do not mix,
  // so two xs, two ys and the one z they share climb alone, with the same arithmetic.
  // A corner that is not finite is done the long way, so even a broken rectangle
  // comes out as TransformPoint gives it.
  float left = r.xMin(), right = r.xMax(), bottom = r.yMin(), top = r.yMax(), z = 0;
  const Transform* a = t;
  for (; a && a->localRotation() == Quaternion::identity(); a = a->parent()) {
    const Vector3 s = a->localScale(), p = a->localPosition();
    left = left * s.x + p.x;
    right = right * s.x + p.x;
    bottom = bottom * s.y + p.y;
    top = top * s.y + p.y;
    z = z * s.z + p.z;
  }
  // a is now the first turned ancestor, not yet applied, or null when there is none and the next
  // loop has nothing to do.
  Vector3 corners[4] = {{left, bottom, z}, {right, bottom, z}, {left, top, z}, {right, top, z}};
  bool finite = true;
  for (; a; a = a->parent()) {
    const Quaternion q = a->localRotation();
    const Vector3 s = a->localScale(), p = a->localPosition();
    const bool turned = !(q == Quaternion::identity());
    for (Vector3& c : corners) {
      const Vector3 scaled = Vector3::Scale(c, s);
      c = (turned ? q * scaled : scaled) + p;
    }
  }
  for (const Vector3& c : corners) finite = finite && std::isfinite(c.x) && std::isfinite(c.y);
  if (!finite) {
    corners[0] = t->TransformPoint({r.xMin(), r.yMin(), 0});
    corners[1] = t->TransformPoint({r.xMax(), r.yMin(), 0});
    corners[2] = t->TransformPoint({r.xMin(), r.yMax(), 0});
    corners[3] = t->TransformPoint({r.xMax(), r.yMax(), 0});
  }
  // Bounds along the screen axes: a turned widget gets a box around its corners, and a mirrored
  // one still has a positive size.
  float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
  for (const Vector3& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::ApplyLayout() {
  if (links().ownRootCanvas) return;  // placed by the UI system
  ApplyLayoutIn(parentRect());
}

void RectTransform::ApplyLayoutIn(const Rect& parent) {
  Transform& t = *transform();
  Vector3 lp = t.localPosition();
  // Someone moved the transform since our last write: keep that move.
  if (hasWritten_ && (lp.x != written_.x || lp.y != written_.y))
    anchoredPosition += Vector2{lp.x - written_.x, lp.y - written_.y};
  // If 50 was written last and 60 is found now, anchoredPosition.x has just grown by 10, so with
  // the same parent and anchors this comes out at 60 and the move stays.
  Vector2 p = PivotLocalPositionIn(parent);
  Vector3 np{p.x, p.y, lp.z};
  // Writes only a real difference: the UI system takes a canvas as settled when the world's
  // counters stand still across its layout.
  if (!(np == lp)) t.setLocalPosition(np);
  written_ = np;
  hasWritten_ = true;
}

}  // namespace isle
