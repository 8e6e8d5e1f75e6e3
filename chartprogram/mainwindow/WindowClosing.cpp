#include "chartprogram/mainwindow/WindowClosing.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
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

// Whether the cross covers a text the window shows: a caption where it is drawn, a button, a drop-down's or a
// field's text. A label or check box as wide as its row writes its text at one end, not under the whole row.
bool coversText(const QWidget* window, const QWidget* cross)
{
    for (const QWidget* c : window->findChildren<QWidget*>()) {
        if (c == cross || !c->isVisible() || c->window() != window || cross->isAncestorOf(c)) continue;
        const QRect area = WindowClosing::TextArea(c);
        if (!area.isEmpty() && QRect(c->mapTo(window, area.topLeft()), area.size()).intersects(cross->geometry())) return true;
    }
    return false;
}

}  // namespace

QRect WindowClosing::TextArea(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (!l->pixmap().isNull() || l->text().trimmed().isEmpty()) return {};
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap() || Qt::mightBeRichText(l->text())) return room;
        QString text = l->text();
        text.remove(QLatin1Char('&'));
        const QSize size = l->fontMetrics().size(0, text).boundedTo(room.size());
        return QStyle::alignedRect(l->layoutDirection(), QStyle::visualAlignment(l->layoutDirection(), l->alignment()), size, room);
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().trimmed().isEmpty()) return {};
        // A check box or radio button draws its mark and caption from its leading edge.
        if (qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr)
            return QStyle::alignedRect(b->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, b->sizeHint().boundedTo(b->size()), b->rect());
        return b->rect();
    }
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText().isEmpty() ? QRect() : c->rect();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text().isEmpty() ? QRect() : e->rect();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty()) return {};
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.textAlignment = g->alignment();
        return g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    }
    return {};
}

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
    const QPoint corner(window->width() - kButtonSize - kButtonMargin, kButtonMargin);
    button->move(corner);
    button->raise();
    // A window laid out to its top right corner shows a text under the cross ("Apply updates..."): its layout
    // keeps a strip above its content for the cross, where the window has the height for it. A window is never
    // grown for the strip: it would reach over what lies below it (the main window's status line).
    QLayout* layout = window->layout();
    const int strip = kButtonSize + 2 * kButtonMargin;
    if (layout != nullptr && qobject_cast<QMainWindow*>(window) == nullptr && layout->contentsMargins().top() < strip) {
        // On its first show the window may come before its layout has placed the content.
        if (!layout->geometry().isValid()) layout->activate();
        if (layout->geometry().isValid() && coversText(window, button)) {
            QMargins margins = layout->contentsMargins();
            if (layout->totalMinimumSize().height() + strip - margins.top() <= window->height()) {
                margins.setTop(strip);
                layout->setContentsMargins(margins);
                layout->activate();
            }
        }
    }
    if (!coversText(window, button)) return;
    // Otherwise (a window placed by hand, or one without the height) the cross takes the place nearest the
    // corner where it covers no text: along the top edge, else down the right edge; the corner when none is.
    for (int x = corner.x() - 2; x >= kButtonMargin; x -= 2) {
        button->move(x, corner.y());
        if (!coversText(window, button)) return;
    }
    for (int y = corner.y() + 2; y + kButtonSize <= window->height(); y += 2) {
        button->move(corner.x(), y);
        if (!coversText(window, button)) return;
    }
    button->move(corner);
}

bool WindowClosing::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Shown again, the window may have been laid out anew meanwhile (another colour scheme, other content).
        if (widget->isWindow() && widget->property(kAdoptedProperty).toBool()) placeCloseButton(widget);
        else if (widget->isWindow()) adopt(widget);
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
