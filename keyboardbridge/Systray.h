// TSystray: the tray icon component. It puts the application into the desktop's notification area
// when the application is minimised and takes it out again when it is restored, and reports left
// clicks, double clicks and right clicks on its icon as events. It works over a TrayHost, which the
// Qt window provides (QtTrayHost over QSystemTrayIcon) and tests replace with a fake.
//
// Where the desktop has no notification area, minimising leaves the application minimised as usual:
// no window is hidden without a way back.
//
// Clicks reach the component as its callback message (kTrayCallbackMessage) with the mouse message
// as lParam: 513 left button down, 515 left double click, 516 right button down.
//
// Thread safety: the main (GUI) thread only.
// Ownership: the component owns its icon; the popup menu is borrowed and forgotten when it is deleted.
//
// Example:
//   QtTrayHost host(&window);
//   TSystray tray(host);
//   tray.SetHint("Furuno Keyboard Interface");
//   tray.OnLeftClick = [&] { tray.RestoreApplication(); };
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QIcon>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QMenu;

namespace orveld::lumvar {

inline constexpr std::uint32_t kTrayCallbackMessage = 2048;
inline constexpr std::intptr_t kWmLButtonDown = 513;
inline constexpr std::intptr_t kWmLButtonDblClk = 515;
inline constexpr std::intptr_t kWmRButtonDown = 516;
inline constexpr std::uint32_t kNifMessage = 0x1;
inline constexpr std::uint32_t kNifIcon = 0x2;
inline constexpr std::uint32_t kNifTip = 0x4;
inline constexpr std::size_t kMaxTipLength = 63;

// What the component hands to the notification area for its icon.
struct NotifyIconData {
    std::uint32_t cbSize = 88;
    std::uint32_t uID = 1;
    std::uint32_t uFlags = 0;                          // kNifMessage | kNifIcon, kNifTip with a hint
    std::uint32_t uCallbackMessage = kTrayCallbackMessage;
    QIcon hIcon;
    std::string szTip;                                 // at most kMaxTipLength bytes
};

class TSystray;

// The desktop side of the component.
class TrayHost {
public:
    virtual ~TrayHost() = default;
    [[nodiscard]] virtual bool trayAvailable() const = 0;
    // Called once at construction: where the component's messages and the application's minimise
    // and restore events go.
    virtual void attach(std::function<void(std::uint32_t message, std::intptr_t lParam)> messages,
                        std::function<void()> minimized, std::function<void()> restored) = 0;
    virtual void detach() = 0;
    virtual void addIcon(const NotifyIconData& data) = 0;
    virtual void modifyIcon(const NotifyIconData& data) = 0;
    virtual void deleteIcon(const NotifyIconData& data) = 0;
    [[nodiscard]] virtual bool applicationMinimized() const = 0;
    virtual void minimizeApplication() = 0;
    virtual void restoreApplication() = 0;
    // The application's task-bar window.
    virtual void hideTaskbarWindow() = 0;
    virtual void showTaskbarWindow() = 0;
    virtual void bringToForeground() = 0;
    [[nodiscard]] virtual QIcon applicationIcon() const = 0;
    virtual void popupMenuAtCursor(QMenu* menu) = 0;
};

class TSystray {
public:
    explicit TSystray(TrayHost& host);
    virtual ~TSystray();
    TSystray(const TSystray&) = delete;
    TSystray& operator=(const TSystray&) = delete;

    [[nodiscard]] bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Empty: the application's icon is used.
    [[nodiscard]] const QIcon& Icon() const { return m_icon; }
    void SetIcon(const QIcon& icon);
    [[nodiscard]] const std::string& Hint() const { return m_hint; }
    void SetHint(std::string_view hint);
    [[nodiscard]] QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);

    // Events; by default a double click restores the application and a right click shows the popup
    // menu. Empty: nothing happens.
    std::function<void()> OnDblClick;
    std::function<void()> OnLeftClick;
    std::function<void()> OnRightClick;

    // The application's minimise and restore events.
    virtual void ApplicationMinimized();
    virtual void ApplicationRestored();
    virtual void DblClick();
    virtual void LeftClick();
    virtual void RightClick();

    void AddIcon();
    void ModifyIcon();
    void DeleteIcon();
    [[nodiscard]] QIcon CurrentIconHandle() const;
    [[nodiscard]] bool IconShown() const { return m_iconShown; }
    [[nodiscard]] const NotifyIconData& IconData() const { return m_data; }

    // The component's message handler: its callback message only while Enabled; other messages 0.
    std::intptr_t WndProc(std::uint32_t message, std::intptr_t lParam);

    void RestoreApplication();
    void PopupAtCursor();

private:
    void fillRecord();

    TrayHost& m_host;
    bool m_enabled = true;
    QIcon m_icon;
    std::string m_hint;
    QPointer<QMenu> m_popupMenu;
    bool m_iconShown = false;
    NotifyIconData m_data;
};

}  // namespace orveld::lumvar
