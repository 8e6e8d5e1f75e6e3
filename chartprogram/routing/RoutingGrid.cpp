/*
 * Keeps a table's cells, its column widths and the order in which the columns are shown. The rows,
 * m_widths and m_order all follow the column count, so SetColCount resizes them together and a
 * check against m_cols is enough to index any of them. Cells and widths are addressed by grid
 * column; only VisualColumn and MoveColumn work with shown positions.
 */
#include "chartprogram/routing/RoutingGrid.h"

#include <algorithm>

namespace orveld {

namespace {
// Cell returns a reference, so its answer for a place outside the grid must be an object that
// outlives the call.
const std::string kEmpty;
constexpr int kDefaultWidth = 64;
constexpr int kCharWidth = 7;
}  // namespace

void RoutingGrid::SetRowCount(int rows)
{
    rows = std::max(rows, 0);
    m_rows.resize(static_cast<std::size_t>(rows));
    // Added rows start without cells; giving them m_cols cells lets inside() vouch for both
    // indexes.
    for (auto& row : m_rows) row.resize(static_cast<std::size_t>(m_cols));
}

void RoutingGrid::SetColCount(int cols)
{
    cols = std::max(cols, 0);
    m_cols = cols;
    for (auto& row : m_rows) row.resize(static_cast<std::size_t>(cols));
    m_widths.resize(static_cast<std::size_t>(cols), kDefaultWidth);
    // Shown order: drop gone columns, append new ones at the right.
    std::erase_if(m_order, [cols](int c) { return c >= cols; });
    // Keeps m_order a permutation of 0 to cols - 1: order 2 0 1 cut to two columns becomes 0 1,
    // and grown back to three 0 1 2.
    for (int c = 0; c < cols; ++c)
        if (std::find(m_order.begin(), m_order.end(), c) == m_order.end()) m_order.push_back(c);
}

const std::string& RoutingGrid::Cell(int col, int row) const
{
    return inside(col, row) ? m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].text : kEmpty;
}

void RoutingGrid::SetCell(int col, int row, std::string text)
{
    if (inside(col, row)) m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].text = std::move(text);
}

int RoutingGrid::Mark(int col, int row) const
{
    return inside(col, row) ? m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].mark : 0;
}

void RoutingGrid::SetMark(int col, int row, int mark)
{
    if (inside(col, row)) m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].mark = mark;
}

int RoutingGrid::ColWidth(int col) const
{
    return col >= 0 && col < m_cols ? m_widths[static_cast<std::size_t>(col)] : 0;
}

void RoutingGrid::SetColWidth(int col, int width)
{
    if (col >= 0 && col < m_cols) m_widths[static_cast<std::size_t>(col)] = width;
}

int RoutingGrid::VisualColumn(int position) const
{
    return position >= 0 && position < m_cols ? m_order[static_cast<std::size_t>(position)] : -1;
}

void RoutingGrid::MoveColumn(int from, int to)
{
    if (from < 0 || from >= m_cols || to < 0 || to >= m_cols || from == to) return;
    const int column = m_order[static_cast<std::size_t>(from)];
    // The target counts after the removal: moving position 0 to 2 in 0 1 2 3 gives 1 2 3, then 1 2
    // 0 3.
    m_order.erase(m_order.begin() + from);
    m_order.insert(m_order.begin() + to, column);
}

int RoutingGrid::TextWidth(std::string_view text) const
{
    return m_measure ? m_measure(text) : static_cast<int>(text.size()) * kCharWidth;
}

void RoutingGrid::Clear()
{
    m_rows.clear();
    m_widths.clear();
    m_order.clear();
    m_cols = 0;
}

}  // namespace orveld
