/*
 * Checks that ExtractPositionsFromText finds latitude and longitude pairs in free text written in
 * dashed, blank-separated and decimal degree notations. A table pairs each text and separator with
 * the positions it must give, and an empty list means that the call returns false and leaves no
 * points. A second test feeds generated mixes of the same characters and asks only that the return
 * value agrees with whether points were found.
 */
#include "chartprogram/common/PositionText.h"

#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld {
namespace {

// Signed degrees: north and east are positive, so 33.85S is -33.85.
struct Expected {
    double latDeg;
    double lonDeg;
};

struct Case {
    const char* name;
    std::string text;
    char separator;
    // In text order, because the results are compared index by index.
    std::vector<Expected> positions;
};

TEST(ExtractPositionsFromText, Notations)
{
    // One minute in degrees, so 58-12.5N is expected as 58 + 12.5 / 60 = 58.20833.
    const double m = 1.0 / 60.0;
    const Case cases[] = {
        {"dashes, point", "POSITION 58-12.5N 010-23.4E", '.', {{58 + 12.5 * m, 10 + 23.4 * m}}},
        {"dashes, comma locale", "POSITION 58-12,5N 010-23,4E", ',', {{58 + 12.5 * m, 10 + 23.4 * m}}},
        {"points read as the comma locale's mark", "POSITION 58-12.5N 010-23.4E", ',',
         {{58 + 12.5 * m, 10 + 23.4 * m}}},
        {"commas read as the point locale's mark", "58-12,5N 010-23,4E", '.', {{58 + 12.5 * m, 10 + 23.4 * m}}},
        {"whole minutes", "58-12N 010-23E", '.', {{58 + 12 * m, 10 + 23 * m}}},
        {"blanks", "AREA 58 12.5N 010 23.4E RADIUS 2 NM", '.', {{58 + 12.5 * m, 10 + 23.4 * m}}},
        {"south and west", "37-45.0S 144-55.5W", '.', {{-(37 + 45 * m), -(144 + 55.5 * m)}}},
        {"two positions in text order", "WRECK 58-12.5N 010-23.4E AND BUOY 59-01.0N 011-02.0E.", '.',
         {{58 + 12.5 * m, 10 + 23.4 * m}, {59 + 1 * m, 11 + 2 * m}}},
        {"spaced dash", "IN 58 12N - 010 23E", '.', {{58 + 12 * m, 10 + 23 * m}}},
        {"spaced dash, west", "IN 58 12N - 010 23W", '.', {{58 + 12 * m, -(10 + 23 * m)}}},
        {"spaced dash, south, longer minutes", "AT 33 51S - 151 12E", '.', {{-(33 + 51 * m), 151 + 12 * m}}},
        {"decimal fraction in the first notation", "58 12.5N - 010 23.4E", '.', {{58 + 12.5 * m, 10 + 23.4 * m}}},
        {"decimal degrees", "58.12N - 010.23E", '.', {{58.12, 10.23}}},
        {"decimal degrees, comma locale", "58.12N - 010.23E", ',', {{58.12, 10.23}}},
        {"decimal degrees, south west", "POS 33.85S - 151.21W END", '.', {{-33.85, -151.21}}},
        {"zero latitude never reported", "00-00.0N 005-00.0E", '.', {}},
        {"no position", "GALE WARNING SKAGERRAK. WIND SW 8, LATER 9.", '.', {}},
        {"empty text", "", '.', {}},
        {"latitude beyond 90 is no position", "95-00.0N 010-00.0E", '.', {}},
        {"longitude beyond 180 is no position", "45-00.0N 190-00.0E", '.', {}},
        {"bad degrees drop the latitude", "5X-12.5N 010-23.4E", '.', {}},
        // The spaced dash at the very end: the longitude search would look past the text; nothing found.
        {"spaced dash at the end", "SEE 58 12N -", '.', {}},
        {"first notation wins over a dash at the end", "58-12.5N 010-23.4E 58 12N -", '.',
         {{58 + 12.5 * m, 10 + 23.4 * m}}},
    };
    for (const Case& c : cases) {
        // The vector starts with a stale point. Where no position is expected its size must come
        // back as 0, so results of an earlier call may not survive.
        std::vector<GeoPoint> found{GeoPoint{1, 1}};
        EXPECT_EQ(ExtractPositionsFromText(c.text, found, c.separator), !c.positions.empty()) << c.name;
        // ASSERT rather than EXPECT: the loop below indexes the expected list by the size of the
        // found one and would run past its end if the counts differed.
        ASSERT_EQ(found.size(), c.positions.size()) << c.name;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // The tolerance of 1e-5 degrees is 0.0006 minutes, well below the tenth of a minute
            // that the texts carry.
            EXPECT_NEAR(nrm2deg(found[i].y), c.positions[i].latDeg, 1e-5) << c.name << " #" << i;
            EXPECT_NEAR(nrm2deg(found[i].x), c.positions[i].lonDeg, 1e-5) << c.name << " #" << i;
        }
    }
}

TEST(ExtractPositionsFromText, HostileTextNeverReadsOutside)
{
    // Texts made of the characters the scanner looks for, of every length up to 40, end to end.
    const std::string alphabet = "-. NSEW0123456789,";
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t shift = 0; shift < alphabet.size(); ++shift) {
            std::string text;
            // Steps of 7 through 18 characters share no factor with 18, so every character turns
            // up once in each run of 18. With shift 0 the text begins "-07N3".
            for (std::size_t i = 0; i < length; ++i) text += alphabet[(i * 7 + shift) % alphabet.size()];
            std::vector<GeoPoint> found;
            const bool result = ExtractPositionsFromText(text, found);
            EXPECT_EQ(result, !found.empty());
        }
    }
    std::vector<GeoPoint> found;
    // The explicit length keeps the two leading zero bytes; built from the literal alone, the
    // string would end at the first zero and be empty.
    EXPECT_FALSE(ExtractPositionsFromText(std::string("\0\0\xff-N", 5), found, ','));
}

}  // namespace
}  // namespace orveld
