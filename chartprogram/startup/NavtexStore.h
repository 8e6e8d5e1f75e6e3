// The NAVTEX message store: a ring of 200 messages (navtexmsgtyp) that survives a restart in
// "Navtex.txt", and the list of 200 NAVTEX stations read from "NavtexStations.txt". The NAVTEX
// sentence handling fills the ring (advancing the index before it stores), the NAVTEX window lists it
// and the chart window draws its positions.
//
// "Navtex.txt", newest message first, one header line then the text itself:
//   "## %2d %d %4s %f %d %d %d %ld %ld %d" CR LF: number, bad characters, code, received (date value,
//   six decimals), kept, read, frequency, latitude, longitude (engine units), text length
// Every line feed, of the header and inside the text, is stored as CR LF; the length counts one.
//
// Thread safety: main thread only.
//
// Example:
//   navtexRing().index = (navtexRing().index + 1) % kNavtexRingSize;
//   navtexRing().records[navtexRing().index] = msg;
//   SaveNavtexMessages();
#pragma once

#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

inline constexpr int kNavtexRingSize = 200;

struct NavtexScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const NavtexScreenPoint&, const NavtexScreenPoint&) = default;
};

struct navtexmsgtyp {
    std::int32_t number = 0;
    std::int32_t badCharacters = 0;
    std::string code;                // transmitter letter, subject letter, two-digit serial (4 chars)
    double received = 0.0;           // days since 30 December 1899
    std::uint8_t frequency = 0;
    bool kept = false;
    bool read = false;
    GeoPoint position;               // first position in the text; 0,0 when none
    std::vector<GeoPoint> positions; // all positions, when there are two or more
    NavtexScreenPoint screenPoint;
    std::vector<NavtexScreenPoint> screenPoints;
    std::string text;                // empty: a free record
    friend bool operator==(const navtexmsgtyp&, const navtexmsgtyp&) = default;
};

struct NavtexRing {
    std::array<navtexmsgtyp, kNavtexRingSize> records;
    int index = kNavtexRingSize - 1;   // the newest record
};

struct NavtexStation {
    std::int16_t number = 0;
    std::string name;        // at most 13 characters
    std::string text;        // at most 18 characters
    GeoPoint position;
    char ident1 = 0;
    char ident2 = 0;
    std::int16_t further = 0;
    bool selected = false;
    friend bool operator==(const NavtexStation&, const NavtexStation&) = default;
};

[[nodiscard]] NavtexRing& navtexRing();
[[nodiscard]] std::array<NavtexStation, kNavtexStationCount>& navtexStations();
void resetNavtexForTesting();

// The file's bytes for a ring (newest first, free records skipped).
[[nodiscard]] std::string navtexFileBytes(const NavtexRing& ring);
// Fills ring from the file's bytes: records 199 downwards, index 199; stops quietly at a damaged header.
// Returns the number of messages read.
int readNavtexFileBytes(std::string_view bytes, NavtexRing& ring);

// Writes "Navtex.txt" in the program folder by temp file and rename; false (old file kept) on failure.
[[nodiscard]] bool SaveNavtexMessages();
// Reads "Navtex.txt" back; a missing file leaves the ring as it is.
void LoadNavtexMessages();

// Parses one station line (line end not included; lineLength counts it) into station; false leaves
// it unchanged (line of 60 characters or fewer).
bool parseNavtexStationLine(std::string_view line, std::size_t lineLength, NavtexStation& station);
// Reads the station list bytes (first line a heading), then the selection flags from the settings.
void readNavtexStationBytes(std::string_view bytes, std::array<NavtexStation, kNavtexStationCount>& stations);
// Reads "NavtexStations.txt"; false when the file is missing.
[[nodiscard]] bool ReadNavtexStations();
// Whether the station list was read this run (its selection flags are then the live ones to save).
[[nodiscard]] bool navtexStationsLoaded();
// Copies the stations' selection flags into the settings block (before a save).
void storeNavtexStationSelection(SettingsImage& s);

}  // namespace orveld
