#include "chartprogram/common/Crc32.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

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

TEST(Crc32, RunOverABufferEqualsTheStepByStepRun) {
    // Lengths about the several-byte steps of the buffer run, starts with high and low bits, odd offsets.
    std::vector<std::uint8_t> bytes(70000);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : bytes) {
        seed = seed * 1103515245U + 12345U;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    for (const std::uint32_t start : {0U, 0xFFFFFFFFU, 0x12345678U, 0x80000001U}) {
        for (const std::size_t offset : {std::size_t{0}, std::size_t{3}}) {
            for (const std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{31}, std::size_t{64}, std::size_t{4099}, std::size_t{69990}}) {
                std::uint32_t expected = start;
                for (std::size_t i = 0; i < size; ++i) expected = Crc32Update(bytes[offset + i], expected);
                EXPECT_EQ(crc32Over(bytes.data() + offset, size, start), expected) << start << " " << offset << " " << size;
            }
        }
    }
}

}  // namespace
}  // namespace orveld
