/*
 * Closes a sentence in place, summing it before the tail is added.
 */
#include "chartprogram/common/NmeaChecksum.h"

#include <cstdio>

namespace orveld {

std::uint8_t NmeaChecksumOf(std::string_view sentence) {
    std::uint8_t sum = 0;
    // Starts at 1 to skip the lead character: "$AB" gives 0x41 ^ 0x42 = 0x03, so the tail starts
    // "*03".
    for (std::size_t i = 1; i < sentence.size(); ++i) sum ^= static_cast<std::uint8_t>(sentence[i]);
    return sum;
}

std::size_t AppendNmeaChecksum(std::string& sentence) {
    if (sentence.empty()) return 0;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", static_cast<unsigned>(NmeaChecksumOf(sentence)));
    sentence += tail;
    return sentence.size();
}

}  // namespace orveld
