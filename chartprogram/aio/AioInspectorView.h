// What the AIO notices window shows, as the inspector panel writes it: the notice grid, the attribute list,
// the text memo, the status memo, the detail tabs and the picture view, plus the few window operations the
// panel calls back. The window (TDavodoAIOInspector) implements it over its widgets; tests implement it with
// plain containers. Texts are Windows-1252 bytes; the window converts them at the widget edge.
//
// A control the window does not have is a null pointer: the panel then skips what needs it.
//
// Thread safety: main thread only, like the widgets behind it.
//
// Example:
//   if (auto* grid = view.Grid()) grid->SetCell(0, 1, "T 123/24 Wreck");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chartprogram/common/ChartInterfaces.h"
#include "platform/geodesy/GeoPoint.h"

namespace orveld::davodo {

// The notice grid: five columns, row 0 the header row.
class AioGridView {
public:
    virtual ~AioGridView() = default;
    [[nodiscard]] virtual std::int32_t ColumnCount() const = 0;
    [[nodiscard]] virtual std::int32_t RowCount() const = 0;
    virtual void SetRowCount(std::int32_t rows) = 0;
    [[nodiscard]] virtual std::string Cell(std::int32_t column, std::int32_t row) const = 0;
    virtual void SetCell(std::int32_t column, std::int32_t row, const std::string& text) = 0;
    // The integer each cell carries (column 0 of a notice row: the notice's position in the panel's list).
    [[nodiscard]] virtual std::int32_t CellObject(std::int32_t column, std::int32_t row) const = 0;
    virtual void SetCellObject(std::int32_t column, std::int32_t row, std::int32_t object) = 0;
    // Selects one row across all columns, without raising the window's select-cell handling.
    virtual void SelectRow(std::int32_t row) = 0;
    // The top row of the selection.
    [[nodiscard]] virtual std::int32_t SelectedRow() const = 0;
    // Rows that fit below the header row.
    [[nodiscard]] virtual std::int32_t VisibleRowCount() const = 0;
    [[nodiscard]] virtual std::int32_t TopRow() const = 0;
    virtual void SetTopRow(std::int32_t row) = 0;
    virtual void SetRowHeight(std::int32_t row, std::int32_t pixels) = 0;
};

// The attribute list: rows of (caption, value); the window wraps and draws them.
class AioListView {
public:
    virtual ~AioListView() = default;
    virtual void Clear() = 0;
    virtual void AddRow(const std::string& caption, const std::string& value) = 0;
};

// A read-only multi-line text (the text memo and the status memo).
class AioMemoView {
public:
    virtual ~AioMemoView() = default;
    virtual void Clear() = 0;
    // Appends the lines in one update bracket.
    virtual void AddLines(const std::vector<std::string>& lines) = 0;
    // Caret to the start and the top of the text in view.
    virtual void ScrollToTop() = 0;
};

// One detail tab: its caption and its tag (-1 attributes, 0..999 a text entry, 1000 + i picture entry i).
struct AioTab {
    std::string caption;
    std::int32_t tag = -1;
    friend bool operator==(const AioTab&, const AioTab&) = default;
};

// The row of detail tabs.
class AioTabsView {
public:
    virtual ~AioTabsView() = default;
    // Replaces every tab in one update bracket; no tab is selected afterwards.
    virtual void SetTabs(const std::vector<AioTab>& tabs) = 0;
    [[nodiscard]] virtual std::int32_t Count() const = 0;
    [[nodiscard]] virtual std::int32_t Tag(std::int32_t index) const = 0;
    // -1 when no tab is selected.
    [[nodiscard]] virtual std::int32_t SelectedIndex() const = 0;
    // Selects without raising the window's tab-change handling.
    virtual void SetSelectedIndex(std::int32_t index) = 0;
};

// The picture view: loads a picture from a file, empties, zooms in percent, shades. Each answers false
// where the control would give a failing result.
class AioPictureView {
public:
    virtual ~AioPictureView() = default;
    // path is the SDK's wide form of the file path: sdk::NarrowString(path) is the file to open. False (and
    // the view empty) when the file cannot be read or decoded.
    virtual bool LoadFromFile(const std::wstring& path) = 0;
    virtual bool Empty() = 0;
    virtual bool GetZoom(std::int32_t& percent) = 0;
    virtual bool SetZoom(std::int32_t percent) = 0;
    virtual bool SetPalIdxShading(std::uint32_t paletteIndex, std::int32_t shading) = 0;
};

class AioInspectorView {
public:
    virtual ~AioInspectorView() = default;

    [[nodiscard]] virtual AioGridView* Grid() = 0;
    [[nodiscard]] virtual AioListView* AttributeList() = 0;
    [[nodiscard]] virtual AioMemoView* TextMemo() = 0;
    [[nodiscard]] virtual AioMemoView* StatusMemo() = 0;
    [[nodiscard]] virtual AioTabsView* Tabs() = 0;
    [[nodiscard]] virtual AioPictureView* Picture() = 0;

    // The window's lastTabIndex.
    [[nodiscard]] virtual std::int32_t LastTabIndex() const = 0;
    virtual void SetLastTabIndex(std::int32_t index) = 0;
    // The window's handlers the panel runs.
    virtual void TabControlChange() = 0;
    virtual void ShowFeatures(const GeoPoint& pickPosition, const AioFeatures& notices, AioFeatureId select) = 0;
    virtual void SetDetailsDown(bool down) = 0;
    virtual void ButtonDetailsClick() = 0;

    // The main chart view's side; by default the main chart view (nothing while there is none).
    virtual void SelectNoticeOnChart(AioFeatureId id);
    virtual void ClearNoticeOnChart();
    // The chart manager's palette type; nullopt without a main chart view or manager.
    [[nodiscard]] virtual std::optional<std::int32_t> ChartPaletteType() const;
};

}  // namespace orveld::davodo
