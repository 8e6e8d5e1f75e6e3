/*
 * Shows the waypoint grid window and turns Qt input into calls on one shared model, wpDlgModel(),
 * which holds the cell texts, the selection, the scroll position and the rules. Mouse, key and
 * wheel handlers tell the model first; WpGridView::refresh() and TWpDlg::Refresh() then bring the
 * widgets in line with it. Cells are edited in a single line edit laid over the selected cell, and
 * typed text goes to the model as it changes, so closing the editor saves nothing by itself. The
 * window hooks its callbacks into the model when built and removes them when destroyed, so the
 * model serves one window at a time.
 */
#include "chartprogram/userobjects/TWpDlg.h"

#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/userobjects/EditorWidgets.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/userobjects/WindowPlacement.h"
#include "platform/os/TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

namespace orveld {
namespace {

// The strip left of the grid holds the defaults box (kGridLeft - 4 = 102 px wide), the zone edit
// and the check boxes.
constexpr int kGridLeft = 106;
constexpr int kKeypadWidth = 190;
constexpr int kDefaultEditWidth = 40;
// The Keyboard button is 82 px wide and starts at w - 84, which leaves 2 px free on both sides of
// it in this column.
constexpr int kButtonColumn = 86;

// fromRgb() ignores the alpha byte, so a model colour with a zero top byte still paints opaque.
QColor rgb(std::uint32_t v) { return QColor::fromRgb(v); }

// openEditor() refuses the other columns, so a key typed in column 4, 5, 12 or 13 opens no editor.
bool takesTyping(int col) { return col == 2 || col == 3 || (col >= 6 && col <= 11); }

}  // namespace

// The model works with Windows virtual key codes, so Qt keys are translated here; 0 means a key
// without a code. Tab and Backtab both give 9, so the direction has to be read from the event
// itself, as WpGridView::event() does.
int VirtualKeyOf(const QKeyEvent& e) {
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    default: return 0;
    }
}

// ---- the cell editor ---------------------------------------------------------------------------------------

WpCellEditor::WpCellEditor(QWidget* parent) : QLineEdit(parent) {
    setObjectName("GridEditor");
    setFrame(false);
    // Visibility is the editing state: closeEditor(), editorChanged() and keyPressEvent() of the
    // grid all ask isVisible().
    hide();
}

// QWidget::event() would use Tab to move the focus before keyPressEvent() saw it, so the key is
// caught at this earlier stage. The direct parent is the viewport; the grid is the parent of that.
bool WpCellEditor::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Tab belongs to the grid (the window's dialog-key handler).
            QApplication::sendEvent(parentWidget()->parentWidget(), event);
            // Reporting the event as handled stops Qt from also moving the focus along the tab
            // chain.
            return true;
        }
    }
    return QLineEdit::event(event);
}

// The grid gets the key first and may use it up; only a key it declines edits the text, which is
// then passed to the model.
void WpCellEditor::keyPressEvent(QKeyEvent* event) {
    auto* grid = qobject_cast<WpGridView*>(parentWidget()->parentWidget());
    if (grid && grid->editorKey(event)) return;
    QLineEdit::keyPressEvent(event);
    if (grid) grid->editorChanged();
}

// ---- the grid ------------------------------------------------------------------------------------------------

const std::vector<QPixmap>& WpGridView::LegIcons() {
    // Built once, at the first call, which must come after the QApplication exists because QPixmap
    // needs it. The index is group * 4 + kind: a great circle (1) in the caution group (2) is icon
    // 9.
    static const std::vector<QPixmap> icons = [] {
        std::vector<QPixmap> list;
        // Groups: invalid check, danger, caution, clean; in each: rhumb line, great circle, great circle of
        // a selected route, other leg kinds.
        const QColor groups[] = {QColor(128, 64, 160), QColor(220, 0, 0), QColor(230, 140, 0), QColor(0, 150, 0)};
        for (const QColor& colour : groups) {
            for (int kind = 0; kind < 4; ++kind) {
                QPixmap p(18, 18);
                // White serves as the transparent colour: paintEvent() masks it out so that the
                // cell background shows through.
                p.fill(Qt::white);
                QPainter painter(&p);
                painter.setRenderHint(QPainter::Antialiasing);
                QPen pen(colour, 2);
                if (kind == 3) pen.setStyle(Qt::DotLine);
                painter.setPen(pen);
                if (kind == 0 || kind == 3) {
                    painter.drawLine(3, 15, 15, 3);
                } else {
                    QPainterPath arc;
                    arc.moveTo(2, 15);
                    arc.quadTo(4, 2, 16, 4);
                    if (kind == 2) painter.setBrush(colour.lighter(170));
                    painter.drawPath(arc);
                }
                painter.setPen(QPen(colour, 1));
                painter.setBrush(colour);
                painter.drawEllipse(QPointF(3, 15), 1.5, 1.5);
                list.push_back(p);
            }
        }
        return list;
    }();
    return icons;
}

WpGridView::WpGridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("Grid");
    setFocusPolicy(Qt::StrongFocus);
    // Columns do not scroll sideways, which is why cellRect() and cellAt() can count x from 0.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events would arrive only while a button is held.
    viewport()->setMouseTracking(true);
    // As a child of the viewport the editor shares its coordinates, so a cellRect() can be used
    // directly as its geometry.
    m_editor = new WpCellEditor(viewport());
    // textEdited also covers changes without a key press, such as a paste, but not setText(), so
    // loading a cell does not write it back.
    connect(m_editor, &QLineEdit::textEdited, this, [this] { editorChanged(); });
}

// Row 0 is the heading and stays at the top; row topRow stands directly below it. With topRow 5,
// row 7 lies (7 - 5 + 1) = 3 row heights down. For rows scrolled off above, the result overlaps
// the heading or is negative, so callers must skip those.
QRect WpGridView::cellRect(int col, int row) const {
    const WpDlgModel& m = wpDlgModel();
    int x = 0;
    for (int c = 0; c < col && c < kWpGridColumns; ++c) x += m.colWidths[std::size_t(c)];
    const int y = row == 0 ? 0 : (row - m.topRow + 1) * kRowHeight;
    return QRect(x, y, m.colWidths[std::size_t(std::clamp(col, 0, kWpGridColumns - 1))], kRowHeight);
}

bool WpGridView::cellAt(QPoint point, int& col, int& row) const {
    const WpDlgModel& m = wpDlgModel();
    int x = 0;
    col = -1;
    for (int c = 0; c < kWpGridColumns; ++c) {
        if (point.x() >= x && point.x() < x + m.colWidths[std::size_t(c)]) {
            col = c;
            break;
        }
        x += m.colWidths[std::size_t(c)];
    }
    const int line = point.y() / kRowHeight;
    row = line == 0 ? 0 : m.topRow + line - 1;
    return col >= 0 && row >= 0 && row < m.RowCount();
}

void WpGridView::syncScrollBar() {
    const WpDlgModel& m = wpDlgModel();
    // Setting the range or value can call scrollContentsBy(), which would take it for scrolling by
    // the user and close the editor.
    m_syncing = true;
    // One line is taken off for the heading. With 21 rows including the heading and 6 visible, the
    // largest value is 15, which shows rows 15 to 20.
    const int visibleRows = std::max(1, viewport()->height() / kRowHeight - 1);
    verticalScrollBar()->setRange(1, std::max(1, m.RowCount() - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    verticalScrollBar()->setValue(m.topRow);
    m_syncing = false;
}

// The base class is not called because the grid repaints from topRow instead of shifting pixels.
// The editor is closed since its cell has moved away from under it.
void WpGridView::scrollContentsBy(int, int) {
    if (m_syncing) return;
    wpDlgModel().topRow = verticalScrollBar()->value();
    closeEditor();
    viewport()->update();
}

void WpGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new height changes the number of visible rows, and with it the range and page step.
    syncScrollBar();
}

void WpGridView::refresh() {
    syncScrollBar();
    const WpDlgModel& m = wpDlgModel();
    // An editor whose cell is no longer the selected one is closed; otherwise it is laid over its
    // cell again, as column widths or topRow may have changed.
    if (m_editor->isVisible() && (m_editor->col != m.selCol || m_editor->row != m.selRow)) closeEditor();
    if (m_editor->isVisible()) m_editor->setGeometry(cellRect(m_editor->col, m_editor->row).adjusted(1, 1, -1, -1));
    viewport()->update();
}

void WpGridView::paintEvent(QPaintEvent*) {
    const WpDlgModel& m = wpDlgModel();
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    // The heading line is counted in, so the range reaches past a partly visible bottom row, which
    // is therefore still drawn.
    const int lastVisible = m.topRow + viewport()->height() / kRowHeight;
    const QColor fixedFace = palette().button().color();
    const QColor frame(160, 160, 160);
    for (int row = 0; row < m.RowCount(); ++row) {
        // The heading is drawn at any scroll position; rows above topRow must be skipped or they
        // would paint over it.
        if (row != 0 && (row < m.topRow || row > lastVisible)) continue;
        for (int col = 0; col < kWpGridColumns; ++col) {
            const QRect r = cellRect(col, row);
            if (r.width() <= 0) continue;
            const QString text = os::toQString(m.Cell(col, row));
            if (row == 0 || col == 0) {
                p.fillRect(r, fixedFace);
                p.setPen(palette().buttonText().color());
                p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
                p.setPen(frame);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                continue;
            }
            const WpGridCellStyle s = m.GridDrawCell(col, row);
            QColor background = palette().base().color();
            if (s.ownBackground) background = rgb(s.background);
            p.fillRect(r, background);
            if (col == 1) {
                // Column 1 never shows its text: dashes take precedence over the leg icon, and an
                // index outside the list draws nothing.
                if (s.dashes) {
                    p.setPen(s.ownText ? rgb(s.text) : palette().text().color());
                    p.drawText(r.topLeft() + QPoint(2, 2 + fontMetrics().ascent()), "---");
                } else if (s.icon >= 0 && s.icon < int(LegIcons().size())) {
                    QPixmap icon = LegIcons()[std::size_t(s.icon)];
                    icon.setMask(icon.createMaskFromColor(Qt::white));
                    p.drawPixmap(r.topLeft() + QPoint(4, 3), icon);
                }
            } else if (col != 13) {
                p.setPen(s.ownText ? rgb(s.text) : palette().text().color());
                // Only the first line of a text with several lines fits the row.
                p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text.section('\n', 0, 0));
            }
            p.setPen(frame);
            // An ordinary frame reaches one pixel outside the cell, so its left and top lines fall
            // on the last pixels of the neighbours; the exact frame stays inside.
            p.drawRect(s.exactFrame ? r.adjusted(0, 0, -1, -1) : r.adjusted(-1, -1, 0, 0));
            // hasFocus() is false while the editor has the focus, so the highlight shows only when
            // keys go to the grid itself.
            if (s.exactFrame && hasFocus()) {
                p.setPen(QPen(palette().highlight().color(), 2));
                p.drawRect(r.adjusted(1, 1, -2, -2));
            }
        }
    }
}

void WpGridView::mousePressEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    if (!cellAt(event->position().toPoint(), col, row)) return;
    // Closed before the selection changes, while the editor still belongs to the old cell.
    closeEditor();
    WpDlgModel& m = wpDlgModel();
    // The model's button numbers are 0 left, 1 right and 2 middle; further buttons count as left.
    const int button = event->button() == Qt::RightButton ? 1 : event->button() == Qt::MiddleButton ? 2 : 0;
    // Only button 0 on a data row asks for a new selection, and it does so before GridMouseDown();
    // a click on the heading goes to GridMouseDown() alone.
    if (button == 0 && row >= 1) (void)m.GridSelectCell(col, row);
    m.GridMouseDown(button, col, row);
    setFocus();
    refresh();
}

void WpGridView::mouseReleaseEvent(QMouseEvent* event) {
    int col = 0, row = 0;
    if (!cellAt(event->position().toPoint(), col, row)) return;
    const int button = event->button() == Qt::RightButton ? 1 : event->button() == Qt::MiddleButton ? 2 : 0;
    wpDlgModel().GridMouseUp(button, col, row);
    refresh();
}

void WpGridView::mouseMoveEvent(QMouseEvent* event) {
    wpDlgModel().GridMouseMove();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void WpGridView::wheelEvent(QWheelEvent* event) {
    WpDlgModel& m = wpDlgModel();
    // The wheel goes to the default edit last entered only if neither the grid nor its editor has
    // the focus.
    if (m.focusedEdit != WpDlgModel::kNoEdit && !hasFocus() && !m_editor->hasFocus()) m.FormMouseWheel(event->angleDelta().y());
    else m.GridMouseWheel(event->angleDelta().y());
    // Accepting keeps the event from reaching TWpDlg::wheelEvent(), which would handle the same
    // turn a second time.
    event->accept();
    refresh();
}

// Also runs when closeEditor() hands the focus back, so GridEnter() can be called many times while
// the window stays open.
void WpGridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    WpDlgModel& m = wpDlgModel();
    m.focusedEdit = WpDlgModel::kNoEdit;
    m.GridEnter();
    viewport()->update();
}

bool WpGridView::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            WpDlgModel& m = wpDlgModel();
            // Qt reports Shift+Tab as Backtab, but Tab with the Shift modifier is accepted as
            // well.
            m.shiftDown = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // Typed text is already in the model, so the editor can go before DialogKeyTab() acts
            // on the selection.
            closeEditor();
            m.DialogKeyTab();
            refresh();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Returns false when the selected cell takes no typing or is not a data row; the caller then
// handles the key in another way.
bool WpGridView::openEditor() {
    WpDlgModel& m = wpDlgModel();
    const int col = m.selCol, row = m.selRow;
    if (!takesTyping(col) || row < 1 || row >= m.RowCount()) return false;
    const std::string text = m.GridGetEditText(col, row);
    m_editor->col = col;
    m_editor->row = row;
    // The mask has to be set before the text, because setText() fits the text into the current
    // mask.
    m_editor->setInputMask(os::toQString(m.GridGetEditMask(col, row)));
    m_editor->setText(os::toQString(text));
    m_editor->setGeometry(cellRect(col, row).adjusted(1, 1, -1, -1));
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    // With a mask, placing the cursor drops the selection, so typing fills position by position;
    // without one, the first key replaces the whole text.
    if (!m_editor->inputMask().isEmpty()) m_editor->setCursorPosition(0);
    return true;
}

void WpGridView::closeEditor() {
    if (!m_editor->isVisible()) return;
    // Asked before hide(), because hiding takes the focus from the editor. The grid takes it only
    // if the editor had it, so focus in another control is left alone.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus) setFocus();
}

// With a mask, text() leaves out blank positions and the rest would close up, so displayText() is
// used and blanks become spaces: a field shown as "1_.5" is passed on as "1 .5", not "1.5".
void WpGridView::editorChanged() {
    if (!m_editor->isVisible()) return;
    QString text = m_editor->inputMask().isEmpty() ? m_editor->text() : m_editor->displayText();
    if (!m_editor->inputMask().isEmpty()) text.replace(QLatin1Char('_'), QLatin1Char(' '));
    wpDlgModel().GridSetEditText(m_editor->col, m_editor->row, os::fromQString(text));
}

// Returns true when the key is used up and false when the line edit should process it.
bool WpGridView::editorKey(QKeyEvent* event) {
    WpDlgModel& m = wpDlgModel();
    const int vk = VirtualKeyOf(*event);
    // Enter is held back here because it goes to GridKeyPress() as a character further down.
    if (vk != 0 && vk != 13 && m.GridKeyDown(vk)) {
        refresh();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        closeEditor();
        return true;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // The editor must be hidden first: keyPressEvent() sends keys to a visible editor, which
        // would come straight back here without end.
        closeEditor();
        keyPressEvent(event);
        return true;
    }
    const QString text = event->text();
    // Only ASCII 32 to 126, Enter and Backspace are put before GridKeyPress(). Other keys leave
    // this at 0 and go to the line edit unchecked.
    char key = 0;
    if (vk == 13) key = '\r';
    else if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 127) key = char(text[0].unicode());
    else if (event->key() == Qt::Key_Backspace) key = 8;
    if (key == 0) return false;
    switch (m.GridKeyPress(key)) {
    case WpDlgModel::KeyAction::Swallow:
        // A swallowed key never reaches the line edit; a swallowed Enter also ends the editing.
        if (key == '\r') closeEditor();
        refresh();
        return true;
    case WpDlgModel::KeyAction::Pass: return false;
    case WpDlgModel::KeyAction::PassThenEnter:
        m_editor->QLineEdit::event(event);
        editorChanged();
        (void)m.GridKeyPress('\r');
        closeEditor();
        refresh();
        return true;
    }
    return false;
}

void WpGridView::keyPressEvent(QKeyEvent* event) {
    WpDlgModel& m = wpDlgModel();
    if (m_editor->isVisible()) {
        QApplication::sendEvent(m_editor, event);
        return;
    }
    const int vk = VirtualKeyOf(*event);
    // The model may take a key before the grid's own arrow handling below sees it.
    if (vk != 0 && m.GridKeyDown(vk)) {
        refresh();
        return;
    }
    // Up and Down only set the target row here, and the selection follows after the switch; Left
    // and Right select at once and return.
    int col = m.selCol, row = m.selRow;
    switch (event->key()) {
    case Qt::Key_Up: row = std::max(1, row - 1); break;
    case Qt::Key_Down: row = std::min(m.RowCount() - 1, row + 1); break;
    case Qt::Key_Left:
        // A column refused by GridSelectCell() is stepped over: from column 6 the search tries 5,
        // then 4, and so on. The fixed column 0 is never tried.
        for (int c = col - 1; c >= 1; --c)
            if (m.GridSelectCell(c, row)) break;
        refresh();
        return;
    case Qt::Key_Right:
        // The search stops at 11, so Right never asks for columns 12 and 13.
        for (int c = col + 1; c <= 11; ++c)
            if (m.GridSelectCell(c, row)) break;
        refresh();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (void)m.GridKeyPress('\r');
        refresh();
        return;
    // Ignoring it lets the key travel up to TWpDlg::keyPressEvent().
    case Qt::Key_Escape: event->ignore(); return;
    default: {
        const QString text = event->text();
        const bool printable = text.size() == 1 && text[0].unicode() >= 32;
        // The key that opened the editor is sent on to it, otherwise the first character typed
        // would be lost.
        if ((printable || event->key() == Qt::Key_Backspace) && openEditor()) {
            QApplication::sendEvent(m_editor, event);
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    }
    if (row != m.selRow && m.GridSelectCell(col, row)) {
        // Scrolls just far enough to show the new row: with topRow 3 and 5 visible rows, going to
        // row 8 makes topRow 4, so rows 4 to 8 show.
        const int visibleRows = std::max(1, viewport()->height() / kRowHeight - 1);
        if (row < m.topRow) m.topRow = row;
        else if (row >= m.topRow + visibleRows) m.topRow = row - visibleRows + 1;
    }
    refresh();
}

void WpGridView::keyReleaseEvent(QKeyEvent* event) {
    const int vk = VirtualKeyOf(*event);
    if (vk != 0) wpDlgModel().GridKeyUp(vk);
    QAbstractScrollArea::keyReleaseEvent(event);
}

// ---- the window ------------------------------------------------------------------------------------------------

TWpDlg::TWpDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("WpDlg");
    setWindowTitle("WpDlg");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(RouteGridFont());
    resize(1202, 205);   // 239 with the frame
    WpDlgModel& m = wpDlgModel();

    gbDefault = new QGroupBox("Default", this);
    gbDefault->setObjectName("gbDefault");
    auto* defaults = new QGridLayout(gbDefault);
    // Caption, edit and its arrows side by side in the box's 102 px: the edits are as narrow as their
    // values allow, and each row as high as its pair of arrows.
    defaults->setContentsMargins(3, 2, 3, 2);
    defaults->setHorizontalSpacing(2);
    defaults->setVerticalSpacing(0);
    // Builds one edit with its arrows and ties both to the same model value. The widgets start as
    // children of the window; the layout moves the three pairs added to it into the box.
    auto makeEdit = [this](WpDlgModel::DefaultEdit which, const char* name, KeyUpEdit*& edit, UpDownArrows*& arrows) {
        edit = new KeyUpEdit(this);
        edit->setObjectName(name);
        edit->setFixedWidth(48);
        // The capture copies the pointer, so edit must already be assigned at this point.
        edit->onKeyUp = [edit, which] { wpDlgModel().DefaultEditKeyUp(which, os::fromQString(edit->text())); };
        // Records the edit entered last, which WpGridView::wheelEvent() checks; the grid clears it
        // when it gets the focus.
        edit->onEnter = [which] { wpDlgModel().focusedEdit = which; };
        edit->onWheel = [this](int delta) {
            wpDlgModel().FormMouseWheel(delta);
            Refresh();
            return true;
        };
        arrows = new UpDownArrows(this);
        arrows->onClick = [this, which](bool up) {
            wpDlgModel().UpDownClick(which, up);
            Refresh();
        };
    };
    makeEdit(WpDlgModel::kSpeed, "edSpd", edSpd, udSpd);
    makeEdit(WpDlgModel::kLane, "edIdx", edIdx, udIdx);
    makeEdit(WpDlgModel::kTurn, "edTurn", edTurn, udTurn);
    makeEdit(WpDlgModel::kZone, "edEta", edEta, udEta);
    // The zone edit stands outside the box and keeps its 48 px.
    for (KeyUpEdit* e : {edSpd, edIdx, edTurn}) e->setFixedWidth(kDefaultEditWidth);
    udSpd->setObjectName("udSpd");
    udIdx->setObjectName("udIdx");
    udTurn->setObjectName("udTurn");
    udEta->setObjectName("udEta");
    txSpd = new QLabel("Spd.", gbDefault);
    txLane = new QLabel("Lane", gbDefault);
    txTurn = new QLabel("Turn", gbDefault);
    defaults->addWidget(txSpd, 0, 0);
    defaults->addWidget(edSpd, 0, 1);
    defaults->addWidget(udSpd, 0, 2);
    defaults->addWidget(txLane, 1, 0);
    defaults->addWidget(edIdx, 1, 1);
    defaults->addWidget(udIdx, 1, 2);
    defaults->addWidget(txTurn, 2, 0);
    defaults->addWidget(edTurn, 2, 1);
    defaults->addWidget(udTurn, 2, 2);
    txZone = new QLabel("Zone", this);
    txZone->setObjectName("txZone");
    ckEditWp = new QCheckBox(" Edit wayp.", this);
    ckEditWp->setObjectName("ckEditWp");
    ckShowLanes = new QCheckBox("Lane", this);
    ckShowLanes->setObjectName("ckShowLanes");
    ckShowInfo = new QCheckBox("Info", this);
    ckShowInfo->setObjectName("ckShowInfo");
    btnKbd = new QPushButton("Keyboard", this);
    btnKbd->setObjectName("btnKbd");
    btnX = new QPushButton("X", this);
    btnX->setObjectName("btnX");
    btnX->hide();
    Grid = new WpGridView(this);
    iKeyBoard1 = new OnScreenKeyboard(OnScreenKeyboard::Layout::Numeric17, this);
    iKeyBoard1->setObjectName("iKeyBoard1");
    // The target is the grid, not the cell editor: a key arriving there opens the editor or is
    // passed to the open one.
    iKeyBoard1->setTarget(Grid);
    iKeyBoard1->hide();

    // clicked is not emitted by setChecked(), so Refresh() can set the boxes without calling back
    // into the model.
    connect(ckEditWp, &QCheckBox::clicked, this, [this](bool on) {
        wpDlgModel().ckEditWpClick(on);
        wpDlgModel().ckEditWpMouseUp();
        Refresh();
    });
    connect(ckShowLanes, &QCheckBox::clicked, this, [](bool on) { wpDlgModel().ckShowLanesClick(on); });
    connect(ckShowInfo, &QCheckBox::clicked, this, [](bool on) { wpDlgModel().ckShowInfoClick(on); });
    connect(btnKbd, &QPushButton::clicked, this, [this] { btnKbdClick(); });
    connect(btnX, &QPushButton::clicked, this, [this] { btnXClick(); });

    // Hooked up only after the controls exist, because Refresh() uses nearly all of them.
    m.changed = [this] { Refresh(); };
    m.hide = [this] { hide(); };
    m.focusGrid = [this] { Grid->setFocus(); };
    Refresh();
}

// The model outlives the window, and its callbacks hold this pointer; left in place, the next
// change would call into a destroyed object.
TWpDlg::~TWpDlg() {
    WpDlgModel& m = wpDlgModel();
    m.changed = nullptr;
    m.hide = nullptr;
    m.focusGrid = nullptr;
    m.visible = false;
}

bool TWpDlg::FillGrid(bool display) { return wpDlgModel().FillGrid(display); }
void TWpDlg::ApplyCellEdit() { wpDlgModel().ApplyCellEdit(); }
void TWpDlg::UpdateLeg(int index) { wpDlgModel().UpdateLeg(index); }
void TWpDlg::UpdateCaption() { wpDlgModel().UpdateCaption(); }
void TWpDlg::btnKbdClick() { wpDlgModel().btnKbdClick(); }
void TWpDlg::btnXClick() { wpDlgModel().btnXClick(); }

void TWpDlg::layoutControls() {
    const int w = width(), h = height();
    // The box takes the height its rows need (at least the designed 86 px); what stands below follows it.
    const int box = std::max(86, gbDefault->sizeHint().height());
    gbDefault->setGeometry(2, 0, kGridLeft - 4, box);
    // With the box at 86 px, the zone edit starts at 104 and the check boxes at 129, 148 and 167;
    // the last ends at 186, within the initial height of 205.
    txZone->setGeometry(4, box, 40, 18);
    edEta->setGeometry(4, box + 18, 48, 24);
    udEta->setGeometry(54, box + 18, 18, 24);
    ckEditWp->setGeometry(2, box + 43, kGridLeft - 2, 19);
    ckShowLanes->setGeometry(2, box + 62, kGridLeft - 2, 19);
    ckShowInfo->setGeometry(2, box + 81, kGridLeft - 2, 19);
    const WpDlgModel& m = wpDlgModel();
    // The keypad needs a screen at least 1020 px wide, whatever the model asks; an unknown screen
    // counts as wide enough.
    const bool keypad = m.keypadVisible && (screen() == nullptr || screen()->geometry().width() >= 1020);
    // The grid leaves a column at its right for the Keyboard button (over the grid it hid the right
    // columns' headings); the keypad, when shown, stands over the grid's right end and that column.
    Grid->setGeometry(kGridLeft, 0, std::max(100, w - kGridLeft - kButtonColumn), std::max(40, h - 2));
    // With the keypad shown, the button moves 28 px to the left to make room for the X button at w
    // - 28.
    btnKbd->setGeometry(w - (keypad ? 112 : 84), 0, 82, 22);
    btnKbd->raise();
    iKeyBoard1->setVisible(keypad);
    btnX->setVisible(keypad);
    if (keypad) {
        iKeyBoard1->setGeometry(w - kKeypadWidth, 24, kKeypadWidth, std::max(40, h - 26));
        iKeyBoard1->raise();
        btnX->setGeometry(w - 28, 0, 26, 22);
        btnX->raise();
    }
}

void TWpDlg::Refresh() {
    // Setting texts, sizes and visibility can lead back here through events or the model's changed
    // callback; the nested call is dropped.
    if (m_refreshing) return;
    m_refreshing = true;
    const WpDlgModel& m = wpDlgModel();
    setWindowTitle(os::toQString(m.caption));
    edSpd->setTextQuietly(os::toQString(m.edSpd));
    edIdx->setTextQuietly(os::toQString(m.edIdx));
    edTurn->setTextQuietly(os::toQString(m.edTurn));
    edEta->setTextQuietly(os::toQString(m.edEta));
    ckEditWp->setChecked(m.ckEditWp);
    ckEditWp->setEnabled(m.ckEditWpEnabled);
    ckShowLanes->setChecked(m.ckShowLanes);
    ckShowInfo->setChecked(m.ckShowInfo);
    // The layout comes first, so the grid counts its visible rows from its final height.
    layoutControls();
    Grid->refresh();
    m_refreshing = false;
}

void TWpDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WpDlgModel& m = wpDlgModel();
    // Must run before the model's width, left and top are read below.
    m.FormShow();
    // A stored width of 200 or less is not applied, and the window keeps its present one.
    if (m.width > 200) resize(m.width, height());
    moveOnScreen(*this, QPoint(m.left, m.top));
    Refresh();
    Grid->setFocus();
}

void TWpDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    Grid->closeEditor();
    // The check avoids a second FormHide() when the model has already marked itself as not
    // visible.
    if (wpDlgModel().visible) wpDlgModel().FormHide();
}

void TWpDlg::keyPressEvent(QKeyEvent* event) {
    // Keys without a code arrive as 0. What the model does not take goes to QDialog, where Escape
    // closes the window.
    if (wpDlgModel().FormKeyDown(VirtualKeyOf(*event))) return;
    QDialog::keyPressEvent(event);
}

void TWpDlg::wheelEvent(QWheelEvent* event) {
    wpDlgModel().FormMouseWheel(event->angleDelta().y());
    event->accept();
    Refresh();
}

void TWpDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int screenWidth = screen() ? screen()->geometry().width() : 1280;
    WpDlgModel& m = wpDlgModel();
    // The model keeps the width without the frame but the height with it, for example 239 for a
    // client height of 205.
    const int frameHeight = std::max(height(), frameGeometry().height());
    // Calls the model only for a real change, so applying its own stored size is not reported back
    // as a new one.
    if (m.width != width() || m.height != frameHeight) m.FormResize(width(), frameHeight, screenWidth);
    layoutControls();
}

}  // namespace orveld
