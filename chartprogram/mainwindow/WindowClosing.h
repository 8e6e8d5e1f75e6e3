// WindowClosing: every window of the program other than the main window closes with Escape, as a user expects
// of a dialog, and one that has no button of its own to close it gets a small close button in its top-right
// corner: a bridge PC may run without a window manager, and then no title bar offers a close box.
//
// Escape is left to the window first: a window that handles Escape itself (hides, toggles, closes an editor)
// keeps its own behaviour; only a window still shown after the key was delivered is closed, as the title bar's
// close box would close it. Dialogs (QDialog) keep their own Escape (reject). Popups, tool tips and the splash
// are left alone, and so are the window that must stay while an alert is on (the alert list) and any window
// whose "orveldKeepOnEscape" property is true.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   new WindowClosing(mainWindow);   // once; a child of the main window, it goes with it
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>

class QWidget;

namespace orveld {

class WindowClosing final : public QObject {
public:
    // Watches every window of the application from now on; the main window (also its parent) is never
    // closed by it.
    explicit WindowClosing(QWidget* mainWindow);
    ~WindowClosing() override;

    // The window closes with Escape (or its close button) through this mechanism.
    [[nodiscard]] bool Manages(const QWidget* window) const;
    // A window of the kind a user opens and closes: not a popup, a tool tip, the splash or the desktop.
    [[nodiscard]] static bool IsOpenedWindowKind(const QWidget* window);
    // The window has a button that closes it: OK, Close, Cancel or Exit by caption or by name.
    [[nodiscard]] static bool HasOwnCloseButton(const QWidget* window);
    // Where the widget shows its own text (a caption as its alignment places it, a button, a field's or a
    // drop-down's box), in its own coordinates; empty when it shows none.
    [[nodiscard]] static QRect TextArea(const QWidget* widget);
    // The object name of the close button this mechanism adds.
    static constexpr const char* kCloseButtonName = "btnWindowClose";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adopt(QWidget* window);
    static void placeCloseButton(QWidget* window);

    QPointer<QWidget> m_mainWindow;
};

}  // namespace orveld
