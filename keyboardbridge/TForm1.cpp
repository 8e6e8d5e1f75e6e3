/*
 * Builds the bridge window's controls in code, passes clicks, keys and timer ticks on to
 * KeyboardBridge, and puts what the bridge reports back into labels, colours, tool tips and the
 * log box. The constructor sets the order: bridge, controls, tray component, timers, then
 * FormCreate, whose result decides whether the two periodic timers start. The debug view is
 * switched in two steps: a key press sets m_debugViewRequest and Timer2Timer acts on it. Hiding
 * goes through the tray host's minimise call, and a left click on the tray icon brings the window
 * back.
 */
#include "keyboardbridge/TForm1.h"

#include "keyboardbridge/QtTrayHost.h"
#include "keyboardbridge/Systray.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"

#include <cstdio>

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace orveld::lumvar {

namespace {

const QColor kPortColour(255, 221, 170);
const QColor kNoPortColour(255, 128, 128);
// The debug rows start at y 82, just below a window of this height. With kDebugViewHeight added
// the window is 80 + 175 = 255 high, enough for the last row, which ends at 248.
constexpr int kShortHeight = 80;
constexpr int kWidth = 420;
constexpr const char* kTrayHint = "Furuno Keyboard Interface";

// The log holds the frames as sent, STX and ETX included: shown by name, other control bytes in
// caret notation.
QString displayText(const std::string& line) {
    // A line feed (10) becomes ^J, because 10 + 64 is 'J'. So each log line stays one line on
    // screen, which logLineAdded relies on when it drops lines by count.
    std::string out;
    for (const char c : line) {
        switch (c) {
        case '\x02': out += "<STX>"; break;
        case '\x03': out += "<ETX>"; break;
        case '\x1c': out += "<FS>"; break;
        default:
            // char may be signed: without the cast, bytes from 0x80 up would be negative and be
            // taken for control bytes.
            if (static_cast<unsigned char>(c) < 0x20) {
                out += '^';
                out += static_cast<char>(c + '@');
            } else {
                out += c;
            }
        }
    }
    return os::toQString(out);
}

}  // namespace

QIcon LumvarIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(255, 221, 170));
    p.drawRoundedRect(QRectF(1.5, 8.5, 29, 19), 3, 3);
    p.setBrush(QColor(60, 60, 60));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) p.drawRect(QRectF(4 + col * 4, 11 + row * 5, 2.5, 2.5));
    p.drawRect(QRectF(4, 21, 17, 3));
    p.setBrush(QColor(200, 60, 40));
    p.drawEllipse(QPointF(25.5, 17.5), 3.5, 3.5);
    p.end();
    return QIcon(pixmap);
}

TForm1::TForm1(BridgeParts parts, TrayHost* trayHost, std::string firstParameter, QWidget* parent)
    : QWidget(parent), m_firstParameter(std::move(firstParameter)) {
    // parts is a copy, so the caller's view field is untouched. The view must be in place before
    // the bridge is made from parts, but the controls are still null here: no report may arrive
    // until buildControls has run.
    parts.view = this;
    m_bridge = std::make_unique<KeyboardBridge>(parts);
    setObjectName("TForm1");
    setWindowTitle(kWindowCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    if (QApplication::windowIcon().isNull()) setWindowIcon(LumvarIcon());
    // The bridge's window is seldom the active one: the reason of a light red window shows on hover anyway.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    buildControls();

    // m_trayHost only points at the host in use. m_ownTrayHost is filled just when the caller gave
    // none; a host passed in must outlive the window, because Systray1 works over a reference to
    // it.
    if (trayHost == nullptr) {
        m_ownTrayHost = std::make_unique<QtTrayHost>(this);
        trayHost = m_ownTrayHost.get();
    }
    m_trayHost = trayHost;
    Systray1 = std::make_unique<TSystray>(*trayHost);
    Systray1->SetHint(kTrayHint);
    Systray1->OnLeftClick = [this] { Systray1LeftClick(); };

    // The timers are children of the window and are deleted with it. Creating them starts nothing:
    // Timer1 and Timer2 wait for FormCreate's result, Timer3 for FormShow.
    Timer1 = new QTimer(this);
    Timer1->setInterval(25);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer3 = new QTimer(this);
    Timer3->setInterval(100);
    connect(Timer3, &QTimer::timeout, this, &TForm1::Timer3Timer);

    // FormCreate: the short form, then the bridge's start-up.
    m_debugViewRequest = false;
    m_debugViewShown = false;
    setDebugControlsVisible(false);
    setFixedSize(kWidth, kShortHeight);
    // Runs after the controls, tray component and timers exist, so a report made from inside it
    // finds its labels. On false, Timer1 and Timer2 are not started and the bridge gets no ticks.
    m_created = m_bridge->FormCreate();
    btnRegStart->setText(QString::fromLatin1(m_bridge->RegStartCaption().c_str()));
    if (m_created) {
        Timer1->start();
        Timer2->start();
    }
    // The filter sits on the application because a key press goes to the focused control; the
    // window itself would see only the keys that control ignores.
    qApp->installEventFilter(this);
}

TForm1::~TForm1() {
    // qApp is null once the application object is gone.
    if (qApp) qApp->removeEventFilter(this);
    // Systray1 is declared before m_ownTrayHost, so the automatic reverse order would destroy the
    // host first and leave the tray component with a dangling reference.
    Systray1.reset();
}

// Places the controls at fixed positions and names each object after its member. The window is
// their parent and deletes them, so the raw pointers are never deleted by hand. Rows at y 10 and
// 44 belong to the short form, those from y 82 down to the debug view.
void TForm1::buildControls() {
    auto label = [this](const char* name, const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    auto button = [this](const char* name, const char* text, int x, int y, int w, void (TForm1::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(name);
        b->setGeometry(x, y, w, 26);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    Label1 = label("Label1", "Furuno keyboard on serial port: ", 10, 12, 200);
    edtPNum = new QLineEdit(QStringLiteral("4"), this);
    edtPNum->setObjectName("edtPNum");
    edtPNum->setGeometry(210, 10, 50, 24);
    lblStat = label("lblStat", "(0)", 270, 12, 40);
    btnHide = button("btnHide", "&Hide", 10, 44, 90, &TForm1::btnHideClick);
    btnClose = button("btnClose", "E&xit", 110, 44, 90, &TForm1::btnCloseClick);
    btnOpen = button("btnOpen", "Open", 210, 44, 90, &TForm1::btnOpenClick);
    btnRegStart = button("btnRegStart", "&Reg LUMVAR", 310, 44, 100, &TForm1::btnRegStartClick);

    lblMouse = label("lblMouse", "Mouseposition", 10, 82, 100);
    lblMPos = label("lblMPos", "X,Y", 110, 82, 90);
    lblCV = label("lblCV", "Cmd, Value: ", 210, 82, 90);
    lblCmdVal = label("lblCmdVal", "cmd,val", 300, 82, 110);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setGeometry(10, 104, 400, 112);

    Button1 = button("Button1", "BeepON", 10, 222, 56, &TForm1::Button1Click);
    Button2 = button("Button2", "BeepOff", 68, 222, 56, &TForm1::Button2Click);
    btnEcho = button("btnEcho", "F-KB?", 126, 222, 48, &TForm1::btnEchoClick);
    btnAlr = button("btnAlr", "AL", 176, 222, 30, &TForm1::btnAlrClick);
    btmWrn = button("btmWrn", "W", 208, 222, 30, &TForm1::btmWrnClick);
    Button3 = button("Button3", "Send", 240, 222, 50, &TForm1::Button3Click);
    edtSend = new QLineEdit(QStringLiteral("A06,01"), this);
    edtSend->setObjectName("edtSend");
    edtSend->setGeometry(292, 223, 118, 24);

    setAutoFillBackground(true);
    setBackground(kPortColour);
}

void TForm1::setDebugControlsVisible(bool visible) {
    // The list names its element type because the controls are of different classes. The row of
    // test buttons and edtSend are not in it: the window's height alone takes them out of view.
    // The port number can be edited only while the debug view is shown, as is the Open button that
    // uses it.
    for (QWidget* w : std::initializer_list<QWidget*>{lblMouse, lblMPos, lblCV, lblCmdVal, btnOpen, btnRegStart, Memo1})
        w->setVisible(visible);
    edtPNum->setEnabled(visible);
    edtPNum->setReadOnly(!visible);
}

void TForm1::setBackground(const QColor& colour) {
    // The palette is the only place the colour is kept; backgroundColour reads it back from there.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
}

QColor TForm1::backgroundColour() const { return palette().color(QPalette::Window); }

// ---- handlers -----------------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the window reappears, for example after a restore; the flag
    // keeps "/S" from hiding it a second time.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TForm1::FormShow() {
    // The comparison ignores case, so "/s" works too. The hiding is left to Timer3 so that the
    // current show event finishes first.
    if (QString::fromLocal8Bit(m_firstParameter.c_str()).toUpper() == QLatin1String("/S")) Timer3->start();
}

void TForm1::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    FormPaint();
}

// Every repaint switches the debug log on, whether or not the debug view is shown.
void TForm1::FormPaint() { m_bridge->setDebugLog(true); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: the window sees every key of its controls first.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // A key press that a control ignores travels on to its parents and passes this filter
        // again. Accepting only the focus widget handles each press once; when nothing has the
        // focus, the window itself stands in.
        if (widget != nullptr && widget->window() == this && (widget == focus || (focus == nullptr && widget == this))) {
            const auto* key = static_cast<QKeyEvent*>(event);
            FormKeyDown(key->key(), key->modifiers());
        }
    }
    // The base class returns false, so the key still reaches its control after the preview.
    return QWidget::eventFilter(watched, event);
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool ctrlShift = (modifiers & Qt::ControlModifier) && (modifiers & Qt::ShiftModifier);
    // Assigned, not only set: another key pressed before the next Timer2 tick withdraws the
    // request. Further modifiers, such as Alt, do not prevent a match.
    m_debugViewRequest = key == Qt::Key_F && ctrlShift;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The bridge is told of the closing but has no say in it: the event is accepted in any case.
    FormCloseQuery();
    event->accept();
}

void TForm1::FormCloseQuery() { m_bridge->FormCloseQuery(); }

void TForm1::Timer1Timer() {
    // Never re-entered, and the next tick comes a full interval after a slow one.
    Timer1->stop();
    m_bridge->Timer1Timer();
    Timer1->start();
}

void TForm1::Timer2Timer() {
    Timer2->stop();
    m_bridge->Timer2Timer();
    Timer2->start();
    if (!m_debugViewRequest) return;
    m_debugViewRequest = false;
    m_debugViewShown = !m_debugViewShown;
    setDebugControlsVisible(m_debugViewShown);
    // The change is relative to the current height, 80 to 255 and back to 80, so growing and
    // shrinking must strictly alternate. Flipping m_debugViewShown once per request ensures that.
    setFixedSize(kWidth, height() + (m_debugViewShown ? kDebugViewHeight : -kDebugViewHeight));
}

void TForm1::Timer3Timer() {
    // Stopping first makes the timer fire once only.
    Timer3->stop();
    hideToTray(false);
}

void TForm1::btnOpenClick() {
    const QString text = edtPNum->text();
    // The bridge judges the text; false means it was not an integer, and the box then quotes the
    // text as typed.
    if (!m_bridge->btnOpenClick(text.toStdString()))
        os::showMessageBox("'" + os::fromQString(text) + "' is not a valid integer value", kWindowCaption,
                           os::MessageIcon::Error);
}

void TForm1::btnHideClick() { hideToTray(true); }

void TForm1::hideToTray(bool askedByClick) {
    m_bridge->setDebugLog(true);
    if (!m_trayHost->trayAvailable()) {
        // Without a notification area the window is only minimised, which a desktop without a task bar
        // does not show at all: say why it did not go.
        const char* reason = "No notification area on this desktop: Lumvar cannot hide there and is only minimised.";
        AddLogLine(reason);
        std::fprintf(stderr, "Lumvar: %s\n", reason);
        btnHide->setToolTip(QString::fromLatin1(reason));
        if (askedByClick) os::showMessageBox(reason, kWindowCaption, os::MessageIcon::Information);
    }
    // Reached with and without a notification area; only the explanation above depends on it.
    m_trayHost->minimizeApplication();   // the tray component takes it from there
}

void TForm1::btnCloseClick() {
    // The bridge hears of the exit twice, in this order: here, then through close(), closeEvent
    // and FormCloseQuery.
    m_bridge->btnCloseClick();
    close();
}

void TForm1::btnRegStartClick() {
    // The bridge returns the caption for the state after the click, so the button needs no state
    // of its own.
    btnRegStart->setText(QString::fromLatin1(m_bridge->btnRegStartClick().c_str()));
}

void TForm1::btnEchoClick() { m_bridge->btnEchoClick(); }
void TForm1::btnAlrClick() { m_bridge->btnAlrClick(); }
void TForm1::btmWrnClick() { m_bridge->btmWrnClick(); }
void TForm1::Button1Click() { m_bridge->Button1Click(); }
void TForm1::Button2Click() { m_bridge->Button2Click(); }
// The only test button that passes data: the field's text goes to the bridge unchecked.
void TForm1::Button3Click() { m_bridge->Button3Click(os::fromQString(edtSend->text())); }

void TForm1::Systray1LeftClick() {
    Systray1->RestoreApplication();
    // The log stays off only until the next repaint, as FormPaint switches it on again.
    m_bridge->setDebugLog(false);
}

// ---- what the bridge shows ----------------------------------------------------------------------

void TForm1::showStatus(int status) { lblStat->setText(QStringLiteral("(%1)").arg(status)); }
void TForm1::showPortNumber(int port) { edtPNum->setText(QString::number(port)); }
void TForm1::showPortState(bool usable) { setBackground(usable ? kPortColour : kNoPortColour); }
void TForm1::showPortProblem(const std::string& text) {
    // The short window has no room for a sentence: the reason is the tip of the window and its port field.
    const QString tip = os::toQString(text);
    // An empty text removes the tips.
    for (QWidget* w : std::initializer_list<QWidget*>{this, Label1, edtPNum, lblStat}) w->setToolTip(tip);
}
void TForm1::showCmdVal(int cmd, int val) { lblCmdVal->setText(QStringLiteral("%1/%2").arg(cmd).arg(val)); }
void TForm1::showMousePos(int x, int y) { lblMPos->setText(QStringLiteral("%1/%2").arg(x).arg(y)); }

void TForm1::logLineAdded(const std::string& line, int removedFromFront) {
    if (removedFromFront > 0) {
        // Old lines go before the new one is added, keeping the box in step with the bridge's log.
        // With removedFromFront = 2 the selection runs from the start of the first block to the
        // start of the third, so both lines go together with their line ends.
        QTextCursor cursor(Memo1->document());
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, removedFromFront);
        cursor.removeSelectedText();
    }
    Memo1->appendPlainText(displayText(line));
}

}  // namespace orveld::lumvar
