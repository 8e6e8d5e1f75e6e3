// TForm1: the window of Lumvar, the keyboard bridge ("LUMVAR v/1.5"): a small dialog-style window
// that shows the keyboard's port and the bridge status and hides into the notification area. Its
// debug view (Ctrl+Shift+F) adds the pointer position, the last command, the Open and autostart
// buttons, the debug log and a row of test buttons. The logic is KeyboardBridge's; this class turns
// timers, clicks and keys into calls and shows what the bridge reports.
//
// Timers: Timer1 25 ms (protocol pump), Timer2 100 ms (port manager, debug-view toggle), Timer3
// 100 ms once (hides the window after a start with "/S").
//
// Thread safety: main (GUI) thread only.
// Ownership: the bridge's parts are borrowed; the window owns the bridge, the tray component and,
// unless one is given, its tray host.
//
// Example:
//   TForm1 form(parts, nullptr, firstParameter);
//   if (!form.created()) return 0;     // a bridge already runs
//   form.show();
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"
#include "keyboardbridge/KeyboardBridge.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QWidget>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace orveld::lumvar {

class TSystray;
class TrayHost;

inline constexpr const char* kWindowCaption = "LUMVAR v/1.5";
inline constexpr int kDebugViewHeight = 175;

class TForm1 : public QWidget, private BridgeView {
    Q_OBJECT
public:
    // trayHost: nullptr for the window's own (QSystemTrayIcon). firstParameter: the first command-line
    // parameter ("/S" starts hidden).
    TForm1(BridgeParts parts, TrayHost* trayHost, std::string firstParameter, QWidget* parent = nullptr);
    ~TForm1() override;

    // False when FormCreate found a bridge already running: the program ends at once.
    [[nodiscard]] bool created() const { return m_created; }
    [[nodiscard]] KeyboardBridge& bridge() { return *m_bridge; }

    QLabel* Label1 = nullptr;
    QLineEdit* edtPNum = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnHide = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblMouse = nullptr;
    QLabel* lblMPos = nullptr;
    QLabel* lblCV = nullptr;
    QLabel* lblCmdVal = nullptr;
    QLabel* lblStat = nullptr;
    QPushButton* btnRegStart = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* btnEcho = nullptr;
    QPushButton* btnAlr = nullptr;
    QPushButton* btmWrn = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* edtSend = nullptr;
    std::unique_ptr<TSystray> Systray1;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;

    // Handlers.
    void FormShow();
    void FormPaint();
    void FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void FormCloseQuery();
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void btnOpenClick();
    void btnHideClick();
    void btnCloseClick();
    void btnRegStartClick();
    void btnEchoClick();
    void btnAlrClick();
    void btmWrnClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Systray1LeftClick();

    void AddLogLine(std::string_view text) { m_bridge->AddLogLine(text); }
    void SendAlarmBeeps(char x) { m_bridge->SendAlarmBeeps(x); }
    void SendWarningBeeps(char x) { m_bridge->SendWarningBeeps(x); }
    [[nodiscard]] bool IsAutostartRegistered() const { return m_bridge->IsAutostartRegistered(); }

    [[nodiscard]] bool debugViewShown() const { return m_debugViewShown; }
    // The window's background: light orange while a port is open or expected, light red otherwise.
    [[nodiscard]] QColor backgroundColour() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // BridgeView
    void showStatus(int status) override;
    void showPortNumber(int port) override;
    void showPortState(bool usable) override;
    void showPortProblem(const std::string& text) override;
    void showCmdVal(int cmd, int val) override;
    void showMousePos(int x, int y) override;
    void logLineAdded(const std::string& line, int removedFromFront) override;

    // Hide and "/S": into the notification area, or minimised with the reason when there is none (told
    // in a box only when the operator asked).
    void hideToTray(bool askedByClick);
    void buildControls();
    void setDebugControlsVisible(bool visible);
    void setBackground(const QColor& colour);

    std::unique_ptr<KeyboardBridge> m_bridge;
    std::unique_ptr<TrayHost> m_ownTrayHost;
    TrayHost* m_trayHost = nullptr;
    std::string m_firstParameter;
    bool m_created = false;
    bool m_shownOnce = false;
    bool m_debugViewRequest = false;
    bool m_debugViewShown = false;
};

// The program's icon (a keyboard with a trackball), drawn in code.
[[nodiscard]] QIcon LumvarIcon();

}  // namespace orveld::lumvar
