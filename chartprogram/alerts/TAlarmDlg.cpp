/*
 * Turns user events on the alert grid and the five route-walk buttons into calls on AlarmDlgModel,
 * then brings the widgets in line with the model. An event filter catches presses, wheel turns and
 * key releases, hands them to the model's handlers and calls Refresh, which copies captions, rows,
 * selection and button bar back. The cell delegate asks the model for colours at paint time. Model
 * rows count from 1 below a header row 0, while table rows count from 0, so the code shifts by one
 * where the two meet. Texts changed directly in the model show only after Refresh.
 */
#include "chartprogram/alerts/TAlarmDlg.h"

#include "chartprogram/common/AlarmDlgHost.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>

namespace orveld {

namespace {

constexpr int kColumnWidths[3] = {283, 66, 96};
constexpr int kRowHeight = 24;
constexpr int kPanelHeight = 33;
constexpr int kButtonHeight = 25;
constexpr const char* kButtonNames[5] = {"ButtonFirstLeg", "ButtonPrevLeg", "ButtonCurrentLeg", "ButtonNextLeg", "ButtonLastLeg"};
constexpr const char* kButtonHints[5] = {"Show first route leg in chart", "Show previous route leg in chart", "Show current route leg in chart",
                                         "Show next route leg in chart", "Show last route leg in chart"};

// Splits 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
QColor toQColor(std::uint32_t rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
// Latin-1 maps each byte to the character of the same code, so a degree sign stored as 0xB0 comes
// out as one character.
QString fromBytes(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }

// Each cell in the colours the model gives it: a rectangle one pixel larger than the cell outlined in gray,
// the text 2 pixels in from the corner.
class DangerCellDelegate : public QStyledItemDelegate {
public:
    explicit DangerCellDelegate(TAlarmDlg* dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The column is the logical index, so the colours follow a column that the user has
        // dragged elsewhere.
        const ColourPair pair = m_dialog->Model().CellColours(index.row() + 1, index.column());
        // The view hands its painter from cell to cell, so brush, pen and font must not carry over
        // to the next one.
        painter->save();
        painter->setBrush(toQColor(pair.Background));
        painter->setPen(QColor(Qt::gray));
        painter->drawRect(option.rect.adjusted(-1, -1, 0, 0));
        painter->setPen(toQColor(pair.Text));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }

private:
    TAlarmDlg* m_dialog;
};

}  // namespace

// The grid and all five buttons must exist before the closing calls, because layoutChildren and
// Refresh go through m_buttons without a null check.
TAlarmDlg::TAlarmDlg(AlarmDlgHost* host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_model(host),
      m_host(host),
      m_grid(new QTableWidget(this)),
      m_panel(new QWidget(this))
{
    setObjectName("AlarmDlg");
    setWindowTitle("Antigrounding alerts");
    QFont font("Haettenschweiler");
    font.setPixelSize(20);
    setFont(font);
    resize(452, kAlarmDlgHeight);

    m_grid->setObjectName("Grid");
    m_grid->setToolTip("Left: Highlight, Right: Center chart on object");
    m_grid->setColumnCount(3);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setFixedHeight(kRowHeight);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    // Captions longer than their column keep their beginning readable, like the cells below them.
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < 3; ++c) m_grid->setColumnWidth(c, kColumnWidths[c]);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate; the dialog, passed on as its parent, deletes
    // it.
    m_grid->setItemDelegate(new DangerCellDelegate(this));
    // Mouse and wheel events of the table and its header arrive at their viewports, key events at
    // the table itself, hence three filters.
    m_grid->viewport()->installEventFilter(this);
    m_grid->horizontalHeader()->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);

    m_panel->setObjectName("PanelRouteWalk");
    for (int b = 0; b < 5; ++b) {
        auto* button = new QPushButton(fromBytes(m_model.ButtonCaptions[static_cast<std::size_t>(b)]), m_panel);
        button->setObjectName(kButtonNames[b]);
        button->setStatusTip(kButtonHints[b]);
        button->setFixedHeight(kButtonHeight);
        button->setDefault(b == 2);
        button->installEventFilter(this);
        m_buttons[static_cast<std::size_t>(b)] = button;
    }
    m_panel->hide();
    SetColours(m_model.Colours);
    layoutChildren();
    Refresh();
}

// The style sheet holds colour names fixed at this moment, so a later change of the application
// palette reaches the grid only through another call.
void TAlarmDlg::SetColours(const AlarmDlgColours& colours)
{
    m_model.Colours = colours;
    // The header row in the program's button colours, so that it dims with the day, dusk and night colours.
    const QPalette app = QApplication::palette();
    m_grid->setStyleSheet(QString("QTableWidget { background-color: %1; gridline-color: gray; }"
                                  "QHeaderView::section { background-color: %2; color: %3; border: 1px solid gray; padding-left: 3px; }")
                              .arg(app.color(QPalette::Base).name(), app.color(QPalette::Button).name(), app.color(QPalette::ButtonText).name()));
    m_grid->viewport()->update();
}

TAlarmDlg::~TAlarmDlg() = default;

void TAlarmDlg::layoutChildren()
{
    // isVisibleTo is true for a panel that would show together with the dialog, so the grid height
    // is right even while the dialog itself is hidden.
    const int panel = m_panel->isVisibleTo(this) ? kPanelHeight : 0;
    m_grid->setGeometry(0, 0, width(), height() - panel);
    m_panel->setGeometry(0, height() - kPanelHeight, width(), kPanelHeight);
    // Five buttons and six gaps share the width: at 452 pixels w is (452 - 24) / 5 = 85, and the
    // buttons start at x = 4, 93, 182, 271 and 360.
    const int gap = 4, w = (width() - 6 * gap) / 5;
    // The window's face is wide for five captions side by side: the buttons take the largest size up to it at
    // which the widest caption fits its button.
    QFont face = font();
    int widest = 0;
    const auto widestCaption = [this, &face] {
        const QFontMetrics fm(face);
        int most = 0;
        for (const QPushButton* b : m_buttons) most = std::max(most, fm.horizontalAdvance(b->text()));
        return most;
    };
    const int room = w - 12;
    // Measures again after each pixel taken off and stops at 9 even if a caption is still too
    // wide. Each layout starts from the window's font, so the text can grow back when the window
    // widens.
    for (widest = widestCaption(); widest > room && face.pixelSize() > 9; widest = widestCaption()) face.setPixelSize(face.pixelSize() - 1);
    for (int b = 0; b < 5; ++b) {
        QPushButton* button = m_buttons[static_cast<std::size_t>(b)];
        button->setFont(face);
        button->setGeometry(gap + b * (w + gap), (kPanelHeight - kButtonHeight) / 2, w, kButtonHeight);
    }
}

// Captions and the panel's visibility must be set before layoutChildren, which measures the former
// and reads the latter.
void TAlarmDlg::Refresh()
{
    setWindowTitle(fromBytes(m_model.Caption));
    QStringList headers;
    for (const auto& h : m_model.Rows[0].cells) headers << fromBytes(h);
    m_grid->setHorizontalHeaderLabels(headers);
    // RowCount includes the header, so a model of 4 rows fills 3 table rows.
    const int body = m_model.RowCount() - 1;
    m_grid->setRowCount(body);
    for (int r = 0; r < body; ++r)
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            item->setText(fromBytes(m_model.Rows[static_cast<std::size_t>(r + 1)].cells[static_cast<std::size_t>(c)]));
        }
    // A new top row (a leg chosen) scrolls the grid; the selected row is always kept in sight (the wheel and the
    // keys move it).
    if (m_model.TopRow != m_shownTopRow && m_model.TopRow >= 1 && m_model.TopRow <= body)
        m_grid->scrollToItem(m_grid->item(m_model.TopRow - 1, 0), QAbstractItemView::PositionAtTop);
    // Remembered so that later refreshes with an unchanged TopRow do not pull the grid back to it.
    m_shownTopRow = m_model.TopRow;
    if (m_model.SelectedRow >= 1 && m_model.SelectedRow <= body) {
        m_grid->setCurrentCell(m_model.SelectedRow - 1, 0);
        m_grid->selectRow(m_model.SelectedRow - 1);
        m_grid->scrollToItem(m_grid->item(m_model.SelectedRow - 1, 0), QAbstractItemView::EnsureVisible);
    }
    for (int b = 0; b < 5; ++b) m_buttons[static_cast<std::size_t>(b)]->setText(fromBytes(m_model.ButtonCaptions[static_cast<std::size_t>(b)]));
    m_panel->setVisible(m_model.RouteWalkVisible);
    layoutChildren();
    m_grid->viewport()->update();
}

void TAlarmDlg::FormLoad(bool takeResults)
{
    m_model.FormLoad(takeResults);
    Refresh();
}

void TAlarmDlg::ShowObjectOfRow(int row, bool centre)
{
    m_model.ShowObjectOfRow(row, centre);
    Refresh();
}

void TAlarmDlg::SelectCurrentLegRow()
{
    m_model.SelectCurrentLegRow();
    Refresh();
}

void TAlarmDlg::ZoomToLeg(int a, int b, bool zoom, bool selectRows)
{
    m_model.ZoomToLeg(a, b, zoom, selectRows);
    Refresh();
}

void TAlarmDlg::LoadCaptions()
{
    m_model.LoadCaptions();
    // A hidden dialog skips FormShow here because showEvent runs it at the next show.
    if (isVisible()) {
        (void)m_model.FormShow();
        Refresh();
    } else {
        Refresh();
    }
}

void TAlarmDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model gets the height before FormShow, and DialogTop is read after it. FormShow stands
    // first in the condition so that it runs even without a host.
    m_model.DialogHeight = height();
    if (m_model.FormShow() && m_host && m_host->MainWindowHeight() > 0) move(x(), m_model.DialogTop);
    Refresh();
}

void TAlarmDlg::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.FormHide();
}

void TAlarmDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_model.DialogHeight = height();
    layoutChildren();
}

void TAlarmDlg::GridMouseDown(int row, Qt::MouseButton button)
{
    m_model.GridMouseDown(row, button == Qt::RightButton);
    Refresh();
}

void TAlarmDlg::GridKeyUp(int qtKey)
{
    // The table has already moved its current row on the key press, so the model takes that row
    // over before it handles the key. With no current row (-1), SelectedRow stays as it was.
    const int current = m_grid->currentRow();
    if (current >= 0) m_model.SelectedRow = current + 1;
    m_model.GridKeyUp(qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter);
    Refresh();
}

// Returning true keeps an event from the widget it was meant for. The grid's presses and wheel
// turns end here, so the model decides the selection and Refresh shows it.
bool TAlarmDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // rowAt gives -1 below the last row; the model then gets RowCount, one past its last
            // row: 4 when it holds the header and 3 rows.
            const int row = m_grid->rowAt(e->position().toPoint().y());
            GridMouseDown(row < 0 ? m_model.RowCount() : row + 1, e->button());
            return true;
        }
        case QEvent::MouseButtonDblClick:
            m_model.GridDblClick();
            Refresh();
            return true;
        case QEvent::Wheel: {
            auto* e = static_cast<QWheelEvent*>(event);
            if (e->angleDelta().y() < 0) m_model.GridMouseWheelDown();
            else if (e->angleDelta().y() > 0) m_model.GridMouseWheelUp();
            Refresh();
            return true;
        }
        default:
            break;
        }
    } else if (watched == m_grid->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Not consumed, so the header still gets the press and can start to move or resize a
        // column.
        GridMouseDown(0, static_cast<QMouseEvent*>(event)->button());
    } else if (watched == m_grid && event->type() == QEvent::KeyRelease) {
        GridKeyUp(static_cast<QKeyEvent*>(event)->key());
    } else if (event->type() == QEvent::MouseButtonPress) {
        // Handled on the press because QPushButton reports clicks of the left button only, while
        // the model also distinguishes the right one.
        const bool right = static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        for (int b = 0; b < 5; ++b) {
            if (watched != m_buttons[static_cast<std::size_t>(b)]) continue;
            switch (b) {
            case 0: m_model.ButtonFirstLegMouseDown(right); break;
            case 1: m_model.ButtonPrevLegMouseDown(right); break;
            case 2: m_model.ButtonCurrentLegMouseDown(right); break;
            case 3: m_model.ButtonNextLegMouseDown(right); break;
            default: m_model.ButtonLastLegMouseDown(right); break;
            }
            Refresh();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orveld
