#include "chartprogram/mainwindow/WindowClosing.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <array>

namespace orveld {

namespace {

constexpr const char* kAdoptedProperty = "orveldWindowClosing";
constexpr int kButtonSize = 22;
constexpr int kButtonMargin = 2;

// Windows that stay up while the operator works elsewhere: the alert list shows alerts that are still on (its
// alert button shows and hides it). The danger list ("AlarmDlg") is a list to look at: it closes as any window.
constexpr std::array<const char*, 1> kStayingWindows = {"AlarmList"};

QString plainCaption(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('&'));
    return t.trimmed().toLower();
}

bool namesClosing(const QAbstractButton* b)
{
    // "No" answers and closes a question: an added button there would only cover the end of its text.
    static const std::array<QString, 6> captions = {QStringLiteral("ok"),   QStringLiteral("close"), QStringLiteral("cancel"),
                                                    QStringLiteral("exit"), QStringLiteral("quit"),  QStringLiteral("no")};
    const QString caption = plainCaption(b->text());
    for (const QString& c : captions)
        if (caption == c) return true;
    // By name: btnOK, ButtonClose, btnCancel, CloseBtn ...
    QString name = b->objectName().toLower();
    for (const char* prefix : {"button", "btn"})
        if (name.startsWith(QLatin1String(prefix))) name = name.mid(static_cast<int>(qstrlen(prefix)));
    for (const char* suffix : {"button", "btn"})
        if (name.endsWith(QLatin1String(suffix))) name.chop(static_cast<int>(qstrlen(suffix)));
    for (const QString& c : captions)
        if (name == c) return true;
    return false;
}

}  // namespace

WindowClosing::WindowClosing(QWidget* mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
    // Windows already shown are taken over at once.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) adopt(w);
}

WindowClosing::~WindowClosing()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool WindowClosing::Manages(const QWidget* window) const
{
    if (window == nullptr || !window->isWindow() || window == m_mainWindow || !IsOpenedWindowKind(window)) return false;
    // A frameless window is a panel of the bridge display, not a dialog: it has no title bar with any window manager.
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return false;
    for (const char* name : kStayingWindows)
        if (window->objectName() == QLatin1String(name)) return false;
    return !window->property("orveldKeepOnEscape").toBool();
}

bool WindowClosing::IsOpenedWindowKind(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

bool WindowClosing::HasOwnCloseButton(const QWidget* window)
{
    if (window == nullptr) return false;
    const auto buttons = window->findChildren<QAbstractButton*>();
    for (const QAbstractButton* b : buttons)
        if (b->objectName() != QLatin1String(kCloseButtonName) && b->window() == window && !b->isHidden() && namesClosing(b)) return true;
    return false;
}

void WindowClosing::adopt(QWidget* window)
{
    if (!Manages(window) || window->property(kAdoptedProperty).toBool()) return;
    window->setProperty(kAdoptedProperty, true);
    if (HasOwnCloseButton(window)) return;
    auto* button = new QToolButton(window);
    button->setObjectName(QLatin1String(kCloseButtonName));
    button->setText(QStringLiteral("\u2715"));
    button->setToolTip(QStringLiteral("Close"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    button->resize(kButtonSize, kButtonSize);
    QPointer<QWidget> target(window);
    connect(button, &QToolButton::clicked, this, [target] {
        if (target) target->close();
    });
    placeCloseButton(window);
    button->show();
}

void WindowClosing::placeCloseButton(QWidget* window)
{
    auto* button = window->findChild<QToolButton*>(QLatin1String(kCloseButtonName), Qt::FindDirectChildrenOnly);
    if (button == nullptr) return;
    button->move(window->width() - kButtonSize - kButtonMargin, kButtonMargin);
    button->raise();
}

bool WindowClosing::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        if (widget->isWindow()) adopt(widget);
        break;
    case QEvent::Resize:
        if (widget->isWindow() && widget->property(kAdoptedProperty).toBool()) placeCloseButton(widget);
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a key no child took reaches the window itself; dialogs reject on Escape by themselves.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !widget->isWindow() || !Manages(widget) ||
            qobject_cast<QDialog*>(widget) != nullptr)
            break;
        // The window's own key handling runs first; a window it left shown is closed afterwards.
        QPointer<QWidget> target(widget);
        QTimer::singleShot(0, this, [target] {
            if (target && target->isVisible()) target->close();
        });
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace orveld
