/*
 * Runs the sentence field reader next to the standard sscanf on the same inputs and formats, and
 * demands the same count and the same stored values. A second test pins down field widths, single
 * characters and independence from the locale with fixed expectations.
 */
#include "chartprogram/sensors/detail/FieldScan.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace orveld {
namespace {

// The field reader must give what sscanf gives for the directives the handlers use.
TEST(FieldScan, AgreesWithSscanfOnHandlerFormats) {
    struct Case {
        const char* input;
        const char* format;   // always %d %f %s %f %d %lx in this table's shape
    };
    // Besides a normal sentence the inputs cover overflow, underflow, missing fields, an empty
    // string and text that only looks numeric at its start.
    const char* inputs[] = {
        "$GPGGA 123519 4807.038 N 01131.000 E",
        "$GPGGA 0 0 0 0 0",
        "$GPGGA -12 +3.5e2 ABC 1e-3 0x1F",
        "$GPGGA 99999999999999999999 1e999 X -1e-999 7 ff",
        "$GPGGA 12ab 3.5.6 x",
        "$GPGGA",
        "",
        "$GPGGA  nan  inf  - .5",
    };
    for (const char* in : inputs) {
        // Both sets start from the same odd values, so a field that one reader fills and the other
        // leaves alone shows up as a difference.
        int a1 = -7, a2 = -7, b1 = -7, b2 = -7;
        float f1 = -7, f2 = -7, g1 = -7, g2 = -7;
        char s1[160] = "?", s2[160] = "?";
        unsigned long x1 = 7, x2 = 7;
        // For the first input the address is skipped, "123519" splits into 12 and 3519, the string
        // takes "4807.038", and the next number fails on "N". The result is 3 and the last three
        // variables keep their starting values.
        const int r1 = std::sscanf(in, "%*6s%2d%f%159s%f%d%lx", &a1, &f1, s1, &g1, &b1, &x1);
        const int r2 = detail::ScanFields(in, "%*6s%2d%f%159s%f%d%lx", &a2, &f2, s2, &g2, &b2, &x2);
        EXPECT_EQ(r1, r2) << in;
        EXPECT_EQ(a1, a2) << in;
        // NaN is unequal to itself, so two NaN results need their own test to count as agreement.
        EXPECT_TRUE(f1 == f2 || (std::isnan(f1) && std::isnan(f2))) << in << " " << f1 << " " << f2;
        EXPECT_STREQ(s1, s2) << in;
        EXPECT_TRUE(g1 == g2 || (std::isnan(g1) && std::isnan(g2))) << in << " " << g1 << " " << g2;
        EXPECT_EQ(b1, b2) << in;
        EXPECT_EQ(x1, x2) << in;
    }
}

TEST(FieldScan, WidthsCharactersAndLongFields) {
    long deg = 0;
    float min = 0;
    char h[2] = {};
    // The width of 2 cuts the degrees off the minutes: "4807.038" reads as 48 and 7.038. h has two
    // elements because the string directive adds a terminator.
    EXPECT_EQ(detail::ScanFields("4807.038 N", "%2ld%f%1s", &deg, &min, h), 3);
    EXPECT_EQ(deg, 48);
    EXPECT_FLOAT_EQ(min, 7.038f);
    EXPECT_STREQ(h, "N");
    char c1 = 0, c2 = 0;
    // The suppressed field is not counted, hence 2. A character directive does not skip blanks
    // itself; the spaces in the format do that and bring it to R and G.
    EXPECT_EQ(detail::ScanFields("A   R    G", "%*1s    %1c    %1c", &c1, &c2), 2);
    EXPECT_EQ(c1, 'R');
    EXPECT_EQ(c2, 'G');
    // A decimal comma locale does not change how the fields read.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        float v = 0;
        EXPECT_EQ(detail::ScanFields("12.5", "%f", &v), 1);
        EXPECT_FLOAT_EQ(v, 12.5f);
        // The locale belongs to the whole process, so it is put back for the tests that follow.
        std::setlocale(LC_NUMERIC, "C");
    }
}

}  // namespace
}  // namespace orveld
