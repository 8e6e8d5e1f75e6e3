// Reading the records of a data file whose pages are partly damaged, from the file's bytes rather than
// through SQLite (which stops at the first damaged page of a tree). The records table is walked from its
// root page; a damaged page is counted and its subtree passed over, and the records of that subtree's key
// range are then looked for on the pages that no tree, free list or overflow chain of the file claims. On a
// leaf whose header or cell pointers are damaged, the cells themselves are looked for byte by byte.
// Every cell is checked against the records table's form (the position, then a record of a NULL and a
// BLOB filling the payload exactly), so stray bytes and the rows of the other tables are never taken.
//
// Thread safety: a pure function over a byte image.
//
// Example:
//   const auto found = orveld::isam::detail::SalvageRecords(bytes, 3);
//   for (const auto& [position, data] : found.records) ...
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace orveld::isam::detail {

struct SalvagedRecords {
    std::map<std::int64_t, std::vector<std::uint8_t>> records;   // by position, each once
    int damagedPages = 0;   // pages of the records tree that could not be read whole
};

// The records found in an SQLite file image whose records table has its root at `rootPage` (1-based).
// A damaged first page leaves a page size of 4096 and no free list assumed.
[[nodiscard]] SalvagedRecords SalvageRecords(std::span<const std::uint8_t> image, std::uint32_t rootPage);

}  // namespace orveld::isam::detail
