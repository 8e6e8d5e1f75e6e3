// Order-preserving key bytes of the ISAM layer: the index form of a key is compared byte by byte
// (memcmp, as SQLite compares BLOBs) and sorts exactly as the segments are to be ordered.
//   signed integer segment: big-endian with the sign bit flipped (so -1 < 0 < 1 bytewise);
//   text segment: ASCII upper-cased, every byte after the first zero byte zero;
//   duplicates suffix: the record position as a big-endian u32.
//
// Thread safety: no state.
#pragma once

#include "platform/isam/Isam.h"

#include <cstdint>
#include <span>
#include <vector>

namespace orveld::isam::detail {

// Turns raw segment bytes (as they stand in a record) into index form, in place. `bytes` holds at
// least the segments; for a duplicates index 4 more bytes hold a position (little-endian), which
// become big-endian.
void transformKey(const IndexDefinition& index, std::span<std::uint8_t> bytes);

// The index key of a record at a position. record must hold at least every segment.
[[nodiscard]] std::vector<std::uint8_t> recordKey(const IndexDefinition& index, std::span<const std::uint8_t> record,
                                                  std::int64_t position);

// The same into `out` (kMaxKeyLength bytes); returns the key's length.
std::size_t recordKeyInto(const IndexDefinition& index, std::span<const std::uint8_t> record, std::int64_t position,
                          std::uint8_t* out);

// True when every segment of the index lies inside `length` bytes.
[[nodiscard]] bool segmentsFit(const IndexDefinition& index, std::size_t length);

}  // namespace orveld::isam::detail
