/*
 * Tests the turning of record fields into keys that sort as plain bytes, and the checking, storing
 * and reading back of set definitions. The key tests build an index definition by hand and hand
 * raw bytes to the codec. The definition tests start from validSet(), alter one copy or its stored
 * text, and expect a refusal. No set is created or opened here, so a failure points at the codec
 * or the definition code itself.
 */
#include "platform/isam/Isam.h"
#include "platform/isam/detail/KeyCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orveld::isam {
namespace {

// The integer goes in with the machine's own byte order and transformKey rewrites it in place.
// Vectors compare byte by byte, so untransformed little-endian values would sort wrongly: 256 (00
// 01 00 00) before 1 (01 00 00 00).
std::vector<std::uint8_t> intKey(std::int32_t v) {
    IndexDefinition ix{1, false, {{0, 4, SegmentMode::SignedInteger}}};
    std::vector<std::uint8_t> k(4);
    std::memcpy(k.data(), &v, 4);
    detail::transformKey(ix, k);
    return k;
}

TEST(IsamKeyCodec, SignedIntegersSortBytewiseInNumericOrder) {
    // Neighbours straddle the places where a byte order can break: -1 and 0 for the sign, 255 and
    // 256 for the carry into a second byte. The list must stay ascending, as the loop compares
    // neighbours only.
    const std::vector<std::int32_t> values{INT32_MIN, -70000, -1, 0, 1, 255, 256, 600000, INT32_MAX};
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        EXPECT_LT(intKey(values[i]), intKey(values[i + 1])) << values[i] << " before " << values[i + 1];
}

TEST(IsamKeyCodec, TextIsUpperCasedAndEndsAtItsZero) {
    IndexDefinition ix{1, false, {{0, 6, SegmentMode::Text}}};
    struct Case {
        const char bytes[6];
        const char expected[6];
    } cases[] = {
        {{'a', 'b', 'c', 0, 0, 0}, {'A', 'B', 'C', 0, 0, 0}},
        {{'a', 'B', 0, 'x', 'y', 'z'}, {'A', 'B', 0, 0, 0, 0}},     // bytes after the terminator do not count
        {{'\xe9', '1', '-', 'z', 0, 0}, {'\xe9', '1', '-', 'Z', 0, 0}},   // only ASCII letters change
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> k(c.bytes, c.bytes + 6);
        detail::transformKey(ix, k);
        // All six bytes are compared, so the ones after the zero must have been cleared; otherwise
        // two equal texts with different leftovers would get different keys.
        EXPECT_EQ(0, std::memcmp(k.data(), c.expected, 6));
    }
}

TEST(IsamKeyCodec, DuplicatesSuffixIsTheBigEndianPosition) {
    IndexDefinition ix{2, true, {{0, 2, SegmentMode::SignedInteger}}};
    std::vector<std::uint8_t> record{5, 0};
    const auto key = detail::recordKey(ix, record, 0x01020304);
    // Two bytes of segment and four of position, added because this index allows duplicates.
    ASSERT_EQ(key.size(), 6u);
    EXPECT_EQ(std::vector<std::uint8_t>(key.begin() + 2, key.end()), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // The same record at two positions differs in the suffix alone: 00 00 00 09 sorts before 00 00
    // 01 2C.
    EXPECT_LT(detail::recordKey(ix, record, 9), detail::recordKey(ix, record, 300));
}

// The baseline must itself be valid, or the refusals below would prove nothing. Its last segment
// ends at byte 30 of 64, which leaves room for each case to break one rule.
SetDefinition validSet() {
    SetDefinition d;
    d.name = "x";
    d.dataFileNumber = 0;
    d.recordLength = 64;
    d.indexes = {{1, false, {{2, 2, SegmentMode::SignedInteger}, {4, 4, SegmentMode::SignedInteger}}},
                 {2, true, {{18, 12, SegmentMode::Text}}}};
    return d;
}

TEST(IsamDefinition, ConfigurationErrorsAreRefused) {
    struct Case {
        const char* what;
        void (*change)(SetDefinition&);
    } cases[] = {
        {"segment beyond the record", [](SetDefinition& d) { d.indexes[0].segments[1].offset = 62; }},
        {"integer of three bytes", [](SetDefinition& d) { d.indexes[0].segments[0].length = 3; }},
        {"number used twice", [](SetDefinition& d) { d.indexes[1].number = 1; }},
        {"index number equal to the data file's", [](SetDefinition& d) { d.indexes[1].number = 0; }},
        {"no segments", [](SetDefinition& d) { d.indexes[1].segments.clear(); }},
        {"variable flag without the mode bit", [](SetDefinition& d) { d.variableLength = true; }},
        {"zero record length", [](SetDefinition& d) { d.recordLength = 0; }},
        {"key too long", [](SetDefinition& d) {
             // The longer record keeps the segment well inside it, so the refusal comes from the
             // key's length.
             d.recordLength = 200;
             d.indexes[1].segments = {{0, 62, SegmentMode::Text}};
         }},
    };
    EXPECT_EQ(ValidateDefinition(validSet()), status::kOk);
    for (const Case& c : cases) {
        SetDefinition d = validSet();
        c.change(d);
        EXPECT_EQ(ValidateDefinition(d), status::kBadDefinition) << c.what;
    }
}

TEST(IsamDefinition, StoredTextReadsBackAndGarbageIsRefused) {
    const SetDefinition d = validSet();
    SetDefinition back;
    ASSERT_TRUE(ParseDefinition(SerialiseDefinition(d), back));
    EXPECT_EQ(back.recordLength, d.recordLength);
    EXPECT_EQ(back.indexes, d.indexes);
    EXPECT_EQ(back.fileMode, d.fileMode);

    std::string text = SerialiseDefinition(d);
    // The replace needs "length=64" to be in the stored text: if it is missing, find returns npos
    // and replace throws. The last text ends its segment list with a comma and nothing after it.
    for (const std::string& bad : {std::string(""), std::string("orveld-isam-definition 1"), text + "\nindex=7",
                                   text.substr(0, text.size() - 3), std::string(text).replace(text.find("length=64"), 9, "length=-4"),
                                   text + "\nindex=9 duplicates=0 segments=0/4/8,"}) {
        SetDefinition out;
        EXPECT_FALSE(ParseDefinition(bad, out)) << bad;
    }
}

}  // namespace
}  // namespace orveld::isam
