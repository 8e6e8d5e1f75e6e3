/*
 * Shows the manager's alerts as a three-column list and leads a press on certain alerts to another
 * view through the host. UpdateGrid takes a fresh copy of the alerts, writes the row texts from
 * it, and fits the window's height and position to the row count. The delegate and the mouse
 * handler use that same copy, with the row index as the link. Blinking changes only the phase and
 * repaints, without touching the rows. Showing and hiding the window also makes the host set its
 * alert button and lay out its panels.
 */
#include "chartprogram/alerts/TAlarmList.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/AlertInterfaces.h"

#include <QHeaderView>
#include <QApplication>
#include <QPalette>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace orveld {

namespace {

constexpr int kColumnWidths[3] = {69, 296, 91};
constexpr int kRowHeight = 24;

QColor ToQColor(std::uint32_t rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Draws every cell of an alert row in the alert's colours: a solid rectangle one pixel larger than
// the cell, outlined in gray, and the text 2 pixels in from the corner.
class AlertCellDelegate : public QStyledItemDelegate {
public:
    explicit AlertCellDelegate(TAlarmList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& alerts = m_list->AlertCopy();
        const int row = index.row();
        const QRect cell = option.rect;
        painter->save();
        // An empty list still has one table row, and after RefillAlertCopy the copy can be shorter
        // than the table. Such rows get the panel colour instead of an index past the copy's end.
        if (row < 0 || row >= static_cast<int>(alerts.size())) {
            painter->fillRect(cell, ToQColor(m_list->Colours().PanelBackground));
            painter->restore();
            return;
        }
        const ColourPair pair =
            AlarmListColourPair(m_list->Colours(), AlarmListColourFor(alerts[row]), m_list->BlinkPhase());
        painter->setBrush(ToQColor(pair.Background));
        painter->setPen(QColor(Qt::gray));
        painter->drawRect(cell.adjusted(-1, -1, 0, 0));
        painter->setPen(ToQColor(pair.Text));
        painter->setFont(option.font);
        painter->drawText(cell.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }

private:
    TAlarmList* m_list;
};

}  // namespace

// Manager and host may be null: without a manager the list stays empty, and without a host its
// calls are skipped. The rows are first filled when the window is shown.
TAlarmList::TAlarmList(AlarmManager* manager, AlertWindowHost* host, int timeZoneTenMinutes, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_manager(manager),
      m_host(host),
      m_timeZone(timeZoneTenMinutes),
      m_grid(new QTableWidget(this)) {
    setObjectName("AlarmList");
    setWindowTitle("Alert list");
    QFont font("Haettenschweiler");
    font.setPixelSize(20);
    setFont(font);
    resize(452, 212);

    m_grid->setObjectName("Grid");
    m_grid->setGeometry(0, 0, 452, 212);
    m_grid->setColumnCount(3);
    m_grid->setRowCount(1);
    m_grid->setHorizontalHeaderLabels({"Time", "Alert", "Status"});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->horizontalHeader()->setFixedHeight(kRowHeight);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int c = 0; c < 3; ++c) m_grid->setColumnWidth(c, kColumnWidths[c]);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setShowGrid(true);
    m_grid->setItemDelegate(new AlertCellDelegate(this));
    m_grid->viewport()->installEventFilter(this);
    SetColours(m_colours);
}

TAlarmList::~TAlarmList() = default;

// UpdateGrid calls this with m_colours itself to renew the header colours from the application
// palette, which the style sheet holds as fixed names.
void TAlarmList::SetColours(const AlarmListColours& colours) {
    m_colours = colours;
    const QColor panel = ToQColor(colours.PanelBackground);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel);
    setPalette(pal);
    // The heading takes the program's button colours, so that it dims with the day, dusk and night colours.
    const QPalette app = QApplication::palette();
    m_grid->setStyleSheet(QString("QTableWidget { background-color: %1; gridline-color: gray; color: white; }"
                                  "QHeaderView::section { background-color: %2; color: %3; "
                                  "border: 1px solid gray; padding-left: 3px; }")
                              .arg(panel.name(), app.color(QPalette::Button).name(), app.color(QPalette::ButtonText).name()));
    m_grid->viewport()->update();
}

void TAlarmList::SetBlinkPhase(int phase) {
    m_phase = phase == 1 ? 1 : 0;
    m_grid->viewport()->update();
}

// Renews the copy alone: colours follow it at the next paint, while texts, row count and window
// height wait for UpdateGrid.
void TAlarmList::RefillAlertCopy() {
    m_alerts.clear();
    if (m_manager) m_manager->CopyAlerts(&m_alerts);
}

void TAlarmList::UpdateGrid() {
    m_alerts.clear();
    if (m_manager) m_manager->CopyAlerts(&m_alerts);
    const int n = static_cast<int>(m_alerts.size());
    const int bodyRows = std::max(1, n);   // the grid's row count is this plus its header row
    // Read before the row count changes. With row 4 selected and two alerts left, bodyRows is 2
    // and the selection moves to row 1.
    const int selected = m_grid->currentRow();
    m_grid->setRowCount(bodyRows);
    if (selected >= bodyRows) m_grid->selectRow(bodyRows - 1);
    for (int r = 0; r < bodyRows; ++r) {
        AlarmListRow row;
        if (r < n) row = MakeAlarmListRow(m_alerts[r], m_timeZone);
        const std::string texts[3] = {row.Time, row.Text, row.Status};
        for (int c = 0; c < 3; ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            item->setText(QString::fromLatin1(texts[c].data(), static_cast<int>(texts[c].size())));
        }
    }
    SetColours(m_colours);
    const int gridRows = bodyRows + 1;
    const int h = AlarmListWindowHeight(gridRows);
    resize(width(), h);
    m_grid->setGeometry(0, 0, width(), h);
    // Keeps the bottom edge level with the main window's height: with 1000 and a list 212 high the
    // top goes to 788, so a taller list extends upwards.
    if (m_host && m_host->MainWindowHeight() > 0) move(x(), m_host->MainWindowHeight() - h);
    m_phase = 0;
}

void TAlarmList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TAlarmList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormHide();
}

void TAlarmList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_grid->setGeometry(rect());   // the grid fills the window, anchored on all sides
}

void TAlarmList::FormShow() {
    // The alarm dialog makes way for the list; the inspector is hidden here only if that dialog
    // was visible.
    if (m_host && m_host->AlarmDialogVisible()) {
        m_host->HideAlarmDialog();
        if (m_host->InspectorVisible()) m_host->HideInspector();
    }
    if (m_host) m_host->SetAlertButtonDown(true);
    m_grid->setHorizontalHeaderLabels({"Time", "Alert", "Status"});
    UpdateGrid();
    // The layout comes last, when the list has its new height and the inspector has been given its
    // own.
    if (m_host) {
        m_host->SetInspectorHeight(212);
        m_host->LayoutPanels();
    }
}

// Unlike FormShow, this hides a visible inspector whatever the state of the alarm dialog.
void TAlarmList::FormHide() {
    if (!m_host) return;
    if (m_host->InspectorVisible()) m_host->HideInspector();
    m_host->SetAlertButtonDown(false);
    m_host->LayoutPanels();
}

bool TAlarmList::eventFilter(QObject* watched, QEvent* event) {
    // The press is passed on, so the table still selects the row itself; UpdateGrid reads that
    // current row later.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress)
        GridMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
    return QWidget::eventFilter(watched, event);
}

void TAlarmList::GridMouseDown(const QPoint& viewportPos) {
    // Reported before the row is checked, so a press on empty space counts as activity too.
    if (m_host) m_host->ReportOperatorActivity(0);
    const int row = m_grid->rowAt(viewportPos.y());
    // rowAt gives -1 below the last row, and the size test turns away the single row of an empty
    // list.
    if (row < 0 || row >= static_cast<int>(m_alerts.size()) || !m_host) return;
    const TAlarm& a = m_alerts[row];
    // An alert with an id in neither group does nothing beyond the activity report.
    if (a.AlertId == 257 || a.AlertId == 538 || a.AlertId == 1034) {
        m_host->ShowAlarmDialogLookAhead();
    } else if (a.AlertId == 524 || a.AlertId == 1033) {
        m_host->ShowInspectorForAlert(a);
    }
}

}  // namespace orveld
