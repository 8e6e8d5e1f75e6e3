/*
 * Lets positions be typed into a grid and stores them row by row in the shared PositionListModel.
 * Keys pressed in the grid or in a cell editor pass through eventFilter, first to GridKeyDown and
 * then, for Enter and printable characters, to GridKeyPress. m_row and m_column follow the current
 * cell, and m_typing marks input that storeRow has not yet handed to the model. Changes in the
 * model come back through its onListed callback, which rebuilds and resizes the grid.
 */
#include "chartprogram/userobjects/TListDlg.h"

#include <QtWidgets/QApplication>

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/userobjects/PositionList.h"
#include "platform/os/TextCodec.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orveld {
namespace {

constexpr int kRowHeight = 18;
constexpr int kColumnWidth = 25;

// The masks in Qt's form: 9 a digit, A a letter, > upper case; the rest are literals.
QString qtMask(int column) {
    // The latitude starts with a blank where the longitude has its hundreds digit, so both texts
    // have the same length and the degree sign stands in the same place. The sign is UTF-8 here
    // because it becomes a QString; GridGetEditMask gives it as a single byte.
    if (column == 1) return QString::fromUtf8(" 99\xC2\xB0 99.999' >A");
    if (column == 2) return QString::fromUtf8("999\xC2\xB0 99.999' >A");
    return {};
}

class MaskDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* edit = new QLineEdit(parent);
        edit->setInputMask(qtMask(index.column()));
        edit->setFrame(false);
        // The parameter hides the delegate's own parent, which is the TListDlg. With the dialog as
        // filter, keys typed in an open editor take the same path as keys typed in the grid.
        edit->installEventFilter(this->parent());
        (void)option;
        return edit;
    }
};

}  // namespace

TListDlg::TListDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("ListDlg");
    setWindowTitle("Route");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    font.setBold(true);
    setFont(font);
    Grid = new QTableWidget(this);
    Grid->setObjectName("Grid");
    Grid->setColumnCount(3);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    Grid->setColumnWidth(1, 95);
    Grid->setColumnWidth(2, 95);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid->setItemDelegate(new MaskDelegate(this));
    Grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::SelectedClicked);
    Grid->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(Grid);
    // The signal gives the row first, GridSelectCell takes the column first. The previous cell,
    // which the signal also carries, is dropped.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) { GridSelectCell(column, row); });
    connect(Grid, &QTableWidget::cellPressed, this, [this] { GridMouseDown(); });
    positionList().onListed = [this] {
        RefreshGrid();
        FormResize();
    };
    // The height FormResize would give for three rows: 3 * 19 + 37 = 94.
    resize(233, 3 * (kRowHeight + 1) + 37);
    FollowColourScheme(this, [this] {
        // Colouring an item makes the table emit its change signals. RefreshGrid blocks them
        // around its own call of colourFixedCells; here it has to be done separately.
        const QSignalBlocker quiet(Grid);
        colourFixedCells();
    });
}

// The callback captures this dialog, so it must not stay in the model after the dialog is gone.
TListDlg::~TListDlg() {
    PositionListModel& model = positionList();
    model.onListed = nullptr;
    model.shown = false;
}

void TListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. Listing again then would move the cursor and forget that a row is being typed.
    if (!event->spontaneous()) FormShow();
}

void TListDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) positionList().shown = false;
}

const char* TListDlg::GridGetEditMask(int column) {
    if (column == 1) return "! 90\xB0 90.999' >L";
    if (column == 2) return "!990\xB0 90.999' >L";
    return "";
}

void TListDlg::RefreshGrid() {
    const PositionListModel& model = positionList();
    // Rebuilding the rows could otherwise report a new current cell and so change m_row and
    // m_column in the middle of an edit.
    Grid->blockSignals(true);
    Grid->setRowCount(model.rowCount);
    const auto fixedItem = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // Enabled only: a header or number cell can be neither selected nor edited.
        item->setFlags(Qt::ItemIsEnabled);
        return item;
    };
    Grid->setItem(0, 0, fixedItem(model.lineMode ? "Pt." : "WP"));
    Grid->setItem(0, 1, fixedItem("Lat."));
    Grid->setItem(0, 2, fixedItem("Lon."));
    for (int r = 1; r < model.rowCount; ++r) {
        Grid->setItem(r, 0, fixedItem(QString::number(r)));
        // Grid row r shows point r - 1, as row 0 is the header. The row count may exceed the
        // points: with 4 rows and 2 points, rows 1 and 2 are filled and row 3 stays blank for
        // typing. The table owns its items and deletes those replaced.
        const bool point = r - 1 < int(model.rows.size());
        Grid->setItem(r, 1, new QTableWidgetItem(point ? os::toQString(model.rows[std::size_t(r - 1)].latitude) : QString()));
        Grid->setItem(r, 2, new QTableWidgetItem(point ? os::toQString(model.rows[std::size_t(r - 1)].longitude) : QString()));
    }
    colourFixedCells();
    Grid->blockSignals(false);
}

void TListDlg::colourFixedCells() {
    // The fixed cells in the program's face colour, which follows the day, dusk and night colours.
    const QBrush face = QApplication::palette().brush(QPalette::Button), text = QApplication::palette().brush(QPalette::ButtonText);
    // GridKeyPress can add a row that has no items yet, so a missing item is passed over.
    for (int r = 0; r < Grid->rowCount(); ++r)
        for (int c = 0; c < Grid->columnCount(); ++c)
            if (QTableWidgetItem* item = Grid->item(r, c); item && (r == 0 || c == 0)) {
                item->setBackground(face);
                item->setForeground(text);
            }
}

void TListDlg::FormShow() {
    PositionListModel& model = positionList();
    model.shown = true;
    // Set before ListCurrent and RefreshGrid, since the caption of the first column depends on it.
    model.lineMode = objectDrawingState().LineToolState >= 2;
    setWindowTitle(model.lineMode ? "Line" : "Route");
    model.ListCurrent();
    RefreshGrid();
    FormResize();
    // The cursor starts in the latitude of the last row: row 3 when there are 4 rows with the
    // header.
    moveTo(1, model.rowCount - 1);
    m_typing = false;
}

void TListDlg::FormResize() {
    const int rows = positionList().rowCount;
    // Each row takes its 18 pixels and one more. With 30 rows that is 19 * 30 + 37 = 607; in a
    // chart box 500 high the window stays at 500 and becomes wider.
    int height = (kRowHeight + 1) * rows + 37;
    int width = 233;
    const int box = objectWindowsHost().ChartBoxHeight();
    if (height > box) {
        height = box;
        width = 250;   // room for the scroll bar
    }
    resize(width, height);
}

void TListDlg::GridSelectCell(int column, int row) {
    m_column = column;
    m_row = row;
}

void TListDlg::moveTo(int column, int row) {
    // Keeps the cursor off the header. The inner max holds the upper limit at 1 when only the
    // header exists, as std::clamp needs limits in order.
    row = std::clamp(row, 1, std::max(1, Grid->rowCount() - 1));
    Grid->setCurrentCell(row, column);
    // Called directly because the grid sends no signal when the cell is already the current one.
    GridSelectCell(column, row);
}

void TListDlg::storeRow() {
    // The text of an open editor belongs to the row.
    if (QWidget* editor = Grid->indexWidget(Grid->currentIndex())) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && Grid->currentItem()) Grid->currentItem()->setText(edit->text());
    }
    const auto text = [this](int column) {
        // A cell without an item counts as empty text. Both coordinates go to the model, even when
        // only the latitude has been entered so far.
        const QTableWidgetItem* item = Grid->item(m_row, column);
        return item ? os::fromQString(item->text()) : std::string();
    };
    (void)positionList().StoreListPosition(m_row, text(1), text(2));
}

bool TListDlg::GridKeyDown(int key) {
    ReportOperatorActivity(0);
    ObjectWindowsHost& host = objectWindowsHost();
    // While the video is switched, a key only brings the monitor's input back and is used up by
    // that; it changes nothing in the list.
    if (host.VideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return true;
    }
    PositionListModel& model = positionList();
    switch (key) {
    case Qt::Key_Insert:
        // Row 1 accepts neither Insert nor Delete, though the key is consumed. If the grid became
        // shorter, moveTo brings the cursor back to the last row.
        if (m_row > 1 && model.InsertRow(m_row)) moveTo(m_column, m_row);
        return true;
    case Qt::Key_Delete:
        if (m_row > 1 && model.DeleteRow(m_row)) moveTo(m_column, m_row);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // With nothing pending the arrow is left to the grid. Otherwise this press stores the row
        // and is consumed, and the cursor stays where it is.
        if (!m_typing) return false;
        m_typing = false;
        storeRow();
        return true;
    default: return false;
    }
}

void TListDlg::GridKeyPress(char key) {
    ObjectWindowsHost& host = objectWindowsHost();
    if (host.VideoSwitched()) {
        host.RestoreMonitorVideoInput();
        return;
    }
    m_typing = true;
    PositionListModel& model = positionList();
    const bool hemisphere = (m_column == 1 && (key == 'N' || key == 'S' || key == 'n' || key == 's')) ||
                            (m_column == 2 && (key == 'E' || key == 'W' || key == 'e' || key == 'w'));
    if (hemisphere) {
        model.edited = true;
        // The hemisphere letter ends the entry, so from here on it is treated as Enter.
        key = '\r';
    }
    if (key != '\r') {
        model.edited = true;
        return;
    }
    m_typing = false;
    // Copied before storing, so that the next cell does not depend on what the store does to the
    // current one.
    const int row = m_row, column = m_column;
    storeRow();
    if (column == 1) {
        moveTo(2, row);
        return;
    }
    // Enter in the longitude of the last row needs a row below it. With 4 rows and row 3 the count
    // becomes 5 and the cursor goes to row 4; without the new row moveTo would clamp it back to
    // row 3.
    if (row + 1 >= Grid->rowCount()) Grid->setRowCount(row + 2);
    if (row + 1 == Grid->rowCount() - 1) {
        const int box = objectWindowsHost().ChartBoxHeight();
        const int grown = height() + kRowHeight + 1;
        resize(grown > box ? 250 : width(), std::min(grown, box));
    }
    moveTo(1, row + 1);
}

void TListDlg::GridMouseDown() {
    if (!m_typing) return;
    m_typing = false;
    storeRow();
}

bool TListDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (GridKeyDown(key->key())) return true;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Storing reads the items, so the editor's text has to be in the item first.
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && Grid->currentItem()) Grid->currentItem()->setText(edit->text());
        GridKeyPress('\r');
        return true;
    }
    const QString text = key->text();
    // GridKeyPress takes a single char, so only printable ASCII is passed to it.
    if (text.size() == 1 && text[0].unicode() < 0x80 && text[0].isPrint()) {
        const char c = static_cast<char>(text[0].unicode());
        const bool hemisphere = (m_column == 1 && QString("NSns").contains(text)) || (m_column == 2 && QString("EWew").contains(text));
        if (hemisphere) {
            // The letter completes the cell: it goes into the editor first, then the row is stored.
            const bool handled = QDialog::eventFilter(watched, event);
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                edit->insert(text.toUpper());
                if (Grid->currentItem()) Grid->currentItem()->setText(edit->text());
            }
            GridKeyPress(c);
            // The key is always consumed here, or the editor would insert the letter a second
            // time.
            return handled || true;
        }
        GridKeyPress(c);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orveld
