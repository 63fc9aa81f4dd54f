/*
 * Lays children out in a grid of equal cells. GridShape turns the child count and constraint into
 * columns and rows; PreferredSize and Arrange both use it, so the size asked for and the placement
 * agree on the shape.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(GridLayoutGroup)

void GridLayoutGroup::Reflect(FieldVisitor& v) {
  LayoutGroup::Reflect(v);
  v.Field("cellSize", cellSize);
  v.Field("spacing", spacing);
  v.Field("constraint", constraint);
  v.Field("constraintCount", constraintCount);
  v.Field("startAxis", startAxis);
}

void GridLayoutGroup::GridShape(int n, int& columns, int& rows) const {
  // At least 1, since it is a divisor below.
  const int count = std::max(1, constraintCount);
  if (n <= 0) {
    columns = rows = 0;
    return;
  }
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = std::min(count, n);
      break;
    case Constraint::FixedRowCount:
      columns = (n + count - 1) / count;
      break;
    default: {
      auto* self = GetComponent<RectTransform>();
      float inner = self ? self->rect().width - paddingLeft - paddingRight : 0;
      float step = cellSize.x + spacing.x;
      // n cells have only n - 1 gaps, so one spacing is added before dividing: width 320, cell 100
      // and spacing 10 give 330 / 110 = 3. The small term keeps rounding error from losing a
      // column that fits exactly.
      int fit = step > 0 ? static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)) : n;
      columns = std::clamp(fit, 1, n);
      break;
    }
  }
  rows = (n + columns - 1) / columns;
  // Keeps the requested rows even where the division gives fewer: 4 children with 3 rows make 2
  // columns, and 4 / 2 would leave 2 rows.
  if (constraint == Constraint::FixedRowCount) rows = std::min(count, n);
}

Vector2 GridLayoutGroup::PreferredSize() const {
  int n = static_cast<int>(LayoutChildren().size());
  int cols = 0, rows = 0;
  GridShape(n, cols, rows);
  float w = cols > 0 ? cols * cellSize.x + (cols - 1) * spacing.x : 0;
  float h = rows > 0 ? rows * cellSize.y + (rows - 1) * spacing.y : 0;
  return {paddingLeft + paddingRight + w, paddingTop + paddingBottom + h};
}

void GridLayoutGroup::Arrange() {
  auto* self = GetComponent<RectTransform>();
  if (!self) return;
  auto kids = LayoutChildren();
  int n = static_cast<int>(kids.size());
  // Leaving here also keeps the divisions by cols and rows below from meeting zero.
  if (n == 0) return;
  int cols = 0, rows = 0;
  GridShape(n, cols, rows);
  Rect r = self->rect();
  float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
  float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  Vector2 align = AlignmentFractions(childAlignment);
  float left0 = paddingLeft + (r.width - paddingLeft - paddingRight - blockW) * align.x;
  // Offsets run down from the top, so the vertical fraction is flipped: align.y of 1 leaves just
  // the top padding.
  float top0 = paddingTop + (r.height - paddingTop - paddingBottom - blockH) * (1.0f - align.y);
  for (int i = 0; i < n; ++i) {
    int col = 0, row = 0;
    // Vertical fills a column first: with 3 rows, child 4 lands in row 1, column 1.
    if (startAxis == Axis::Vertical) {
      row = i % rows;
      col = i / rows;
    } else {
      col = i % cols;
      row = i / cols;
    }
    PlaceChild(kids[i], left0 + col * (cellSize.x + spacing.x), top0 + row * (cellSize.y + spacing.y),
               cellSize.x, cellSize.y);
  }
}

}  // namespace isle
