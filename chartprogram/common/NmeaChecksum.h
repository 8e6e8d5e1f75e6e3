// NMEA 0183 / IEC 61162-1 sentence closer: "*hh" and CR LF, where hh is the exclusive-or of every
// character after the leading "$" or "!", in two upper-case hexadecimal digits.
//
// Thread safety: pure functions, any thread.
//
// Example:
//   std::string s = "$EIHBT,28.0,A,0";
//   orveld::AppendNmeaChecksum(s);            // s == "$EIHBT,28.0,A,0*hh\r\n"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

// XOR of all characters of the sentence after its first one (the "$" or "!").
[[nodiscard]] std::uint8_t NmeaChecksumOf(std::string_view sentence);

// Appends "*%02X\r\n" to a sentence that does not hold a checksum yet; returns the new length
// (old length + 5). An empty text stays empty and 0 is returned.
std::size_t AppendNmeaChecksum(std::string& sentence);

}  // namespace orveld
