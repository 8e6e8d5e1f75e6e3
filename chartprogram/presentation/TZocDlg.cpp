/*
 * Shows a fixed table of zone texts in a tool window and opens a note over the grid when a cell
 * that has one is pressed. Each show fits the window beside the main window's panels, fills in the
 * texts and calls FormResize, which derives column widths and then row heights from them. Mouse
 * presses arrive through the event filter on the grid's viewport. Whether PanelInfo is visible is
 * the shared state: while a note is open, the next press, Enter, Esc or Close puts the note away
 * and leaves the window open.
 */
#include "chartprogram/presentation/TZocDlg.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "chartprogram/presentation/PresentationFont.h"
#include "chartprogram/presentation/PresentationForms.h"
#include "platform/os/TextCodec.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>

#include <algorithm>

namespace orveld {

namespace {

constexpr int kDefaultRowHeight = 24;
constexpr int kBottomPanelHeight = 33;

// Row 0 and column 0 are the fixed heading and category cells: drawn on the button face on one line,
// 2 pixels in. The data cells are filled with the window colour and their text word-wrapped. The selected
// row shows the selection only in its text, drawn in the highlight colour: the highlight-text colour (white
// in most schemes) on the window colour would leave the row unreadable.
class ZocCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the whole cell itself and does not call the base class, so no selection bar or focus
    // frame appears. The painter is shared between cells, hence the save and restore around the
    // changes of font and pen.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->save();
        painter->setFont(option.font);
        if (index.row() == 0 || index.column() == 0) {
            painter->fillRect(option.rect, option.palette.color(QPalette::Button));
            painter->setPen(option.palette.color(QPalette::ButtonText));
            QString line = text;
            // A heading is drawn on one line, so a line break in its text becomes a space.
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        } else {
            painter->fillRect(option.rect, option.palette.color(QPalette::Base));
            const bool selected = option.state.testFlag(QStyle::State_Selected);
            painter->setPen(option.palette.color(selected ? QPalette::Highlight : QPalette::Text));
            painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        }
        painter->restore();
    }
};

}  // namespace

TZocDlg::TZocDlg(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("ZocDlg");
    setWindowTitle("Zones Of Confidence");
    setFont(PresentationFont(20));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setGeometry(90, 427, 708, 356);

    sgZoc = new QTableWidget(kZocRows, kZocColumns, this);
    sgZoc->setObjectName("sgZoc");
    sgZoc->setFrameShape(QFrame::NoFrame);
    sgZoc->horizontalHeader()->hide();
    sgZoc->verticalHeader()->hide();
    // Qt's own minimum section sizes would override small values. With these, FormResize can
    // narrow a column down to 0.
    sgZoc->verticalHeader()->setMinimumSectionSize(1);
    sgZoc->horizontalHeader()->setMinimumSectionSize(0);
    sgZoc->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    sgZoc->setShowGrid(true);
    sgZoc->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgZoc->setSelectionMode(QAbstractItemView::SingleSelection);
    sgZoc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgZoc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgZoc->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A row with wrapped text can be tall, and scrolling by whole rows would jump past much of it.
    sgZoc->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    sgZoc->setWordWrap(true);
    // The view does not take ownership of a delegate, so the grid is made its parent.
    sgZoc->setItemDelegate(new ZocCellDelegate(sgZoc));
    // Mouse events go to the viewport and not to the table, so the filter has to sit there.
    sgZoc->viewport()->installEventFilter(this);
    for (int r = 0; r < kZocRows; ++r)
        for (int c = 0; c < kZocColumns; ++c) {
            auto* item = new QTableWidgetItem;
            // Heading and category cells are enabled but not selectable. The test is the same as
            // in ZocCellDelegate::paint, and the two must agree.
            if (r == 0 || c == 0) item->setFlags(Qt::ItemIsEnabled);
            sgZoc->setItem(r, c, item);
        }
    // Row 0 and column 0 are fixed, so (1, 1) is the first data cell.
    sgZoc->setCurrentCell(1, 1);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName("PanelBottom");
    ButtonClose = new QPushButton("Close", PanelBottom);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    connect(ButtonClose, &QPushButton::clicked, this, &TZocDlg::ButtonCloseClick);

    PanelInfo = new QFrame(this);
    PanelInfo->setObjectName("PanelInfo");
    PanelInfo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PanelInfo->setLineWidth(1);
    PanelInfo->setGeometry(16, 35, 657, 145);
    MemoInfo = new QPlainTextEdit(PanelInfo);
    MemoInfo->setObjectName("MemoInfo");
    MemoInfo->setReadOnly(true);
    MemoInfo->setFocusPolicy(Qt::ClickFocus);
    MemoInfo->setFrameShape(QFrame::NoFrame);
    MemoInfo->setBackgroundRole(QPalette::Button);
    // The colour is copied into the note's palette and does not follow the window's later, so the
    // callback given to FollowColourScheme sets it again.
    colourNote();
    FollowColourScheme(this, [this] { colourNote(); });
    MemoInfo->setPlainText("MemoInfo");
    MemoInfo->setGeometry(1, 1, 655, 143);
    // A click on the text closes the note. The scroll bar is not part of the viewport, so a long
    // note can be scrolled with the mouse and stays open.
    MemoInfo->viewport()->installEventFilter(this);
    // A child that is hidden explicitly stays hidden when its window is shown; without this the
    // empty note would cover the grid.
    PanelInfo->hide();

    detail::registerPresentationForm(detail::PresentationFormKind::ZocDlg, this);
}

TZocDlg::~TZocDlg() = default;

void TZocDlg::colourNote() {
    QPalette p = MemoInfo->palette();
    // A text edit fills its ground with the Base colour, so that is the role to replace to make
    // the note look like the button face.
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    MemoInfo->setPalette(p);
}

TZocDlg* ZocDlg() { return static_cast<TZocDlg*>(detail::presentationForm(detail::PresentationFormKind::ZocDlg)); }

int TZocDlg::OuterWidth() const { return frameGeometry().width(); }

QString TZocDlg::CellText(int column, int row) const {
    // The arguments come as column, row, while the table wants row, column. A missing item reads
    // as empty text.
    const QTableWidgetItem* item = sgZoc->item(row, column);
    return item ? item->text() : QString();
}

int TZocDlg::MeasureWrapped(const QString& text, int width) const {
    const QFontMetrics metrics(PresentationFont(20));
    // The rectangle starts with height 0 and grows with the wrapped lines; only its width limits
    // the text. A negative width counts as 0.
    return metrics.boundingRect(QRect(0, 0, std::max(0, width), 0), Qt::TextWordWrap, text).height();
}

void TZocDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TZocDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

void TZocDlg::FormShow() {
    const PresentationHost& main = presentationHost();
    // resize() takes the size without the frame, while the room beside the main window is reckoned
    // with it. The difference is kept here for the conversion.
    const int frameExtraWidth = frameGeometry().width() - width();
    const int frameExtraHeight = frameGeometry().height() - height();
    if (main.MainWindowExists()) {
        const int top = main.MainWindowHeight() - frameGeometry().height();
        const int left = main.SideToolBarMode() ? main.ToolBar2Width() : 0;
        // What is left of the main window's width after the parts that are showing. With a width
        // of 1920, a side tool bar of 60 and a data panel of 300, it is 1560; a visible legend
        // takes off its own width too.
        int outerWidth = main.MainWindowWidth();
        if (main.SideToolBarMode()) outerWidth -= main.ToolBar2Width();
        if (main.MainPanelVisible()) outerWidth -= main.MainPanelWidth();
        if (const QWidget* legend = LegendWindow(); legend && legend->isVisible()) outerWidth -= legend->frameGeometry().width();
        // The height works out to the present one, so only the width changes. The lower limit of 1
        // covers a main window too narrow for its panels.
        resize(std::max(1, outerWidth - frameExtraWidth), std::max(1, frameGeometry().height() - frameExtraHeight));
        move(left, top);   // the frame's corner
    }
    // FormResize returns at once while this is set, so it does not measure a half-filled table.
    m_filling = true;
    for (int r = 0; r < kZocRows; ++r)
        for (int c = 0; c < kZocColumns; ++c)
            if (QTableWidgetItem* item = sgZoc->item(r, c)) item->setText(os::toQString(ZocCellText(c, r)));
    m_filling = false;
    // Row heights depend on the texts, so the layout has to run after they are in place.
    FormResize();
}

void TZocDlg::FormResize() {
    // A resize can come before the grid exists or in the middle of a fill; neither is laid out.
    if (!sgZoc || m_filling) return;
    // The bottom panel along the bottom edge, the grid filling the rest.
    PanelBottom->setGeometry(0, height() - kBottomPanelHeight, width(), kBottomPanelHeight);
    sgZoc->setGeometry(0, 0, width(), height() - kBottomPanelHeight);

    const int outer = OuterWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sgZoc);
    const auto widths = ZocColumnWidths(outer, sgZoc->width(), scrollBar);
    for (int c = 0; c < kZocColumns; ++c) sgZoc->setColumnWidth(c, std::max(0, widths[static_cast<std::size_t>(c)]));
    for (int r = 0; r < kZocRows; ++r) {
        // The tallest cell sets the row, with 4 pixels added. The start value of 20 keeps a row at
        // 24 or more: a tallest text of 18 gives 24, one of 60 gives 64.
        int h = kDefaultRowHeight - 4;
        for (int c = 0; c < kZocColumns; ++c) h = std::max(h, MeasureWrapped(CellText(c, r), widths[static_cast<std::size_t>(c)]));
        sgZoc->setRowHeight(r, h + 4);
    }
    ButtonClose->setGeometry(0, 1, outer - 8, 32);
}

void TZocDlg::sgZocMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    // With a note open, the press just closes it and does not open the note of the cell below.
    if (PanelInfo->isVisible()) {
        PanelInfo->hide();
        return;
    }
    const int row = sgZoc->rowAt(y);
    const int column = sgZoc->columnAt(x);
    // rowAt and columnAt give -1 beyond the cells, which must not reach ZocNoteAt.
    const ZocNote note = (row < 0 || column < 0) ? ZocNote::None : ZocNoteAt(column, row);
    if (note == ZocNote::None) return;
    m_note = note;
    QString text = os::toQString(ZocNoteText(note));
    MemoInfo->setPlainText(text.endsWith(QLatin1Char('\n')) ? text.left(text.size() - 1) : text);

    const QRect grid = sgZoc->geometry();
    // The wide panel is 40 pixels narrower than the grid and the memo another 2, so the text is
    // measured 8 pixels narrower than the memo. For a grid of 700 that is 650 against 658.
    const int h = MeasureWrapped(text, grid.width() - 50) + 10;
    // The panel starts 40 pixels down, so this leaves more than 10 pixels of grid below it. In a
    // grid 323 high a note of 272 still fits, and one of 273 takes the branch with the scroll bar.
    if (h < grid.height() - 50) {
        if (ZocNarrowNote(note)) PanelInfo->setGeometry(grid.left() + 210, grid.top() + 40, 150, h);
        else PanelInfo->setGeometry(grid.left() + 10, grid.top() + 40, grid.width() - 40, h);
        MemoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        MemoInfo->setGeometry(1, 1, PanelInfo->width() - 2, PanelInfo->height() - 2);
        PanelInfo->show();
        PanelInfo->raise();
        sgZoc->setFocus();
    } else {
        // A long note covers the whole grid, and the memo gets the focus so that the keys scroll
        // it.
        PanelInfo->setGeometry(grid);
        MemoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        MemoInfo->setGeometry(1, 1, PanelInfo->width() - 2, PanelInfo->height() - 2);
        PanelInfo->show();
        PanelInfo->raise();
        MemoInfo->setFocus();
    }
}

void TZocDlg::MemoInfoClick() { PanelInfo->hide(); }

void TZocDlg::ButtonCloseClick() {
    // The first press of Close puts away an open note; the next one closes the window.
    if (PanelInfo->isVisible()) {
        PanelInfo->hide();
        return;
    }
    close();
}

void TZocDlg::keyPressEvent(QKeyEvent* event) {
    // Close is both the default (Enter) and the cancel (Esc) button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ButtonCloseClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TZocDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sgZoc->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        // Read before the call, because sgZocMouseDown hides the note and the state would be lost.
        const bool noteWasOpen = PanelInfo->isVisible();
        sgZocMouseDown(mouse->button(), mouse->modifiers(), p.x(), p.y());
        // A press on a heading selects no row; a press that only closed a note selects nothing either.
        if (noteWasOpen || sgZoc->rowAt(p.y()) == 0) return true;
    }
    // The event is passed on after the note is hidden, so the memo still gets the release that
    // belongs to its press.
    if (watched == MemoInfo->viewport() && event->type() == QEvent::MouseButtonRelease) MemoInfoClick();
    return QWidget::eventFilter(watched, event);
}

}  // namespace orveld
