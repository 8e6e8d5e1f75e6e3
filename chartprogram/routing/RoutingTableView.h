// The routing window's two tables as Qt views over RoutingGrid: the grid's row 0 is the header (so the
// operator drags columns by it), its column 0 the fixed first column; each cell's mark gives its
// background. The colours are plain functions so the window, the delegate and the tests share them.
//
// Marks: 0 white (fixed cells (210, 220, 240), the route table's selected row (255, 235, 180)), 1 light
// red, 2 light green, 3 light blue, 4 light yellow, 5 as a fixed cell. In the summary, the column of the
// route not shown is darker by 23 in each byte and its text lighter by 100.
//
// Thread safety: GUI thread.
//
//     auto* model = new RoutingGridModel(grid, view);
//     view->setItemDelegate(new RoutingCellDelegate(RoutingCellDelegate::Kind::RouteTable, view));
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace orveld {

class RoutingGrid;

inline constexpr int kRoutingMarkRole = Qt::UserRole + 1;

[[nodiscard]] QColor RoutingMarkColour(int mark);
inline const QColor kRoutingFixedColour{210, 220, 240};
inline const QColor kRoutingSelectedColour{255, 235, 180};
// The summary grid's column of the route that is not shown: 1 when route 2 is shown in a three-column
// grid, 2 when route 1 is shown; -1 for none.
[[nodiscard]] int HiddenRouteColumn(int shownRoute, int colCount);
[[nodiscard]] QColor SummaryCellBackground(int mark, bool fixed, bool hiddenRouteColumn);
[[nodiscard]] QColor SummaryTextColour(const QColor& font, bool hiddenRouteColumn);
[[nodiscard]] QColor RouteTableCellBackground(int mark, bool fixed, bool selected);

class RoutingGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    RoutingGridModel(const RoutingGrid& grid, QObject* parent);
    // The grid changed as a whole.
    void Reload();
    [[nodiscard]] const RoutingGrid& grid() const { return m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const RoutingGrid& m_grid;
};

// Paints the cells: the summary's text from 4 px at the left, the route table's centred.
class RoutingCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Summary, RouteTable };
    RoutingCellDelegate(Kind kind, std::function<int()> shownRoute, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The cell's background and text colours (grid column and row, selected row of the route table).
    [[nodiscard]] std::pair<QColor, QColor> Colours(const RoutingGrid& grid, int col, int row, bool selected,
                                                    const QColor& font) const;

private:
    Kind m_kind;
    std::function<int()> m_shownRoute;
};

// The header row, painted like the grid's fixed row (marks included) and movable by dragging.
class RoutingHeaderView : public QHeaderView {
    Q_OBJECT
public:
    RoutingHeaderView(const RoutingCellDelegate& delegate, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    const RoutingCellDelegate& m_delegate;
};

// A table whose first column stays in place on horizontal scroll, as a grid's fixed column does: a second
// view over the same model and selection shows column 0 on top of the table's left edge and follows the
// table's column width, row heights and vertical scroll. Column 0 is never moved, nor anything before it.
//
//     auto* view = new FixedColumnTableView(parent);
//     view->setHorizontalHeader(header);
//     view->setModel(model);
//     view->setItemDelegate(delegate);
//     view->SetFixedColumn(new RoutingHeaderView(*delegate, nullptr), delegate);
class FixedColumnTableView : public QTableView {
    Q_OBJECT
public:
    explicit FixedColumnTableView(QWidget* parent);
    // Call once the table has its header, model and delegate: the fixed column takes its own header (it
    // becomes the header's parent) and the table's delegate.
    void SetFixedColumn(QHeaderView* header, QAbstractItemDelegate* delegate);
    [[nodiscard]] QTableView* FixedColumn() const { return m_fixed; }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void placeFixedColumn();
    void showOnlyFirstColumn();
    void keepFirstColumnFirst(int logical, int from, int to);

    QTableView* m_fixed;
};

}  // namespace orveld
