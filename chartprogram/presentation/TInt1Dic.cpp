/*
 * Shows a chart database's object classes in a two-column table. The constructor builds an empty
 * grid and registers the window; each show event then runs FormShow, which places the window,
 * clears the grid, writes the headers and passes the chart manager's list to FillGrid. Rows are
 * counted in two ways: RowCount and Cells include the header as row 0, while the table widget
 * counts only the rows below it.
 */
#include "chartprogram/presentation/TInt1Dic.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/presentation/PresentationFont.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

namespace {

constexpr int kRowHeight = 24;
// Includes the header row, so the table widget is created with 17 rows of its own.
constexpr int kRowsBeforeFirstFill = 18;

// A one-pixel frame in the grey-text colour around the cell, drawn over the grid lines after the text.
void paintCellFrame(QPainter* painter, const QRect& cell, const QPalette& palette) {
    painter->save();
    painter->setPen(palette.color(QPalette::Disabled, QPalette::WindowText));
    painter->setBrush(Qt::NoBrush);
    // The left and top sides move out by one pixel, and drawRect with a one-pixel pen puts its
    // right and bottom lines one pixel past the rectangle. A cell over x 10 to 19 thus gets its
    // lines at 9 and 20.
    painter->drawRect(cell.adjusted(-1, -1, 0, 0));
    painter->restore();
}

class FramedCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        paintCellFrame(painter, option.rect, option.palette);
    }
};

class FramedHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        paintCellFrame(painter, rect, palette());
    }
};

}  // namespace

TInt1Dic::TInt1Dic(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("Int1Dic");
    setWindowTitle("INT-1 Dictionary");
    setFont(PresentationFont(20));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    resize(319, 486);

    Grid = new QTableWidget(kRowsBeforeFirstFill - 1, 2, this);
    Grid->setObjectName("Grid");
    // Must come before the header settings below, which would otherwise go to the header being
    // replaced.
    Grid->setHorizontalHeader(new FramedHeader(Qt::Horizontal, Grid));
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid->horizontalHeader()->setSectionsMovable(false);
    Grid->horizontalHeader()->setFixedHeight(kRowHeight);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The default size also applies to rows that FillGrid adds later, so they need no height of
    // their own.
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The two columns take 73 + 233 = 306 of the window's 319 pixels.
    Grid->setColumnWidth(0, 73);
    Grid->setColumnWidth(1, 233);
    // Texts too long for their cell are cut at its edge, not shortened with an ellipsis.
    Grid->setTextElideMode(Qt::ElideNone);
    Grid->setWordWrap(false);
    Grid->setShowGrid(true);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid->setItemDelegate(new FramedCells(Grid));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Grid);

    // If an earlier instance is still alive, the registry keeps that one and Int1Dic() goes on
    // returning it.
    detail::registerPresentationForm(detail::PresentationFormKind::Int1Dic, this);
}

TInt1Dic::~TInt1Dic() = default;

// The cast is valid only while nothing but a TInt1Dic is registered under this kind. Null stays
// null.
TInt1Dic* Int1Dic() { return static_cast<TInt1Dic*>(detail::presentationForm(detail::PresentationFormKind::Int1Dic)); }

void TInt1Dic::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

int TInt1Dic::RowCount() const { return Grid->rowCount() + 1; }

// Row 1 is the table widget's row 0. A cell without an item gives an empty string.
QString TInt1Dic::Cells(int column, int row) const {
    if (row == 0) {
        const QTableWidgetItem* header = Grid->horizontalHeaderItem(column);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem* item = Grid->item(row - 1, column);
    return item ? item->text() : QString();
}

void TInt1Dic::FormShow() {
    const PresentationHost& main = presentationHost();
    // The frame's size, title bar included, is subtracted: a panel 1000 wide and a frame 325 wide
    // give x = 675.
    if (main.MainWindowExists())
        move(main.MapPanelWidth() - frameGeometry().width(), main.MainWindowHeight() - frameGeometry().height());
    // Emptying both columns clears every cell: no row of an earlier fill survives.
    Grid->clearContents();
    // The table owns its header items and deletes the one replaced, so writing them on each show
    // leaks nothing.
    Grid->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("INT-1")));
    Grid->setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("Description")));
    setWindowTitle(QStringLiteral("INT-1 Dictionary"));
    if (MapManager* manager = main.ChartManager()) {
        std::vector<TMapAcronym> list;
        // An empty list skips FillGrid as a failure does, which leaves the cleared rows in place
        // instead of shrinking the table to none.
        if (manager->GetObjectClasses(&list) && !list.empty()) FillGrid(list);
    }
}

void TInt1Dic::FillGrid(const std::vector<TMapAcronym>& list) {
    // The rows must exist before setItem can store anything in them. Thirty records give 30 rows
    // here and a RowCount() of 31; surplus rows of a longer earlier list are removed.
    Grid->setRowCount(static_cast<int>(list.size()));
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const TMapAcronym& record = list[static_cast<std::size_t>(i)];
        Grid->setItem(i, 0, new QTableWidgetItem(os::toQString(record.acronym)));
        Grid->setItem(i, 1, new QTableWidgetItem(os::toQString(record.description)));
    }
}

}  // namespace orveld
