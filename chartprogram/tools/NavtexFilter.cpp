/*
 * Decides which received messages appear in the list and turns them into display rows, with
 * helpers for the filter masks, the station selection, operator notes and print pages. Stations
 * and messages meet through one letter: the first character of a message's code is compared with
 * ident2 of the selected stations for frequency 1 (490) and with ident1 for frequency 2 (518).
 * Selecting stations therefore has to come before filling the rows, because without a selected
 * station no message passes.
 */
#include "chartprogram/tools/NavtexFilter.h"

#include "chartprogram/common/NavGeometry.h"
#include "platform/os/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orveld {

// The result is the bit number tested in the filter's subject mask. Any other character, including
// the 0 used for a code that is too short, falls into item 4.
int NavtexSubjectItem(char subject)
{
    switch (subject) {
    case 'A':
    case 'L':
        return 0;
    case 'B':
    case 'E':
        return 1;
    case 'C':
        return 2;
    case 'D':
        return 3;
    default:
        return 4;
    }
}

// A mask without any of the five item bits would hide every message, so it becomes 1, subjects A
// and L. Otherwise the mask is returned unchanged: 32 gives 1, but 33 stays 33.
std::uint32_t CheckedNavtexSubjects(std::uint32_t mask) { return (mask & 31u) ? mask : 1u; }
// Same rule for the three frequency bits; the fallback 2 is the bit of frequency 2, shown as 518.
std::uint32_t CheckedNavtexFrequencies(std::uint32_t mask) { return (mask & 7u) ? mask : 2u; }

// Adds the nearest station to the selection without clearing the others. On equal distances the
// earlier slot wins; -1 means that no slot qualified and nothing was changed.
int MarkNearestNavtexStation(std::array<NavtexStation, kNavtexStationCount>& stations, GeoPoint ownShip)
{
    double best = 99999.9;
    int nearest = -1;
    for (int i = 0; i < kNavtexStationCount; ++i) {
        const NavtexStation& s = stations[static_cast<std::size_t>(i)];
        if (s.name.empty() && s.ident1 == 0 && s.ident2 == 0) continue;   // an empty slot of the list
        double distance = 0, bearing = 0;
        RhumbLineDistanceBearing(distance, bearing, ownShip, s.position);
        if (std::isfinite(distance) && distance < best) {
            best = distance;
            nearest = i;
        }
    }
    if (nearest >= 0) stations[static_cast<std::size_t>(nearest)].selected = true;
    return nearest;
}

namespace {

bool Letter(char c) { return c >= 'A' && c <= 'Z'; }

std::string TimeText(double received, int timeZone)
{
    // Written as a negated comparison so that a NaN is rejected as well as zero and negative
    // values.
    if (!(received > 0) || received > 3.0e6) return {};
    // The time zone counts in steps of ten minutes and is subtracted: 12 moves the time back by
    // 120 minutes.
    const double t = received - timeZone * 10.0 / 1440.0;
    const double whole = std::floor(t);
    const os::SystemTime day = os::fromDateValue(whole);
    const long minutes = std::lround((t - whole) * 1440.0);
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u %02ld:%02ld", static_cast<unsigned>(day.day), static_cast<unsigned>(day.month),
                  std::min(minutes / 60, 23L), minutes % 60);
    return text;
}

}  // namespace

bool NavtexTransmitterSelected(const std::array<NavtexStation, kNavtexStationCount>& stations, int frequency, int transmitter)
{
    if ((frequency != 1 && frequency != 2) || transmitter < 0 || transmitter > 25) return false;
    const char letter = static_cast<char>('A' + transmitter);
    for (const NavtexStation& s : stations)
        if (s.selected && (frequency == 1 ? s.ident2 : s.ident1) == letter) return true;
    return false;
}

std::vector<NavtexRow> FillNavtexRows(const NavtexRing& ring, const std::array<NavtexStation, kNavtexStationCount>& stations,
                                      const NavtexFilterState& filter, int selectedMessage, double now, int timeZone,
                                      std::array<bool, kNavtexRingSize>* listed)
{
    // One flag per letter and frequency, collected once, so that each message needs a lookup and
    // not a search through all stations.
    std::array<bool, 26> letters490{}, letters518{};
    for (const NavtexStation& s : stations) {
        if (!s.selected) continue;
        if (Letter(s.ident2)) letters490[static_cast<std::size_t>(s.ident2 - 'A')] = true;
        if (Letter(s.ident1)) letters518[static_cast<std::size_t>(s.ident1 - 'A')] = true;
    }
    if (listed) listed->fill(false);
    std::vector<NavtexRow> rows;
    // The remainder of a negative number is negative in C++; adding the size and taking the
    // remainder again maps -1 to the last record.
    int index = (ring.index % kNavtexRingSize + kNavtexRingSize) % kNavtexRingSize;
    // Walks backwards from ring.index, wrapping from 0 to the top, and visits each record once.
    for (int n = 0; n < kNavtexRingSize; ++n, index = index == 0 ? kNavtexRingSize - 1 : index - 1) {
        const navtexmsgtyp& m = ring.records[static_cast<std::size_t>(index)];
        if (m.text.empty()) continue;   // a free record
        // The selected message stays listed although it has been read; otherwise it would vanish
        // from the list at the next refill. Kept messages pass too.
        if (filter.age == NavtexAge::New && !m.kept && m.read && index != selectedMessage) continue;
        const char transmitter = m.code.size() > 0 ? m.code[0] : 0;
        const char subject = m.code.size() > 1 ? m.code[1] : 0;
        if (!(filter.subjects & (1u << NavtexSubjectItem(subject)))) continue;
        if (m.frequency >= 1 && m.frequency <= 3 && !(filter.frequencies & (1u << (m.frequency - 1)))) continue;
        // 2.75 days are 66 hours. Kept messages and those without a reception time are not aged
        // out.
        if (filter.age == NavtexAge::Hours66 && !m.kept && m.received > 0 && m.received < now - 2.75) continue;
        if (!Letter(transmitter)) continue;
        const std::size_t letter = static_cast<std::size_t>(transmitter - 'A');
        // Also the final frequency test: only 1 and 2 can pass, whatever the mask above allows.
        if (!((m.frequency == 1 && letters490[letter]) || (m.frequency == 2 && letters518[letter]))) continue;
        if (listed) (*listed)[static_cast<std::size_t>(index)] = true;
        NavtexRow row;
        row.ringIndex = index;
        row.id = std::to_string(m.number);
        row.code = m.code;
        // The letter flags guarantee a match here. When several selected stations share the
        // letter, the first in the list names the row.
        for (const NavtexStation& s : stations)
            if (s.selected && (m.frequency == 1 ? s.ident2 : s.ident1) == transmitter) {
                row.country = s.text;
                row.station = s.name;
                break;
            }
        row.time = TimeText(m.received, timeZone);
        row.frequency = m.frequency == 1 ? "490" : "518";
        row.message = m.text;
        // Only the row's copy is flattened to a single line; the stored message keeps its line
        // breaks.
        for (char& c : row.message)
            if (c == '\n') c = ' ';
        rows.push_back(std::move(row));
    }
    return rows;
}

// The heading is added once and later notes follow beneath it: "X" with note "seen" at "12:00"
// becomes "X", the heading, then "seen (12:00)", each on its own line.
std::string AddNavtexNote(const std::string& text, const std::string& note, const std::string& when)
{
    std::string out = text;
    if (out.find("Operator Notes:") == std::string::npos) out += "\nOperator Notes:\n";
    out += note + " (" + when + ")\n";
    return out;
}

// Text made up only of blank lines gives no pages at all. As soon as one line has content, the
// blank lines are kept and count towards the page length.
std::vector<std::vector<std::string>> NavtexPrintPages(const std::vector<std::string>& lines)
{
    std::vector<std::vector<std::string>> pages;
    bool any = false;
    for (const std::string& l : lines)
        if (l.find_first_not_of(" \t\r") != std::string::npos) any = true;
    if (!any) return pages;
    // The end is capped at the number of lines, so the last page may be shorter than the rest.
    for (std::size_t i = 0; i < lines.size(); i += kNavtexPrintRowsPerPage)
        pages.emplace_back(lines.begin() + static_cast<long>(i),
                           lines.begin() + static_cast<long>(std::min(lines.size(), i + kNavtexPrintRowsPerPage)));
    return pages;
}

}  // namespace orveld
