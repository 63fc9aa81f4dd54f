#pragma once
// Places the children in cells of cellSize, spacing apart, filling rows left to
// right from the top (startAxis 0) or columns top to bottom (startAxis 1). The
// number of columns is fixed (constraint 1), follows from a fixed number of rows
// (constraint 2) or is as many as fit the width (constraint 0). Every child gets
// the cell size.
#include "platform/ui/LayoutGroup.h"

namespace isle {

class GridLayoutGroup : public LayoutGroup {
 public:
  ISLE_TYPE(GridLayoutGroup)
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  Vector2 cellSize{100, 100};  // reference px
  Vector2 spacing{0, 0};       // reference px between cells
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;  // columns or rows, for the fixed constraints
  Axis startAxis = Axis::Horizontal;

  void Reflect(FieldVisitor& v) override;
  Vector2 PreferredSize() const override;
  void Arrange() override;

  // Columns and rows for n children in the current rectangle.
  void GridShape(int n, int& columns, int& rows) const;
};

}  // namespace isle
