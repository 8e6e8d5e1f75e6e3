/*
 * Resolves each text target by name to a live Qt object and reads or changes it there. Nothing is
 * cached: each call looks its window up again through window(), and its control through object(),
 * so windows may appear or go between calls. The kind of widget is then tested with qobject_cast,
 * and a missing or unsuitable target is passed over: reads answer nullopt, -1 or false, and writes
 * do nothing. Fields take a path of their own, as properties of the window. Refilling a list
 * through clear, append and select runs with that list's signals blocked.
 */
#include "chartprogram/mainwindow/QtLanguageTargets.h"

#include "platform/os/TextCodec.h"

#include <QtCore/QMetaObject>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

namespace orveld {

namespace {

// Texts and control names cross between std::string and Qt through this pair, which keeps the
// encoding in one place. Class, property and method names go to Qt as plain bytes instead.
QString q(std::string_view s) { return os::toQString(s); }
std::string s(const QString& text) { return os::fromQString(text); }

// An action can sit on a tool bar and in a menu at once; a single QMenu among its associated
// objects is enough to count as a menu item.
bool isMenuItem(const QAction* action) {
    for (const QObject* o : action->associatedObjects())
        if (qobject_cast<const QMenu*>(o)) return true;
    return false;
}

// The tab widget and index of a page, when the widget is one.
QTabWidget* pageOf(QWidget* w, int* index) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is two parents
    // above the page. A stacked widget used on its own fails the second cast and gives null.
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs) return nullptr;
    *index = tabs->indexOf(w);
    return *index >= 0 ? tabs : nullptr;
}

// The cast to QWidget is unchecked: isWindow may be true only for the object that window()
// returned, which is the case when the target's control name is empty. nullopt means that the
// object has no caption to offer, which differs from an empty caption.
std::optional<QString> caption(QObject* o, bool isWindow) {
    if (isWindow) return static_cast<QWidget*>(o)->windowTitle();
    if (auto* a = qobject_cast<QAction*>(o)) {
        if (isMenuItem(a)) return std::nullopt;
        return a->text();
    }
    // Check boxes and radio buttons are covered here too, since they derive from QAbstractButton.
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    // Tried last because labels, buttons and group boxes are widgets as well: one of those answers
    // with its own text even if it is itself a tab page.
    if (auto* w = qobject_cast<QWidget*>(o)) {
        int index = -1;
        if (QTabWidget* tabs = pageOf(w, &index)) return tabs->tabText(index);
    }
    return std::nullopt;
}

// Tests the kinds in the same order as caption(), so that a text read from an object is written
// back to the same place. Keep the two in step when a kind is added.
void setCaption(QObject* o, bool isWindow, const QString& text) {
    if (isWindow) {
        static_cast<QWidget*>(o)->setWindowTitle(text);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(o)) {
        l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
        g->setTitle(text);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        int index = -1;
        if (QTabWidget* tabs = pageOf(w, &index)) tabs->setTabText(index, text);
    }
}

// A grid's column as one text: the heading, then each cell, one line each.
std::optional<QString> columnText(QTableWidget* t, int c) {
    if (c < 0 || c >= t->columnCount()) return std::nullopt;
    QStringList lines;
    const QTableWidgetItem* head = t->horizontalHeaderItem(c);
    // A missing heading or cell still contributes an empty line, so line r + 1 belongs to row r.
    // Heading "Name" over the cells "A" and none gives "Name\r\nA\r\n".
    lines << (head ? head->text() : QString());
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem* item = t->item(r, c);
        lines << (item ? item->text() : QString());
    }
    return lines.join(QStringLiteral("\r\n"));
}

void setColumnText(QTableWidget* t, int c, const QString& text) {
    if (c < 0 || c >= t->columnCount()) return;
    QString normalised = text;
    // Both line endings are accepted: columnText() joins with \r\n, while other texts may use \n
    // alone. Without this step a \r would stay at the end of each cell.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    QTableWidgetItem* head = t->horizontalHeaderItem(c);
    if (!head) {
        head = new QTableWidgetItem;
        // The table takes ownership of the new heading item, as it does of the cell items set
        // below.
        t->setHorizontalHeaderItem(c, head);
    }
    // value() gives an empty string past the end of the list, so a short text needs no length
    // check. With three rows, "Name\r\nA" sets the heading and row 0 and empties rows 1 and 2;
    // lines beyond the last row are dropped, as no rows are added.
    head->setText(lines.value(0));
    // Assigning a column's text replaces the whole column: cells without a line become empty.
    for (int r = 0; r < t->rowCount(); ++r) {
        QTableWidgetItem* item = t->item(r, c);
        const QString line = lines.value(r + 1);
        // A cell that has no item already shows as empty, so none is created for it.
        if (!item && line.isEmpty()) continue;
        if (!item) {
            item = new QTableWidgetItem;
            t->setItem(r, c, item);
        }
        item->setText(line);
    }
}

}  // namespace

// Searches in two passes, so an exact name, plain or within orveld, wins over a form of a nested
// namespace wherever it stands in the list. Hidden windows are found too. The names come from the
// meta-object: a class without Q_OBJECT reports its base class's name and is not found by its own.
QWidget* QtLanguageTargets::window(std::string_view className) {
    if (className.empty()) return nullptr;
    const QByteArray plain(className.data(), static_cast<qsizetype>(className.size()));
    // The view need not end in a null character, hence the copies in QByteArray for the
    // comparisons.
    const QByteArray qualified = QByteArrayLiteral("orveld::") + plain;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const char* name = w->metaObject()->className();
        if (plain == name || qualified == name) return w;
    }
    // Forms of a nested namespace (orveld::catalogue::TFormMU) by their own class name.
    const QByteArray nested = QByteArrayLiteral("::") + plain;
    // The leading "::" makes the match start at a whole name: "Form1" does not find
    // "orveld::TForm1".
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QByteArray(w->metaObject()->className()).endsWith(nested)) return w;
    return nullptr;
}

QObject* QtLanguageTargets::object(const TextTarget& target) {
    QWidget* w = window(target.window);
    if (!w || target.control.empty()) return w;
    // The search goes through all levels below the window, so a control inside a group box or tab
    // page is found by its name alone.
    return w->findChild<QObject*>(q(target.control));
}

std::optional<std::string> QtLanguageTargets::text(const TextTarget& t) const {
    if (t.part == TextPart::Field) {
        // A field is the window's property; no child carries its name.
        QWidget* w = window(t.window);
        if (!w || t.control.empty()) return std::nullopt;
        // property() needs a null-terminated name, which the temporary string provides for the
        // length of the call.
        const QVariant v = w->property(std::string(t.control).c_str());
        if (!v.isValid()) return std::nullopt;
        return s(v.toString());
    }
    QObject* o = object(t);
    if (!o) return std::nullopt;
    // object() returned the window itself in this case, which is what caption() relies on for its
    // cast.
    const bool isWindow = t.control.empty();
    switch (t.part) {
    case TextPart::Caption:
        if (auto c = caption(o, isWindow)) return s(*c);
        return std::nullopt;
    case TextPart::Hint:
        if (auto* a = qobject_cast<QAction*>(o)) return s(a->toolTip());
        if (auto* w = qobject_cast<QWidget*>(o)) return s(w->toolTip());
        return std::nullopt;
    case TextPart::Entry:
        // An index outside the list ends in nullopt; for the list widget the range check also
        // keeps item() from returning null.
        if (auto* c = qobject_cast<QComboBox*>(o); c && t.index >= 0 && t.index < c->count()) return s(c->itemText(t.index));
        if (auto* l = qobject_cast<QListWidget*>(o); l && t.index >= 0 && t.index < l->count()) return s(l->item(t.index)->text());
        return std::nullopt;
    case TextPart::Column:
        if (auto* g = qobject_cast<QTableWidget*>(o))
            if (auto c = columnText(g, t.index)) return s(*c);
        return std::nullopt;
    case TextPart::Field: return std::nullopt;   // answered above
    case TextPart::DisplayFormat:
        if (auto* d = qobject_cast<QDateTimeEdit*>(o)) return s(d->displayFormat());
        return std::nullopt;
    }
    return std::nullopt;
}

void QtLanguageTargets::setText(const TextTarget& t, const std::string& text) {
    QObject* o = object(t);
    if (t.part == TextPart::Field) {
        QWidget* w = window(t.window);
        // The property must exist already: setProperty() with an unknown name would quietly add a
        // dynamic property to the window.
        if (w && !t.control.empty() && w->property(std::string(t.control).c_str()).isValid())
            w->setProperty(std::string(t.control).c_str(), q(text));
        return;
    }
    if (!o) return;
    const QString value = q(text);
    switch (t.part) {
    case TextPart::Caption: setCaption(o, t.control.empty(), value); break;
    case TextPart::Hint:
        if (auto* a = qobject_cast<QAction*>(o)) a->setToolTip(value);
        else if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(value);
        break;
    case TextPart::Entry:
        if (auto* c = qobject_cast<QComboBox*>(o); c && t.index >= 0 && t.index < c->count()) c->setItemText(t.index, value);
        if (auto* l = qobject_cast<QListWidget*>(o); l && t.index >= 0 && t.index < l->count()) l->item(t.index)->setText(value);
        break;
    case TextPart::Column:
        if (auto* g = qobject_cast<QTableWidget*>(o)) setColumnText(g, t.index, value);
        break;
    case TextPart::DisplayFormat:
        if (auto* d = qobject_cast<QDateTimeEdit*>(o)) d->setDisplayFormat(value);
        break;
    // Handled before the switch; the case only completes the enumeration.
    case TextPart::Field: break;
    }
}

// -1 means that the target is missing or is no list, while 0 is an existing but empty list.
int QtLanguageTargets::count(const TextTarget& list) const {
    QObject* o = object(list);
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->count();
    if (auto* l = qobject_cast<QListWidget*>(o)) return l->count();
    return -1;
}

// -1 stands both for a list without a selection and for a target that is no list; count() tells
// them apart.
int QtLanguageTargets::selected(const TextTarget& list) const {
    QObject* o = object(list);
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(o)) return l->currentRow();
    return -1;
}

// A position outside the list leaves the selection as it is, so passing on the -1 of selected()
// changes nothing.
void QtLanguageTargets::select(const TextTarget& list, int position) {
    QObject* o = object(list);
    if (auto* c = qobject_cast<QComboBox*>(o); c && position >= 0 && position < c->count()) {
        // Selecting an entry is not the operator's choice: the list's change handler does not run.
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(position);
    }
    if (auto* l = qobject_cast<QListWidget*>(o); l && position >= 0 && position < l->count()) {
        const QSignalBlocker quiet(l);
        l->setCurrentRow(position);
    }
}

// The selection goes with the entries. To keep it over a refill, read selected() before clearing
// and hand it to select() after the last append().
void QtLanguageTargets::clear(const TextTarget& list) {
    QObject* o = object(list);
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        const QSignalBlocker quiet(c);
        c->clear();
    }
    if (auto* l = qobject_cast<QListWidget*>(o)) {
        const QSignalBlocker quiet(l);
        l->clear();
    }
}

void QtLanguageTargets::append(const TextTarget& list, const std::string& text) {
    QObject* o = object(list);
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        const QSignalBlocker quiet(c);
        c->addItem(q(text));
    }
    if (auto* l = qobject_cast<QListWidget*>(o)) {
        const QSignalBlocker quiet(l);
        l->addItem(q(text));
    }
}

void QtLanguageTargets::setDropDownRows(const TextTarget& list, int rows) {
    if (auto* c = qobject_cast<QComboBox*>(object(list)); c && rows > 0) c->setMaxVisibleItems(rows);
}

bool QtLanguageTargets::visible(std::string_view className) const {
    const QWidget* w = window(className);
    return w && w->isVisible();
}

// An empty control name is refused because object() would then return the window, and its height
// would be fixed instead. Zero is allowed.
void QtLanguageTargets::setHeight(const TextTarget& control, int pixels) {
    if (auto* w = qobject_cast<QWidget*>(object(control)); w && !control.control.empty() && pixels >= 0) w->setFixedHeight(pixels);
}

void QtLanguageTargets::setColours(const TextTarget& control, std::optional<UiColourPair> colours) {
    auto* w = qobject_cast<QWidget*>(object(control));
    // Here too an empty name would mean the whole window, which must not be coloured.
    if (!w || control.control.empty()) return;
    if (!colours) {
        // The system's button face and window text: the application's palette.
        w->setPalette(QPalette());
        w->setAutoFillBackground(false);
        return;
    }
    const auto colour = [](UiColour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); };
    // Starting from the widget's present palette keeps the roles not set below. Different kinds of
    // widget paint with different roles, for example buttons with Button and entry fields with
    // Base, so each colour goes to three of them.
    QPalette p = w->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base}) p.setColor(role, colour(colours->Background));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) p.setColor(role, colour(colours->Text));
    w->setPalette(p);
    // Without this, a plain widget such as a label would show its parent's background instead of
    // the new one.
    w->setAutoFillBackground(true);
}

// The result says whether the method was found and invoked, not what it returned. The direct
// connection runs it to its end before call() returns.
bool QtLanguageTargets::call(const TextTarget& target, std::string_view method, std::optional<int> argument) {
    QObject* o = object(target);
    if (!o || method.empty()) return false;
    const std::string name(method);
    // A window without that method (not built yet) is skipped quietly.
    const QByteArray signature = QMetaObject::normalizedSignature((name + (argument ? "(int)" : "()")).c_str());
    if (o->metaObject()->indexOfMethod(signature.constData()) < 0) return false;
    if (argument) return QMetaObject::invokeMethod(o, name.c_str(), Qt::DirectConnection, Q_ARG(int, *argument));
    return QMetaObject::invokeMethod(o, name.c_str(), Qt::DirectConnection);
}

}  // namespace orveld
