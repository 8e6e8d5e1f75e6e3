/*
 * Checks the text helpers of the routing window and the grid behind its tables. The formatting
 * tests compare whole strings, with most of the cases at the edges: missing arguments, dates out
 * of range and broken UTF-8. The grid test runs as one sequence in which each step builds on the
 * columns left by the one before.
 */
#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/RoutingGrid.h"
#include "chartprogram/userobjects/UserDataTexts.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

TEST(RoutingFormat, PrintfWithTheRestCopiedAfterANonConversion)
{
    EXPECT_EQ(RoutingFormat("%.1f t  (%.1f %)", {12.34, 5.67}), "12.3 t  (5.7 %)");
    EXPECT_EQ(RoutingFormat("%d days, ", {3LL}), "3 days, ");
    EXPECT_EQ(RoutingFormat("%s (Optimized)", {std::string("Route 1")}), "Route 1 (Optimized)");
    EXPECT_EQ(RoutingFormat("%3.0f\xB0 S", {180.0}), "180\xB0 S");
    // The %q is no conversion, so everything from there on is copied and %d stays although an
    // argument is waiting.
    EXPECT_EQ(RoutingFormat("100%% %q %d", {1LL}), "100% %q %d");
    EXPECT_EQ(RoutingFormat("%.2f NM", {}), " NM");              // a missing argument prints nothing
    EXPECT_EQ(RoutingFormat("%d", {std::string("x")}), "");      // nor one of another kind
    // 301 digits, the point and one decimal make 303 characters, so long numbers must not be cut.
    EXPECT_EQ(RoutingFormat("%.1f", {1e300}).size(), 303u);
}

TEST(RoutingFormat, DateForms)
{
    const double t = 45540.5;   // 5 September 2024 12:00
    EXPECT_EQ(RouteDateTimeText(t), LongDateText(t) + " " + ShortTimeText(t));
    EXPECT_EQ(RouteEtaText(t), "5/Sep 12:00");
    EXPECT_EQ(RouteDayMonthText(45356.0), "5.Mar");   // 5 March 2024
    EXPECT_EQ(RouteEtaText(1e12), "");
}

// Text from an exchange file on a message line: one line, printable, valid UTF-8 kept, the rest '?'.
TEST(RoutingFormat, PrintableLineOfOutsideText)
{
    // Each bad byte gives one question mark. The text with a zero byte needs its length of 6, or
    // it would end after the a. The dots come on top of maxChars.
    const struct {
        std::string text;
        std::size_t maxChars;
        std::string expected;
    } cases[] = {
        {"Out of area", 120, "Out of area"},
        {"first line\r\nexcerpt ^", 120, "first line"},
        {std::string("a\0b\x01\x7f" "c", 6), 120, "a?b??c"},
        {"\xff\xfe\x80 x", 120, "??? x"},
        {"Au\xc3\x9f" "en \xe2\x82\xac", 120, "Au\xc3\x9f" "en \xe2\x82\xac"},
        {"cut \xe2\x82", 120, "cut ??"},
        {"\xc0\xaf \xed\xa0\x80", 120, "?? ???"},   // overlong, surrogate
        {"abcdef", 3, "abc..."},
        {"abc", 3, "abc"},
        {"", 120, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableLine(c.text, c.maxChars), c.expected) << c.text;
}

TEST(RoutingGrid, CellsMarksWidthsAndShownOrder)
{
    RoutingGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    grid.SetCell(2, 1, "x");
    grid.SetMark(2, 1, 1);
    EXPECT_EQ(grid.Cell(2, 1), "x");
    EXPECT_EQ(grid.Mark(2, 1), 1);
    grid.SetCell(5, 5, "outside");   // ignored
    EXPECT_EQ(grid.Cell(5, 5), "");
    EXPECT_EQ(grid.Mark(-1, 0), 0);

    // The shown order is now 2, 0, 1.
    grid.MoveColumn(2, 0);
    EXPECT_EQ(grid.VisualColumn(0), 2);
    EXPECT_EQ(grid.VisualColumn(1), 0);
    grid.SetColCount(2);   // the moved column goes; the others keep their order
    EXPECT_EQ(grid.VisualColumn(0), 0);
    EXPECT_EQ(grid.VisualColumn(1), 1);
    EXPECT_EQ(grid.Cell(2, 1), "");

    // Without a measuring function each character counts as 7.
    EXPECT_EQ(grid.TextWidth("abc"), 21);
    grid.SetMeasure([](std::string_view s) { return static_cast<int>(s.size()) * 10; });
    EXPECT_EQ(grid.TextWidth("abc"), 30);
}

}  // namespace
}  // namespace orveld
