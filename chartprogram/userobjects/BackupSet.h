// The backup set file "quarnv.dat" that the user-data backup zips: a sequence of entries, one per
// object, little-endian:
//   object record (64 bytes, as stored)
//   points        kinds 1 to 4 with a point count above 0: that many point records (38 bytes); a route
//                 in the checked format follows each with a 16-bit length and that many bytes of the
//                 point's info text (0: none)
//   object info   every entry but a checked route: a 16-bit length and the text of info (id, 0)
//   index lines   routes (none in the old format): two equal 16-bit counts n, then n object records
//   check value   checked routes: CRC-32 (Crc32Update from kUserDataCrcStart, no final inversion) over
//                 the object record and every point record as written
// A route is in the checked format when its time is above 1328800000 (in the old format: when its
// colour is 27 or 28; the check value then follows the points directly). When the two counts differ,
// a route of an older writer stands behind them: their combination (first x 65536 + second) is its
// check value and no index lines follow.
//
// ParseBackupSet reads entry after entry and hands each complete one to the caller; it never reads
// past the bytes it is given. Its result is the transfer error code: 0 at the end of the set, 2 a
// record of kind 0 or above 10 or a truncated entry, 3 a point info length above 4800, 5 an object
// info length above 4800 (each ends the read; the entry is not handed on). An index-line record that
// is not of kind 10 (code 4) is left out and counted; the read goes on.
//
// Thread safety: pure functions.
//
// Example:
//   std::string set;
//   AppendBackupEntry(set, entry);
//   ParseBackupSet(set, false, [](BackupEntry& e) { store(e); return true; });
#pragma once

#include "chartprogram/common/UserObjectRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// The fixed start value of the user-data check values (the backup set and the chart-usage archive).
inline constexpr std::uint32_t kUserDataCrcStart = 0xFFFFFFFFu;
// Routes with a later time carry a check value.
inline constexpr std::uint32_t kCheckedRouteTime = 1328800000u;
inline constexpr std::size_t kBackupInfoLimit = 4800;
inline constexpr std::size_t kWrittenInfoLimit = 4792;

struct BackupEntry {
    UserObjectRecord object;
    std::vector<UserPointRecord> points;
    std::vector<std::string> pointInfos;          // checked routes: one per point (bytes as stored)
    std::optional<std::string> objectInfo;        // the entry's own info text, when it has one
    std::vector<UserObjectRecord> indexLines;
    bool checked = false;
    std::uint32_t storedCheck = 0;                // checked routes
    std::uint32_t computedCheck = 0;
    int refusedIndexLines = 0;                    // records in the index-line block not of kind 10
};

// Whether a route record is in the checked format.
[[nodiscard]] bool IsCheckedRoute(const UserObjectRecord& object, bool oldFormat);

// Appends an entry in the written (new) format; for a checked route the check value is computed here
// and stored in the entry.
void AppendBackupEntry(std::string& set, BackupEntry& entry);

// Reads the set; the callback gets each entry (false stops the read, result 0). Returns the code above.
int ParseBackupSet(std::string_view set, bool oldFormat, const std::function<bool(BackupEntry&)>& onEntry);

}  // namespace orveld
