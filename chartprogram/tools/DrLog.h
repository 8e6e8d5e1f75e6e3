// DrLog: the daily dead-reckoning log, Log\DRyymmdd.txt under the program folder (ship-time date). Each
// event appends one sealed entry; the file is only ever appended to.
//   event line      "<text> dd.mm.yy  hh:nn"
//   position line   "EP      <lat>   <lon>   COG:ccc.c°   SOG:s.skn" ("DR" for event 4)
//   lines           "EBL n ..." and "VRM n ..." of the shown lines of position (events 1 and 3)
//   GPS line        "GPS     <lat>   <lon>" (event 4)
//   seal            the reflected CRC-32 of the seal text in upper-case hexadecimal, then an empty line
// The seal text is the event line with its line feed, then the latitude and longitude texts of the
// position line, the course and speed in "%.15g", then the latitude and longitude texts of every further
// line in file order. Lines end in CR LF in the file; the seal is taken over the texts with LF.
// Texts are Windows-1252 (the degree sign is the byte 0xB0).
//
// Thread safety: no state; main thread (the file).
//
// Example:
//   DrLogEntry e;  e.event = 3;  e.position = ep;  ...
//   std::string error;
//   bool ok = AppendDrLogEntry(e, &error);
#pragma once

#include "chartprogram/startup/ShipTime.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orveld {

// The seal's fixed starting value (the same for every entry, never shown).
inline constexpr std::uint32_t kDrLogSealStart = 0x4F52564Cu;

// Event texts of events 1 to 4.
[[nodiscard]] const char* DrLogEventText(int event);

struct DrLogLine {
    std::string label;       // "EBL 1" .. "VRM 3"
    GeoPoint anchor;
    std::string value;       // the slot's value text
    std::string age;         // the slot's age text
};

struct DrLogEntry {
    int event = 1;           // 1 manual EP, 2 EP selected for DR, 3 DR from LOPs, 4 DR cancelled
    GeoPoint position;
    double cog = 0;          // degrees, knots
    double sog = 0;
    std::vector<DrLogLine> lines;   // events 1 and 3
    GeoPoint gps;                   // event 4
    ShipTimeRecord time;
};

// The file of a ship-time date: Log\DR%02d%02d%02d.txt (year, month, day).
[[nodiscard]] std::filesystem::path DrLogPath(const ShipTimeRecord& time);
// The entry's text (LF line ends) with its seal line and the empty line after it.
[[nodiscard]] std::string ComposeDrLogEntry(const DrLogEntry& entry);
[[nodiscard]] std::uint32_t DrLogSeal(const std::string& sealText);
// Appends the entry (CR LF) to its day's file, making the Log folder when missing; false with a reason
// when it cannot be opened or written.
bool AppendDrLogEntry(const DrLogEntry& entry, std::string* error = nullptr);

}  // namespace orveld
