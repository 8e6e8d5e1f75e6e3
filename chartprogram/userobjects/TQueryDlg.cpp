/*
 * Builds the object properties window by hand and ties it to the one shared QueryDlgModel. What
 * the user does goes to the model through signal handlers; the model answers through its `changed`
 * callback, and Refresh then copies its state into the controls. `m_refreshing` separates the two
 * directions, so that values written by Refresh are not reported back as edits. The constructor
 * sets the model's callbacks for refreshing, showing, hiding and picking a picture file, and the
 * destructor clears them. Focus events from the input controls steer both on-screen keyboards.
 */
#include "chartprogram/userobjects/TQueryDlg.h"

#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/userobjects/OnScreenKeyboard.h"
#include "chartprogram/userobjects/QueryDlgModel.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/WindowPlacement.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "platform/os/Paths.h"
#include "platform/os/TextCodec.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimeEdit>

namespace orveld {
namespace {

constexpr int kMinimumHeight = 180;

// Text for a Qt edit: CR LF pairs become the single LF that toPlainText gives back. With the CR
// left in, the comparisons in Refresh would differ each time and the text would be set again and
// again.
QString shown(const std::string& text) {
    QString q = os::toQString(text);
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return q;
}

// The way back from an edit to the model, used for the information text both when it is saved and
// when Refresh compares it.
std::string stored(const QString& text) { return WithCrLf(os::fromQString(text)); }

// The keyboard takes a quarter of the screen's width: at 1920 px its two-unit keys ("Home", "Caps") are
// narrower than their captions in the window's font. It gets the window's font, made smaller until every
// caption fits its key at the keyboard's width (worked out from the key grid: a hidden keyboard has not
// placed its keys yet).
void fitKeyCaptions(OnScreenKeyboard& keyboard, const QFont& font) {
    // Starts at 1, so an empty key list cannot lead to a division by zero below.
    int columns = 1;
    // The grid's width is the right edge of the key furthest to the right: a key at column 14 that
    // is 2 wide gives 16 columns.
    for (const OnScreenKeyboard::Key& k : keyboard.keys()) columns = std::max(columns, k.column + k.width);
    const double unit = double(keyboard.width()) / columns;
    QFont f = font;
    // A Qt font is sized either in pixels or in points, and the unused size reads as -1. The
    // search keeps to the unit the font already has.
    const bool pixels = f.pixelSize() > 0;
    // Tries sizes downwards and ends at 7 at the least, even if a caption is still too wide there.
    // A font of size 6 or less skips the loop and is used as it is.
    for (int size = pixels ? f.pixelSize() : f.pointSize(); size > 6; --size) {
        if (pixels) f.setPixelSize(size);
        else f.setPointSize(size);
        const QFontMetrics fm(f);
        bool fits = true;
        for (std::size_t i = 0; fits && i < keyboard.keys().size(); ++i) {
            const OnScreenKeyboard::Key& k = keyboard.keys()[i];
            const QPushButton* b = keyboard.button(int(i));
            if (b == nullptr) continue;
            QStyleOptionButton opt;
            opt.initFrom(b);
            // The rectangle the key will have once placed, less one pixel: with 30 pixels a
            // column, a key 2 wide gets 59.
            opt.rect = QRect(0, 0, int(k.width * unit) - 1, b->height());
            // The style's own margins and frame come off the key's width, and what is left is the
            // room for the caption.
            const int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
            fits = fm.horizontalAdvance(k.label) <= room;
        }
        if (fits) break;
    }
    // layoutControls comes here on each refresh and resize, so an unchanged font is not set again.
    if (keyboard.font() != f) keyboard.setFont(f);
}

}  // namespace

TQueryDlg::TQueryDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("QueryDlg");
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The window is still hidden, so Qt holds the resize event back until it is shown. Otherwise
    // resizeEvent would run layoutControls before the controls exist.
    resize(1100, 207);
    setMinimumHeight(kMinimumHeight);
    QueryDlgModel& m = queryDlgModel();

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    iKeyBoard1 = new OnScreenKeyboard(OnScreenKeyboard::Layout::Full61, Panel1);
    iKeyBoard1->setObjectName("iKeyBoard1");
    iKeyBoard2 = new OnScreenKeyboard(OnScreenKeyboard::Layout::Full61Norwegian, Panel1);
    iKeyBoard2->setObjectName("iKeyBoard2");
    iKeyBoard2->hide();
    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    OKBtn = new QPushButton("OK", Panel3);
    OKBtn->setObjectName("OKBtn");
    QueryBtn = new QPushButton(os::toQString(m.QueryBtnCaption), Panel3);
    QueryBtn->setObjectName("QueryBtn");
    FileBtn = new QPushButton("Picture file", Panel3);
    FileBtn->setObjectName("FileBtn");
    WpBtn = new QPushButton("Route info", Panel3);
    WpBtn->setObjectName("WpBtn");
    txName = new QLabel(os::toQString(UserText("QueryDlg", "7", "Name/id")), this);
    Text = new QLineEdit(this);
    Text->setObjectName("Text");
    Text->setToolTip(os::toQString(UserText("QueryDlg", "1", "Displayed text")));
    // setText cuts a longer model text to 29 characters as well. The model is not told of that,
    // because textEdited is sent for the user's typing and not for setText.
    Text->setMaxLength(29);
    ObjData = new QPlainTextEdit(this);
    ObjData->setObjectName("ObjData");
    ObjData->setReadOnly(true);
    ObjData->setFocusPolicy(Qt::NoFocus);
    ckWarning = new QCheckBox(os::toQString(UserText("QueryDlg", "4", "Warning before wp.")), this);
    ckWarning->setObjectName("ckWarning");
    rbMinutes = new QRadioButton(os::toQString(UserText("QueryDlg", "5", "Minutes")), this);
    rbMinutes->setObjectName("rbMinutes");
    rbNm = new QRadioButton("NM", this);
    rbNm->setObjectName("rbNm");
    seMinutes = new QSpinBox(this);
    seMinutes->setObjectName("seMinutes");
    seMinutes->setRange(0, 1440);
    seMinutes->setValue(1);
    dtTime = new QTimeEdit(this);
    dtTime->setObjectName("dtTime");
    dtTime->setDisplayFormat("HH:mm");
    ckFill = new QCheckBox("Fill", this);
    ckFill->setObjectName("ckFill");
    ObjInfo = new QPlainTextEdit(this);
    ObjInfo->setObjectName("ObjInfo");
    ObjInfo->setToolTip(os::toQString(UserText("QueryDlg", "2", "Additonal text")));
    ObjInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnRouteInfo = new QWidget(this);
    pnRouteInfo->setObjectName("pnRouteInfo");
    // The panel lies over `ObjInfo` in the same rectangle; without a filled background the text
    // below would show through.
    pnRouteInfo->setAutoFillBackground(true);
    const char* const labels[] = {"From:", "To:", "Owner:", "Tag:"};
    const char* const names[] = {"edFR", "edTO", "edOW", "edTG"};
    QLineEdit** edits[] = {&edFR, &edTO, &edOW, &edTG};
    // The index i is also the field number given to RouteInfoChange: 0 for From, 1 for To, 2 for
    // Owner, 3 for Tag. The rows are 28 pixels apart, at y = 4, 32, 60 and 88, and layoutControls
    // places the edits at the same heights.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels[i], pnRouteInfo);
        label->setGeometry(4, 4 + i * 28, 52, 24);
        *edits[i] = new QLineEdit(pnRouteInfo);
        (*edits[i])->setObjectName(names[i]);
        (*edits[i])->installEventFilter(this);
        connect(*edits[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (!m_refreshing) queryDlgModel().RouteInfoChange(i, os::fromQString(text));
        });
    }
    // With the four route edits, these are the controls whose focus eventFilter follows for the
    // keyboards. An input control added later needs the filter too, or the keyboards go on typing
    // into the one entered before.
    for (QWidget* w : {static_cast<QWidget*>(Text), static_cast<QWidget*>(ObjInfo), static_cast<QWidget*>(dtTime),
                       static_cast<QWidget*>(seMinutes)})
        w->installEventFilter(this);

    connect(OKBtn, &QPushButton::clicked, this, [] { queryDlgModel().OKBtnClick(); });
    connect(QueryBtn, &QPushButton::clicked, this, [] { queryDlgModel().QueryBtnClick(); });
    connect(FileBtn, &QPushButton::clicked, this, [] { queryDlgModel().FileBtnClick(); });
    // The click moves the focus to the button, so applyFocus puts it back on the control the model
    // names once it has handled the click.
    connect(WpBtn, &QPushButton::clicked, this, [this] {
        queryDlgModel().WpBtnClick(true);
        applyFocus();
    });
    connect(Text, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!m_refreshing) queryDlgModel().TextChange(os::fromQString(t));
    });
    // textChanged is also sent when Refresh calls setPlainText, so without the guard the model
    // would get its own text back as an edit.
    connect(ObjInfo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing) queryDlgModel().ObjInfoChange(stored(ObjInfo->toPlainText()));
    });
    // clicked is sent for user clicks and not for setChecked, which is why the check box and radio
    // handlers need no `m_refreshing` test. valueChanged and timeChanged below do follow the
    // setters and are guarded.
    connect(ckWarning, &QCheckBox::clicked, this, [](bool on) { queryDlgModel().ckWarningClick(on); });
    connect(rbMinutes, &QRadioButton::clicked, this, [] { queryDlgModel().rbMinutesClick(); });
    connect(rbNm, &QRadioButton::clicked, this, [] { queryDlgModel().rbNmClick(); });
    connect(seMinutes, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_refreshing) queryDlgModel().seMinutesChange(v);
    });
    connect(ckFill, &QCheckBox::clicked, this, [](bool on) { queryDlgModel().ckFillClick(on); });
    connect(dtTime, &QTimeEdit::timeChanged, this, [this](QTime t) {
        if (!m_refreshing) queryDlgModel().dtTimeChange(t.hour(), t.minute());
    });

    // The model outlives this window's controls and keeps these callbacks with a bare `this`, so
    // the destructor must take them away. They are set after the controls are built, because
    // Refresh touches nearly all of them.
    m.changed = [this] { Refresh(); };
    m.showWindow = [this] { show(); };
    m.hide = [this] { hide(); };
    // Waits in the file dialog until the user chooses; a cancelled dialog gives the model an empty
    // string.
    m.choosePictureFile = [this] {
        const QString folder = QString::fromStdString(os::mapPath(".\\info").string());
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), folder, "Image (*.png *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)");
        return file.isEmpty() ? std::string() : os::fromQString(file);
    };
    Refresh();
}

// Clears the callbacks so that the model cannot call into a destroyed window. The base class may
// still hide the window after this, but hideEvent of this class no longer runs then, so `visible`
// is reset here.
TQueryDlg::~TQueryDlg() {
    QueryDlgModel& m = queryDlgModel();
    m.changed = nullptr;
    m.showWindow = nullptr;
    m.hide = nullptr;
    m.choosePictureFile = nullptr;
    m.visible = false;
}

void TQueryDlg::SaveObjectInfo() { queryDlgModel().SaveObjectInfo(); }

void TQueryDlg::FormActivate() { queryDlgModel().FormActivate(true); }

// Places the controls without a Qt layout: the keyboards in a strip on the right, the buttons
// along the bottom left, and two equal columns above them. On a 1920 pixel screen the first size
// of 1100 x 207 gives a keyboard of 480, `left` 620, `column` 310 and `body` 177.
void TQueryDlg::layoutControls() {
    const QueryDlgModel& m = queryDlgModel();
    const int w = width(), h = height();
    const int screenWidth = screen() ? screen()->geometry().width() : 1280;
    int keyboardWidth = screenWidth / 4;
    // A quarter below 280 becomes 320, not 280: a 1024 pixel screen gives 256 and so 320. The next
    // line then holds the keyboard to half the window, so a narrow window can still make it
    // smaller.
    if (keyboardWidth < 280) keyboardWidth = 320;
    keyboardWidth = std::min(keyboardWidth, w / 2);
    const int buttonRow = 30;
    Panel1->setGeometry(w - keyboardWidth, 0, keyboardWidth, h);
    iKeyBoard1->setGeometry(0, 0, keyboardWidth, h);
    iKeyBoard2->setGeometry(0, 0, keyboardWidth, h);
    // Must follow the setGeometry calls, because the caption size is worked out from the
    // keyboard's new width.
    for (OnScreenKeyboard* k : {iKeyBoard1, iKeyBoard2}) fitKeyCaptions(*k, font());
    const int left = w - keyboardWidth;
    Panel3->setGeometry(0, h - buttonRow, left, buttonRow);
    const bool route = m.WpBtnVisible;
    const int parts = route ? 4 : 3;
    // Shares the row with one pixel between and beside the buttons: 620 pixels give (620 - 4) / 3
    // = 205 for three buttons and (620 - 5) / 4 = 153 for four. Below 40 a button shrinks no
    // further, and the row may then run past the panel.
    const int bw = std::max(40, (left - (parts + 1)) / parts);
    int x = 1;
    for (QPushButton* b : {OKBtn, QueryBtn, FileBtn, WpBtn}) {
        if (b == WpBtn && !route) {
            b->hide();
            continue;
        }
        b->show();
        b->setGeometry(x, 2, bw, buttonRow - 4);
        x += bw + 1;
    }
    const int column = left / 2;
    const int body = h - buttonRow;
    txName->setGeometry(4, 2, 60, 22);
    Text->setGeometry(66, 2, column - 70, 24);
    ObjData->setGeometry(4, 28, column - 8, body - 32);
    // The warning controls lie over the summary's lower part.
    ckWarning->setGeometry(8, body - 21 - 4, 150, 20);
    rbMinutes->setGeometry(160, body - 21 - 4, 80, 20);
    rbNm->setGeometry(240, body - 21 - 4, 50, 20);
    // One row above the radio buttons: with `body` 177 it covers y = 124 to 146, and they start at
    // 152.
    seMinutes->setGeometry(160, body - 37 - 16, 80, 22);
    ckFill->setGeometry(column - 80, body - 25, 70, 20);
    // Lies over the summary like the warning controls. They are created after `ObjData` with the
    // same parent, so Qt stacks them above it; the order of creation matters here.
    dtTime->setGeometry(column - 90, 60, 80, 24);
    ObjInfo->setGeometry(column, 2, left - column - 4, body - 4);
    pnRouteInfo->setGeometry(column, 2, left - column - 4, body - 4);
    for (QLineEdit* e : {edFR, edTO, edOW, edTG}) e->setGeometry(60, e->y(), left - column - 72, 24);
    edFR->move(60, 4);
    edTO->move(60, 32);
    edOW->move(60, 60);
    edTG->move(60, 88);
}

// Copies the model into the controls. A call that arrives while one is running, for instance
// through a signal and the model's `changed`, returns at once.
void TQueryDlg::Refresh() {
    if (m_refreshing) return;
    m_refreshing = true;
    const QueryDlgModel& m = queryDlgModel();
    setWindowTitle(os::toQString(m.caption));
    // Set only when different, since setText moves the cursor to the end and would disturb someone
    // typing in the middle of the name.
    if (Text->text() != shown(m.Text)) Text->setText(shown(m.Text));
    Text->setEnabled(m.TextEnabled);
    if (ObjData->toPlainText() != shown(m.ObjData)) ObjData->setPlainText(shown(m.ObjData));
    // Compared in the model's form, with its line ends. Setting equal text again would send the
    // cursor to the start and drop the undo history.
    if (stored(ObjInfo->toPlainText()) != m.ObjInfo) ObjInfo->setPlainText(shown(m.ObjInfo));
    ObjInfo->setEnabled(m.ObjInfoEnabled);
    edFR->setText(os::toQString(m.edFR));
    edTO->setText(os::toQString(m.edTO));
    edOW->setText(os::toQString(m.edOW));
    edTG->setText(os::toQString(m.edTG));
    pnRouteInfo->setVisible(m.pnRouteInfoVisible);
    WpBtn->setText(os::toQString(m.WpBtnCaption));
    ckWarning->setVisible(m.ckWarningVisible);
    ckWarning->setChecked(m.ckWarning);
    ckWarning->setEnabled(m.ckWarningEnabled);
    for (QWidget* w : {static_cast<QWidget*>(rbMinutes), static_cast<QWidget*>(rbNm), static_cast<QWidget*>(seMinutes)}) {
        w->setVisible(m.warningDetailsVisible && m.ckWarningVisible);
        w->setEnabled(m.ckWarningEnabled);
    }
    // The two radio buttons share a parent, so Qt lets one be checked at a time and ignores
    // setChecked(false) on the checked one. With one of the model's flags set, the true call
    // decides and clears the other button.
    rbMinutes->setChecked(m.rbMinutes);
    rbNm->setChecked(m.rbNm);
    seMinutes->setValue(m.seMinutes);
    ckFill->setVisible(m.ckFillVisible);
    ckFill->setChecked(m.ckFill);
    dtTime->setVisible(m.dtTimeVisible);
    // Values that make no valid time of day leave the shown time as it was, because setTime
    // ignores an invalid QTime.
    dtTime->setTime(QTime(m.dtHour, m.dtMinute));
    FileBtn->setText(os::toQString(m.FileBtnCaption));
    iKeyBoard1->setVisible(!m.norwegianKeyboard);
    iKeyBoard2->setVisible(m.norwegianKeyboard);
    // The route button's visibility changes the number of buttons in the row, so their widths are
    // worked out again.
    layoutControls();
    m_refreshing = false;
}

// An unknown or empty name leaves the focus where it is. A change of focus passes through
// eventFilter, which also points the keyboards at the new control.
void TQueryDlg::applyFocus() {
    const std::string& target = queryDlgModel().focusControl;
    if (target == "Text") Text->setFocus();
    else if (target == "ObjInfo") ObjInfo->setFocus();
    else if (target == "edFR") edFR->setFocus();
}

// Lines the window up with the main frame's left edge, its bottom on the frame's bottom or, while
// the waypoint editor is visible, on the editor's top. With a frame from 0 to 1040 and an outer
// height of 240 the top is 800; with the editor at 700 it is 460.
void TQueryDlg::place() {
    const MainFrameGeometry frame = routeEditingHost().Frame();
    const WpDlgModel& editor = wpDlgModel();
    const int outer = std::max(height(), frameGeometry().height());
    const int top = editor.visible ? editor.top - outer : frame.top + frame.height - outer;
    moveOnScreen(*this, QPoint(frame.left, top));
}

// The order matters: the model prepares its state first, and the window is placed before the
// pointer moves, because the button's screen position depends on it.
void TQueryDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QueryDlgModel& m = queryDlgModel();
    m.FormShow();
    m.FormActivate(true);
    place();
    // The pointer onto the OK button.
    const QPoint target = OKBtn->mapToGlobal(QPoint(OKBtn->width() / 2, OKBtn->height() / 2));
    routeEditingHost().MoveCursor(target.x(), target.y());
    applyFocus();
}

void TQueryDlg::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // If the model has already cleared `visible`, the hiding is not reported to it a second time.
    if (queryDlgModel().visible) queryDlgModel().FormHide();
}

void TQueryDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // ActivationChange comes on gaining and on losing activation; only the gain counts, and only
    // while the model holds the window as visible.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && queryDlgModel().visible) {
        queryDlgModel().FormActivate(true);
        applyFocus();
    }
}

void TQueryDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

bool TQueryDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // TextEnter, ObjInfoEnter, ...: the keyboards type into the control entered.
        auto* target = qobject_cast<QWidget*>(watched);
        // Both keyboards get the target, also the hidden one, so a change of keyboard goes on in
        // the same control. The event itself is passed on.
        iKeyBoard1->setTarget(target);
        iKeyBoard2->setTarget(target);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace orveld
