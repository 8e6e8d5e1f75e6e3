// The AIO notices window's grid held in memory, for the panel's tests and benchmarks: cells, cell objects,
// selection, scrolling and row heights as plain values.
//
// Thread safety: one thread.
//
// Example:
//   testing::AioMemoryGrid grid;
//   panel.FillFeatureList(pick, ids, id);   // through a view whose Grid() is &grid
//   grid.column(0);                          // the names of rows 1..n
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chartprogram/aio/AioInspectorView.h"

namespace orveld::testing {

struct AioMemoryGrid : davodo::AioGridView {
    std::int32_t columns = 5, rows = 2, selected = 1, visible = 5, top = 1;
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> cells;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> objects;
    std::map<std::int32_t, std::int32_t> heights;

    std::int32_t ColumnCount() const override { return columns; }
    std::int32_t RowCount() const override { return rows; }
    void SetRowCount(std::int32_t r) override { rows = r; }
    std::string Cell(std::int32_t c, std::int32_t r) const override
    {
        auto it = cells.find({c, r});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(std::int32_t c, std::int32_t r, const std::string& text) override { cells[{c, r}] = text; }
    std::int32_t CellObject(std::int32_t c, std::int32_t r) const override
    {
        auto it = objects.find({c, r});
        return it == objects.end() ? 0 : it->second;
    }
    void SetCellObject(std::int32_t c, std::int32_t r, std::int32_t o) override { objects[{c, r}] = o; }
    void SelectRow(std::int32_t r) override { selected = r; }
    std::int32_t SelectedRow() const override { return selected; }
    std::int32_t VisibleRowCount() const override { return visible; }
    std::int32_t TopRow() const override { return top; }
    void SetTopRow(std::int32_t r) override { top = r; }
    void SetRowHeight(std::int32_t r, std::int32_t px) override { heights[r] = px; }

    // The texts of one column in rows 1 to the last.
    [[nodiscard]] std::vector<std::string> column(std::int32_t c) const
    {
        std::vector<std::string> out;
        for (std::int32_t r = 1; r < rows; ++r) out.push_back(Cell(c, r));
        return out;
    }
};

}  // namespace orveld::testing
