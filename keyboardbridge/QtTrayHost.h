// QtTrayHost: the tray component's desktop side for a Qt window: the icon is a QSystemTrayIcon (a
// click is the left button, a double click the double click, the context request the right button),
// the application's task-bar window is the window itself, and the window's minimise and restore
// are the application's.
//
// Thread safety: the main (GUI) thread only.
// Ownership: the window is borrowed and must outlive the host; the host owns the tray icon.
//
// Example:
//   QtTrayHost host(this);
//   TSystray tray(host);
#pragma once

#include "keyboardbridge/Systray.h"

#include <QtCore/QObject>

#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace orveld::lumvar {

class QtTrayHost final : public QObject, public TrayHost {
public:
    explicit QtTrayHost(QWidget* window);
    ~QtTrayHost() override;

    [[nodiscard]] bool trayAvailable() const override;
    void attach(std::function<void(std::uint32_t, std::intptr_t)> messages, std::function<void()> minimized,
                std::function<void()> restored) override;
    void detach() override;
    void addIcon(const NotifyIconData& data) override;
    void modifyIcon(const NotifyIconData& data) override;
    void deleteIcon(const NotifyIconData& data) override;
    [[nodiscard]] bool applicationMinimized() const override;
    void minimizeApplication() override;
    void restoreApplication() override;
    void hideTaskbarWindow() override;
    void showTaskbarWindow() override;
    void bringToForeground() override;
    [[nodiscard]] QIcon applicationIcon() const override;
    void popupMenuAtCursor(QMenu* menu) override;

    [[nodiscard]] QSystemTrayIcon* trayIcon() const { return m_icon.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const NotifyIconData& data);

    QWidget* m_window;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::function<void(std::uint32_t, std::intptr_t)> m_messages;
    std::function<void()> m_minimized;
    std::function<void()> m_restored;
};

}  // namespace orveld::lumvar
