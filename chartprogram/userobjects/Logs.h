// Logs and reports: the route listing of the edited route, the day logs made from the position
// recording ("20 min.", "Noon", "Details" of one hour), and the chart-usage log: the image
// "Log\ENCused.dat" of 720 one-minute records of the chart in use, kept up to date each minute, listed
// as a text, and archived hourly with a CRC-32 as "Log\YYMMDDHH.enc" (read-only).
//
// Every report is written to the target path buffer (text, CR LF line ends, temporary file and rename);
// the day logs read the replay file named in the log-file path (and the noon report the day before's
// as well). A missing input file writes nothing, or only the header where the report says so.
//
// EncUsageRecord (22 bytes, little-endian): afternoon flag (u8), official flag (u8), agency code (i32;
// 0 no chart, 999999 the minute after the newest record), cell name (8 bytes), edition number (i16),
// edition date (u16 day number), update number (i16), update date (u16 day number); record number =
// (hour modulo 12) x 60 + minute.
//
// Thread safety: main thread only.
//
// Example:
//   userDataState().paths.targetPath = os::mapPath("log\\route.txt").string();
//   WriteRouteListing();
#pragma once

#include "chartprogram/chartview/MapViewCells.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

inline constexpr int kEncUsageRecords = 720;
inline constexpr std::size_t kEncUsageRecordSize = 22;
inline constexpr std::size_t kEncUsageImageSize = kEncUsageRecords * kEncUsageRecordSize;   // 15840
inline constexpr std::int32_t kEncUsageMarker = 999999;

struct EncUsageRecord {
    std::uint8_t afternoon = 0;
    std::uint8_t official = 0;
    std::int32_t agency = 0;
    std::array<char, 8> cell{};
    std::int16_t edition = 0;
    std::uint16_t editionDate = 0;
    std::int16_t update = 0;
    std::uint16_t updateDate = 0;
};

[[nodiscard]] std::array<std::uint8_t, kEncUsageRecordSize> EncodeEncUsageRecord(const EncUsageRecord& r);
[[nodiscard]] EncUsageRecord DecodeEncUsageRecord(const std::uint8_t* bytes);

// The route listing text of the edited route (sets its zero defaults to 80, 10 and 10 first).
[[nodiscard]] std::string RouteListingText();
// Writes it to the target path when the edited route has an id and its state is 1.
bool WriteRouteListing();
bool Write20MinLog();
bool WriteNoonReport();
bool WriteEcdisLog();
bool WriteEncUsageLog();

// The minute's record from the legend (the first entry in use) and the marker in the next record.
void UpdateEncUsageLog();
// Where the legend comes from: the main chart view's data sets at the own ship (at its centre while the
// own position is unknown). Tests put their own legend here; null restores the view.
using EncLegendSource = std::function<std::vector<TMapLegendData>()>;
void SetEncLegendSource(EncLegendSource source);
// The image with its CRC-32 into the archive of the current hour (nothing when the image is missing or
// the archive exists).
void ArchiveEncUsageLog();

}  // namespace orveld
