/*
 * Shows the shared bearing list in a grid window and turns clicks, note edits and buttons into
 * calls on bearingList(), which holds the records. Handlers that change records do so there first
 * and then have FillGrid rebuild the rows, refit the window and update the buttons. Each note cell
 * carries its record's id, so recordOfRow can find the record although grid order and list order
 * differ. m_filling is true during a rebuild, and NoteEdited ignores calls made meanwhile.
 */
#include "chartprogram/tools/TBrgList.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/tools/BearingList.h"
#include "chartprogram/tools/BrgListHost.h"
#include "chartprogram/tools/LopPage.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace orveld {

namespace {

constexpr int kRowHeight = 25;
// The design's 122 pixels showed the title row and one row, the headings and the last button cut: the window
// shows at least three rows, grows with the list up to ten, then the grid scrolls.
constexpr int kMinShownRows = 3;
constexpr int kMaxShownRows = 10;
// The smallest widths of the five columns, 367 pixels together; fitToTexts widens a column whose
// heading needs more.
constexpr int kColumnWidths[5] = {23, 180, 84, 51, 29};
// A caption's room besides its text: the button's frame and margins.
constexpr int kButtonPadding = 16;
constexpr int kCloseCrossRoom = 26;   // the tool windows' close cross: 22 px, 2 px from the window's edge
constexpr const char* kCsvFilter = "Excel CSV file (*.csv)|*.csv";

QString q(const std::string& s) { return os::toQString(s); }

// The note cell's editor: typing "range " (the space bar last) turns a bearing into a range at once.
class NoteDelegate final : public QStyledItemDelegate {
public:
    // The delegate is a child of the grid, which belongs to the list window, so the bare pointer
    // is not used beyond the window's life.
    NoteDelegate(TBrgList* list, QObject* parent) : QStyledItemDelegate(parent), m_list(list) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor == nullptr) return editor;
        // The row is kept as a number because the model index may no longer be valid when the
        // queued call runs.
        const int row = index.row();
        QObject::connect(editor, &QLineEdit::textEdited, editor, [this, row](const QString& text) {
            // The whole text must match, in either case: "Range " does, "range 5" does not. The
            // call is queued so that the editor finishes handling the key before the list reacts,
            // and it is dropped if the window is destroyed first.
            if (text.toLower() == QStringLiteral("range "))
                QMetaObject::invokeMethod(m_list, [list = m_list, row, t = os::fromQString(text)] { list->NoteEdited(row, t, true); },
                                          Qt::QueuedConnection);
        });
        return editor;
    }
    // Runs when an edit is committed. The cell gets the text first, then the record is updated
    // through NoteEdited.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QStyledItemDelegate::setModelData(editor, model, index);
        if (auto* e = qobject_cast<QLineEdit*>(editor)) m_list->NoteEdited(index.row(), os::fromQString(e->text()), false);
    }

private:
    TBrgList* m_list;
};

// Formats one number; snprintf cuts off whatever does not fit the 32 bytes instead of overrunning
// them.
std::string text(const char* f, double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, f, v);
    return buffer;
}

}  // namespace

TBrgList::TBrgList(BrgListHost& host, QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_host(host) {
    setObjectName("BrgList");
    setWindowTitle(QStringLiteral("Bearing list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pnTop = new QFrame(this);
    pnTop->setObjectName("pnTop");
    auto* top = new QVBoxLayout(pnTop);
    top->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableWidget(0, 5, pnTop);
    Grid->setObjectName("Grid");
    Grid->verticalHeader()->hide();
    // fitToTexts computes the grid's height from kRowHeight, so the rows must really have that
    // height.
    Grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Note"), QStringLiteral("Time"), QStringLiteral("Brg."), QStringLiteral("LOP")});
    for (int c = 0; c < 5; ++c) Grid->setColumnWidth(c, kColumnWidths[c]);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The bar is always there, so its width can be counted into the window's width whatever the
    // number of rows.
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);   // the window is as wide as the columns
    Grid->setItemDelegateForColumn(1, new NoteDelegate(this, Grid));
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    top->addWidget(Grid);
    column->addWidget(pnTop, 1);
    pnBottom = new QFrame(this);
    pnBottom->setObjectName("pnBottom");
    pnBottom->setFixedHeight(32);
    auto* bottom = new QHBoxLayout(pnBottom);
    bottom->setContentsMargins(2, 2, 2, 2);
    bottom->setSpacing(2);
    // Seven buttons share the list's fixed width: each takes the share of its caption, so none is cut off
    // by its neighbours' paddings.
    const auto share = [this](const QString& caption) { return fontMetrics().horizontalAdvance(caption) + 8; };
    const auto button = [this, bottom, share](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), pnBottom);
        b->setObjectName(QString::fromLatin1(name));
        // With the Ignored policy the layout disregards the button's own size hint and divides the
        // row by the stretch factors alone. fitToTexts later replaces the factors given here with
        // measured widths.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        bottom->addWidget(b, share(b->text()));
        return b;
    };
    btnAll = button("btnAll", "All");
    btnNone = button("btnNone", "None");
    btnDelete = button("btnDelete", "Delete");
    btnSaveEP = button("btnSaveEP", "Save EP");
    btnExport = button("btnExport", "Export");
    btnPrint = button("btnPrint", "Print");
    btnReAnchor = new QToolButton(pnBottom);
    btnReAnchor->setObjectName("btnReAnchor");
    btnReAnchor->setText(QStringLiteral("ReAnchor"));
    // A checkable button has already changed its state when clicked is emitted, so
    // btnReAnchorClick reads the new state.
    btnReAnchor->setCheckable(true);
    btnReAnchor->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bottom->addWidget(btnReAnchor, share(btnReAnchor->text()));
    column->addWidget(pnBottom);
    connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
    connect(btnNone, &QPushButton::clicked, this, [this] { btnNoneClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnSaveEP, &QPushButton::clicked, this, [this] { btnSaveEPClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
    connect(btnReAnchor, &QToolButton::clicked, this, [this] { btnReAnchorClick(); });
    // Column 0: the selection box; only column 1 (the note) can be selected.
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
        m_host.ReportOperatorActivity();
        // The blank row of an empty list has no record and gives -1. A click on any column of a
        // real row makes its record the current one; only the box column goes on to toggle the
        // selection.
        const int index = recordOfRow(row);
        BearingList& list = bearingList();
        if (index >= 0) list.current = index;
        if (col != 0 || index < 0) return;
        list.ToggleSelected(index);
        FillGrid();
        m_host.RequestChartRedraw();
    });
    FillGrid();
}

// Goes from the row to the id in its note cell and from there to the record's index. Returns -1
// when the row has no note item or the item carries no id, so callers must check before indexing.
int TBrgList::recordOfRow(int row) const {
    const QTableWidgetItem* item = Grid->item(row, 1);
    if (item == nullptr) return -1;
    const QVariant id = item->data(Qt::UserRole);
    return id.isValid() ? bearingList().IndexOfId(id.toInt()) : -1;
}

// picked is the index of the line being moved; -1 means none, which is what ReleaseReAnchor and
// btnReAnchorClick set.
bool TBrgList::HasDraggedItem() const { return bearingList().picked >= 0; }

void TBrgList::DrawBearings(Canvas& canvas, float rotation) { bearingList().DrawBearings(canvas, rotation); }

void TBrgList::DrawDraggedBearing(Canvas& canvas, QPoint pan, float rotation) {
    const ChartInputState& in = chartInputState();
    bearingList().DrawDraggedBearing(canvas, pan.x(), pan.y(), rotation, QPoint(in.ChartMouseX, in.ChartMouseY), in.CursorPos);
}

void TBrgList::AddObservedBearing(int type, double observationDayFraction) {
    BearingList& list = bearingList();
    list.Append(MakeBearingRecord(type, observationDayFraction, m_host.Sources()));
    // Showing the window runs FormShow, which also releases the re-anchor button. A window already
    // open gets no such event, so the grid is filled explicitly below.
    if (!isVisible()) show();
    FillGrid();
    // The new record is the last one in the list but stands in the grid's top row, as the newest
    // come first; hence the last index here and row 0 below.
    list.current = static_cast<int>(list.records.size()) - 1;
    if (Grid->rowCount() > 0) Grid->setCurrentCell(0, 1);
}

void TBrgList::ReAnchorBearingAtCursor() {
    const ChartInputState& in = chartInputState();
    // When no line was re-anchored, neither the grid nor the chart needs an update.
    if (!bearingList().ReAnchorBearingAtCursor(QPoint(in.ChartMouseX, in.ChartMouseY), in.CursorPos)) return;
    FillGrid();
    m_host.RequestChartRedraw();
}

// Measures the current fonts and row count, so it must run after the rows have been set. The
// window gets a fixed size from it and cannot be resized by hand.
void TBrgList::fitToTexts() {
    QHeaderView* header = Grid->horizontalHeader();
    const QFontMetrics headerFont(header->font());
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
    int columns = 0;
    for (int c = 0; c < 5; ++c) {
        const QTableWidgetItem* title = Grid->horizontalHeaderItem(c);
        const int needed = title && !title->text().isEmpty() ? headerFont.horizontalAdvance(title->text()) + headerMargin : 0;
        // The design width is a minimum: a 51 pixel column whose heading needs 58 becomes 58 wide.
        Grid->setColumnWidth(c, std::max(kColumnWidths[c], needed));
        columns += Grid->columnWidth(c);
    }
    // The corner right of the columns is at least as wide as the close cross the program puts in a tool
    // window's top-right corner, so that the cross stands over no heading.
    const int corner = std::max(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid), kCloseCrossRoom);
    const int gridWidth = columns + corner + 2 * Grid->frameWidth();
    // Each button's share of the row is its caption's room, so that none is cut by its neighbours.
    auto* row = static_cast<QHBoxLayout*>(pnBottom->layout());
    const QMargins margins = row->contentsMargins();
    int buttons = margins.left() + margins.right();
    for (int i = 0; i < row->count(); ++i) {
        auto* b = qobject_cast<QAbstractButton*>(row->itemAt(i)->widget());
        if (b == nullptr) continue;
        const int room = b->fontMetrics().horizontalAdvance(b->text()) + kButtonPadding;
        // The stretch equals the button's room in pixels. When the buttons decide the window's
        // width each gets just that room; in a wider window the surplus is shared in proportion.
        row->setStretch(i, room);
        // Spacing lies only between buttons, so the first one adds none.
        buttons += room + (i > 0 ? row->spacing() : 0);
    }
    setFixedWidth(std::max(gridWidth, buttons));
    // One row still gives room for 3, seven give 7 and twenty-five give 10, the rest being reached
    // by scrolling. Three rows take 75 pixels.
    const int shown = std::clamp(Grid->rowCount(), kMinShownRows, kMaxShownRows);
    const int gridHeight = header->sizeHint().height() + shown * kRowHeight + 2 * Grid->frameWidth();
    pnTop->setFixedHeight(gridHeight);
    setFixedHeight(gridHeight + pnBottom->height());
}

// Rebuilds the whole grid from the list and can be called after any change to it. All old cell
// items are deleted, so pointers to them must not be kept across a call.
void TBrgList::FillGrid() {
    BearingList& list = bearingList();
    m_filling = true;
    const QRect main = m_host.MainWindowRect();
    m_host.RequestChartRedraw();
    Grid->clearContents();
    if (list.records.empty()) {
        // An empty list still shows one blank row; having no items, it maps to no record.
        Grid->setRowCount(1);
    } else {
        const std::vector<int> order = list.GridOrder();
        Grid->setRowCount(static_cast<int>(order.size()));
        for (int row = 0; row < static_cast<int>(order.size()); ++row) {
            // GridOrder gives record indexes in display order, so the row number must go through
            // it and never index the records directly.
            const TBearings& r = list.records[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])];
            auto* check = new QTableWidgetItem();
            // The box is not user-checkable: a click only reaches the cellClicked handler, which
            // toggles the record and fills the grid again. This way the box cannot differ from the
            // record.
            check->setFlags(Qt::ItemIsEnabled);
            check->setCheckState(r.selected ? Qt::Checked : Qt::Unchecked);
            auto* note = new QTableWidgetItem(q(r.note));
            // The id, not the index, is stored, because indexes can shift when records are
            // deleted.
            note->setData(Qt::UserRole, r.id);
            note->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            const os::SystemTime t = os::fromDateValue(r.time);
            char time[32];
            // Day comes before month: the fifth of March at 14:07 reads 05/03 14:07.
            std::snprintf(time, sizeof time, "%02d/%02d %02d:%02d", t.day, t.month, t.hour, t.minute);
            auto* when = new QTableWidgetItem(QString::fromLatin1(time));
            // The bearing is padded with zeros to five characters before the degree sign, so 7.3
            // reads 007.3.
            auto* bearing = new QTableWidgetItem(q(text("%05.1f\xB0", r.bearing)));
            auto* fixed = new QTableWidgetItem(r.lop == 1 ? QStringLiteral("  X") : QString());
            for (QTableWidgetItem* i : {when, bearing, fixed}) i->setFlags(Qt::ItemIsEnabled);
            Grid->setItem(row, 0, check);
            Grid->setItem(row, 1, note);
            Grid->setItem(row, 2, when);
            Grid->setItem(row, 3, bearing);
            Grid->setItem(row, 4, fixed);
        }
    }
    fitToTexts();
    // The list stands on the bottom line the main window keeps for docked windows (its status line stays in
    // sight), and the main window's stack places it at once: moved there only at the next layout, it would
    // leave a click aimed at its buttons on the status line.
    if (main.isValid()) move(x(), m_host.DockedBottom() - frameGeometry().height());
    // A hidden window takes no part in the panel layout; when it is shown, FormShow fills the grid
    // again and this step is made then.
    if (isVisible()) m_host.LayoutPanels();
    m_filling = false;
    UpdateButtons();
    Grid->viewport()->update();
}

// The list decides which buttons can be used. One button serves both export and import, and its
// two captions are Qt properties, so they can be replaced by name from outside the class.
void TBrgList::UpdateButtons() {
    const BearingButtons b = bearingList().Buttons();
    btnAll->setEnabled(b.all);
    btnNone->setEnabled(b.none);
    btnDelete->setEnabled(b.del);
    btnExport->setEnabled(b.exportButton);
    btnExport->setText(b.exportIsImport ? m_importText : m_exportText);
    btnSaveEP->setEnabled(b.saveEp);
    btnReAnchor->setEnabled(b.reAnchor);
    btnPrint->setEnabled(b.print);
}

void TBrgList::NoteEdited(int row, const std::string& note, bool space) {
    // Notes reported while the grid is being rebuilt are not the operator's and must not change
    // records.
    if (m_filling) return;
    const int index = recordOfRow(row);
    if (index < 0) return;
    bearingList().current = index;
    if (bearingList().EditNote(index, note, space)) {
        m_host.RequestChartRedraw();
        // The call can come from the cell's open editor. Filling the grid at once would delete the
        // item being edited, so the rebuild waits until control is back in the event loop.
        QMetaObject::invokeMethod(this, [this] { FillGrid(); }, Qt::QueuedConnection);
    }
}

bool TBrgList::SaveToFile(bool automatic) {
    if (automatic) return SaveBearingListAutomatic();
    const std::string file = m_host.ChooseSaveFile(os::mapPath("Log").string(), kCsvFilter);
    // An empty name means that no file was chosen; nothing is written and the result is false.
    if (file.empty()) return false;
    return SaveBearingFile(file, WriteBearingFile(bearingList().records, true));
}

// The automatic path fills the grid itself, while after a chosen file the caller must do so, as
// btnExportClick does. False can mean no file chosen, an unreadable file, a wrong header or simply
// no records.
bool TBrgList::LoadFromFile(bool automatic) {
    if (automatic) {
        LoadBearingListAutomatic();
        FillGrid();
        return !bearingList().records.empty();
    }
    const std::string file = m_host.ChooseOpenFile(os::mapPath("Log").string(), kCsvFilter);
    if (file.empty()) return false;
    std::string bytes;
    if (!os::readWholeFile(file, bytes)) return false;
    std::vector<TBearings> read;
    // Only a wrong header stops the import; with any other result the records that were read are
    // handed to the list.
    if (ReadBearingFile(bytes, true, read) == BearingReadResult::BadHeader) {
        // The list stays as it was: a foreign file replaces nothing.
        m_host.ShowMessage(kBearingFileFormatError, "Orveld");
        return false;
    }
    bearingList().Load(std::move(read));
    return !bearingList().records.empty();
}

bool TBrgList::WriteReport(const std::string& file) { return bearingList().WriteReport(file, ShipZoneTime()); }

bool TBrgList::ReAnchorDown() const { return btnReAnchor->isChecked(); }

// setChecked does not emit clicked, so btnReAnchorClick does not run and the picked line has to be
// dropped here as well.
void TBrgList::ReleaseReAnchor() {
    btnReAnchor->setChecked(false);
    bearingList().picked = -1;
}

void TBrgList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show made by the program counts as opening; a restore by the window system leaves the
    // re-anchor state alone.
    if (!event->spontaneous()) FormShow();
}

void TBrgList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

void TBrgList::keyPressEvent(QKeyEvent* event) {
    m_host.ReportOperatorActivity();
    // While the monitor shows switched video, the first key only brings its input back and is not
    // passed on.
    if (m_host.MonitorVideoSwitched()) {
        m_host.RestoreMonitorVideoInput();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The window opens with re-anchoring off and a fresh grid, and it hides the calculator if that is
// showing its LOP page.
void TBrgList::FormShow() {
    ReleaseReAnchor();
    FillGrid();
    if (m_host.CalculatorLopPageShown()) m_host.HideCalculator();
}

void TBrgList::FormHide() { m_host.RequestChartRedraw(); }

void TBrgList::btnAllClick() {
    bearingList().SelectAll(true);
    FillGrid();
}

void TBrgList::btnNoneClick() {
    bearingList().SelectAll(false);
    FillGrid();
}

void TBrgList::btnDeleteClick() {
    bearingList().DeleteSelected();
    FillGrid();
    // The rebuild replaced the cells, so the current cell is set again, to the note of the top
    // row.
    if (Grid->rowCount() > 0) Grid->setCurrentCell(0, 1);
}

void TBrgList::btnSaveEPClick() {
    QPoint ep;
    GeoPoint position;
    // The order matters: SaveEpPoint must fill ep before MainViewPosition converts it to a
    // geographic position. If either fails, no mark is stored and the chart is not redrawn.
    if (!bearingList().SaveEpPoint(&ep) || !MainViewPosition(ep, &position)) return;
    m_host.RequestChartRedraw();
    (void)m_host.AddPointMark(position, 54, 4);
    ShowNewSymbolsInFilter(ShipZoneTime());
    m_host.SetSymbolButtonsDown();
}

void TBrgList::btnExportClick() {
    // Whether there are records decides the direction: with any in the list the button exports,
    // and only an empty list imports, so an import never meets existing records.
    if (!bearingList().records.empty()) {
        (void)SaveToFile(false);
        return;
    }
    // A cancelled or failed import leaves the grid and the chart as they are.
    if (LoadFromFile(false)) {
        m_host.RequestChartRedraw();
        FillGrid();
    }
}

void TBrgList::btnReAnchorClick() {
    // Pressing the button down switches the bearing tool off, so the two do not both take the
    // chart's clicks. Releasing it leaves the tool alone; in both cases a line already picked is
    // let go.
    if (btnReAnchor->isChecked() && m_host.BearingToolOn()) m_host.SwitchBearingToolOff();
    bearingList().picked = -1;
}

void TBrgList::btnPrintClick() {
    const std::string file = os::mapPath("log\\bearings.txt").string();
    // The report is shown only after it was written, so a failed write does not open an older
    // file.
    if (WriteReport(file)) m_host.ShowReport(file);
}

}  // namespace orveld
