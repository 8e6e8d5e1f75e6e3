// The check boxes of a parameter grid, kept in each cell's object word (the data of kGridObjectRole):
// bits 0-15 the cell kind (0 a plain cell, any other a check-box cell), bits 16-23 the check state. The
// weather window's parameter grid and the weather-routing window's grid share these functions.
//
// Thread safety: GUI thread.
//
// Example:
//   InitGridCheckCell(*grid, 0, row, true, 1);
//   if (GridCellHasCheckBox(*grid, 0, row)) SetGridCellChecked(*grid, 0, row, !GridCellIsChecked(*grid, 0, row));
#pragma once

#include <Qt>

#include <cstdint>

class QTableWidget;

namespace orveld {

inline constexpr int kGridObjectRole = Qt::UserRole + 16;

[[nodiscard]] std::uint32_t GridCellObject(const QTableWidget& grid, int col, int row);
[[nodiscard]] bool GridCellIsChecked(const QTableWidget& grid, int col, int row);
void SetGridCellChecked(QTableWidget& grid, int col, int row, int state);
[[nodiscard]] bool GridCellHasCheckBox(const QTableWidget& grid, int col, int row);
void InitGridCheckCell(QTableWidget& grid, int col, int row, bool checked, int kind);
// The cell under a point of the grid's viewport; true when the point lies inside that cell.
bool GridCellAtMouse(const QTableWidget& grid, int x, int y, int& row, int& col);

}  // namespace orveld
