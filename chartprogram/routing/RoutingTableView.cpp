/*
 * Shows a RoutingGrid in Qt table views, with colours taken from the marks of its cells. The model
 * serves grid row 0 as the horizontal header, so model row r is grid row r + 1. Cells and header
 * get their colours from the same RoutingCellDelegate::Colours, which picks the day colours and
 * then fits them to the current scheme. FixedColumnTableView lays a second view over its first
 * column and keeps the two in step through signals. The model refers to the grid and the header to
 * the delegate without owning them, so both must live longer than their users.
 */
#include "chartprogram/routing/RoutingTableView.h"

#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/common/UiColours.h"

#include <QPainter>
#include <QScrollBar>

namespace orveld {

namespace {
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Each of the three colour bytes moved by delta, modulo 256.
QColor shifted(const QColor& c, int delta)
{
    // Adding 256 first keeps the sum from going negative, as % in C++ keeps the sign. Values wrap
    // and are not clamped: 180 - 23 gives 157, but 10 - 23 gives 243.
    return QColor((c.red() + delta + 256) % 256, (c.green() + delta + 256) % 256, (c.blue() + delta + 256) % 256);
}
UiColour uiColour(const QColor& c) { return RgbColour(c.red(), c.green(), c.blue()); }
QColor qColour(UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// The table's colours are the day's (white cells, pastel marks). At dusk and at night a fifth of each is laid
// over the scheme's own field colour, so the marks keep their hue without a bright box, and the text is made
// to read on the cell it stands on.
std::pair<QColor, QColor> forScheme(const QColor& back, const QColor& text)
{
    const UiColourSet& set = UiColourScheme();
    // Scheme 0 or below is the day, whose colours are used as they are.
    if (set.Scheme <= 0) return {back, text};
    const UiColour cell = BlendColour(uiColour(back), 0.2, set.sys(SysColour::Window));
    // The text is fitted to the blended cell, the colour it is really drawn on, not to the day
    // background.
    return {qColour(cell), qColour(LegibleOn(uiColour(text), {cell}))};
}
}  // namespace

// Mark 0 and any unknown mark give white. Fixed and selected cells are left to the callers.
QColor RoutingMarkColour(int mark)
{
    switch (mark) {
    case 1: return {255, 180, 180};
    case 2: return {180, 255, 180};
    case 3: return {180, 180, 255};
    case 4: return {255, 255, 180};
    case 5: return kRoutingFixedColour;
    default: return Qt::white;
    }
}

int HiddenRouteColumn(int shownRoute, int colCount)
{
    if (shownRoute == 2 && colCount == 3) return 1;
    // Does not look at colCount: in a two-column grid no cell has column 2, so nothing is
    // darkened.
    if (shownRoute == 1) return 2;
    return -1;
}

QColor SummaryCellBackground(int mark, bool fixed, bool hiddenRouteColumn)
{
    // Returned before the shift, so fixed cells keep their colour even in the hidden route's
    // column. An ordinary cell there with mark 1 goes from (255, 180, 180) to (232, 157, 157).
    if (fixed || mark == 5) return kRoutingFixedColour;
    const QColor c = RoutingMarkColour(mark);
    return hiddenRouteColumn ? shifted(c, -23) : c;
}

QColor SummaryTextColour(const QColor& font, bool hiddenRouteColumn)
{
    // Black becomes (100, 100, 100). A byte above 155 wraps round: 200 gives 44. Fixed cells in
    // that column get this text colour too, though their background is not shifted.
    return hiddenRouteColumn ? shifted(font, 100) : font;
}

// A mark wins over both states, and fixed wins over selected, so the first column of a selected
// row keeps the fixed colour.
QColor RouteTableCellBackground(int mark, bool fixed, bool selected)
{
    if (mark == 0 && fixed) return kRoutingFixedColour;
    if (mark == 0 && selected) return kRoutingSelectedColour;
    return RoutingMarkColour(mark);
}

RoutingGridModel::RoutingGridModel(const RoutingGrid& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {}

void RoutingGridModel::Reload()
{
    // The reset makes the views drop their selection and read the counts and cells again. Its
    // modelReset signal also makes FixedColumnTableView hide the extra columns again.
    beginResetModel();
    endResetModel();
}

int RoutingGridModel::rowCount(const QModelIndex& parent) const
{
    // A cell has no children, so a valid parent gives 0. The header row is not counted, and the
    // lower bound keeps an empty grid from giving -1.
    return parent.isValid() ? 0 : std::max(0, m_grid.RowCount() - 1);
}

int RoutingGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_grid.ColCount(); }

QVariant RoutingGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row() + 1;
    if (role == Qt::DisplayRole) return latin1(m_grid.Cell(index.column(), row));
    if (role == kRoutingMarkRole) return m_grid.Mark(index.column(), row);
    return {};
}

QVariant RoutingGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return latin1(m_grid.Cell(section, 0));
    if (role == kRoutingMarkRole) return m_grid.Mark(section, 0);
    return {};
}

RoutingCellDelegate::RoutingCellDelegate(Kind kind, std::function<int()> shownRoute, QObject* parent)
    : QStyledItemDelegate(parent), m_kind(kind), m_shownRoute(std::move(shownRoute))
{
}

// Takes grid coordinates, so row 0 is the header. The selection changes only the route table; the
// summary ignores it.
std::pair<QColor, QColor> RoutingCellDelegate::Colours(const RoutingGrid& grid, int col, int row, bool selected,
                                                       const QColor& font) const
{
    const bool fixed = row == 0 || col == 0;
    const int mark = grid.Mark(col, row);
    if (m_kind == Kind::RouteTable) return forScheme(RouteTableCellBackground(mark, fixed, selected), font);
    // The shown route is asked for at each call, so a switch appears with the next repaint.
    // Without a callback route 1 is assumed.
    const bool hidden = col == HiddenRouteColumn(m_shownRoute ? m_shownRoute() : 1, grid.ColCount());
    return forScheme(SummaryCellBackground(mark, fixed, hidden), SummaryTextColour(font, hidden));
}

void RoutingCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RoutingGridModel*>(index.model());
    // Any other model, such as a proxy, has no grid to ask, and its cells are not painted.
    if (model == nullptr) return;
    // The cell with the focus counts as selected even when it is outside the selection.
    const bool selected = (option.state & QStyle::State_Selected) || (option.state & QStyle::State_HasFocus);
    const auto [back, text] =
        Colours(model->grid(), index.column(), index.row() + 1, selected, option.palette.color(QPalette::Text));
    painter->save();
    // The cell is drawn entirely here, without the base class, so the style adds no highlight or
    // focus frame of its own over the mark's colour.
    painter->fillRect(option.rect, back);
    painter->setPen(text);
    painter->setFont(option.font);
    const QString s = index.data(Qt::DisplayRole).toString();
    if (m_kind == Kind::Summary)
        painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
    else
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, s);
    painter->restore();
}

RoutingHeaderView::RoutingHeaderView(const RoutingCellDelegate& delegate, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_delegate(delegate)
{
    setSectionsMovable(true);
    setHighlightSections(false);
}

void RoutingHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const auto* m = qobject_cast<const RoutingGridModel*>(model());
    if (m == nullptr) return;
    const auto [back, text] = m_delegate.Colours(m->grid(), logicalIndex, 0, false, palette().color(QPalette::Text));
    painter->save();
    painter->fillRect(rect, back);
    painter->setPen(QColor(128, 128, 128));
    // The fill covers the whole section, so the dividing lines at its right and bottom edges are
    // drawn after it.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(text);
    painter->setFont(font());
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, m->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
}

FixedColumnTableView::FixedColumnTableView(QWidget* parent) : QTableView(parent), m_fixed(new QTableView(this))
{
    m_fixed->setObjectName(QStringLiteral("FixedColumn"));
    m_fixed->setFocusPolicy(Qt::NoFocus);
    m_fixed->verticalHeader()->hide();
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setFrameShape(QFrame::NoFrame);
    m_fixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Pixel steps, so a column passing under the fixed one can be scrolled into view exactly.
    setHorizontalScrollMode(ScrollPerPixel);
    // Keeps the fixed view above the table's own cells, which would otherwise cover it.
    viewport()->stackUnder(m_fixed);
    // The two bars drive each other. This ends by itself, because setValue emits valueChanged only
    // when the value really changes.
    connect(m_fixed->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_fixed->verticalScrollBar(), &QScrollBar::setValue);
}

void FixedColumnTableView::SetFixedColumn(QHeaderView* header, QAbstractItemDelegate* delegate)
{
    header->setParent(m_fixed);
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    m_fixed->setHorizontalHeader(header);
    m_fixed->setModel(model());
    // Must follow setModel, which gives the view a new selection model of its own. Sharing the
    // table's makes a selected row show across both views.
    m_fixed->setSelectionModel(selectionModel());
    m_fixed->setItemDelegate(delegate);
    m_fixed->setSelectionBehavior(selectionBehavior());
    m_fixed->setSelectionMode(selectionMode());
    m_fixed->setWordWrap(wordWrap());
    // The modes must match, or the same scroll bar value would mean rows in one view and pixels in
    // the other.
    m_fixed->setVerticalScrollMode(verticalScrollMode());
    m_fixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // The headers need equal heights for the rows below them to line up.
    header->setFixedHeight(horizontalHeader()->height());
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (logical != 0) return;
        m_fixed->setColumnWidth(0, size);
        placeFixedColumn();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &FixedColumnTableView::keepFirstColumnFirst);
    connect(verticalHeader(), &QHeaderView::sectionResized, m_fixed,
            [this](int row, int, int size) { m_fixed->setRowHeight(row, size); });
    if (QAbstractItemModel* m = model()) {
        // A rebuilt model shows every column again in the fixed view; it shows one.
        connect(m, &QAbstractItemModel::modelReset, this, &FixedColumnTableView::showOnlyFirstColumn);
        connect(m, &QAbstractItemModel::columnsInserted, this, &FixedColumnTableView::showOnlyFirstColumn);
    }
    showOnlyFirstColumn();
    m_fixed->show();
}

void FixedColumnTableView::showOnlyFirstColumn()
{
    const QAbstractItemModel* m = m_fixed->model();
    if (m == nullptr) return;
    // Columns are hidden, not removed, since both views share one model.
    for (int c = 1; c < m->columnCount(); ++c) m_fixed->setColumnHidden(c, true);
    m_fixed->setColumnHidden(0, false);
    m_fixed->setColumnWidth(0, columnWidth(0));
    placeFixedColumn();
}

// The fixed column is not dragged, and a column dropped on it lands just right of it.
void FixedColumnTableView::keepFirstColumnFirst(int, int, int)
{
    QHeaderView* h = horizontalHeader();
    const int at = h->visualIndex(0);
    // 0 means it is already first, and -1 that there is no such column. If column 2 is dropped in
    // front, the order 2, 0, 1 becomes 0, 2, 1.
    if (at <= 0) return;
    // moveSection would emit sectionMoved and so call this function again from within itself.
    const QSignalBlocker block(h);
    h->moveSection(at, 0);
}

void FixedColumnTableView::placeFixedColumn()
{
    // Starts right of the row header, inside the frame, and is as tall as the column header and
    // the cells together.
    m_fixed->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                         viewport()->height() + horizontalHeader()->height());
}

void FixedColumnTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFixedColumn();
}

void FixedColumnTableView::updateGeometries()
{
    QTableView::updateGeometries();
    // The base class may have changed the header and viewport sizes, so the fixed view is placed
    // after it.
    placeFixedColumn();
}

void FixedColumnTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* bar = horizontalScrollBar();
    // Remembered because the base class may scroll sideways to reach the cell.
    const int across = bar->value();
    QTableView::scrollTo(index, hint);
    // The fixed column is always in view: scroll only to its row.
    if (index.column() == 0) {
        bar->setValue(across);
        return;
    }
    // Any other cell comes out from under the fixed column.
    const int hidden = columnWidth(0) - columnViewportPosition(index.column());
    // With a fixed column 80 wide and the cell's left edge at 50, 30 pixels are covered and the
    // bar goes back by 30. This counts on the pixel scroll mode set in the constructor. An invalid
    // index has column -1, passes the test above and is stopped here.
    if (index.isValid() && hidden > 0) bar->setValue(bar->value() - hidden);
}

}  // namespace orveld
