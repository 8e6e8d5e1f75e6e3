// Data-set keys and records of a chart database as the chart catalogue and the manual updates read them.
//
// Key: 16 bytes, eight zero bytes and then the 8-character cell name padded with zero bytes (an object
// identifier of the cell carries the same name in its last eight bytes, ObjectIdentifier.h).
//
// Record (kDataSetRecordSize bytes, little-endian; a layout of its own beside the views' information block
// of ChartDatabase::GetDataSetInfo):
//   0   4 x int32  bounds: west, south, east, north (west > east across the antimeridian)
//   16  int32      compilation scale
//   20  int32      scale band 0..7, the bit of a band mask (S-57 intended usage 1..6 -> 0, 2, 3, 5, 6, 7)
//   24  uint16     edition (EDTN)           26  uint16  update number (UPDN)
//   28  FILETIME   update application date  36  FILETIME issue date
//   48  int32      producing agency         52  int32   data-set group: the DSID producing agency
//   60  text       "<name>_E<edition>U<update>" (one word), zero-terminated, 256 bytes
//   316 text       data-set file name, 256 bytes
//   572 int32      intended usage
//
// Thread safety: pure functions.
//
// Example:
//   for (const DataSetKey& key : db->DataSetKeys(&cover)) {
//       com::ByteArray record;
//       if (db->GetDataSetRecord(key, record) == com::S_OK && record.int32At(dataset::kBand) == 6) ...
//   }
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/chartengine/ChartTypes.h"
#include "platform/com/SafeArray.h"

namespace orveld::chartengine {

using DataSetKey = std::array<std::uint8_t, 16>;

inline constexpr std::size_t kDataSetRecordSize = 576;
namespace dataset {
inline constexpr std::size_t kBounds = 0;
inline constexpr std::size_t kScale = 16;
inline constexpr std::size_t kBand = 20;
inline constexpr std::size_t kEdition = 24;
inline constexpr std::size_t kUpdate = 26;
inline constexpr std::size_t kUpdateDate = 28;
inline constexpr std::size_t kIssueDate = 36;
inline constexpr std::size_t kAgency = 48;
inline constexpr std::size_t kGroup = 52;
inline constexpr std::size_t kText = 60;
inline constexpr std::size_t kFileName = 316;
inline constexpr std::size_t kUsage = 572;
inline constexpr std::size_t kTextSize = 256;
}  // namespace dataset

[[nodiscard]] DataSetKey MakeDataSetKey(std::string_view cellName);
// True for a key: the first eight bytes zero and a name in the last eight.
[[nodiscard]] bool IsDataSetKey(const std::array<std::uint8_t, 16>& id);
// The cell name in the last eight bytes (up to the first zero byte).
[[nodiscard]] std::string DataSetKeyName(const std::array<std::uint8_t, 16>& id);

// The band bit of an S-57 intended usage 1..6 (0, 2, 3, 5, 6, 7); otherwise that of the navigational-purpose
// digit of the cell name (third character); 0 when neither tells.
[[nodiscard]] std::int32_t dataSetBand(std::int32_t intendedUsage, std::string_view cellName);

// The record of a cell.
[[nodiscard]] com::ByteArray makeDataSetRecord(const CellRecord& cell);

}  // namespace orveld::chartengine
