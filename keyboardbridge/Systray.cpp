/*
 * Decides when the application lives in the tray and when on the task bar, leaving the desktop
 * work to a TrayHost. The host reports clicks to WndProc and window changes to
 * ApplicationMinimized and ApplicationRestored. m_iconShown records whether the icon is present
 * and guards against adding or deleting it twice.
 */
#include "keyboardbridge/Systray.h"

#include <QtWidgets/QMenu>

namespace orveld::lumvar {

// Double click and right click get default handlers; a left click does nothing until a handler is
// set.
TSystray::TSystray(TrayHost& host) : m_host(host) {
    OnDblClick = [this] { RestoreApplication(); };
    OnRightClick = [this] { PopupAtCursor(); };
    m_host.attach([this](std::uint32_t message, std::intptr_t lParam) { WndProc(message, lParam); },
                  [this] { ApplicationMinimized(); }, [this] { ApplicationRestored(); });
}

TSystray::~TSystray() {
    // Detached first, since the host's callbacks hold this object's address.
    m_host.detach();
    DeleteIcon();
}

// Rebuilt before each add or modify, so the record carries the current icon and hint. An empty
// hint leaves the tip flag off.
void TSystray::fillRecord() {
    m_data.uFlags = kNifMessage | kNifIcon;
    if (!m_hint.empty()) m_data.uFlags |= kNifTip;
    m_data.hIcon = CurrentIconHandle();
    m_data.szTip = m_hint.substr(0, kMaxTipLength);
}

void TSystray::AddIcon() {
    if (m_iconShown) return;
    fillRecord();
    m_host.addIcon(m_data);
    m_iconShown = true;
}

void TSystray::ModifyIcon() {
    if (!m_iconShown) return;
    fillRecord();
    m_host.modifyIcon(m_data);
}

void TSystray::DeleteIcon() {
    if (!m_iconShown) return;
    m_host.deleteIcon(m_data);
    m_iconShown = false;
}

QIcon TSystray::CurrentIconHandle() const { return m_icon.isNull() ? m_host.applicationIcon() : m_icon; }

std::intptr_t TSystray::WndProc(std::uint32_t message, std::intptr_t lParam) {
    if (message != kTrayCallbackMessage || !m_enabled) return 0;
    switch (lParam) {
    case kWmLButtonDown: LeftClick(); break;
    case kWmLButtonDblClk: DblClick(); break;
    case kWmRButtonDown: RightClick(); break;
    default: break;
    }
    return 0;
}

void TSystray::LeftClick() {
    if (OnLeftClick) OnLeftClick();
}

void TSystray::DblClick() {
    if (OnDblClick) OnDblClick();
}

void TSystray::RightClick() {
    if (OnRightClick) OnRightClick();
}

void TSystray::ApplicationMinimized() {
    // Without a notification area the application stays minimised where the user can find it.
    if (!m_enabled || m_iconShown || !m_host.trayAvailable()) return;
    // The icon comes before the hiding, so the user always has something to restore from.
    AddIcon();
    m_host.hideTaskbarWindow();
}

void TSystray::ApplicationRestored() {
    if (!m_enabled || !m_iconShown) return;
    m_host.bringToForeground();
    DeleteIcon();
    m_host.showTaskbarWindow();
}

// Only asks the host to restore the window; the icon goes once the host reports the change to
// ApplicationRestored.
void TSystray::RestoreApplication() { m_host.restoreApplication(); }

void TSystray::PopupAtCursor() {
    if (m_popupMenu) m_host.popupMenuAtCursor(m_popupMenu.data());
}

// While the window is not minimised only the flag changes. Otherwise the switch takes effect at
// once: the window moves into the tray, or the icon goes and the window returns to the task bar.
void TSystray::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    if (!m_host.applicationMinimized()) return;
    if (enabled) {
        if (!m_host.trayAvailable()) return;
        AddIcon();
        m_host.hideTaskbarWindow();
    } else {
        DeleteIcon();
        m_host.showTaskbarWindow();
    }
}

void TSystray::SetIcon(const QIcon& icon) {
    // QIcon has no equality operator; equal cache keys mean the same icon data.
    if (icon.cacheKey() == m_icon.cacheKey()) return;
    m_icon = icon;
    if (m_enabled && m_iconShown) ModifyIcon();
}

void TSystray::SetHint(std::string_view hint) {
    if (hint == m_hint) return;
    m_hint = std::string(hint);
    if (m_enabled && m_iconShown) ModifyIcon();
}

QMenu* TSystray::PopupMenu() const { return m_popupMenu.data(); }

void TSystray::SetPopupMenu(QMenu* menu) { m_popupMenu = menu; }

}  // namespace orveld::lumvar
