/*
 * Shows the shared EtaListModel as a speed panel above a hand-painted two-column grid, and turns
 * mouse, key, scroll, show, hide and resize events into calls on that model. Rows, selection,
 * scroll position and window geometry live in the model; the widgets read them again at each
 * refresh or paint. The dialog's constructor installs the model's changed callback, so a change in
 * the model runs TEtaList::Refresh, which ends in EtaGridView::refresh for the scroll range and
 * the repaint. The destructor must take that callback away again, since it captures the dialog.
 */
#include "chartprogram/userobjects/TEtaList.h"

#include "chartprogram/userobjects/EditorWidgets.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/userobjects/EtaListModel.h"
#include "chartprogram/userobjects/WindowPlacement.h"
#include "platform/os/TextCodec.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orveld {
namespace {

QColor rgb(std::uint32_t v) { return QColor::fromRgb(v); }

}  // namespace

EtaGridView::EtaGridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("EtaGrid");
    // Without a focus policy a click would not give the grid the keyboard, and keyPressEvent would
    // get no arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool EtaGridView::cellAt(QPoint point, int& row, int& col) const {
    const EtaListModel& m = etaListModel();
    const int line = point.y() / kRowHeight;
    row = line == 0 ? 0 : m.topRow + line - 1;
    col = point.x() < m.colWidth[0] ? 0 : 1;
    return row >= 0 && row <= int(m.rows.size());
}

void EtaGridView::refresh() {
    const EtaListModel& m = etaListModel();
    // Changing the range or value of the bar calls scrollContentsBy, which writes topRow. The flag
    // blocks that, so that setValue below still reads the model's topRow and not a value clamped
    // halfway.
    m_syncing = true;
    // One line goes to the header. A viewport of 240 pixels has 10 lines, so 9 rows are visible;
    // with 20 rows the range is 1 to 12, and topRow 12 shows rows 12 to 20. An empty list gives
    // the range 1 to 1.
    const int visibleRows = std::max(1, viewport()->height() / kRowHeight - 1);
    verticalScrollBar()->setRange(1, std::max(1, int(m.rows.size()) - visibleRows + 1));
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setValue(m.topRow);
    m_syncing = false;
    viewport()->update();
}

void EtaGridView::scrollContentsBy(int, int) {
    if (m_syncing) return;
    // The bar counts in rows, not pixels, so its value is the new top row and the pixel deltas are
    // not needed.
    etaListModel().topRow = verticalScrollBar()->value();
    viewport()->update();
}

void EtaGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void EtaGridView::paintEvent(QPaintEvent*) {
    const EtaListModel& m = etaListModel();
    const RouteEditingColours colours = routeEditingHost().Colours();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), rgb(colours.window));
    const int rows = int(m.rows.size());
    // Reaches past the last full row, so that a row cut off by the lower edge is drawn too.
    const int lastVisible = m.topRow + viewport()->height() / kRowHeight;
    for (int row = 0; row <= rows; ++row) {
        if (row != 0 && (row < m.topRow || row > lastVisible)) continue;
        const int y = row == 0 ? 0 : (row - m.topRow + 1) * kRowHeight;
        int x = 0;
        for (int col = 0; col < 2; ++col) {
            // The second column takes whatever width the first leaves, so the grid needs no
            // horizontal scrolling.
            const int w = col == 0 ? m.colWidth[0] : viewport()->width() - m.colWidth[0];
            const QRect r(x, y, w, kRowHeight);
            x += w;
            QColor background = rgb(colours.window), text = rgb(colours.windowText);
            QString value;
            int align = Qt::AlignVCenter;
            if (row == 0) {
                background = rgb(colours.buttonFace);
                text = rgb(colours.buttonText);
                value = os::toQString(m.header[col]);
                align |= Qt::AlignHCenter;
            } else {
                const EtaListRow& data = m.rows[std::size_t(row - 1)];
                if (data.rangeEnd) {
                    background = rgb(colours.highlightPanel);
                    text = rgb(colours.highlightText);
                }
                // Tested after the range end, so a row that is both is painted in the selection
                // colours.
                if (row == m.selectedRow) {
                    background = rgb(colours.selection);
                    text = rgb(colours.selectionText);
                }
                value = os::toQString(col == 0 ? data.col0 : data.col1);
                align |= col == 0 ? Qt::AlignLeft : Qt::AlignRight;
            }
            p.fillRect(r, background);
            p.setPen(text);
            p.drawText(r.adjusted(4, 0, -4, 0), align | Qt::TextSingleLine, value);
            p.setPen(QColor(190, 190, 190));
            // An outline is drawn one pixel beyond the rectangle's width and height; the
            // adjustment keeps it inside the cell.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

void EtaGridView::mousePressEvent(QMouseEvent* event) {
    int row = 0, col = 0;
    if (!cellAt(event->position().toPoint(), row, col)) return;
    EtaListModel& m = etaListModel();
    const bool right = event->button() == Qt::RightButton;
    // The model hears of both kinds of click, on the header too; only a left click on a waypoint
    // row goes on to select it.
    m.EtaGridMouseDown(row, col, right);
    if (!right && row >= 1) m.EtaGridSelectCell(row);
    refresh();
}

void EtaGridView::keyPressEvent(QKeyEvent* event) {
    EtaListModel& m = etaListModel();
    int row = m.selectedRow;
    if (event->key() == Qt::Key_Up) --row;
    else if (event->key() == Qt::Key_Down) ++row;
    else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // No limit is applied here: Up on row 1 passes 0 to the model.
    m.EtaGridSelectCell(row);
    refresh();
}

TEtaList::TEtaList(QWidget* parent) : QDialog(parent) {
    setObjectName("EtaList");
    setWindowTitle("WP ETAs");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(RouteGridFont());
    PanelEtaType = new QLabel("planned speed", this);
    PanelEtaType->setObjectName("PanelEtaType");
    PanelEtaType->setFixedHeight(25);
    PanelEtaType->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the Window colour that colourPanel puts in its
    // palette.
    PanelEtaType->setAutoFillBackground(true);
    EtaGrid = new EtaGridView(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(PanelEtaType);
    box->addWidget(EtaGrid);
    EtaListModel& m = etaListModel();
    resize(m.width, m.height);
    // The model has one callback, so a second dialog would take the updates away from the first.
    m.changed = [this] { Refresh(); };
    FollowColourScheme(this, [this] { colourPanel(); });
}

TEtaList::~TEtaList() {
    EtaListModel& m = etaListModel();
    m.changed = nullptr;
    m.visible = false;
}

void TEtaList::Update() { etaListModel().Update(); }

void TEtaList::Refresh() {
    const EtaListModel& m = etaListModel();
    setWindowTitle(os::toQString(m.caption));
    PanelEtaType->setText(os::toQString(m.panelText));
    colourPanel();
    if (isVisible()) {
        // A resize comes back through resizeEvent into the model's FormResize, so it is asked for
        // only when the size really differs.
        if (height() != m.height || width() != m.width) resize(m.width, m.height);
        moveOnScreen(*this, QPoint(m.left, m.top));
    }
    EtaGrid->refresh();
}

void TEtaList::colourPanel() {
    const bool highlighted = etaListModel().panelHighlighted;
    const RouteEditingColours colours = routeEditingHost().Colours();
    QPalette pal = PanelEtaType->palette();
    pal.setColor(QPalette::Window, rgb(highlighted ? colours.highlightPanel : colours.buttonFace));
    pal.setColor(QPalette::WindowText, rgb(highlighted ? colours.highlightText : colours.windowText));
    PanelEtaType->setPalette(pal);
}

void TEtaList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow comes before Refresh, so that the window takes the caption, place and size the
    // model holds after it.
    etaListModel().FormShow();
    Refresh();
}

void TEtaList::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A hide that arrives after the model has cleared its visible flag does not run FormHide
    // again.
    if (etaListModel().visible) etaListModel().FormHide();
}

void TEtaList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    EtaListModel& m = etaListModel();
    // The viewport width leaves out the scroll bar. Both metrics must be set before FormResize,
    // which otherwise would find those of the previous size.
    m.metrics.gridWidth = EtaGrid->viewport()->width();
    m.metrics.rowHeight = EtaGridView::kRowHeight - 1;
    m.FormResize();
    EtaGrid->refresh();
}

}  // namespace orveld
