/*
 * Connects the tray logic to Qt. Clicks on the tray icon become numeric mouse messages, and state
 * changes of the watched window become minimised and restored callbacks; all go to the functions
 * given to attach. The icon object exists only between addIcon and deleteIcon, and calls that
 * change it outside that span do nothing.
 */
#include "keyboardbridge/QtTrayHost.h"

#include "platform/os/TextCodec.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QWindowStateChangeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QWidget>

namespace orveld::lumvar {

QtTrayHost::QtTrayHost(QWidget* window) : m_window(window) { m_window->installEventFilter(this); }

QtTrayHost::~QtTrayHost() {
    if (m_window) m_window->removeEventFilter(this);
}

bool QtTrayHost::trayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTrayHost::attach(std::function<void(std::uint32_t, std::intptr_t)> messages, std::function<void()> minimized,
                        std::function<void()> restored) {
    m_messages = std::move(messages);
    m_minimized = std::move(minimized);
    m_restored = std::move(restored);
}

// Clicks and queued state changes that arrive later find empty functions and are dropped.
void QtTrayHost::detach() {
    m_messages = nullptr;
    m_minimized = nullptr;
    m_restored = nullptr;
}

// Needs an existing icon, which both callers ensure. Without the tip flag an earlier tooltip is
// cleared.
void QtTrayHost::apply(const NotifyIconData& data) {
    m_icon->setIcon(data.hIcon);
    m_icon->setToolTip((data.uFlags & kNifTip) != 0 ? os::toQString(data.szTip) : QString());
}

void QtTrayHost::addIcon(const NotifyIconData& data) {
    m_icon = std::make_unique<QSystemTrayIcon>();
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        std::intptr_t message = 0;
        switch (reason) {
        case QSystemTrayIcon::Trigger: message = kWmLButtonDown; break;
        case QSystemTrayIcon::DoubleClick: message = kWmLButtonDblClk; break;
        case QSystemTrayIcon::Context: message = kWmRButtonDown; break;
        // Other activations, such as a middle click, send no message.
        default: return;
        }
        if (m_messages) m_messages(kTrayCallbackMessage, message);
    });
    // The picture is set before show, as Qt warns about a tray icon shown without one.
    apply(data);
    m_icon->show();
}

void QtTrayHost::modifyIcon(const NotifyIconData& data) {
    if (m_icon) apply(data);
}

// Releasing the pointer empties m_icon at once, so addIcon can create a new icon before the old
// one is destroyed.
void QtTrayHost::deleteIcon(const NotifyIconData&) {
    if (!m_icon) return;
    m_icon->hide();
    // Deleted from the event loop: this may run inside the icon's own signal.
    m_icon.release()->deleteLater();
}

bool QtTrayHost::applicationMinimized() const { return m_window->isMinimized(); }
void QtTrayHost::minimizeApplication() { m_window->showMinimized(); }

void QtTrayHost::restoreApplication() {
    m_window->showNormal();
    m_window->activateWindow();
}

void QtTrayHost::hideTaskbarWindow() { m_window->hide(); }
void QtTrayHost::showTaskbarWindow() { m_window->show(); }

void QtTrayHost::bringToForeground() {
    m_window->raise();
    m_window->activateWindow();
}

QIcon QtTrayHost::applicationIcon() const { return QApplication::windowIcon(); }

void QtTrayHost::popupMenuAtCursor(QMenu* menu) {
    // popup returns immediately, so the menu must live on after this call.
    if (menu) menu->popup(QCursor::pos());
}

// Compares the old and new state so that only a change of the minimised bit counts; maximising,
// for example, triggers nothing. The event is always passed on.
bool QtTrayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool was = (change->oldState() & Qt::WindowMinimized) != 0;
        const bool is = (m_window->windowState() & Qt::WindowMinimized) != 0;
        // Acted on from the event loop, after the window has finished changing its state.
        if (!was && is)
            QTimer::singleShot(0, this, [this] {
                // The state is checked again because the window may have been restored before this
                // runs. With this as the timer's context, the call is dropped if the host is
                // destroyed first.
                if (m_minimized && m_window->isMinimized()) m_minimized();
            });
        else if (was && !is)
            QTimer::singleShot(0, this, [this] {
                if (m_restored && !m_window->isMinimized()) m_restored();
            });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orveld::lumvar
