#include "chartprogram/common/Crc32.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orveld {
namespace {

TEST(Crc32, MatchesThePublishedCheckValue) {
    // CRC-32/ISO-HDLC check: "123456789" from 0xFFFFFFFF with a final inversion gives 0xCBF43926.
    constexpr std::string_view check = "123456789";
    std::uint32_t crc = 0xFFFFFFFFU;
    for (char c : check) crc = Crc32Update(static_cast<std::uint8_t>(c), crc);
    EXPECT_EQ(crc ^ 0xFFFFFFFFU, 0xCBF43926U);
    EXPECT_EQ(crc32Over(check.data(), check.size(), 0xFFFFFFFFU), crc);
}

TEST(Crc32, StepUsesTheTableEntryOfTheLowByte) {
    // Entry 1 of the reflected table is 0x77073096, entry 0x80 is 0xEDB88320.
    EXPECT_EQ(Crc32Update(0x01, 0), 0x77073096U);
    EXPECT_EQ(Crc32Update(0x80, 0), 0xEDB88320U);
    EXPECT_EQ(Crc32Update(0x00, 0x100), 0x1U);   // zero index: only the shift
    EXPECT_EQ(crc32Over(nullptr, 0, 0x12345678U), 0x12345678U);
}

}  // namespace
}  // namespace orveld
