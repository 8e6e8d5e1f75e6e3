// NavtexFilter: what the NAVTEX window lists, without widgets. The nearest station to own ship is selected
// (never unselected); the ring is walked once, newest first, and a message is listed when its subject and
// frequency are checked, its age passes the age mode, and its transmitter letter belongs to a selected
// station on its frequency (490 or 518 kHz). Also the operator notes and the print pages of a message.
//
// Thread safety: no state; main thread (the ring and the station list are the main thread's).
//
// Example:
//   MarkNearestNavtexStation(navtexStations(), ownPosition);
//   const std::vector<NavtexRow> rows = FillNavtexRows(navtexRing(), navtexStations(), filter, selected, now, 0, &listed);
#pragma once

#include "chartprogram/startup/NavtexStore.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orveld {

// Subject filter items: 0 "Nav.", 1 "Met.", 2 "Ice", 3 "SAR", 4 "Other"; frequency items 0 "490", 1 "518",
// 2 "4209" (codes 1, 2, 3).
[[nodiscard]] int NavtexSubjectItem(char subject);
// A check list with nothing checked checks "Nav." (subjects) or "518" (frequencies) again.
[[nodiscard]] std::uint32_t CheckedNavtexSubjects(std::uint32_t mask);
[[nodiscard]] std::uint32_t CheckedNavtexFrequencies(std::uint32_t mask);

enum class NavtexAge { New, Hours66, All };

struct NavtexFilterState {
    std::uint32_t subjects = 31;
    std::uint32_t frequencies = 7;
    NavtexAge age = NavtexAge::New;
};

struct NavtexRow {
    int ringIndex = -1;
    std::string id, code, country, station, time, frequency, message;
};

// Marks the station nearest to own ship selected; its index (-1 when the list holds no station with a name).
int MarkNearestNavtexStation(std::array<NavtexStation, kNavtexStationCount>& stations, GeoPoint ownShip);

// The rows of the ring under the filter; listed (when given) gets each ring entry's listed flag.
// now: the current time as a date value; timeZone: the ship's time zone in 10-minute steps.
[[nodiscard]] std::vector<NavtexRow> FillNavtexRows(const NavtexRing& ring,
                                                    const std::array<NavtexStation, kNavtexStationCount>& stations,
                                                    const NavtexFilterState& filter, int selectedMessage, double now,
                                                    int timeZone, std::array<bool, kNavtexRingSize>* listed = nullptr);

// Whether the selection takes messages of a transmitter (0 = 'A' .. 25) on frequency 1 (490 kHz) or 2
// (518 kHz): a selected station carries its letter for that frequency, as the window's letter tables hold it.
// Other frequencies and letters are not selected.
[[nodiscard]] bool NavtexTransmitterSelected(const std::array<NavtexStation, kNavtexStationCount>& stations, int frequency,
                                             int transmitter);

// The message text with a note appended: the heading "\nOperator Notes:\n" once, then "%s (%s)\n".
[[nodiscard]] std::string AddNavtexNote(const std::string& text, const std::string& note, const std::string& when);

inline constexpr int kNavtexPrintRowsPerPage = 67;
// The memo lines split into print pages of 67 lines; no pages when every line is blank.
[[nodiscard]] std::vector<std::vector<std::string>> NavtexPrintPages(const std::vector<std::string>& lines);

}  // namespace orveld
