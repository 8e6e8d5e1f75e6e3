// CRC-32 of ENC files as S-63 media carry it (catalogue records, certificate-store marks): the standard
// CRC-32 of IEEE 802.3 / zip, register preset to 0xFFFFFFFF. The register belongs to the caller and stays
// uncomplemented; FormatCrc32 applies the final complement and gives the only text form that is ever
// stored or compared: eight upper-case hexadecimal digits.
//
// Thread safety: pure functions (ComputeFileCrc32 reads the file), any thread.
//
// Example:
//   std::uint32_t crc = 0;
//   if (ComputeFileCrc32(crc, cell.Path) == 0 && FormatCrc32(crc) == cell.Crc) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orveld {

// Advances the register over data[start .. start + count - 1]. -2 for missing data, else 0.
[[nodiscard]] int Crc32UpdateBuffer(std::uint32_t& crc, const std::uint8_t* data, std::size_t start,
                                    std::size_t count);
[[nodiscard]] inline int Crc32UpdateBuffer(std::uint32_t& crc, const std::uint8_t* data, std::size_t count) {
    return Crc32UpdateBuffer(crc, data, 0, count);
}

// The uncomplemented CRC of a whole file into crc. -2 for an empty name or a missing file (crc untouched),
// -1 when the file cannot be read or is empty (an empty file has no CRC here), -3 on an exception.
[[nodiscard]] int ComputeFileCrc32(std::uint32_t& crc, const std::string& fileName);

// The complement of the register as eight upper-case hexadecimal digits ("CBF43926").
[[nodiscard]] std::string FormatCrc32(std::uint32_t crc);

}  // namespace orveld
