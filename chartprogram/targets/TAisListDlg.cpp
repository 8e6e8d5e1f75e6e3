/*
 * Shows the model's target rows in a table and hands mouse, scroll and selection events back to
 * the model. Each update runs a model method first and then applyRows(), which copies caption,
 * texts and titles into Grid. The model counts the title line as row 0, so Grid's row r is the
 * model's row r + 1, and each crossing between the two shifts by one. While m_applying is set,
 * signals caused by the window's own changes do not reach the model as user actions.
 */
#include "chartprogram/targets/TAisListDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/TargetWindowHost.h"
#include "chartprogram/common/UiColours.h"
#include "platform/os/TextCodec.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace orveld {

namespace {

// The columns take 382 of the window's 414 pixels, which leaves 32 for the vertical scroll bar and
// the frame.
constexpr int kColumnWidths[4] = {176, 74, 68, 64};
constexpr int kWidth = 414;
constexpr int kHeight = 287;

// Red is in the high byte: 0xFF8000 gives 255, 128, 0.
QColor colourOf(TargetRgb rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QFont listFont() {
    QFont f(QStringLiteral("Haettenschweiler"));
    f.setPixelSize(20);
    if (QFontInfo(f).family() == QStringLiteral("Haettenschweiler")) return f;
    QFont c(QStringLiteral("DejaVu Sans Condensed"));
    c.setPixelSize(12);
    return c;
}

// Data cells: a window-coloured rectangle one pixel larger than the cell, framed in grey, the text two
// pixels in, in the attention colour for a target in alarm (state 1 or 5); selected or not.
class ListCellDelegate : public QStyledItemDelegate {
public:
    explicit ListCellDelegate(TAisListDlg* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cell's text comes from the table item, but the alarm state is read from the model at
        // paint time, so Entries must stay in the same order as the rows shown.
        const auto& entries = m_list->model().Entries;
        const int row = index.row();
        painter->save();
        const QRect cell = option.rect;
        painter->setBrush(option.palette.color(QPalette::Base));
        painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
        painter->drawRect(cell.adjusted(-1, -1, 0, 0));
        // The range test keeps a row without an entry in the normal text colour instead of reading
        // past the end of Entries.
        const bool alarm = row >= 0 && row < static_cast<int>(entries.size()) &&
                           (entries[static_cast<std::size_t>(row)].record.alert_state == 1 ||
                            entries[static_cast<std::size_t>(row)].record.alert_state == 5);
        painter->setPen(alarm ? colourOf(targetWindowHost().AttentionTextColour()) : option.palette.color(QPalette::Text));
        painter->drawText(cell.adjusted(2, 2, -1, -1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }

private:
    TAisListDlg* m_list;
};

}  // namespace

TAisListDlg::TAisListDlg(AisTargetListContext context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_model(std::move(context)) {
    setObjectName("AisListDlg");
    setWindowTitle(kAisListCaption);
    setFont(listFont());
    resize(kWidth, kHeight);
    m_model.MakeProgramList();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Grid = new QTableWidget(this);
    Grid->setObjectName("Grid");
    layout->addWidget(Grid);
    Grid->setColumnCount(4);
    for (int c = 0; c < 4; ++c) Grid->setColumnWidth(c, kColumnWidths[c]);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(22);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setHighlightSections(false);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    Grid->setShowGrid(true);
    Grid->setItemDelegate(new ListCellDelegate(this));
    // A scroll area gets its mouse events on its viewport, so the filters go there and not on Grid
    // or its header.
    Grid->viewport()->installEventFilter(this);
    Grid->horizontalHeader()->viewport()->installEventFilter(this);
    connect(Grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Scrolling is per item, so value is the index of the top row: 0 at the top becomes the
        // model's row 1.
        if (!m_applying) m_model.GridTopLeftChanged(value + 1);
    });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_applying) m_model.GridSelectCell();
    });
    // The titles carry colours of their own, which a new scheme would not change. The data cells
    // take theirs when they are painted.
    FollowColourScheme(this, [this] { applyTitles(); });
}

TAisListDlg::~TAisListDlg() = default;

void TAisListDlg::RebuildList() {
    m_model.RebuildList();
    applyRows();
}

void TAisListDlg::RefreshList() {
    m_model.RefreshList();
    applyRows();
}

void TAisListDlg::FillRows() {
    m_model.FillRows();
    applyRows();
}

void TAisListDlg::FormShow() {
    placeWindow();
    m_model.FormShow();
    applyRows();
}

void TAisListDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TAisListDlg::placeWindow() {
    const TargetWindowHost& host = targetWindowHost();
    // Aligns the window with the right edge of the chart area: with that edge at 1000 and a width
    // of 414 it starts 586 from the main window's left. A narrower chart area gives 0.
    const int left = host.MainWindowScreenX() + std::max(0, host.ChartAreaRight() - width());
    move(left, host.MainWindowScreenY() + std::max(0, host.MainWindowHeight() - height()));
}

void TAisListDlg::GridMouseDown(int row, int column, Qt::MouseButton button) {
    const ListMouseButton b = button == Qt::LeftButton ? ListMouseButton::Left
                              : button == Qt::RightButton ? ListMouseButton::Right
                                                          : ListMouseButton::Middle;
    const int select = m_model.GridMouseDown(row, column, b);
    // The rows are brought up to date before the selection, because the row number returned refers
    // to the model's rows after the click. A result below 1 leaves the selection alone.
    applyRows();
    if (select >= 1) {
        // applyRows() has cleared the flag on its way out, so it is set again; otherwise selectRow
        // would report a cell change and call GridSelectCell.
        m_applying = true;
        Grid->selectRow(select - 1);
        m_applying = false;
    }
}

bool TAisListDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        if (watched == Grid->horizontalHeader()->viewport()) {
            GridMouseDown(0, Grid->horizontalHeader()->logicalIndexAt(p), mouse->button());
            // The header never sees the press, so it starts no drag of a column edge and the model
            // alone decides what a click on a title does.
            return true;
        }
        if (watched == Grid->viewport()) {
            const int row = Grid->rowAt(p.y());
            if (row < 0) return true;   // below the last row: nothing
            GridMouseDown(row + 1, Grid->columnAt(p.x()), mouse->button());
            // A left press goes on to the table, which then makes its own selection and reports it
            // through currentCellChanged. Other buttons stop here, so they select only what
            // GridMouseDown asks for.
            return mouse->button() != Qt::LeftButton;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TAisListDlg::applyRows() {
    m_applying = true;
    setWindowTitle(os::toQString(m_model.Caption));
    const int rows = static_cast<int>(m_model.Rows.size());
    Grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QString text = os::toQString(m_model.Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            // Items are reused from one refresh to the next. Only rows added by setRowCount have
            // none yet, and Grid owns those set here.
            if (QTableWidgetItem* item = Grid->item(r, c)) item->setText(text);
            else Grid->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    applyTitles();
    // Only the return to the top is carried over to the scroll bar; for other values of TopRow the
    // table keeps its own position.
    if (m_model.TopRow == 1) Grid->verticalScrollBar()->setValue(0);
    // An alarm can begin or end without a change of text, so the whole view is repainted to let
    // the delegate read the states again.
    Grid->viewport()->update();
    m_applying = false;
}

void TAisListDlg::applyTitles() {
    // The titles, the sort column's in the highlight colour after a rebuild.
    for (int c = 0; c < 4; ++c) {
        // A new item for each title drops the bold type and colour of the former sort column; Grid
        // deletes the item it replaces.
        auto* title = new QTableWidgetItem(kAisListTitles[static_cast<std::size_t>(c)]);
        if (c == m_model.SortColumn) {
            QFont bold = font();
            bold.setBold(true);
            title->setFont(bold);
            // The highlight colour made to read on the header's face (dark blue on the night face did not).
            const QColor face = Grid->horizontalHeader()->palette().color(QPalette::Button);
            const QColor sorted = colourOf(targetWindowHost().HighlightTextColour());
            const UiColour legible = LegibleOn(RgbColour(sorted.red(), sorted.green(), sorted.blue()), {RgbColour(face.red(), face.green(), face.blue())});
            // The sort column is bold in either case, but it has the highlight colour only while
            // ListSorted is set.
            title->setForeground(m_model.ListSorted ? QColor(RedOf(legible), GreenOf(legible), BlueOf(legible))
                                                    : palette().color(QPalette::WindowText));
        }
        Grid->setHorizontalHeaderItem(c, title);
    }
}

}  // namespace orveld
