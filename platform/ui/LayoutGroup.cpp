/*
 * Measures and places the children of a container. LayoutChildren picks who takes part,
 * LinearPreferredSize adds up their sizes for a row or column, Fit writes the preferred size onto
 * the container, and ArrangeLinear gives each child its place through PlaceChild. A fit reads the
 * children's sizes, so nested containers must be fitted before their parents; arranging reads the
 * container's own rectangle and so comes after its fit.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(LayoutElement)

void LayoutElement::Reflect(FieldVisitor& v) { v.Field("ignoreLayout", ignoreLayout); }

void LayoutGroup::Reflect(FieldVisitor& v) {
  v.Field("paddingLeft", paddingLeft);
  v.Field("paddingRight", paddingRight);
  v.Field("paddingTop", paddingTop);
  v.Field("paddingBottom", paddingBottom);
  v.Field("childAlignment", childAlignment);
  v.Field("fitWidth", fitWidth);
  v.Field("fitHeight", fitHeight);
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  if (!gameObject()) return out;
  for (Transform* ch : gameObject()->transform().children()) {
    GameObject* g = ch->gameObject();
    if (g->IsDestroyed() || !g->activeSelf()) continue;
    auto* rt = g->GetComponent<RectTransform>();
    if (!rt) continue;
    // ignoreLayout counts only while its LayoutElement is enabled.
    if (auto* le = g->GetComponent<LayoutElement>(); le && le->enabled && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

void LayoutGroup::Fit() {
  if (!fitWidth && !fitHeight) return;
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  Vector2 pref = PreferredSize();
  if (fitWidth) self->SetWidth(pref.x);
  if (fitHeight) self->SetHeight(pref.y);
}

void LayoutGroup::PlaceChild(RectTransform* child, float left, float top, float w, float h) {
  // With both anchors on the parent's top left corner, sizeDelta alone is the child's size,
  // whatever the parent measures.
  child->anchorMin = {0, 1};
  child->anchorMax = {0, 1};
  child->sizeDelta = {w, h};
  // top is measured downward while y grows upward, hence the minus. Left 10, top 20 and a 100 by
  // 40 child with a centred pivot give (60, -40).
  child->anchoredPosition = {left + child->pivot.x * w, -(top + (1.0f - child->pivot.y) * h)};
}

Vector2 LayoutGroup::LinearPreferredSize(bool horizontalAxis, float spacing) const {
  auto kids = LayoutChildren();
  float along = 0, across = 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    Vector2 s = kids[i]->size();
    along += horizontalAxis ? s.x : s.y;
    across = std::max(across, horizontalAxis ? s.y : s.x);
  }
  // Without the check, size() - 1 would wrap around for an empty group.
  if (!kids.empty()) along += spacing * static_cast<float>(kids.size() - 1);
  if (horizontalAxis) return {paddingLeft + paddingRight + along, paddingTop + paddingBottom + across};
  return {paddingLeft + paddingRight + across, paddingTop + paddingBottom + along};
}

void LayoutGroup::ArrangeLinear(bool horizontalAxis, float spacing, bool controlWidth, bool controlHeight,
                                bool expandWidth, bool expandHeight) {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  auto kids = LayoutChildren();
  if (kids.empty()) return;
  Rect r = self->rect();
  const float innerW = r.width - paddingLeft - paddingRight;
  const float innerH = r.height - paddingTop - paddingBottom;
  const float n = static_cast<float>(kids.size());
  const Vector2 align = AlignmentFractions(childAlignment);  // x: 0 left; y: 1 top

  std::vector<Vector2> sizes;
  float total = 0;
  for (RectTransform* k : kids) {
    Vector2 s = k->size();
    if (horizontalAxis) {
      // Equal shares of what the gaps leave: 320 inside, spacing 10 and 3 children give 100 each.
      // Too little room gives 0, not a negative width.
      if (controlWidth && expandWidth) s.x = std::max(0.0f, (innerW - spacing * (n - 1)) / n);
      if (controlHeight && expandHeight) s.y = innerH;
      total += s.x;
    } else {
      if (controlHeight && expandHeight) s.y = std::max(0.0f, (innerH - spacing * (n - 1)) / n);
      if (controlWidth && expandWidth) s.x = innerW;
      total += s.y;
    }
    sizes.push_back(s);
  }
  total += spacing * (n - 1);

  // The alignment decides how much of the spare room comes first: 300 inside and a total of 200
  // start a centred row 50 past the padding. Children that overflow make the spare room negative,
  // so a centred row sticks out equally on both sides.
  float cursor = horizontalAxis ? paddingLeft + (innerW - total) * align.x
                                : paddingTop + (innerH - total) * (1.0f - align.y);
  for (size_t i = 0; i < kids.size(); ++i) {
    Vector2 s = sizes[i];
    if (horizontalAxis) {
      float top = paddingTop + (innerH - s.y) * (1.0f - align.y);
      PlaceChild(kids[i], cursor, top, s.x, s.y);
      cursor += s.x + spacing;
    } else {
      float left = paddingLeft + (innerW - s.x) * align.x;
      PlaceChild(kids[i], left, cursor, s.x, s.y);
      cursor += s.y + spacing;
    }
  }
}

}  // namespace isle
