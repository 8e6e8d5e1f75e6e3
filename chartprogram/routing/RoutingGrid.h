// The string grid of the routing window's tables: cells of 8-bit text, one mark word per cell (0 normal,
// 1 beyond a limit or the better value, 2 the second route's better value, -1 a section heading), the
// column widths in pixels and the order in which the columns are shown. Text widths come from the caller's
// measure (the window measures with its table font); without one a fixed width per character serves.
//
// Thread safety: main thread only (it belongs to one window).
//
//     RoutingGrid grid;
//     grid.SetMeasure([&](std::string_view s) { return metrics.horizontalAdvance(toQString(s)); });
//     manager->FillRouteTable(&grid);
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class RoutingGrid {
public:
    using Measure = std::function<int(std::string_view)>;

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColCount() const { return m_cols; }
    // New rows and columns are empty with mark 0; cells beyond the new size are dropped.
    void SetRowCount(int rows);
    void SetColCount(int cols);

    // Cells outside the grid read as empty with mark 0 and are not written.
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    int Mark(int col, int row) const;
    void SetMark(int col, int row, int mark);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    // The columns as shown, by their grid numbers; a column moved by the operator moves here.
    int VisualColumn(int position) const;
    void MoveColumn(int from, int to);

    void SetMeasure(Measure measure) { m_measure = std::move(measure); }
    int TextWidth(std::string_view text) const;

    void Clear();

private:
    struct GridCell {
        std::string text;
        int mark = 0;
    };
    bool inside(int col, int row) const { return row >= 0 && row < RowCount() && col >= 0 && col < m_cols; }

    std::vector<std::vector<GridCell>> m_rows;
    std::vector<int> m_widths;
    std::vector<int> m_order;
    int m_cols = 0;
    Measure m_measure;
};

}  // namespace orveld
