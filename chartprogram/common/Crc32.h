// One step of the reflected, table-driven CRC-32 (polynomial 0xEDB88320, the CRC of IEEE 802.3 and
// zip). Each user picks its own fixed start value and applies no final inversion, so the files that
// carry such a CRC (the settings record, the chart-usage log, the user-data backup) stay comparable
// with the configuration program that writes the same files.
//
// Thread safety: pure functions; the table is a compile-time constant.
//
// Example:
//   std::uint32_t crc = kSettingsCrcStart;
//   for (std::uint8_t b : bytes) crc = Crc32Update(b, crc);
#pragma once

#include <cstddef>
#include <cstdint>

namespace orveld {

// Returns table[(crc ^ byte) & 0xFF] ^ (crc >> 8).
[[nodiscard]] std::uint32_t Crc32Update(std::uint8_t byte, std::uint32_t crc);

// Runs Crc32Update over size bytes from the start value; no final inversion.
[[nodiscard]] std::uint32_t crc32Over(const void* data, std::size_t size, std::uint32_t start);

}  // namespace orveld
