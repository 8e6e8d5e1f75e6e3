/*
 * Converts text between a single-byte code page and QString in both directions and compares the
 * results: chosen characters against their code points, then all 256 byte values there and back,
 * then characters the page lacks.
 */
#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

namespace orveld::os {
namespace {

TEST(TextCodec, CodePageCharacters) {
    struct Case {
        std::string bytes;
        char16_t unicode;
    };
    const Case cases[] = {
        {"A", u'A'},        {"\x80", u'\u20AC'}, {"\x8A", u'\u0160'}, {"\x9F", u'\u0178'},
        {"\x96", u'\u2013'}, {"\xB0", u'\u00B0'}, {"\xFC", u'\u00FC'}, {"\xFF", u'\u00FF'},
        {"\x81", u'\u0081'},   // undefined in the page: kept as the C1 control
        {std::string(1, '\0'), u'\0'},
    };
    for (const auto& c : cases) {
        const QString q = toQString(c.bytes);
        ASSERT_EQ(q.size(), 1);
        // The cast prints byte \x80 as 128; a signed char would show it as a negative number.
        EXPECT_EQ(q.at(0).unicode(), c.unicode) << int(static_cast<unsigned char>(c.bytes[0]));
        EXPECT_EQ(fromQString(q), c.bytes);
    }
}

TEST(TextCodec, EveryByteSurvivesARoundTrip) {
    std::string all;
    // Byte 0 is part of the string, so both conversions must go by length and not stop at a
    // terminator.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(fromQString(toQString(all)), all);
}

TEST(TextCodec, UnmappableCharactersBecomeOneQuestionMarkEach) {
    EXPECT_EQ(fromQString(QStringLiteral(u"Kurs 045\u00B0 \u03B1\u2192")), "Kurs 045\xB0 ??");
    EXPECT_EQ(fromQString(QString::fromUtf8("\xF0\x9F\x9A\xA2!")), "?!");   // a ship emoji: one character
    EXPECT_EQ(fromQString(QString(QChar(0xD800))), "?");                   // a lone surrogate
    EXPECT_EQ(fromQString(QString()), "");
}

}  // namespace
}  // namespace orveld::os
