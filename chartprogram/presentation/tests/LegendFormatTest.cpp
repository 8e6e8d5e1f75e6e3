// The chart legend's value formats: tab texts, general numbers, magnetic variation, safety contour, dates,
// scale, rating and the caption.
#include "chartprogram/presentation/LegendFormat.h"

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QLocale>

#include <cmath>
#include <limits>

namespace orveld {
namespace {

// Number and date texts follow the default QLocale, so each test starts from the C locale and does
// not depend on the machine's regional settings. TearDown puts the system locale back, which also
// undoes the German one that GeneralNumbers sets.
class LegendFormatTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// The cases fit one rule: the text is cut at the first dot, but only with four or more characters
// before it. "ABCD.000" becomes "ABCD", "ABC.000" stays whole, and "A.BCDEF.000" stays whole
// because its first dot follows one character, although its last follows seven.
TEST_F(LegendFormatTest, TabTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"NO4D0401.000", "NO4D0401"}, {"ABCD.000", "ABCD"}, {"ABC.000", "ABC.000"}, {"A.BCDEF.000", "A.BCDEF.000"},
        {"GB5X01NW", "GB5X01NW"},     {"", ""},             {"ABCDE.", "ABCDE"},     {".000", ".000"},
    };
    for (const auto& [name, tab] : cases) EXPECT_EQ(LegendTabText(name), tab) << name;
}

// Up to 15 significant digits are kept: 0.1 + 0.2 loses its binary remainder and reads "0.3", and
// 123456789012345 stays plain, while 1e15 needs a 16th digit and turns to an exponent. On the
// small side 0.0001 is still plain and 1e-5 is not.
TEST_F(LegendFormatTest, GeneralNumbers) {
    const std::pair<double, const char*> cases[] = {
        {9000, "9000"},          {9000.5, "9000.5"},     {-0.5, "-0.5"},      {0, "0"},
        {-1, "-1"},              {100000, "100000"},     {0.1 + 0.2, "0.3"},  {1e15, "1E15"},
        {123456789012345, "123456789012345"},            {1e20, "1E20"},      {1e-5, "1E-5"},
        {0.0001, "0.0001"},      {-2.5e-7, "-2.5E-7"},   {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(GeneralNumberText(value), text) << value;
    EXPECT_EQ(GeneralNumberText(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(GeneralNumberText(-std::numeric_limits<double>::infinity()), "-INF");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(GeneralNumberText(9000.5), "9000,5");   // the system's decimal separator, no thousands separator
}

// 9000 is the last value shown as a number. Two decimals are kept and trailing zeros dropped;
// 0.125 is an exact tie in binary and goes down to "0.12".
TEST_F(LegendFormatTest, MagneticVariation) {
    const std::pair<double, const char*> cases[] = {
        {9000, "9000"}, {9000.5, "Not specified"}, {9001, "Not specified"}, {3.14159, "3.14"},
        {-0.5, "-0.5"}, {0.125, "0.12"},           {0.135, "0.14"},         {-12.3456, "-12.35"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(MagneticVariationText(value), text) << value;
}

TEST_F(LegendFormatTest, SafetyContourAndOtherRows) {
    const std::pair<double, const char*> cases[] = {
        {-1, "none"}, {0, "0"}, {100000, "100000"}, {100000.5, "off screen"}, {10, "10"}, {-0.01, "none"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(SafetyContourText(value), text) << value;
    // NaN fails every ordered comparison, so neither a "below 0" nor an "above 100000" check would
    // catch it; it must read like a negative contour.
    EXPECT_EQ(SafetyContourText(std::numeric_limits<double>::quiet_NaN()), "none");
    EXPECT_EQ(CompilationScaleText(50000), "1:50000");
    EXPECT_EQ(RatingText(true), "Official");
    EXPECT_EQ(RatingText(false), "Non - Official");
}

TEST_F(LegendFormatTest, Dates) {
    const QDate d(2011, 9, 16);
    // Day 0 is 30 December 1899 and the fraction is the time of day, so 0.75 means 18:00 and must
    // not change the date.
    const double ole = QDate(1899, 12, 30).daysTo(d) + 0.75;
    EXPECT_EQ(ShortDateText(ole), QLocale().toString(d, QLocale::ShortFormat));
    EXPECT_EQ(ShortDateText(0), QLocale().toString(QDate(1899, 12, 30), QLocale::ShortFormat));
    // For negative values the fraction still counts forward from the whole day: -1.25 is 06:00 on
    // day -1, 29 December. Rounding down to -2 would give the 28th.
    EXPECT_EQ(ShortDateText(-1.25), QLocale().toString(QDate(1899, 12, 29), QLocale::ShortFormat));
    EXPECT_EQ(ShortDateText(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(ShortDateText(1e300), "");
}

// The CMap part depends on the engine number, not on the text: 402 leaves out "5.2.0", 501 shows
// its version. The AIO part is absent at 149 and present at 150, 154 and 199.
TEST_F(LegendFormatTest, Caption) {
    EXPECT_EQ(LegendCaption("3.2", 402, "5.2.0", 0), "Chart legend, preslib 3.2");
    EXPECT_EQ(LegendCaption("3.2", 501, "5.1.9", 0), "Chart legend, preslib 3.2, CMap 5.1.9");
    EXPECT_EQ(LegendCaption("3.4", 502, "5.2.0", 150), "Chart legend, preslib 3.4, CMap 5.2.0, AIO");
    EXPECT_EQ(LegendCaption("3.2", 402, "", 154), "Chart legend, preslib 3.2, AIO");
    EXPECT_EQ(LegendCaption("3.2", 402, "", 199), "Chart legend, preslib 3.2, AIO");
    EXPECT_EQ(LegendCaption("3.2", 402, "", 149), "Chart legend, preslib 3.2");
}

}  // namespace
}  // namespace orveld
