/*
 * Packs a cell's kind and check state into one number stored in the table item. Reads and writes
 * go through GridCellObject and setObject, so a cell without an item reads as 0, a plain unchecked
 * cell, and gets its item on the first write.
 */
#include "chartprogram/weather/WeatherParamGrid.h"

#include <QTableWidget>

namespace orveld {

namespace {
void setObject(QTableWidget& grid, int col, int row, std::uint32_t word)
{
    if (row < 0 || col < 0 || row >= grid.rowCount() || col >= grid.columnCount()) return;
    QTableWidgetItem* item = grid.item(row, col);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        grid.setItem(row, col, item);
    }
    item->setData(kGridObjectRole, static_cast<uint>(word));
}
}  // namespace

std::uint32_t GridCellObject(const QTableWidget& grid, int col, int row)
{
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->data(kGridObjectRole).toUInt() : 0u;
}

bool GridCellIsChecked(const QTableWidget& grid, int col, int row) { return GridCellObject(grid, col, row) > 0xFFFFu; }

void SetGridCellChecked(QTableWidget& grid, int col, int row, int state)
{
    // Keeps the kind and replaces the rest: kind 1 with state 1 gives 0x00010001.
    const std::uint32_t word = (static_cast<std::uint32_t>(state & 0xFF) << 16) | (GridCellObject(grid, col, row) & 0xFFFFu);
    setObject(grid, col, row, word);
}

bool GridCellHasCheckBox(const QTableWidget& grid, int col, int row) { return (GridCellObject(grid, col, row) & 0xFFFFu) != 0; }

void InitGridCheckCell(QTableWidget& grid, int col, int row, bool checked, int kind)
{
    // Writes the kind first, since SetGridCellChecked carries over the low bits it finds.
    setObject(grid, col, row, static_cast<std::uint32_t>(kind & 0xFF));
    SetGridCellChecked(grid, col, row, checked ? 1 : 0);
}

bool GridCellAtMouse(const QTableWidget& grid, int x, int y, int& row, int& col)
{
    // Both outputs are set even when the result is false, with -1 where nothing was hit.
    row = grid.rowAt(y);
    col = grid.columnAt(x);
    if (row < 0 || col < 0) return false;
    const QRect cell(grid.columnViewportPosition(col), grid.rowViewportPosition(row), grid.columnWidth(col), grid.rowHeight(row));
    return cell.contains(x, y);
}

}  // namespace orveld
