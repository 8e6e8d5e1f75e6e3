/*
 * Turns raw target values into the short texts of the target window, with dashes where a value is
 * not available. The functions keep no state: numbers go through Format, coded values through the
 * fixed tables or a switch. Ship types take two steps, since ShipTypeEntriesOf gives list
 * positions that are then looked up in the type and cargo tables. The order of those tables is
 * therefore part of the logic. Radar targets are described from their state letter, their flag
 * bits and a heading that also tells whether the target carries AIS data.
 */
#include "chartprogram/targets/TargetTexts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orveld {

namespace {

// Radar target flags as the target window reads them.
constexpr std::uint8_t kFlagReference = 0x01;
constexpr std::uint8_t kFlagTest = 0x02;
// Separates "No alert" from "---" in RadarAlertText: without this bit the absence of an alarm says
// nothing.
constexpr std::uint8_t kFlagAlertStateKnown = 0x10;
constexpr std::uint8_t kFlagCpaAlarm = 0x20;
constexpr std::uint8_t kFlagCpaAcknowledged = 0x40;
constexpr std::uint8_t kFlagSleeping = 0x80;

constexpr float kNotAvailableFrom = 1023.0f;
// (v / 4.7333)^2: the ITU-R M.1371 rate-of-turn coding back to degrees per minute.
constexpr double kRotFactor = 0.21126909344432;

// Written as a negated "less than" because comparisons with NaN are false: NaN and infinity both
// end up as not available, which v >= 1023 would miss for NaN.
bool notAvailable(float v) { return !(v < kNotAvailableFrom); }   // NaN counts as not available

}  // namespace

// The position is the status number itself, 0 to 9, so entries must not be reordered.
const std::array<const char*, kStatusEntries> kNavigationalStatusTexts = {
    "Under way using engine", "At anchor", "Not under command", "Restricted manouverability",
    "Constrained by her draught", "Moored", "Aground", "Engaged in fishing", "Under way sailing", "---",
};

// Positions 0 to 5 match the second digit of a ship type, which ShipTypeEntriesOf uses directly as
// the index: digit 1 is category X, digit 5 is "None".
const std::array<const char*, kCargoEntries> kCargoTexts = {
    "---", "Hazard or pollutant cat. X", "Hazard or pollutant cat. Y", "Hazard or pollutant cat. Z",
    "Hazard or pollutant cat. OS", "None", "---",
};

// ShipTypeEntriesOf computes positions in this list by arithmetic, for example 52 - 40 = 12 for
// "52  Tug". Inserting or removing an entry means changing those offsets and kShipTypeCodes too.
const std::array<const char*, kTypeEntries> kShipTypeTexts = {
    "20  Wing-In-Ground", "30  Fishing", "31  Towing", "32  Large Towing", "33  Dredging operations",
    "34  Diving operations", "35  Military operations", "36  Sailing", "37  Pleasure craft",
    "40  High speed craft", "50  Pilot", "51  Search And Rescue", "52  Tug", "53  Port tender",
    "54  Anti pollution", "55  Law enforcement", "58  Medical transport", "59  Resolution 18 ship",
    "60  Passenger ship", "70  Cargo ship", "80  Tanker", "90  Other type of ship", "---",
};

// Runs parallel to kShipTypeTexts without its final "---", which has no code: position 12 is 52
// here and "52  Tug" there.
const std::array<int, kTypeEntries - 1> kShipTypeCodes = {20, 30, 31, 32, 33, 34, 35, 36, 37, 40, 50,
                                                          51, 52, 53, 54, 55, 58, 59, 60, 70, 80, 90};

// The 32 entries cover the values 0 to 31 of a five-bit type; the array does no range check of its
// own.
const std::array<const char*, 32> kAtonTypeTexts = {
    "Not specified", "Reference point", "Racon", "Offshore structure", "Emergency wreck Mark. Buoy",
    "Light without sectors", "Light with sectors", "Leading Light Front", "Leading Light Rear",
    "Beacon, Cardinal N", "Beacon, Cardinal E", "Beacon, Cardinal S", "Beacon, Cardinal W",
    "Beacon, Port hand", "Beacon, Starboard hand", "Beacon, Pref. channel port",
    "Beacon, Pref. channel stbd.", "Beacon, Isolated danger", "Beacon, Safe water", "Beacon, Special mark",
    "Cardinal Mark N", "Cardinal Mark E", "Cardinal Mark S", "Cardinal Mark W", "Port hand mark",
    "Starboard hand mark", "Preferred Channel Port hand", "Preferred Channel Stbd.hand", "Isolated danger",
    "Safe Water", "Special Mark", "Light Vessel/LANBY/Rigs",
};

// Formats into a fixed buffer and cuts longer results to 255 characters. The arguments must match
// the conversions as in printf, so a std::string cannot be passed directly.
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    // vsnprintf returns the length the full text would have had, so a result of 300 must be
    // limited to the 255 characters actually in the buffer.
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}

// A radar target's number tells which radar reported it: with radar2Name "Aft", number 3005 gives
// "Aft target". Numbers outside both ranges get the neutral caption. A repeat count of 0 or above
// 3 adds nothing.
std::string TargetCaption(const Arpa_typ& r, std::string_view radar1Name, std::string_view radar2Name) {
    std::string caption;
    switch (r.kind) {
    case kTargetRadar:
        if (r.id >= 1000 && r.id <= 2999) caption = std::string(radar1Name) + " target";
        else if (r.id >= 3000 && r.id <= 4999) caption = std::string(radar2Name) + " target";
        else caption = "Radar target";
        // A heading below 4095 marks a radar target that also carries AIS data; RadarStatusText
        // and RadarTypeText use the same limit.
        if (r.heading10 < 4095) caption += " (AIS)";
        return caption;
    case kTargetSimulated: return "Simulated target";
    case kTargetAisVessel:
        caption = "AIS target";
        if (r.repeat == 1) caption += " (Repeated)";
        else if (r.repeat == 2 || r.repeat == 3) caption += Format(" (Repeated %d times)", r.repeat);
        return caption;
    case kTargetMessageSource: return "Own ship AIS data";
    case kTargetAisStation:
        caption = "AIS Aid to Navigation";
        if (r.repeat == 1) caption += " (Repeated)";
        else if (r.repeat == 2 || r.repeat == 3) caption += Format(" (Repeat %d)", r.repeat);
        return caption;
    case kTargetProprietary: return "Seismic streamer";
    default: return "Target";
    }
}

std::string CourseText(float degrees) {
    if (notAvailable(degrees)) return std::string("---.-") + kDegreeSuffix;
    // Width 5 counts the point and the decimal, so 7.3 becomes "007.3" with three digits before
    // the point.
    return Format("%05.1f", static_cast<double>(degrees)) + kDegreeSuffix;
}

// Unlike CourseText, only NaN and infinity give dashes here; the 1023 limit does not apply.
std::string BearingText(float degrees) {
    if (!std::isfinite(degrees)) return std::string("---.-") + kDegreeSuffix;
    return Format("%05.1f", static_cast<double>(degrees)) + kDegreeSuffix;
}

std::string SpeedText(float knots) { return notAvailable(knots) ? "-.-" : Format("%.1f", static_cast<double>(knots)); }

std::string CpaText(float nm) { return notAvailable(nm) ? "-.--" : Format("%.2f", static_cast<double>(nm)); }

// Negative minutes pass the test and keep their sign, so -3.5 is shown as "-3.5".
std::string TcpaText(float minutes) {
    return notAvailable(minutes) ? "-.-" : Format("%.1f", static_cast<double>(minutes));
}

// Takes tenths of a degree: 905 gives "090.5". The limit is 3600, not the 4095 of the AIS test, so
// values from 3600 to 4094 still count as AIS data but show dashes.
std::string HeadingText(std::uint16_t heading10) {
    if (heading10 >= 3600) return std::string("---.-") + kDegreeSuffix;
    return Format("%05.1f", heading10 * 0.1) + kDegreeSuffix;
}

// Squaring loses the sign, so it is put back afterwards: 20 gives 4.225 squared, about 17.9, and
// -20 gives about -17.9.
double RateOfTurnDegreesPerMinute(std::int8_t rot) {
    const double v = rot * kRotFactor;
    return rot < 0 ? -(v * v) : v * v;
}

// The codes -128, 127 and -127 are not measured rates and must be caught before the formula, which
// applies up to 126, about 708.6 degrees per minute.
std::string RateOfTurnText(std::int8_t rot) {
    switch (rot) {
    case -128: return "---.-";
    case 0: return "0";
    case 127: return "stbd >10";
    case -127: return "port >10";
    default: return Format("%.1f", RateOfTurnDegreesPerMinute(rot));
    }
}

int NavigationalStatusIndex(int status) { return (status >= 0 && status <= 9) ? status : kStatusNone; }

// Splits a type number into a position in the type list and one in the cargo list. 72 gives {19,
// 2}: "70  Cargo ship" with category Y. Where the second digit names the kind of ship, as in 36 or
// 52, it selects the type entry and cargo is not applicable. Types below 20 and the gaps 38, 39,
// 56 and 57 reach the last line.
ShipTypeEntries ShipTypeEntriesOf(int t) {
    // The second modulo keeps the digit within 0 to 9 for negative numbers too, as -3 % 10 is -3
    // in C++ and becomes 7.
    const int digit = ((t % 10) + 10) % 10;
    // Second digits 7 to 9 have no entry in the cargo list: shown and preset as "not applicable".
    const int cargo = digit <= 5 ? digit : kCargoNotApplicable;
    if (t >= 20 && t <= 29) return {0, cargo};
    if (t >= 30 && t <= 37) return {t - 29, kCargoNotApplicable};
    if (t >= 40 && t <= 49) return {9, cargo};
    if (t >= 50 && t <= 55) return {t - 40, kCargoNotApplicable};
    // The offset grows from 40 to 42 because the list has no entries for 56 and 57: 58 is at
    // position 16, right after 55 at 15.
    if (t == 58 || t == 59) return {t - 42, kCargoNotApplicable};
    if (t >= 60 && t <= 69) return {18, cargo};
    if (t >= 70 && t <= 79) return {19, cargo};
    if (t >= 80 && t <= 89) return {20, cargo};
    // There is no upper limit, so 120 is also shown as "90  Other type of ship".
    if (t >= 90) return {21, cargo};
    return {kTypeNone, kCargoNotApplicable};
}

std::string CargoText(int cargoIndex) {
    if (cargoIndex >= 0 && cargoIndex < kCargoEntries) return kCargoTexts[static_cast<std::size_t>(cargoIndex)];
    return "---";
}

// Each part falls back to dashes on its own: zero for month or day, 24 and above for the hour, 60
// and above for the minute. Month 5, day 12, hour 24, minute 60 gives "12/05 --:--", day first.
std::string EtaText(int month, int day, int hour, int minute) {
    if (month == 0 && day == 0 && hour == 0 && minute == 0) return "---";
    std::string s = day == 0 ? "--" : Format("%02d", day);
    s += month == 0 ? "/--" : Format("/%02d", month);
    s += hour < 24 ? Format(" %02d", hour) : " --";
    s += minute < 60 ? Format(":%02d", minute) : ":--";
    return s;
}

// The four distances run from the antenna to the ship's sides, so opposite pairs add up: bow 120,
// stern 30, port 10, starboard 14 and draught 85 give "L:150   B:24   D:8.5 m".
std::string ShipSizeText(int bow, int stern, int port, int starboard, int draught10) {
    if (bow == 0 && stern == 0 && port == 0 && starboard == 0 && draught10 == 0) return "---";
    std::string s = Format("L:%d   B:%d", bow + stern, port + starboard);
    // Without a draught the unit still has to close the text, hence the bare " m".
    s += draught10 != 0 ? Format("   D:%0.1f m", draught10 * 0.1) : " m";
    return s;
}

std::string AtonSizeText(int bow, int stern, int port, int starboard) {
    if (bow == 0 && stern == 0 && port == 0 && starboard == 0) return "---";
    return Format("L:%d   B:%d", bow + stern, port + starboard);
}

std::string AtonStatusText(std::uint8_t bits) {
    std::string s;
    const bool isVirtual = (bits & 0x01) != 0;
    const bool offPosition = (bits & 0x02) != 0;
    // Both bits together have a meaning of their own, so the pair is tested before either bit
    // alone.
    if (isVirtual && offPosition) s = "Missing ";
    else if (isVirtual) s = "Virtual ";
    else if (offPosition) s = "Off Posn ";
    else s = "In position";
    if ((bits & 0x04) != 0) s += "Unlit ";
    if ((bits & 0x08) != 0) s += "Racon err";
    return s;
}

// Lost states win over everything else. The AIS test then splits the rest: a plain radar target
// reports its tracking stage, one with AIS data whether it is sleeping or activated, with the
// sleeping flag ahead of state 'T'.
std::string RadarStatusText(const Arpa_typ& r) {
    if (r.state == 'L' || r.state == 'X') return "Lost target";
    if (r.heading10 >= 4095) {
        if (r.state == 'Q') return "Acquiring target";
        if (r.state == 'T') return "Established tracking";
        return "---";
    }
    if ((r.radar_flags & kFlagSleeping) != 0) return "Sleeping on radar";
    if (r.state == 'T') return "Activated on radar";
    return "---";
}

std::string RadarTypeText(const Arpa_typ& r) {
    std::string s;
    if (r.heading10 < 4095) s += "AIS, ";
    if ((r.radar_flags & kFlagReference) != 0) s += "Reference, ";
    if ((r.radar_flags & kFlagTest) != 0) s += "Test target, ";
    if (s.empty()) return "Radar tracked target";
    // Drops the last ", ", which each part above ends with: AIS and test flags give "AIS, Test
    // target". The check for an empty string must come first, or the subtraction would wrap
    // around.
    s.resize(s.size() - 2);
    return s;
}

// The acknowledged bit counts only together with the alarm bit: 0x60 gives "CPA alarm
// (acknowledged)", 0x40 alone gives "---".
std::string RadarAlertText(const Arpa_typ& r) {
    if ((r.radar_flags & kFlagCpaAlarm) != 0)
        return (r.radar_flags & kFlagCpaAcknowledged) != 0 ? "CPA alarm (acknowledged)" : "CPA alarm";
    return (r.radar_flags & kFlagAlertStateKnown) != 0 ? "No alert" : "---";
}

std::string AcquisitionText(char acquisition) {
    switch (acquisition) {
    case 'A': return "Automatic";
    case 'M': return "Manual";
    case 'R': return "Reported";
    default: return "---";
    }
}

std::string CallSignLabel(std::string_view callSign) {
    // Cuts at the first NUL of a padded field; if there is none, find returns npos and the whole
    // view is taken.
    std::string s(callSign.substr(0, callSign.find('\0')));
    // Calls of up to five characters are indented by two spaces, an empty one included: "ABC12"
    // becomes "  ABC12".
    return s.size() < 6 ? "  " + s : s;
}

}  // namespace orveld
