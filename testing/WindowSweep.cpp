#include "testing/WindowSweep.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <typeinfo>

namespace orveld::testing {

namespace {

double channel(int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::string colourText(const QColor& c) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d,%d,%d", c.red(), c.green(), c.blue());
    return buf;
}

std::string rectText(const QRect& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "x=%d y=%d w=%d h=%d", r.x(), r.y(), r.width(), r.height());
    return buf;
}

std::string figure(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string utf8(const QString& s) { return s.toStdString(); }

// The text a button or tab shows: "&" marks the mnemonic, "&&" is one "&".
QString shownText(QString s) {
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

// Widgets whose children are their own inner parts, laid out by the style: looked at as one.
bool isComposite(const QWidget* w) {
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QCalendarWidget*>(w) || qobject_cast<const QMenu*>(w) ||
           qobject_cast<const QHeaderView*>(w) || qobject_cast<const QLineEdit*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// The viewport of a scroll area and the scroll area's own parts: its content scrolls, its parts are the style's.
bool isScrollViewport(const QWidget* w) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

bool isInner(const QWidget* w) {
    const QWidget* p = w->parentWidget();
    if (!p) return false;
    // A tab widget's pages are the window's content: looked at as any other (only its bar is its own).
    if (qobject_cast<const QTabWidget*>(p) && qobject_cast<const QStackedWidget*>(w)) return false;
    if (isComposite(p)) return true;
    // A scroll area's viewport, scroll bars and corner are the area's own.
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    if (qobject_cast<const QRubberBand*>(w) || qobject_cast<const QSizeGrip*>(w)) return true;
    // A splitter's handles sit between its panes by design.
    if (qobject_cast<const QSplitter*>(p) && qobject_cast<const QSplitterHandle*>(w)) return true;
    return false;
}

bool shown(const QWidget* w) { return w->isVisible() && w->width() > 0 && w->height() > 0; }

// Whether the widget paints its own background (and with which role).
bool paintsBackground(const QWidget* w, QPalette::ColorRole* role) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w)) {
        *role = QPalette::Base;
        return true;
    }
    if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        *role = c->isEditable() ? QPalette::Base : QPalette::Button;
        return true;
    }
    if (const auto* b = qobject_cast<const QPushButton*>(w); b && !b->isFlat()) {
        *role = QPalette::Button;
        return true;
    }
    if (w->isWindow() || w->autoFillBackground() || isScrollViewport(w) ||
        (w->testAttribute(Qt::WA_StyledBackground) && w->styleSheet().contains(QLatin1String("background")))) {
        *role = w->backgroundRole();
        return true;
    }
    return false;
}

// The colour behind the widget's text: its own background where it paints one, else the nearest ancestor's.
QColor backgroundBehind(const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        QPalette::ColorRole role;
        if (paintsBackground(x, &role)) return x->palette().color(QPalette::Active, role);
    }
    return w->palette().color(QPalette::Active, QPalette::Window);
}

// The text colour of a widget's own text and the background it stands on.
bool textColours(const QWidget* w, QColor* fg, QColor* bg) {
    const QPalette& pal = w->palette();
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w)) {
        *fg = pal.color(QPalette::Active, QPalette::Text);
        *bg = pal.color(QPalette::Active, QPalette::Base);
        return true;
    }
    if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        if (c->currentText().isEmpty()) return false;
        *fg = pal.color(QPalette::Active, c->isEditable() ? QPalette::Text : QPalette::ButtonText);
        *bg = pal.color(QPalette::Active, c->isEditable() ? QPalette::Base : QPalette::Button);
        return true;
    }
    if (const auto* b = qobject_cast<const QPushButton*>(w)) {
        if (b->text().isEmpty()) return false;
        *fg = pal.color(QPalette::Active, QPalette::ButtonText);
        *bg = b->isFlat() ? backgroundBehind(w->parentWidget()) : pal.color(QPalette::Active, QPalette::Button);
        return true;
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty()) return false;
        *fg = pal.color(QPalette::Active, w->foregroundRole());
        *bg = backgroundBehind(w);
        return true;
    }
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return false;
        *fg = pal.color(QPalette::Active, w->foregroundRole());
        *bg = backgroundBehind(w);
        return true;
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty()) return false;
        *fg = pal.color(QPalette::Active, QPalette::WindowText);
        *bg = backgroundBehind(w);
        return true;
    }
    return false;
}

// The text a widget shows of its own (a label's, a button's, a drop-down's, a field's), empty for none.
QString ownText(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->pixmap().isNull() ? l->text() : QString();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return shownText(b->text());
    if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->displayText();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    return {};
}

// Where the widget's own text is drawn, in its coordinates: a caption where its alignment puts it, a check
// box's mark and caption from its leading edge, a group box's title; the whole widget for the rest.
QRect drawnTextArea(const QWidget* w) {
    if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap() && !Qt::mightBeRichText(l->text())) {
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QSize size = l->fontMetrics().size(Qt::TextShowMnemonic, l->text()).boundedTo(room.size());
        return QStyle::alignedRect(l->layoutDirection(), QStyle::visualAlignment(l->layoutDirection(), l->alignment()), size, room);
    }
    if (qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr)
        return QStyle::alignedRect(w->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, w->sizeHint().boundedTo(w->size()), w->rect());
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.textAlignment = g->alignment();
        return g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    }
    return w->rect();
}

// The texts in a scroll area's content that its view shows only in part across (or not at all), in the
// rows in sight.
QStringList textsOutOfSight(const QScrollArea* area) {
    QStringList out;
    const QWidget* view = area->viewport();
    const QRect sight = view->rect();
    for (const QWidget* c : area->widget()->findChildren<QWidget*>()) {
        if (!shown(c) || c->window() != area->window() || isInner(c)) continue;
        const QString text = ownText(c).trimmed();
        if (text.isEmpty()) continue;
        const QRect r(c->mapTo(view, QPoint(0, 0)), c->size());
        if (r.top() >= sight.bottom() || r.bottom() <= sight.top()) continue;   // a row scrolled out of sight up or down
        if (r.left() < sight.left() || r.right() > sight.right()) out << text.left(40);
    }
    return out;
}

// A widget of the program's own that paints its picture itself (a diagram, a plot, an instrument): a plain
// widget or frame of a class not Qt's, of some size, holding no widget of its own in sight.
bool drawsItsOwnPicture(const QWidget* w) {
    const QMetaObject* m = w->metaObject();
    const bool plain = m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
    if (plain) {
        // A class of the program's own without a meta-object of its own.
        if (typeid(*w) == typeid(QWidget) || typeid(*w) == typeid(QFrame)) return false;
    } else if (QLatin1String(m->className()).startsWith(QLatin1Char('Q')) || !m->superClass() ||
               (m->superClass() != &QWidget::staticMetaObject && m->superClass() != &QFrame::staticMetaObject)) {
        return false;
    }
    if (w->width() * w->height() < 4000) return false;
    for (const QObject* o : w->children())
        if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow() && shown(c)) return false;
    return true;
}

struct PaintedColours {
    QColor background;   // the commonest colour
    QColor text;         // of the colours seen on a few pixels at least, the one of most contrast to it; invalid when none
};

PaintedColours paintedColours(const QImage& picture, const QRect& r);

// The colours painted in an area and how many pixels of each.
std::map<QRgb, int> colourCounts(const QImage& picture, const QRect& area) {
    std::map<QRgb, int> counts;
    const QRect r = area.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) ++counts[line[x] | 0xFF000000u];
    }
    return counts;
}

// The view's and the delegate's own set-up of an item's option, as they paint it (protected in Qt).
struct ViewOptionAccess : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};
struct DelegateOptionAccess : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

}  // namespace

double relativeLuminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string widgetPath(const QWidget* w) {
    std::vector<std::string> parts;
    for (const QWidget* x = w; x && !x->isWindow(); x = x->parentWidget()) {
        QString name = x->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) {
            name = QString::fromLatin1(x->metaObject()->className());
            if (const QWidget* p = x->parentWidget()) {
                int index = 0;
                for (const QObject* o : p->children()) {
                    if (o == x) break;
                    if (o->isWidgetType() && o->metaObject() == x->metaObject()) ++index;
                }
                name += QStringLiteral("#%1").arg(index);
            }
        }
        parts.push_back(utf8(name));
    }
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path += (path.empty() ? "" : "/") + *it;
    return path.empty() ? "(window)" : path;
}

WindowSweep::WindowSweep(QRect screen, std::vector<SweepException> exceptions)
    : m_screen(screen), m_exceptions(std::move(exceptions)), m_used(m_exceptions.size(), false) {}

void WindowSweep::add(const std::string& window, const std::string& widget, const std::string& check, const std::string& detail) {
    for (std::size_t i = 0; i < m_exceptions.size(); ++i) {
        const SweepException& e = m_exceptions[i];
        // The window's name, whatever the scheme and page told after it.
        if (e.window && *e.window && window != e.window && window.rfind(std::string(e.window) + " ", 0) != 0) continue;
        if (e.check && *e.check && check != e.check) continue;
        // The offender's path, or the other widget named in the figures (an overlap's partner).
        if (e.widget && *e.widget && widget.find(e.widget) == std::string::npos && detail.find(e.widget) == std::string::npos) continue;
        m_used[i] = true;
        return;
    }
    offences.push_back({window, widget, check, detail});
}

std::vector<const SweepException*> WindowSweep::unusedExceptions() const {
    std::vector<const SweepException*> out;
    for (std::size_t i = 0; i < m_exceptions.size(); ++i)
        if (!m_used[i]) out.push_back(&m_exceptions[i]);
    return out;
}

std::string WindowSweep::report() const {
    std::ostringstream out;
    for (const SweepOffence& o : offences) out << o.window << " | " << o.widget << " | " << o.check << " | " << o.detail << "\n";
    return out.str();
}

void WindowSweep::checkHeader(QHeaderView* header, const std::string& name, const std::string& path, bool night) {
    if (!header || !shown(header) || !header->model()) return;
    const QImage cells = header->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::string worstSection, brightSection;
    double worst = 99;
    const int count = std::min(header->count(), 40);
    for (int i = 0; i < count; ++i) {
        if (header->isSectionHidden(i)) continue;
        const int at = header->sectionViewportPosition(i), size = header->sectionSize(i);
        const QRect r = (header->orientation() == Qt::Horizontal ? QRect(at, 0, size, header->height()) : QRect(0, at, header->width(), size))
                            .intersected(header->viewport()->rect())
                            .adjusted(2, 2, -2, -2);
        if (r.width() < 4 || r.height() < 4) continue;
        const QString text = header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString().trimmed();
        const PaintedColours pc = paintedColours(cells, r);
        // A caption of one or two letters has too few glyph pixels of one colour to be measured from them.
        if (text.size() >= 3) {
            const double ratio = pc.text.isValid() ? contrastRatio(pc.text, pc.background) : 1.0;
            if (ratio < worst) {
                worst = ratio;
                worstSection = "header \"" + utf8(text.left(40)) + "\" " + (pc.text.isValid() ? colourText(pc.text) : colourText(pc.background)) +
                               " on " + colourText(pc.background);
            }
        }
        if (night && relativeLuminance(pc.background) > kNightLuminance && brightSection.empty())
            brightSection = "header \"" + utf8(text.left(40)) + "\" on " + colourText(pc.background) + " (luminance " +
                            figure(relativeLuminance(pc.background)) + ")";
    }
    if (worst < kMinimumContrast * 0.8) add(name, path + "/header", "contrast", worstSection + ": " + figure(worst) + ":1 (painted)");
    if (!brightSection.empty()) add(name, path + "/header", "night background", brightSection);
}

std::vector<QModelIndex> itemsInSight(const QAbstractItemView* v) {
    std::vector<QModelIndex> items;
    const QAbstractItemModel* m = v->model();
    if (!m) return items;
    const auto* tree = qobject_cast<const QTreeView*>(v);
    const auto* table = qobject_cast<const QTableView*>(v);
    const QRect sight = v->viewport()->rect();
    // Every row of the top level and, in a tree, of every open branch at any depth: a folder tree's or a
    // catalogue's items are mostly below its top level. Only rows wholly in sight show their text.
    const std::function<void(const QModelIndex&)> gather = [&](const QModelIndex& parent) {
        const int rows = m->rowCount(parent), cols = std::min(m->columnCount(parent), 12);
        for (int r = 0; r < rows && items.size() < 3000; ++r) {
            if (table && table->isRowHidden(r)) continue;
            if (tree && tree->isRowHidden(r, parent)) continue;
            for (int k = 0; k < cols; ++k) {
                if ((tree && tree->isColumnHidden(k)) || (table && table->isColumnHidden(k))) continue;
                const QModelIndex i = m->index(r, k, parent);
                const QRect cell = v->visualRect(i);
                if (cell.isEmpty() || cell.intersected(sight).height() < cell.height()) continue;
                items.push_back(i);
            }
            const QModelIndex first = m->index(r, 0, parent);
            if (tree && tree->isExpanded(first) && m->hasChildren(first)) gather(first);
        }
    };
    gather(v->rootIndex());
    return items;
}

QImage pictureWithItemSelected(const QAbstractItemView* v, const QModelIndex& i, const QImage& cells) {
    QImage out = cells.copy();
    QAbstractItemDelegate* delegate = v->itemDelegateForIndex(i);
    const QRect cell = v->visualRect(i);
    if (!delegate || cell.isEmpty()) return out;
    QStyleOptionViewItem opt;
    (v->*&ViewOptionAccess::initViewItemOption)(&opt);
    opt.rect = cell;
    opt.widget = v;
    opt.state |= QStyle::State_Selected;
    if (!(i.flags() & Qt::ItemIsEnabled)) opt.state &= ~QStyle::State_Enabled;
    QPainter painter(&out);
    painter.setClipRect(cell);
    delegate->paint(&painter, opt, i);
    return out;
}

ItemTextReading readItemText(const QAbstractItemView* v, const QModelIndex& i, const QImage& cells, bool drawnSelected) {
    ItemTextReading out;
    const QRect sight = v->viewport()->rect();
    const QRect cell = v->visualRect(i);
    if (cell.isEmpty() || cell.intersected(sight).height() < cell.height()) return out;
    // The item's option as the view hands it to its delegate, completed by the delegate from the model (text,
    // font, icon, check box, the foreground colour in the palette's Text).
    QStyleOptionViewItem opt;
    (v->*&ViewOptionAccess::initViewItemOption)(&opt);
    opt.rect = cell;
    opt.widget = v;
    const bool selected = drawnSelected || (v->selectionModel() && v->selectionModel()->isSelected(i));
    if (selected) opt.state |= QStyle::State_Selected;
    if (!(i.flags() & Qt::ItemIsEnabled)) opt.state &= ~QStyle::State_Enabled;
    auto* styled = qobject_cast<QStyledItemDelegate*>(v->itemDelegateForIndex(i));
    if (styled) {
        (styled->*&DelegateOptionAccess::initStyleOption)(&opt, i);
    } else {
        opt.text = i.data(Qt::DisplayRole).toString();
        if (!opt.text.isEmpty()) opt.features |= QStyleOptionViewItem::HasDisplay;
    }
    out.shown = opt.text.trimmed();
    if (out.shown.isEmpty()) return out;
    // Where the style puts the text: past the check box and the icon, inside the text margins.
    QRect at = v->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, v).intersected(cell).intersected(sight);
    at.adjust(0, 1, 0, -1);
    if (at.width() < 2 || at.height() < 4) return out;
    std::map<QRgb, int> counts = colourCounts(cells, at);
    // A delegate that draws its text elsewhere in the cell (a painting of its own) is read on the whole cell.
    if (counts.size() < 2) {
        at = cell.intersected(sight).adjusted(2, 2, -2, -2);
        counts = colourCounts(cells, at);
    }
    if (counts.empty()) return out;
    out.area = at;
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) {
            most = n;
            out.background = QColor::fromRgb(c);
        }
    // The colour the delegate writes the text in, for the item's state, where its glyphs show it: exact, where
    // the pixels of a small face seldom reach it.
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
    const QColor given = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const auto near = [](QRgb a, const QColor& b) {
        return std::abs(qRed(a) - b.red()) <= 12 && std::abs(qGreen(a) - b.green()) <= 12 && std::abs(qBlue(a) - b.blue()) <= 12;
    };
    if (styled)
        for (const auto& [c, n] : counts)
            if (QColor::fromRgb(c) != out.background && near(c, given)) {
                out.text = given;
                out.fromDelegate = true;
                break;
            }
    // Otherwise the painted colour that differs most from the background.
    if (!out.fromDelegate) {
        double best = 1.0;
        for (const auto& [c, n] : counts) {
            if (n < 2) continue;
            const double ratio = contrastRatio(QColor::fromRgb(c), out.background);
            if (ratio > best) {
                best = ratio;
                out.text = QColor::fromRgb(c);
            }
        }
    }
    out.ratio = out.text.isValid() ? contrastRatio(out.text, out.background) : 1.0;
    out.read = true;
    return out;
}

void WindowSweep::checkItems(QAbstractItemView* v, const std::string& name, const std::string& path, bool night) {
    const QImage cells = v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::string worstItem, brightItem;
    double worstMargin = 99;   // the reading over the contrast it needs: below 1 fails
    for (const QModelIndex& i : itemsInSight(v)) {
        // A greyed item is dim on purpose.
        if (i.flags() & Qt::ItemIsEnabled) {
            const ItemTextReading r = readItemText(v, i, cells);
            // The colour taken from the delegate is exact: it needs what any other text needs. Read from the
            // glyphs' pixels alone a text of 3:1 shows a little less (anti-aliased glyphs of a small face
            // seldom show their full colour).
            const double wanted = r.fromDelegate ? kMinimumContrast : kMinimumContrast * 0.8;
            if (r.read && r.ratio / wanted < worstMargin) {
                worstMargin = r.ratio / wanted;
                worstItem = "item \"" + utf8(r.shown.left(40)) + "\" " + (r.text.isValid() ? colourText(r.text) : colourText(r.background)) +
                            " on " + colourText(r.background) + ": " + figure(r.ratio) + ":1 (" + (r.fromDelegate ? "its colour" : "painted") + ")";
            }
        }
        // A selected row too: the selection must not light up at night.
        if (night && brightItem.empty()) {
            const QRect at = v->visualRect(i).intersected(v->viewport()->rect()).adjusted(2, 2, -2, -2);
            if (at.width() < 4 || at.height() < 4) continue;
            const PaintedColours pc = paintedColours(cells, at);
            if (relativeLuminance(pc.background) > kNightLuminance)
                brightItem = "item \"" + utf8(i.data(Qt::DisplayRole).toString().trimmed().left(40)) + "\" on " + colourText(pc.background) +
                             " (luminance " + figure(relativeLuminance(pc.background)) + ")";
        }
    }
    if (worstMargin < 1.0) add(name, path, "contrast", worstItem);
    if (!brightItem.empty()) add(name, path, "night background", brightItem);
    // A row drawn selected, as the operator selects one (a view shows its selection in the scheme's colours,
    // or its delegate's): its text read as any item's, its background against the row's own. The first
    // enabled item with a text in sight stands for the view.
    if (v->selectionMode() != QAbstractItemView::NoSelection) {
        for (const QModelIndex& i : itemsInSight(v)) {
            if (!(i.flags() & Qt::ItemIsEnabled) || !(i.flags() & Qt::ItemIsSelectable)) continue;
            if (v->selectionModel() && v->selectionModel()->isSelected(i)) continue;   // read above as it shows
            const QImage drawn = pictureWithItemSelected(v, i, cells);
            const ItemTextReading r = readItemText(v, i, drawn, true);
            if (!r.read) continue;
            const ItemTextReading plain = readItemText(v, i, cells);
            const std::string item = "item \"" + utf8(r.shown.left(40)) + "\" selected: ";
            const double wanted = r.fromDelegate ? kMinimumContrast : kMinimumContrast * 0.8;
            if (r.ratio < wanted)
                add(name, path, "contrast", item + (r.text.isValid() ? colourText(r.text) : colourText(r.background)) + " on " +
                                                colourText(r.background) + ": " + figure(r.ratio) + ":1 (" + (r.fromDelegate ? "its colour" : "painted") + ")");
            if (plain.read && contrastRatio(r.background, plain.background) < kSelectionContrast)
                add(name, path, "selection", item + colourText(r.background) + " beside the rows' " + colourText(plain.background) + ": " +
                                                 figure(contrastRatio(r.background, plain.background)) + ":1");
            if (night && relativeLuminance(r.background) > kNightLuminance)
                add(name, path, "night background", item + "on " + colourText(r.background) + " (luminance " + figure(relativeLuminance(r.background)) + ")");
            break;
        }
    }
    // ... and its header row: a part of the view, painted by the style or a style sheet of its own.
    if (auto* t = qobject_cast<QTableView*>(v)) checkHeader(t->horizontalHeader(), name, path, night);
    else if (auto* tree = qobject_cast<QTreeView*>(v)) checkHeader(tree->header(), name, path, night);
}

void WindowSweep::checkDrawing(QWidget* w, const std::string& name, const std::string& path) {
    const QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::map<QRgb, int> counts = colourCounts(picture, picture.rect());
    const int area = picture.width() * picture.height();
    if (counts.empty() || area == 0) return;
    QRgb background = 0;
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) {
            most = n;
            background = c;
        }
    // The colours it draws in: each on enough pixels to be a line or a glyph's stroke, less than a
    // background's share (a second fill), most first.
    std::vector<std::pair<int, QRgb>> drawn;
    for (const auto& [c, n] : counts)
        if (c != background && n >= std::max(12, area / 1000) && n * 100 <= area * 15) drawn.push_back({n, c});
    std::sort(drawn.begin(), drawn.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // An edge smoothed between the background and a colour drawn more is that colour's, not one of its own.
    const auto between = [background](QRgb c, QRgb k) {
        const int d[3] = {qRed(k) - qRed(background), qGreen(k) - qGreen(background), qBlue(k) - qBlue(background)};
        const int e[3] = {qRed(c) - qRed(background), qGreen(c) - qGreen(background), qBlue(c) - qBlue(background)};
        const double len = double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2];
        if (len < 1) return false;
        const double t = (double(d[0]) * e[0] + double(d[1]) * e[1] + double(d[2]) * e[2]) / len;
        if (t <= 0 || t >= 1) return false;
        for (int k = 0; k < 3; ++k)
            if (std::abs(e[k] - t * d[k]) > 8) return false;
        return true;
    };
    double worst = 99;
    std::string worstText;
    for (std::size_t i = 0; i < drawn.size() && i < 24; ++i) {
        const QRgb c = drawn[i].second;
        bool edge = false;
        for (std::size_t k = 0; k < i && !edge; ++k) edge = between(c, drawn[k].second);
        if (edge) continue;
        const double ratio = contrastRatio(QColor::fromRgb(c), QColor::fromRgb(background));
        if (ratio < worst) {
            worst = ratio;
            worstText = "drawn in " + colourText(QColor::fromRgb(c)) + " (" + std::to_string(drawn[i].first) + " px) on " +
                        colourText(QColor::fromRgb(background)) + ": " + figure(ratio) + ":1";
        }
    }
    if (worst < kMinimumContrast) add(name, path, "contrast", worstText);
}

void WindowSweep::check(QWidget* window, const std::string& windowName, const std::string& scheme, bool night) {
    const std::string name = windowName + " (" + scheme + ")";
    // The window itself on the screen.
    const QRect frame = window->frameGeometry();
    if (!m_screen.contains(frame)) add(name, "(window)", "cut", "window " + rectText(frame) + " outside the screen " + rectText(m_screen));

    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    std::vector<QWidget*> widgets;
    for (QWidget* w : all) {
        if (!shown(w)) continue;
        if (w != window && w->window() != window) continue;   // a window of its own is swept on its own
        // Inside a composite: the composite is looked at, not its parts (but a scroll area's content is).
        bool inner = false;
        for (const QWidget* x = w; x && x != window; x = x->parentWidget())
            if (isInner(x) && !isScrollViewport(x)) {
                inner = true;
                break;
            }
        if (inner) continue;
        widgets.push_back(w);
    }

    QImage picture;
    if (night) picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The close cross the program adds to a tool window stands over its top right corner: it may cover a
    // corner of a control, not a text ("Apply updates..." under it), measured where the text is drawn (a
    // caption as wide as its row writes its text at one end).
    if (const auto* cross = window->findChild<QAbstractButton*>(QStringLiteral("btnWindowClose"), Qt::FindDirectChildrenOnly); cross && shown(cross))
        for (QWidget* w : widgets) {
            if (w == window || w == cross || cross->isAncestorOf(w)) continue;
            const QString text = ownText(w).trimmed();
            const QRect area = drawnTextArea(w);
            if (!text.isEmpty() && QRect(w->mapTo(window, area.topLeft()), area.size()).intersects(cross->geometry()))
                add(name, widgetPath(w), "cut", "\"" + utf8(text.left(40)) + "\" lies under the close cross " + rectText(cross->geometry()));
        }

    for (QWidget* w : widgets) {
        const std::string path = widgetPath(w);
        QWidget* parent = w->parentWidget();
        // 1. Cut by its parent (a scroll area's content scrolls on purpose).
        if (w != window && parent && !isScrollViewport(parent) && !parent->rect().contains(w->geometry()))
            add(name, path, "cut", rectText(w->geometry()) + " outside its parent's " + rectText(parent->rect()) + " (" + widgetPath(parent) + ")");

        // ... and a scroll area's content wider than its view: where it never scrolls sideways its right part
        // cannot be reached (a vertical scroll bar coming takes its width from the content's view); where it
        // does, the texts at the view's edge show cut ("Show ass") until the operator scrolls (a page of
        // settings, a form: its rows scroll up and down, not its captions sideways).
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isVisible() &&
                                                        area->widget()->width() > area->viewport()->width()) {
            if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
                add(name, path, "cut", "its content " + rectText(area->widget()->geometry()) + " wider than its view " +
                                           rectText(area->viewport()->rect()) + ", which never scrolls sideways");
            } else {
                std::string texts;
                for (const QString& t : textsOutOfSight(area)) texts += (texts.empty() ? "\"" : ", \"") + utf8(t) + "\"";
                if (!texts.empty())
                    add(name, path, "cut", "its content " + rectText(area->widget()->geometry()) + " wider than its view " +
                                               rectText(area->viewport()->rect()) + ": " + texts + " not whole in sight");
            }
        }

        // 2. Overlapping a later visible sibling.
        if (w != window && parent && !isScrollViewport(w) && !qobject_cast<QStackedWidget*>(parent)) {
            bool after = false;
            for (QObject* o : parent->children()) {
                if (o == w) {
                    after = true;
                    continue;
                }
                auto* s = qobject_cast<QWidget*>(o);
                if (!after || !s || s->isWindow() || !shown(s) || isInner(s)) continue;
                const QRect both = w->geometry().intersected(s->geometry());
                if (both.width() > 0 && both.height() > 0)
                    add(name, path, "overlap", "overlaps " + widgetPath(s) + " by " + rectText(both));
            }
        }

        // 3. Text wider than its room.
        const QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && l->pixmap().isNull()) {
            if (l->wordWrap()) {
                const int needed = l->heightForWidth(l->width());
                if (needed > l->height() + 1)
                    add(name, path, "text room", "\"" + utf8(l->text().left(40)) + "\" needs " + std::to_string(needed) + " px height, has " +
                                                     std::to_string(l->height()));
            } else {
                const QSize needed = l->minimumSizeHint();
                if (needed.width() > l->width() + 1)
                    add(name, path, "text room", "\"" + utf8(l->text().left(40)) + "\" needs " + std::to_string(needed.width()) + " px, has " +
                                                     std::to_string(l->width()));
                else if (fm.height() > l->contentsRect().height() + 2)
                    add(name, path, "text room", "\"" + utf8(l->text().left(40)) + "\" needs " + std::to_string(fm.height()) +
                                                     " px height, has " + std::to_string(l->contentsRect().height()));
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            const QString text = shownText(b->text());
            int room = 0;
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = b->text();
            opt.icon = b->icon();
            opt.iconSize = b->iconSize();
            if (auto* p = qobject_cast<QPushButton*>(b)) {
                if (p->isFlat()) opt.features |= QStyleOptionButton::Flat;
                room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
                if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
                if (p->menu()) room -= b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
            } else if (qobject_cast<QCheckBox*>(b)) {
                room = b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width();
                if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
            } else if (qobject_cast<QRadioButton*>(b)) {
                room = b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width();
                if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
            } else if (auto* t = qobject_cast<QToolButton*>(b)) {
                if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull()) room = 1 << 20;
                else room = t->width() - 6 - (t->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !t->icon().isNull() ? t->iconSize().width() + 4 : 0);
            } else {
                room = b->width();
            }
            int needed = 0;
            for (const QString& line : text.split(QLatin1Char('\n'))) needed = std::max(needed, fm.horizontalAdvance(line));
            if (needed > room + 1)
                add(name, path, "text room", "\"" + utf8(text) + "\" needs " + std::to_string(needed) + " px, has " + std::to_string(room));
            // Its lines in its height too: a button squeezed by its layout cuts its caption at the bottom. The
            // caption's line box stands centred in the button; its ink (not the font's whole line height: a
            // symbol like the close cross is far smaller) must lie inside the button.
            const auto* tool = qobject_cast<QToolButton*>(b);
            const bool iconOnly = tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
            const QStringList lines = text.split(QLatin1Char('\n'));
            const int boxTop = (b->height() - fm.height() * static_cast<int>(lines.size())) / 2;
            int inkTop = 1 << 20, inkBottom = -(1 << 20);
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].trimmed().isEmpty()) continue;
                const QRect ink = fm.tightBoundingRect(lines[i]);
                const int baseline = boxTop + fm.height() * i + fm.ascent();
                inkTop = std::min(inkTop, baseline + ink.top());
                inkBottom = std::max(inkBottom, baseline + ink.bottom());
            }
            if (!iconOnly && inkTop <= inkBottom && (inkTop < 0 || inkBottom > b->height() - 1))
                add(name, path, "text room", "\"" + utf8(text) + "\" needs " + std::to_string(inkBottom - inkTop + 1) + " px height, has " +
                                                 std::to_string(b->height()) + ", its ink from " + std::to_string(inkTop) + " to " +
                                                 std::to_string(inkBottom));
        } else if (auto* tb = qobject_cast<QTabBar*>(w); tb && tb->elideMode() == Qt::ElideNone) {
            const int space = tb->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tb);
            for (int i = 0; i < tb->count(); ++i) {
                if (!tb->isTabVisible(i)) continue;
                const QString text = shownText(tb->tabText(i));
                const int needed = fm.horizontalAdvance(text) + (tb->tabIcon(i).isNull() ? 0 : tb->iconSize().width() + 4);
                const int room = tb->tabRect(i).width() - space;
                if (needed > room + 1)
                    add(name, path, "text room", "tab \"" + utf8(text) + "\" needs " + std::to_string(needed) + " px, has " + std::to_string(room));
            }
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (fm.height() > c->height())
                add(name, path, "text room", "\"" + utf8(c->currentText().left(40)) + "\" needs " + std::to_string(fm.height()) +
                                                 " px height, has " + std::to_string(c->height()));
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.frame = c->hasFrame();
            opt.subControls = QStyle::SC_All;
            const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
            std::string wide;
            int worst = 0;
            for (int i = 0; i < std::min(c->count(), 200); ++i) {
                const int needed = fm.horizontalAdvance(c->itemText(i)) + (c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4);
                if (needed > room + 1) {
                    worst = std::max(worst, needed);
                    if (wide.size() < 160) wide += (wide.empty() ? "\"" : ", \"") + utf8(c->itemText(i)) + "\"";
                }
            }
            if (worst > 0)
                add(name, path, "text room", "entries " + wide + " need up to " + std::to_string(worst) + " px, have " + std::to_string(room));
        } else if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly() && !e->text().isEmpty()) {
            // A read-only field shows a text of the program's, all of it (a field the operator types in
            // scrolls to the cursor). The room is the style's contents less the text margins and the two
            // pixels the field keeps each side.
            QStyleOptionFrame opt;
            opt.initFrom(e);
            opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
            const QMargins margins = e->textMargins();
            const int room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).width() - margins.left() - margins.right() - 4;
            const int needed = fm.horizontalAdvance(e->displayText());
            if (needed > room + 1)
                add(name, path, "text room", "\"" + utf8(e->text().left(40)) + "\" needs " + std::to_string(needed) + " px, has " + std::to_string(room));
        }

        // 4. Contrast of the widget's own text (greyed widgets are dim on purpose).
        QColor fg, bg;
        if (w->isEnabled() && textColours(w, &fg, &bg)) {
            const double ratio = contrastRatio(fg, bg);
            if (ratio < kMinimumContrast)
                add(name, path, "contrast", "text " + colourText(fg) + " on " + colourText(bg) + ": " + figure(ratio) + ":1");
        }
        // ... and of an item view's items in sight, and its header row.
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model() && w->isEnabled()) checkItems(v, name, path, night);
        // ... and of what a widget of the program's own draws (a curve, its axes and their figures).
        if (w != window && w->isEnabled() && drawsItsOwnPicture(w)) checkDrawing(w, name, path);

        // 5. At night, no bright window area, field, table or read-out: its palette ...
        if (night) {
            QPalette::ColorRole role;
            const bool areaLike = !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w);
            if (areaLike && paintsBackground(w, &role)) {
                const QColor c = w->palette().color(QPalette::Active, role);
                if (relativeLuminance(c) > kNightLuminance)
                    add(name, path, "night background", "background " + colourText(c) + " (luminance " + figure(relativeLuminance(c)) + ")");
            }
            // ... and the pixels it really paints, for a widget of some size that holds no visible widget of its own.
            bool leaf = true;
            if (!isComposite(w))
                for (QObject* o : w->children())
                    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && shown(c) && !isInner(c)) {
                        leaf = false;
                        break;
                    }
            if (leaf && w->width() * w->height() >= 1200 && !picture.isNull()) {
                const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersected(picture.rect());
                int bright = 0, sampled = 0;
                for (int y = r.top(); y <= r.bottom(); y += 3)
                    for (int x = r.left(); x <= r.right(); x += 3) {
                        ++sampled;
                        if (relativeLuminance(QColor(picture.pixel(x, y))) > kNightLuminance) ++bright;
                    }
                if (sampled > 0 && bright * 2 > sampled)
                    add(name, path, "night background",
                        std::to_string(bright * 100 / sampled) + "% of its painted pixels brighter than luminance " + figure(kNightLuminance));
            }
        }
    }
}

void WindowSweep::checkPages(QWidget* window, const std::string& windowName, const std::string& scheme, bool night,
                             const std::function<void(QWidget*, const std::string&)>& shown) {
    // Every drop-down's list in sight on the screen (each page's own as the page shows).
    const auto dropDowns = [&](const std::string& page) {
        for (QComboBox* c : window->findChildren<QComboBox*>()) {
            if (!c->isVisible() || c->count() == 0) continue;
            c->showPopup();
            QApplication::processEvents();
            QWidget* popup = c->view()->window();
            if (popup && popup != window && popup->isVisible() && !m_screen.contains(popup->frameGeometry()))
                add(page + " (" + scheme + ")", widgetPath(c), "cut", "its list " + rectText(popup->frameGeometry()) + " off the screen");
            // The list's items, read as any list's are (a port list of brown on slate grey went unread); a
            // greyed drop-down's list is greyed with it, dim on purpose.
            if (popup && popup->isVisible() && c->isEnabled() && c->view()->isEnabled() && c->view()->model())
                checkItems(c->view(), page + " (" + scheme + ")", widgetPath(c) + "/list", night);
            c->hidePopup();
        }
        QApplication::processEvents();
    };
    QApplication::processEvents();
    check(window, windowName, scheme, night);
    if (shown) shown(window, windowName);
    dropDowns(windowName);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was || !tabs->isTabVisible(i)) continue;
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            const std::string page = windowName + " page \"" + utf8(tabs->tabText(i)) + "\"";
            check(window, page, scheme, night);
            if (shown) shown(window, page);
            dropDowns(page);
        }
        tabs->setCurrentIndex(was);
        QApplication::processEvents();
    }
}

namespace {

PaintedColours paintedColours(const QImage& picture, const QRect& area) {
    const std::map<QRgb, int> counts = colourCounts(picture, area);
    PaintedColours out;
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) {
            most = n;
            out.background = QColor::fromRgb(c);
        }
    double best = 1.0;
    for (const auto& [c, n] : counts) {
        if (n < 4) continue;
        const double ratio = contrastRatio(QColor::fromRgb(c), out.background);
        if (ratio > best) {
            best = ratio;
            out.text = QColor::fromRgb(c);
        }
    }
    return out;
}

}  // namespace

}  // namespace orveld::testing
