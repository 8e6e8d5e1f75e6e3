// Fixture helper: looks over a shown window for what makes it cut, crowded or unreadable - a child that lies
// partly outside its parent or the screen, two visible siblings that overlap, a text wider than the room its
// widget gives it, text against its own background below 3:1 contrast (relative luminance as in WCAG 2, from
// the colours the widget paints with: its palette after the style sheet's polish; an item view's items in the
// rows of every open branch, and a drop-down's list, read where each item's text is drawn), and at night a bright window area, field, table, selected row, header row or read-out
// (relative luminance above 0.12, from the palette and from the pixels the window really paints). An item
// view's header row is measured from its painted pixels as its items are, and a row of it drawn selected
// (whether or not one is): its text readable, its background standing out from the other rows' (1.5:1) and
// not bright at night. A picture the program's own widget paints (a tide curve and its axes) is read colour
// by colour against its background. A scroll area's content (a page of settings) must fit its width. A read-only field's text must fit
// it whole (a field the operator types in scrolls). Every offender is kept, not only
// the first.
//
// Composite Qt widgets are looked at as one (a combo box's inner parts, a scroll area's scroll bars and
// viewport, a tab widget's bar and pages): their inner geometry is the style's. Disabled widgets are left out
// of the contrast check (greyed on purpose). A widget whose text is elided on purpose (a tab bar with an
// elide mode) is left out of the text-room check.
//
// Example:
//   testing::WindowSweep sweep(QGuiApplication::primaryScreen()->geometry());
//   sweep.check(window, "TWeatherDlg2", "night", true);
//   EXPECT_TRUE(sweep.offences.empty()) << sweep.report();
#pragma once

#include <QtCore/QRect>
#include <QtGui/QColor>

#include <functional>
#include <string>
#include <vector>

#include <QtCore/QModelIndex>
#include <QtCore/QString>

class QAbstractItemView;
class QHeaderView;
class QImage;
class QWidget;

namespace orveld::testing {

// WCAG 2 relative luminance of a colour (0 black .. 1 white) and the contrast ratio of two colours (1 .. 21).
[[nodiscard]] double relativeLuminance(const QColor& c);
[[nodiscard]] double contrastRatio(const QColor& a, const QColor& b);

// Every text, a label's as a list's item, by day as after dark.
inline constexpr double kMinimumContrast = 3.0;
inline constexpr double kNightLuminance = 0.12;

struct SweepOffence {
    std::string window;   // the window's name as the sweep was told it
    std::string widget;   // the widget's path below the window (object names, else class names)
    std::string check;    // "cut", "overlap", "text room", "contrast", "selection", "night background"
    std::string detail;   // the figures
};

// An offence the sweep lets stand, with its reason. Empty fields match anything; widget matches when the
// offender's path contains it.
struct SweepException {
    const char* window;
    const char* widget;
    const char* check;
    const char* reason;
};

// Designed so in every tool window of the chart program: the close cross the program adds to a tool window.
inline constexpr SweepException kToolWindowCloseCross{
    "", "btnWindowClose", "overlap", "the tool windows' own close cross stands in their top-right corner, over the first control's corner"};

class WindowSweep {
public:
    explicit WindowSweep(QRect screen, std::vector<SweepException> exceptions = {});
    // Looks over the window (shown, its layout settled) in the named colour scheme; night adds the
    // background check.
    void check(QWidget* window, const std::string& windowName, const std::string& scheme, bool night);
    // check() on the window as it shows, then on each other page of its tab widgets, and every drop-down's
    // list opened on the screen (whole on it, its items readable). shown(window, name) is called for each state looked at (to keep a picture).
    void checkPages(QWidget* window, const std::string& windowName, const std::string& scheme, bool night,
                    const std::function<void(QWidget*, const std::string&)>& shown = {});
    // Every offence in one text, one a line.
    [[nodiscard]] std::string report() const;
    // The exceptions that matched nothing (a stale exception is a fault of the list).
    [[nodiscard]] std::vector<const SweepException*> unusedExceptions() const;

    std::vector<SweepOffence> offences;

private:
    void add(const std::string& window, const std::string& widget, const std::string& check, const std::string& detail);
    // The text of an item view's items in sight, its selected rows at night and its header row.
    void checkItems(QAbstractItemView* view, const std::string& name, const std::string& path, bool night);
    // The header row of an item view: the contrast of its captions and, at night, its painted background.
    void checkHeader(QHeaderView* header, const std::string& name, const std::string& path, bool night);
    // A picture the widget paints itself (a plot, a diagram, a read-out): each colour it draws in (its curves,
    // axes and texts) against its background.
    void checkDrawing(QWidget* w, const std::string& name, const std::string& path);

    QRect m_screen;
    std::vector<SweepException> m_exceptions;
    std::vector<bool> m_used;
};

// The items of a view whose text can be seen: the rows of the top level and, in a tree, of every open branch
// at any depth, each wholly in sight (columns and rows hidden left out).
[[nodiscard]] std::vector<QModelIndex> itemsInSight(const QAbstractItemView* view);

// How an item's text shows in the view's painted picture (its viewport's grab): the background is the
// commonest colour painted where the style puts the item's text (past its check box and icon); the text is
// the colour the delegate writes it in for the item's state (the model's foreground or the palette's text),
// where that colour is seen painted there, else the painted colour of most contrast to the background.
struct ItemTextReading {
    bool read = false;          // the item has a text, wholly in sight
    QString shown;              // its text
    QColor text, background;
    double ratio = 1.0;         // their contrast
    bool fromDelegate = false;  // the text colour is the delegate's own, seen painted
    QRect area;                 // the part of the viewport read
};
// selected: read as drawn selected (the view's selection model otherwise says).
[[nodiscard]] ItemTextReading readItemText(const QAbstractItemView* view, const QModelIndex& index, const QImage& viewportPicture,
                                           bool selected = false);

// The viewport's picture with the item drawn selected over it, by the view's delegate as the view draws a
// selected row: what a selection looks like in a view where none is selected now.
[[nodiscard]] QImage pictureWithItemSelected(const QAbstractItemView* view, const QModelIndex& index, const QImage& viewportPicture);

// A selected row must stand out from the others: the contrast of its background to theirs.
inline constexpr double kSelectionContrast = 1.5;

// The widget's path below the window: object names, else class names, joined by "/".
[[nodiscard]] std::string widgetPath(const QWidget* w);

}  // namespace orveld::testing
