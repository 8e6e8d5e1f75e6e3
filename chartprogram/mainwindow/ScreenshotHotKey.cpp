/*
 * Binds one key sequence to saving a screenshot and refreshing a visible screenshot list. A single
 * static pointer holds the shortcut: registering fills it, unregistering deletes the shortcut and
 * clears it, and an activation runs OnScreenshotHotKey with its exceptions caught.
 */
#include "chartprogram/mainwindow/ScreenshotHotKey.h"

#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/Screenshot.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtGui/QShortcut>
#include <QtWidgets/QWidget>

#include <exception>

namespace orveld {

namespace {
// QPointer becomes null when the parent window deletes the shortcut, so a later registration
// creates a new one instead of trusting a dangling pointer.
QPointer<QShortcut>& shortcut() {
    static QPointer<QShortcut> s;
    return s;
}
}  // namespace

bool RegisterScreenshotHotKey(QWidget* mainWindow) {
    if (shortcut()) return true;
    if (!mainWindow) return false;
    auto* s = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Print), mainWindow);
    s->setObjectName(QStringLiteral("ScreenshotHotKey"));
    s->setContext(Qt::ApplicationShortcut);
    // Holding the keys down triggers the action once, not repeatedly.
    s->setAutoRepeat(false);
    QObject::connect(s, &QShortcut::activated, s, [] {
        // No exception leaves the handler: the program's handling shows why the picture was not saved.
        try {
            OnScreenshotHotKey();
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
    });
    shortcut() = s;
    return true;
}

void UnregisterScreenshotHotKey() {
    if (shortcut()) delete shortcut().data();
    shortcut() = nullptr;
}

bool ScreenshotHotKeyRegistered() { return !shortcut().isNull(); }

void OnScreenshotHotKey() {
    SaveScreenshot();
    QWidget* dialog = QtLanguageTargets::window("TScreenDlg");
    // The method is looked up by its signature, so no dialog type is needed here, and a window
    // without it is left alone.
    if (dialog && dialog->isVisible() && dialog->metaObject()->indexOfMethod("FillList()") >= 0) {
        QMetaObject::invokeMethod(dialog, "FillList", Qt::DirectConnection);
        dialog->update();
    }
}

}  // namespace orveld
