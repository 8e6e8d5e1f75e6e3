/*
 * Writes routes as "$PZQN" text sentences and turns such sentences back into database objects,
 * either from a whole file or one at a time as they are received. An import splits the text into
 * lines and walks them by index inside one transaction; the code for a symbol, route or track
 * consumes the lines that belong to it and hands back the index where the walk goes on. Records
 * are built in the database's shared object and point buffers, so the order of filling, saving and
 * reading them matters. The receiving side gets one sentence per call and remembers between calls
 * which line or area is still collecting points. What was dropped, cut or left out is counted in
 * the import result, from which two functions make the texts for the user.
 */
#include "chartprogram/userobjects/LstFiles.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/detail/LstScanner.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <sys/stat.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace orveld {
namespace {

namespace st = isam::status;

// One unit is 0.0001 minute of arc. 57 degrees 30.5 minutes is 57 x 600000 + 30.5 x 10000 =
// 34505000, and 180 degrees is 108000000, which fits a signed 32-bit value.
constexpr std::int32_t kUnitsPerDegree = 600000;
constexpr std::int32_t kUnitsPerMinute = 10000;
constexpr std::int32_t kSeparatorLatitude = 90 * kUnitsPerDegree;   // a line at 90 N starts a new object
constexpr std::int32_t kMaxPointLatitude = 85 * kUnitsPerDegree;    // 51000000: points at or above are dropped
constexpr std::size_t kMaxLineLength = 4096;                        // longer lines are cut
// With the seven characters of "$PZQNI," in front, a full piece makes a line of 80 characters.
constexpr std::size_t kInfoPiece = 73;
constexpr std::size_t kTitleLength = 29;
constexpr std::size_t kNameLength = 30;
constexpr int kFirstCriticalNumber = 501;
constexpr int kLastCriticalNumber = 550;   // 50 critical points: 501..550

// Sentence colour index 0..13 -> object colour; index 10 depends on the reader.
constexpr int kColourTable[14] = {6, 1, 2, 3, 4, 5, 6, 6, 2, 5, 1, 3, 6, 4};

// A string shorter than the prefix gives false, because substr then returns only what is there.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::uint16_t clampU16(double v) {
    // NaN and infinity are taken out first, since lround has no defined result for them. Finite
    // values are rounded and held at the ends of the range: 70000 gives 65535 and -3 gives 0.
    if (!std::isfinite(v)) return 0;
    return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
}
std::int16_t clampI16(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

// National capitals of the DOS code page as the Windows code page has them, from the 14th character on.
std::string nationalLetters(std::string line) {
    for (std::size_t i = 13; i < line.size(); ++i) {
        // The byte is looked at as unsigned: where char is signed, 0x92 would read as a negative
        // number and none of the comparisons would match.
        unsigned char& c = reinterpret_cast<unsigned char&>(line[i]);
        if (c == 0x92) c = 0xC6;
        else if (c == 0x9D) c = 0xD8;
        else if (c == 0x8F) c = 0xC5;
    }
    return line;
}

// Degrees and minutes as the sentence holds them -> 1/600000 degree, rounded.
std::optional<std::int32_t> coordinate(long degrees, double minutes, const std::string& letter, bool longitude) {
    const long maxDegrees = longitude ? 180 : 90;
    // Exactly 60 minutes is accepted because the writer rounds to three decimals: 59.9996 minutes
    // is written as 60.000. 57 degrees and 60.000 minutes then gives 34800000, the same as 58
    // degrees.
    if (degrees < 0 || degrees > maxDegrees || !std::isfinite(minutes) || minutes < 0 || minutes > 60.0)
        return std::nullopt;
    const char positive = longitude ? 'E' : 'N';
    const char negative = longitude ? 'W' : 'S';
    // The hemisphere letter must be the one for this axis, so a latitude marked E or a missing
    // letter makes the whole coordinate unreadable instead of giving it a sign by chance.
    if (letter.size() != 1 || (letter[0] != positive && letter[0] != negative)) return std::nullopt;
    const double units = double(degrees) * kUnitsPerDegree + minutes * kUnitsPerMinute;
    // The degree check alone lets 90 degrees 30 minutes through; this one stops it, as 54300000 is
    // more than 54000000. The half unit leaves room for floating-point error at exactly the
    // maximum.
    if (units > double(maxDegrees) * kUnitsPerDegree + 0.5) return std::nullopt;
    const auto v = static_cast<std::int32_t>(std::lround(units));
    return letter[0] == negative ? -v : v;
}

// A position field pair of a written sentence: "%02d%06.3f,%1s" (or three degree digits).
std::string positionText(double degreesValue, bool longitude) {
    // Zero counts as not positive and is written with S or W; coordinate() reads it back as 0 all
    // the same.
    const bool positive = degreesValue > 0;
    double a = std::fabs(degreesValue);
    int whole = static_cast<int>(a);
    // What is left after the whole degrees becomes minutes: 57.508333 degrees gives 57 and about
    // 30.5, written as "5730.500,N". The leading zeros matter, because the readers take a fixed
    // number of degree digits and the minutes follow without a separator.
    float minutes = static_cast<float>((a - whole) * 60.0);
    char text[32];
    if (longitude) std::snprintf(text, sizeof text, "%03d%06.3f,%s", whole, double(minutes), positive ? "E" : "W");
    else std::snprintf(text, sizeof text, "%02d%06.3f,%s", whole, double(minutes), positive ? "N" : "S");
    return text;
}

std::string positionFields(GeoPoint p) {
    return positionText(nrm2deg(p.y), false) + "," + positionText(nrm2deg(p.x), true);
}

// To the record unit (1/600000 degree = 0.0001 minute): four decimals of the minutes, from whole units.
std::string exactPositionText(std::int32_t units, bool longitude) {
    const bool positive = units > 0;
    // The value is widened before its sign is turned, because the lowest 32-bit value has no
    // positive counterpart in 32 bits.
    const std::int64_t a = units < 0 ? -std::int64_t(units) : std::int64_t(units);
    const long long whole = a / 600000;
    // Only whole numbers are divided here, so nothing is rounded and the minutes cannot come out
    // as 60. 34505000 gives 57 degrees and a rest of 305000, which is 30 and 5000, written
    // "5730.5000,N".
    const long long rest = a % 600000;   // 1/10000 minute
    char text[40];
    if (longitude)
        std::snprintf(text, sizeof text, "%03lld%02lld.%04lld,%s", whole, rest / 10000, rest % 10000, positive ? "E" : "W");
    else
        std::snprintf(text, sizeof text, "%02lld%02lld.%04lld,%s", whole, rest / 10000, rest % 10000, positive ? "N" : "S");
    return text;
}

std::string positionFieldsOfRecord(std::int32_t latitude, std::int32_t longitude) {
    return positionText(recordUnitsToDegrees(latitude), false) + "," + positionText(recordUnitsToDegrees(longitude), true);
}

// The import maps the letters back the same way: T to 1, D to 2, and other letters to 0.
const char* cpLetter(int type) { return type == 1 ? "T" : (type == 2 ? "D" : "N"); }

std::string tagText(const std::string& text, const char* tag) {
    // The result runs from behind the tag to the end of that line; a tag that is missing and a tag
    // with nothing behind it both give an empty text, which the caller does not write.
    const std::size_t at = text.find(tag);
    if (at == std::string::npos) return {};
    const std::size_t start = at + std::strlen(tag);
    const std::size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A text that must stay on its line.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// "DDMMYY?HHMM?" at the start of a name: the time (ship's local time) and true, else false.
bool dateStamp(const std::string& name, std::uint32_t& time) {
    // The stamp takes twelve characters, and the ones at index 6 and 11 may be anything. "150324
    // 0830 Bergen" gives 15 March 2024, 08:30, and leaves "Bergen" as the name once the caller has
    // removed the stamp.
    if (name.size() < 12) return false;
    auto two = [&](std::size_t at, int& v) {
        if (name[at] < '0' || name[at] > '9' || name[at + 1] < '0' || name[at + 1] > '9') return false;
        v = (name[at] - '0') * 10 + (name[at + 1] - '0');
        return true;
    };
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    if (!two(0, day) || !two(2, month) || !two(4, year) || !two(7, hour) || !two(9, minute)) return false;
    if (day < 1 || month < 1 || day > 31 || month > 12 || hour > 23 || minute > 59) return false;
    os::SystemTime t;
    // Two-digit years below 70 belong to this century: 24 is 2024, 69 is 2069, 70 is 1970.
    t.year = static_cast<std::uint16_t>(year < 70 ? 2000 + year : 1900 + year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    const std::int64_t seconds = UnixSecondsOfShipDate(os::toDateValue(t));
    // The time is stored as an unsigned 32-bit count of seconds, so a date outside that range is
    // treated as no stamp. The caller's time is written only after this last check and keeps its
    // default on failure.
    if (seconds < 0 || seconds > 0xFFFFFFFFLL) return false;
    time = static_cast<std::uint32_t>(seconds);
    return true;
}

// Name field of an object: cut to 30 characters after a date stamp was taken off; `given`, when asked
// for, receives the name before the cut.
std::string objectName(std::string text, std::uint32_t& time, std::string* given = nullptr) {
    // The stamp has to come off before the cut, otherwise its twelve characters would use up part
    // of the 30 that are kept. Without a stamp, `time` stays as the caller set it.
    if (dateStamp(text, time)) text.erase(0, 12);
    if (given != nullptr) *given = text;
    if (text.size() > kNameLength) text.resize(kNameLength);
    return text;
}

struct RouteDefaults {
    int lane = 0;
    int turn = 0;
    int speed = 0;
};

// The defaults a route file carries: the route's own, the settings' where the route has none.
RouteDefaults RouteDefaultsOf(const R_typ& r) {
    const RouteStoreSettings s = routeStoreSettings();
    return {r.def_lane != 0 ? r.def_lane : s.wp_index_std, r.def_turn != 0 ? r.def_turn : s.wp_turn_std,
            r.def_speed != 0 ? r.def_speed : s.wp_spd_std};
}

// Fields are the commas plus one, with the sentence id counted as the first:
// "$PZQNP,8,5730.500,N,01030.000,E,10,10,100" has 8 commas and 9 fields.
std::size_t fieldCount(std::string_view line) { return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1; }

// The fields of a point line as this program's writers always write it (sentence id included).
std::size_t fullPointFields(int type, bool route) {
    // These counts are used only when the file's last line may be cut and the object has no
    // earlier point line of the same type to compare with. They must follow the formats in
    // RouteSentencesText.
    if (!route) return 7;   // a track point: type, position, depth
    switch (type) {
    case 9:
    case 10: return 13;
    default: return 9;      // 8 (the second writer adds four more), 11, 12, 13
    }
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // A last line without a line end is still taken, and a text ending in a line end gives no
    // extra empty line.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        // Only the copy is cut at the maximum length; the walk goes on behind the real line end,
        // so the rest of an overlong line does not turn up as a line of its own.
        std::string line(text.substr(at, std::min(end - at, kMaxLineLength)));
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == '\0')) line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

}  // namespace

// ---- sentence helpers ------------------------------------------------------------------------------------

std::size_t BlankFirstCommas(int count, std::string& line) {
    // Turns the first `count` commas into blanks, so that the scanner can read the fields as
    // separated by white space, and returns the index behind the last one turned. A free text such
    // as a name starts there and keeps its own commas.
    std::size_t behind = 0;
    int turned = 0;
    for (std::size_t i = 0; i < line.size() && turned < count; ++i) {
        if (line[i] == ',') {
            line[i] = ' ';
            behind = i + 1;
            ++turned;
        }
    }
    // A line with too few commas has no text behind them; its length is returned, so that a substr
    // from there gives an empty string.
    if (turned < count && count > 0) return line.size();
    return behind;
}

// Changes the caller's line: the six commas up to the seventh value become blanks.
// "$PZQNP,9,5730.500,N,01030.000,E,10" gives type 9, latitude 34505000, longitude 6300000 and the
// return value 10. When the position does not read, both coordinates are 0, which is also a real
// position, so callers have to look at `complete`.
double ParsePointSentence(std::string& line, int* type, std::int32_t* latitude, std::int32_t* longitude,
                          bool* complete) {
    (void)BlankFirstCommas(6, line);
    detail::LstScanner s(line);
    std::string id, ns, ew;
    long t = 0, latDeg = 0, lonDeg = 0;
    double latMin = 0, lonMin = 0, value7 = 0;
    s.text(6, &id);
    s.integer(0, &t);
    // The degrees are read with a fixed number of digits, two here and three for the longitude,
    // because the minutes follow them directly.
    s.integer(2, &latDeg);
    s.number(&latMin);
    s.text(1, &ns);
    s.integer(3, &lonDeg);
    s.number(&lonMin);
    s.text(1, &ew);
    // The position is the third to eighth item read: degrees, minutes and letter, twice. With
    // fewer than eight items at least one is missing, and the zeros set above must not pass for a
    // position.
    const bool positionRead = s.count() >= 8;
    s.number(&value7);
    if (!std::isfinite(value7)) value7 = 0;
    const auto lat = positionRead ? coordinate(latDeg, latMin, ns, false) : std::nullopt;
    const auto lon = positionRead ? coordinate(lonDeg, lonMin, ew, true) : std::nullopt;
    const bool ok = lat && lon;
    if (type != nullptr) *type = s.count() >= 2 ? static_cast<int>(t) : 0;
    if (latitude != nullptr) *latitude = ok ? *lat : 0;
    if (longitude != nullptr) *longitude = ok ? *lon : 0;
    if (complete != nullptr) *complete = ok;
    return s.count() >= 9 ? value7 : 0.0;
}

// Differs between the two ways in only for index 10: a received sentence keeps 10, while a file
// gets 1. Index 7 gives 6 for both, and an index outside 0 to 13 gives the special value, not a
// table read.
int ObjectColourOf(long index, bool receiver) {
    if (index < 0 || index > 13) return kColourOutsideTable;
    if (index == 10) return receiver ? 10 : 1;
    return kColourTable[index];
}

// Gives the object kind and the number its record is built from. Callers lower a mapped number
// above 30 by 12 before storing it: code 15 maps to 48 and is stored as 36, while code 48 maps to
// 17 and is stored as 17. The mapped values 20 and 30 also tell callers that point lines follow.
SymbolCodeMap MapSymbolCode(int code) {
    switch (code) {
    case 15: return {kObjectSymbol, 48};
    case 16: return {kObjectSymbol, 10};
    case 17: return {kObjectSymbol, 15};
    case 18: return {kObjectSymbol, 16};
    case 19: return {kObjectSymbol, 72};
    case 20: return {kObjectLineOrArea, 20};
    case 30: return {kObjectLineOrArea, 30};
    case 21: return {kObjectRectangle, 21};
    case 22: return {kObjectCircle, 22};
    case 23: return {kObjectMeasuredLine, 23};
    case 24: return {kObjectLine, 24};
    case 25: return {kObjectIndexLine, 25};
    case 48: return {kObjectSymbol, 17};
    case 62: return {kObjectSymbol, 18};
    case 66: return {kObjectSymbol, 62};
    default: return {kObjectSymbol, code};
    }
}

// Adds one info sentence to the text kept under this owner and point number; sequence 0 is the
// object itself. The text starts behind the first comma, and a "{}" in it stands for a line break.
// Text that is already there is read first and put in front, as several sentences can belong to
// one point.
void AppendInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view line) {
    const std::size_t comma = line.find(',');
    std::string text(comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1));
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2)) text.replace(at, 2, "\r\n");
    ObjectDatabase& db = objectDatabase();
    std::string existing;
    if (db.ReadInfo(owner, sequence, existing)) text = existing + "\r\n" + text;
    (void)db.WriteInfo(owner, sequence, text);
}

// ---- writing -----------------------------------------------------------------------------------------------

std::string RouteSentencesText(const R_typ& r, bool exactPositions) {
    ObjectDatabase& db = objectDatabase();
    std::string out;
    std::string title = oneLine(r.name);
    // The second name is joined with a hyphen before the cut, so a long first name leaves little
    // or nothing of it.
    if (r.name2[0] != '\0') title += "-" + oneLine(r.name2);
    if (title.size() > kTitleLength) title.resize(kTitleLength);
    out += "$PZQNR,0,0," + title + "\n";

    // The count is held within the waypoint array, so a record with a bad count cannot lead the
    // loop past its end.
    const int count = std::clamp(r.count, 0, kMaxRouteWaypoints);
    char text[160];
    for (int i = 0; i < count; ++i) {
        const WP_typ& w = r.wp[std::size_t(i)];
        const std::string position =
            exactPositions ? exactPositionText(engineToRecordUnits(w.pos.y), false) + "," +
                                 exactPositionText(engineToRecordUnits(w.pos.x), true)
                           : positionFields(w.pos);
        // The type 8 line comes before the first waypoint and repeats its position. The import can
        // then store the route from that line and has the defaults at hand when the first type 9
        // line arrives.
        if (i == 0) {
            // The route's own defaults (the settings' when the route has none).
            const RouteDefaults d = RouteDefaultsOf(r);
            std::snprintf(text, sizeof text, ",%d,%d,%d", d.lane, d.turn, d.speed);
            out += "$PZQNP,8," + position + text + "\n";
        }
        // Waypoints of leg kind 2 and above go out as type 13 with a shorter set of values. The
        // import in this document passes over that type without giving it a point number.
        if (w.leg_kind >= 2) {
            std::snprintf(text, sizeof text, ",%d,%d,%d", int(w.lane), int(w.turn_radius), int(w.speed));
            out += "$PZQNP,13," + position + text + "\n";
        } else {
            std::snprintf(text, sizeof text, ",%d,%d,%d,%d,%s,%s,%d", int(w.lane), int(w.turn_radius), int(w.speed),
                          int(w.delay), w.leg_kind == 1 ? "G" : "L", cpLetter(w.cp_type), int(w.cp_value));
            out += "$PZQNP,9," + position + text + "\n";
        }
        std::string info;
        // Stored texts are numbered from 1 by waypoint, hence i + 1. A route without an id is not
        // in the database and has no such texts, only the remarks held in its buffer.
        if (r.id != 0 && db.IsOpen() && db.ReadInfo(r.id, static_cast<std::uint16_t>(i + 1), info)) {
            for (const char* tag : {"{FR}", "{TO}", "{OW}", "{TG}", "{IM}"}) {
                const std::string value = tagText(info, tag);
                if (!value.empty()) out += std::string("$PZQNI,") + tag + oneLine(value) + "\n";
            }
        }
        std::size_t at = 0;
        const std::string& remark = w.remark;
        // The limit includes the size itself: a remark ending in a line break gives one last empty
        // piece, which writes nothing, and the next step then ends the loop.
        while (at <= remark.size()) {
            std::size_t end = remark.find('\n', at);
            if (end == std::string::npos) end = remark.size();
            std::string piece = remark.substr(at, end - at);
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            for (char& c : piece)
                if (c == '\r') c = ' ';
            // A remark line of 100 characters becomes two sentences, of 73 and 27 characters; an
            // empty line gives none.
            for (std::size_t k = 0; k < piece.size(); k += kInfoPiece) out += "$PZQNI," + piece.substr(k, kInfoPiece) + "\n";
            at = end + 1;
        }
    }

    // This flag tells whether the buffer runs the way the route is stored. If it does not,
    // waypoint numbers and distances along the leg have to be turned round below, so that the
    // written critical points fit the order of the waypoints written above.
    const bool storedOrder = r.wp[0].ix_side != 0;
    for (int k = 0; k < std::clamp<int>(r.cp_count, 0, kMaxCriticalPoints); ++k) {
        const WP_typ& c = r.wp[std::size_t(kFirstCriticalPointSlot + k)];
        long a = c.lane;
        long b = c.wp_number;
        // In stored order both values are taken as they are. Otherwise the distance is counted
        // from the leg's other end, in hundredths: with a leg of 5.5 and a stored 120 it becomes
        // 550 - 120 = 430. With 10 waypoints and a speed field of 3, the waypoint number becomes
        // 7.
        if (!storedOrder) {
            // The reversed buffer runs the leg from its other end.
            b = c.speed != 0 ? count - long(c.speed) : long(c.wp_number) + 1;
            const float leg = (b >= 1 && b <= count) ? r.wp[std::size_t(b - 1)].leg_dist : 0.0f;
            a = static_cast<long>(100.0f * leg) - long(c.lane);
        }
        // The position is a fixed filler, 60 N 10 E. It has to be a readable one that is neither
        // zero nor too far north, because the import checks it like that of other points before
        // storing the critical point.
        std::snprintf(text, sizeof text, "$PZQNP,10,600,N,0100,E,%ld,0,%ld,0,L,%s,%d\n", a, b, cpLetter(c.cp_type),
                      int(c.cp_value));
        out += text;
    }

    if (r.id != 0 && db.IsOpen()) {
        UserObjectRecord line;
        for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectIndexLine, 0), line.bytes);
             s == st::kOk && line.kind() == kObjectIndexLine; s = isam::IsamNextRecord(kObjectKindIdIndex, line.bytes)) {
            // The index is ordered by kind and id, not by owner, so the walk passes the index
            // lines of all routes and picks out those of this one.
            if (line.owningRouteId() != r.id) continue;
            // Both ends go out as a pair, types 11 and 12, with the same point count and waypoint
            // number. In a reversed buffer the line belongs to the next waypoint number.
            const int number = line.waypointNumber() + (storedOrder ? 0 : 1);
            std::snprintf(text, sizeof text, ",%d,0,%d\n", int(line.pointCount()), number);
            out += "$PZQNP,11," + positionFieldsOfRecord(line.firstLatitude(), line.firstLongitude()) + text;
            out += "$PZQNP,12," + positionFieldsOfRecord(line.lastLatitude(), line.lastLongitude()) + text;
        }
        // The walk moved the objects file's current record: the route's own record is current again.
        (void)db.ReadObject(kObjectRoute, r.id, db.records().object);
    }
    return WithCrLf(out);
}

// For 1 and 2 the path buffer holds a base folder and the file name is fixed; for 3 it holds the
// target file itself and the edited route is written. Other values write nothing and return false.
bool WriteRouteSentences(int which) {
    UserDataState& ud = userDataState();
    const R_typ* route = nullptr;
    std::filesystem::path file;
    switch (which) {
    case 1:
        route = &Route1();
        file = os::mapPath(ud.paths.pathBuffer + "\\Data\\PrimaryRoute.lst");
        break;
    case 2:
        route = &Route2();
        file = os::mapPath(ud.paths.pathBuffer + "\\Data\\SecondaryRoute.lst");
        break;
    case 3:
        route = EditedRoute();
        file = os::mapPath(ud.paths.pathBuffer);
        break;
    default: return false;
    }
    // An empty path is refused only for the edited route, where it would leave no file name at
    // all.
    if (ud.paths.pathBuffer.empty() && which == 3) return false;
    if (!WriteBinaryFile(file, RouteSentencesText(*route))) return false;
    if (which == 1 || which == 2) {
        // The buffer now holds the written file instead of the base folder, set before the host is
        // asked to prepare the transfer. A caller that writes another route must put the base
        // folder back first.
        ud.paths.pathBuffer = file.string();
        (void)userDataHost().PrepareTransferFtpClient();
    }
    return true;
}

// ---- reading -----------------------------------------------------------------------------------------------

namespace {

// Reads one text from start to end and is used once per import. symbol() and object() get the
// index of their header line and return the first index they did not consume, so run() can go on
// from there. Flags and route defaults are members because they outlast a single object.
class LstReader {
public:
    LstReader(std::string_view text, std::string_view fileName, std::uint32_t defaultTime, const LstImportOptions& o)
        : m_lines(splitLines(text)), m_fileName(fileName), m_defaultTime(defaultTime), m_options(o),
          m_lastLineOpen(!text.empty() && text.back() != '\n' && text.back() != '\r') {}

    LstImportResult run() {
        m_result.opened = true;
        std::size_t i = 0;
        while (i < m_lines.size()) {
            const std::string line = nationalLetters(m_lines[i]);
            // Once seen, this mark holds for the rest of the text: an object that cannot be stored
            // at its own position is then tried again slightly further north.
            if (line.find("$PZQNAD") != std::string::npos) m_addBeside = true;
            if (startsWith(line, "$PZQNS")) {
                i = symbol(i);
            } else if (startsWith(line, "$PZQNR") || startsWith(line, "$PZQNT")) {
                i = object(i);
            } else {
                // Point lines are normally consumed with their object, so one that turns up here
                // has lost its header. Other "$PZQN" sentences and blank lines are passed over
                // without being counted; remaining text counts as unreadable.
                if (startsWith(line, "$PZQNP")) ++m_result.strayPoints;
                else if (!startsWith(line, "$PZQN") && line.find_first_not_of(" \t") != std::string::npos) ++m_result.unreadableLines;
                ++i;
            }
        }
        return m_result;
    }

private:
    // Asking for an index behind the last line is allowed and gives false, so callers need no
    // range check of their own.
    bool isPoint(std::size_t i) const { return i < m_lines.size() && startsWith(m_lines[i], "$PZQNP"); }

    std::size_t symbol(std::size_t i) {
        ObjectDatabase& db = objectDatabase();
        std::string line = nationalLetters(m_lines[i]);
        // Seven commas stand before the name: behind the id, the code, the colour, and the two
        // numbers and two letters of the position.
        const std::size_t nameAt = BlankFirstCommas(7, line);
        detail::LstScanner s(line);
        std::string id, ns, ew;
        long code = -1, colour = -1, latDeg = 0, lonDeg = 0;
        double latMin = 0, lonMin = 0;
        s.text(6, &id);
        s.integer(0, &code);
        s.integer(0, &colour);
        s.integer(2, &latDeg);
        s.number(&latMin);
        s.text(1, &ns);
        s.integer(3, &lonDeg);
        s.number(&lonMin);
        s.text(1, &ew);
        const auto lat = coordinate(latDeg, latMin, ns, false);
        const auto lon = coordinate(lonDeg, lonMin, ew, true);
        // The nine items are id, code, colour and the two coordinates with three items each. One
        // that is missing or out of range drops the symbol, and only its header line is consumed.
        if (s.count() < 9 || code < 0 || code > 99 || colour < 0 || colour > 99 || !lat || !lon) {
            ++m_result.dropped;
            return i + 1;
        }
        // This is the database's shared object buffer. SaveImportedObject gets no record as an
        // argument, so the fields must be set here before it is called, and the id is read from
        // here afterwards.
        UserObjectRecord& r = db.records().object;
        r.clear();
        std::uint32_t time = m_defaultTime;
        std::string text = nameAt <= line.size() ? line.substr(nameAt) : std::string();
        if (text == " ") text.clear();
        // A name beginning with @ carries a number instead of a text. It is stored in tenths in
        // the length field, cut and not rounded: "@12.37" gives 123, and the name becomes a bare
        // "@".
        if (!text.empty() && text[0] == '@') {
            r.setName("@");
            detail::LstScanner depth(std::string_view(text).substr(1));
            double value = 0;
            if (depth.number(&value) && std::isfinite(value)) r.setLength(clampU16(std::trunc(value * 10.0)));
        } else {
            r.setName(objectName(text, time));
        }
        const SymbolCodeMap map = MapSymbolCode(static_cast<int>(code));
        r.setKind(map.kind);
        r.setFirstLatitude(*lat);
        r.setFirstLongitude(*lon);
        // Must follow the name, because objectName replaces the default time when the name begins
        // with a date stamp.
        r.setCreationTime(time);
        int objectColour = ObjectColourOf(colour, false);
        // Closed areas use colours ten higher than open lines: colour 3 is stored as 13.
        if (map.mapped == 30) objectColour += 10;
        r.setType(static_cast<std::uint16_t>(objectColour));
        r.setPointCount(static_cast<std::uint16_t>(map.mapped > 30 ? map.mapped - 12 : map.mapped));

        std::size_t next = i + 1;
        // These shapes are described by a header and two point lines. The header gives the first
        // position and the second point line the last one; the first point line must be present
        // but its values are not used.
        if (code >= 21 && code <= 25) {
            if (!isPoint(next)) {
                ++m_result.dropped;
                return next;
            }
            if (!isPoint(next + 1)) {
                ++m_result.dropped;
                return next + 1;
            }
            // A copy is parsed, because the parser blanks commas and m_lines should stay as read.
            std::string second = m_lines[next + 1];
            std::int32_t la = 0, lo = 0;
            bool complete = false;
            (void)ParsePointSentence(second, nullptr, &la, &lo, &complete);
            // All three lines belong to the broken shape and are consumed together, so its points
            // are not counted as stray ones too.
            if (!complete) {
                ++m_result.dropped;
                return next + 2;
            }
            r.setLastLatitude(la);
            r.setLastLongitude(lo);
            next += 2;
        }
        const bool isLine = map.mapped >= 20 && map.mapped <= 30;
        const bool chosen = isLine ? m_options.lines : m_options.symbols;
        bool stored = false;
        // An object of a sort the user did not choose is neither stored nor counted as dropped,
        // though its lines are still consumed.
        if (chosen) {
            stored = SaveImportedObject(9, m_addBeside);
            // Each further try moves the object one unit north, about 19 centimetres. After 19
            // tries it lies some 3.5 metres from its place and is given up.
            for (int tries = 0; !stored && m_addBeside && tries < 19; ++tries) {
                r.setFirstLatitude(r.firstLatitude() + 1);
                stored = SaveImportedObject(9, m_addBeside);
            }
            if (stored) {
                ++(isLine ? m_result.lines : m_result.symbols);
            } else {
                ++m_result.dropped;
            }
        }
        if (map.mapped == 20 || map.mapped == 30) {
            const std::uint32_t owner = r.id();
            const std::uint32_t objectTime = r.creationTime();
            std::uint16_t sequence = 1;
            // The loop runs even when the object was not stored: its point lines must be consumed
            // here, or run() would report them as strays.
            for (; isPoint(next); ++next) {
                std::string point = m_lines[next];
                std::int32_t la = 0, lo = 0;
                bool complete = false;
                (void)ParsePointSentence(point, nullptr, &la, &lo, &complete);
                // An unreadable point takes no number, so the stored points stay numbered without
                // gaps.
                if (!stored || !complete || sequence == 0xFFFF) continue;
                UserPointRecord& p = db.records().point;
                p.clear();
                p.setOwner(owner);
                p.setSequence(sequence++);
                p.setLatitude(la);
                p.setLongitude(lo);
                p.setTime(objectTime);
                // The mark goes on each point of the area, not only on the first.
                if (map.mapped == 30) p.setAreaMark(kClosedAreaMark);
                (void)db.SavePointRecord();
            }
        }
        return next;
    }

    // Reads one route or track header with the point and info lines behind it and stops at the
    // first line of another sort. The record is stored not at the header but at the first usable
    // point, which supplies its position. One header can give several objects, because a separator
    // point starts the next one under the same name.
    std::size_t object(std::size_t i) {
        ObjectDatabase& db = objectDatabase();
        const bool track = startsWith(m_lines[i], "$PZQNT");
        if (m_options.singleObject && m_singleRead) return i + 1;
        std::string line = nationalLetters(m_lines[i]);
        const std::size_t nameAt = BlankFirstCommas(3, line);
        std::uint32_t time = m_defaultTime;
        std::string givenName;
        std::string name = objectName(nameAt < line.size() ? line.substr(nameAt) : std::string(), time, &givenName);
        if (m_options.singleObject) {
            // In single-object mode a name holding "id: " is discarded like an empty one, and the
            // file name without folder and ".lst" takes its place. A file whose name contains
            // "RouteSnapshot" leaves the object without a name.
            if (name.find("id: ") != std::string::npos) name.clear();
            if (name.empty()) {
                std::string stem(m_fileName);
                const std::size_t slash = stem.find_last_of("/\\");
                if (slash != std::string::npos) stem.erase(0, slash + 1);
                if (stem.size() >= 4) {
                    std::string ending = stem.substr(stem.size() - 4);
                    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    if (ending == ".lst") stem.resize(stem.size() - 4);
                }
                if (stem.size() > kNameLength) stem.resize(kNameLength);
                name = stem.find("RouteSnapshot") != std::string::npos ? std::string() : stem;
            }
            // A single object is meant to be added even when another one already lies at the same
            // place, so the steps north are switched on without the mark in the file.
            m_addBeside = true;
        }
        detail::LstScanner s(line);
        double length = 0;
        long points = 0;
        s.text(6, nullptr);
        s.number(&length);
        s.integer(0, &points);
        const std::uint16_t kind = track ? kObjectTrack : kObjectRoute;
        const bool chosen = track ? m_options.tracks : m_options.routes;

        // The header's values wait here, since the shared record is not filled before a point with
        // a position has been read, and they serve again for an object behind a separator.
        Header h;
        h.kind = kind;
        h.name = name;
        h.time = time;
        h.length = (std::isfinite(length) && length > 0) ? clampU16(std::trunc(length * 10.0)) : 0;
        h.points = static_cast<std::uint16_t>(std::clamp(points, 0L, 65535L));

        std::size_t at = i + 1;
        // Index of the next point; its number in the database is j + 1. Critical points make it
        // jump to 500.
        int j = 0;
        bool stored = false;
        // Tells that a type 8 line has already stored this route. That line leaves j at 0, so
        // without the flag the first waypoint would store the route a second time.
        bool storedAtType8 = false;
        bool after11 = false;
        std::int32_t lat11 = 0, lon11 = 0;
        std::vector<std::string> pendingInfo;   // object texts seen before the object could be stored
        std::uint32_t owner = 0;
        int taken = 0;                          // waypoints (or track points) stored for the object
        int given = 0;                          // waypoints (or track points) the file gives it
        int criticalLeftOut = 0;                // critical points past the last number a route keeps
        std::string storedName;
        std::map<int, std::size_t> widestLine;  // the most fields a point line of each type had
        bool cutHere = false;                   // the file ended inside one of this object's point lines
        UserObjectRecord& r = db.records().object;
        for (; at < m_lines.size(); ++at) {
            const std::string& raw = m_lines[at];
            // After waypoint n has been handled j equals n, so an info line goes to the waypoint
            // before it, under the number the writer read it from. While j is still 0 the text
            // belongs to the object itself, and is put aside if there is no id to store it under
            // yet.
            if (startsWith(raw, "$PZQNI")) {
                after11 = false;
                if (stored) AppendInfoText(owner, static_cast<std::uint16_t>(j), raw);
                else if (j == 0 && chosen) pendingInfo.push_back(raw);
                continue;
            }
            if (!startsWith(raw, "$PZQNP")) break;
            std::string pointLine = raw;
            int type = 0;
            std::int32_t la = 0, lo = 0;
            bool complete = false;
            const double value7 = ParsePointSentence(pointLine, &type, &la, &lo, &complete);
            const std::size_t fields = fieldCount(raw);
            std::size_t& widest = widestLine[type];
            // Applies only to the very last line, and only if the text has no line end there. It
            // counts as cut when its position is incomplete or it has fewer fields than earlier
            // lines of its type: with 13 fields in the other type 9 lines, a last one with 9 is
            // left out.
            if (at + 1 == m_lines.size() && m_lastLineOpen &&
                (!complete || fields < (widest != 0 ? widest : fullPointFields(type, kind == kObjectRoute)))) {
                // The file was cut inside this line: what it still holds (a speed of 12 for 120) is no waypoint.
                m_result.endedInsidePoint = true;
                m_result.cutObjectIsTrack = kind == kObjectTrack;
                m_result.cutObjectName = stored ? r.name() : h.name;
                m_result.cutObjectPointsTaken = stored ? taken : 0;
                ++m_result.dropped;
                cutHere = true;
                ++at;
                break;
            }
            widest = std::max(widest, fields);
            if (!complete) ++m_result.unreadableLines;   // its position does not read: left out
            // A point at 90 N is a separator and is not stored. The object so far is reported,
            // then the counters start again, so that the next usable point stores a new object
            // with the same header.
            if (complete && la == kSeparatorLatitude) {
                noteLeftOut(stored, kind, storedName, given, taken, criticalLeftOut);
                j = 0;
                taken = given = criticalLeftOut = 0;
                stored = storedAtType8 = after11 = false;
                pendingInfo.clear();
                continue;
            }
            // Values 8 to 13 of a route point.
            long v8 = 0, v9 = 0, v10 = 0;
            std::string v11 = "L", v12 = "N";
            long v13 = 0;
            if (kind == kObjectRoute) {
                // The line is read again from the raw text with twelve commas blanked, as the
                // first parse opened only the first seven values. Values missing at the end of a
                // short line keep the defaults set above: 0, "L" and "N".
                std::string again = raw;
                (void)BlankFirstCommas(12, again);
                detail::LstScanner rs(again);
                long t = 0, skip = 0;
                double f = 0;
                rs.text(0, nullptr);
                rs.integer(0, &t);
                rs.number(&f);
                rs.text(1, nullptr);
                rs.number(&f);
                rs.text(1, nullptr);
                rs.integer(0, &skip);
                rs.integer(0, &v8);
                rs.integer(0, &v9);
                rs.integer(0, &v10);
                rs.text(1, &v11);
                rs.text(1, &v12);
                rs.integer(0, &v13);
            }
            const bool routeType = kind == kObjectRoute;
            // Runs at the first point of a chosen object. A track accepts whatever type number it
            // has, a route only types 8 and 9. If the type 8 line could not store the route, the
            // first type 9 line gets another chance, as j is still 0.
            if (j == 0 && chosen && !storedAtType8 && (!routeType || type == 8 || type == 9)) {
                stored = false;
                // The first position becomes the object's own, so one with a zero coordinate or at
                // 85 N and above is refused.
                if (complete && lo != 0 && la != 0 && la < kMaxPointLatitude) {
                    r.clear();
                    r.setKind(kind);
                    r.setFirstLatitude(la);
                    r.setFirstLongitude(lo);
                    r.setCreationTime(h.time);
                    r.setName(h.name);
                    r.setLength(h.length);
                    r.setPointCount(h.points);
                    if (kind == kObjectTrack) {
                        // A track has no field for its colour; the type number of its first point
                        // is the colour index.
                        r.setType(static_cast<std::uint16_t>(ObjectColourOf(type, false)));
                    } else if (db.RouteReplicationActive) {
                        r.setType(27);
                        userDataState().routes.replicationCountdown = 30;
                    } else {
                        r.setType(2);
                    }
                    const int idClass = kind == kObjectTrack ? 9 : 2;
                    stored = SaveImportedObject(idClass, m_addBeside);
                    // Up to 99 further tries, each one unit north, so the stored position is at
                    // most about 18 metres off. The points keep their positions from the file.
                    for (int tries = 0; !stored && m_addBeside && tries < 99; ++tries) {
                        r.setFirstLatitude(r.firstLatitude() + 1);
                        stored = SaveImportedObject(idClass, m_addBeside);
                    }
                }
                if (stored) {
                    owner = r.id();
                    objectStored(kind, r);
                    storedName = r.name();
                    // The cut is reported only when the name in use comes from the header; in
                    // single-object mode it may have been replaced by the file name.
                    if (givenName.size() > kNameLength && name == givenName.substr(0, kNameLength))
                        m_result.namesCut.push_back({kind == kObjectTrack, givenName, storedName});
                    for (const std::string& text : pendingInfo) AppendInfoText(owner, 0, text);
                } else {
                    ++m_result.dropped;
                }
                pendingInfo.clear();
                if (routeType && type == 8) storedAtType8 = stored;
            }
            if (routeType) {
                // The defaults are only remembered here and go into the record of the first
                // waypoint. The line takes no point number, so j stays 0.
                if (type == 8) {
                    m_defLane = value7;
                    m_defTurn = v8;
                    m_defSpeed = v9;
                    after11 = false;
                    continue;
                }
                if (type == 11) {
                    after11 = complete;
                    lat11 = la;
                    lon11 = lo;
                    continue;
                }
                if (type == 12) {
                    // An index line needs type 12 directly behind a readable type 11; another kind
                    // of line between them clears the mark. Value 7 is the point count and value 9
                    // the waypoint number, as the writer puts them.
                    if (after11 && complete && stored) indexLine(owner, lat11, lon11, la, lo, value7, v9);
                    after11 = false;
                    continue;
                }
                after11 = false;
                if (type == 13) continue;
                // Critical points are numbered from 501 however many waypoints came before: j is
                // set to 500, the point gets 501, and the next one 502.
                if (type == 10 && j < kFirstCriticalNumber - 1) j = kFirstCriticalNumber - 1;
                if (type != 9 && type != 10) {
                    ++m_result.dropped;
                    continue;
                }
                // Waypoints beyond 500 and critical points beyond 549 have no point number of their own.
                const bool fits = type == 10 ? j + 1 <= kLastCriticalNumber : j + 1 <= kMaxRouteWaypoints;
                if (type == 9 && complete) ++given;
                if (stored && !fits && type == 10) ++criticalLeftOut;
                // A point at 0, 0 or at 85 N and above is not stored, but still passes the count
                // at the end of the loop.
                if (stored && fits && complete && !(la == 0 && lo == 0) && la < kMaxPointLatitude) {
                    UserPointRecord& p = db.records().point;
                    p.clear();
                    p.setOwner(owner);
                    p.setSequence(static_cast<std::uint16_t>(j + 1));
                    p.setLatitude(la);
                    p.setLongitude(lo);
                    p.setTime(h.time);
                    const int cpType = v12 == "T" ? 1 : (v12 == "D" ? 2 : 0);
                    p.setLane(clampU16(value7));
                    p.setLegKind(v11 == "G" ? 1 : 0);
                    // The first waypoint's record also carries the route's defaults, from the type
                    // 8 line, where later points hold their own turn radius and leg speed. Its
                    // default lane gives way to the critical type if the waypoint has one.
                    if (j == 0) {
                        p.setTurnRadius(clampU16(double(m_defTurn)));
                        p.setDefaultLane(cpType != 0 ? std::int16_t(cpType) : clampI16(m_defLane));
                        p.setDefaultSpeed(clampI16(double(m_defSpeed)));
                    } else {
                        // For a critical point value 9 is the number of the waypoint it refers to,
                        // which the writer put there.
                        if (type == 10) p.setReferencePlace(clampU16(double(v9)));
                        p.setDelay(clampI16(double(v10)));
                        p.setTurnRadius(clampU16(double(v8)));
                        p.setLegSpeed(clampU16(double(v9)));
                        p.setCriticalType(static_cast<std::int16_t>(cpType));
                        p.setCriticalValue(clampI16(double(v13)));
                    }
                    // Only waypoints count as taken; critical points have their own count of those
                    // left out.
                    if (db.SavePointRecord() && type == 9) ++taken;
                }
                // The number moves on even when the point was not stored, so later waypoints and
                // their info texts keep the numbers they have in the file.
                ++j;
                continue;
            }
            // Track points.
            if (complete) ++given;
            // Point numbers are 16 bits wide, so a track ends at 65535 points; the rest are
            // counted but not stored.
            if (stored && j + 1 <= 0xFFFF && complete && !(la == 0 && lo == 0) && la < kMaxPointLatitude) {
                UserPointRecord& p = db.records().point;
                p.clear();
                p.setOwner(owner);
                p.setSequence(static_cast<std::uint16_t>(j + 1));
                p.setLatitude(la);
                p.setLongitude(lo);
                p.setTime(h.time);
                // Depths are kept in tenths: 12.3 is stored as 123.
                const std::uint16_t depth = clampU16(value7 * 10.0);
                p.setDepth10(depth);
                p.setDepthAgain10(depth);
                if (db.SavePointRecord()) ++taken;
            }
            ++j;
        }
        // A route that the cut left with fewer than two waypoints is no route to steer by: it is not kept.
        if (cutHere && stored && kind == kObjectRoute && taken < 2) dropCutRoute(owner);
        else noteLeftOut(stored, kind, storedName, given, taken, criticalLeftOut);
        return at;
    }

    // Points past the last point number an object keeps: the stored object is told with what it lacks.
    void noteLeftOut(bool stored, std::uint16_t kind, const std::string& name, int given, int taken, int criticalLeftOut) {
        const int limit = kind == kObjectTrack ? 0xFFFF : kMaxRouteWaypoints;
        // An object that was never stored has been counted as dropped and needs no second message.
        // A route with 520 waypoints, or with one critical point too many, is entered here.
        if (!stored || (given <= limit && criticalLeftOut == 0)) return;
        m_result.pointsLeftOut.push_back({kind == kObjectTrack, name, given, taken, criticalLeftOut});
    }

    // Takes back what objectStored did: the route count, the first route of the import, the route
    // handed to weather routing and the id of the edited route. A new step added there needs its
    // counterpart here, or an id of a deleted route stays behind.
    void dropCutRoute(std::uint32_t id) {
        objectDatabase().DeleteUserObject(kObjectRoute, id);
        m_result.cutRouteDropped = true;
        --m_result.routes;
        UserDataHost& host = userDataHost();
        if (m_result.firstRouteId == id) {
            m_result.firstRouteId = 0;
            m_result.firstRouteName.clear();
            if (host.WeatherRoutingImporting()) host.SetWeatherRoutingImportedRoute(0, std::string());
        }
        if (EditedRoute()->id == id) EditedRoute()->id = 0;
    }

    void objectStored(std::uint16_t kind, const UserObjectRecord& r) {
        if (m_options.singleObject) m_singleRead = true;
        if (kind == kObjectTrack) {
            ++m_result.tracks;
            return;
        }
        ++m_result.routes;
        UserDataHost& host = userDataHost();
        // Only the first route of an import is offered to weather routing. The return keeps the
        // edited route as it was in that case.
        if (m_result.firstRouteId == 0) {
            m_result.firstRouteId = r.id();
            m_result.firstRouteName = r.name();
            if (host.WeatherRoutingImporting()) {
                host.SetWeatherRoutingImportedRoute(r.id(), r.name());
                return;
            }
        }
        // In a normal import the edited route takes the new id only when it has none, so a route
        // being worked on is not replaced.
        if (!host.WeatherRoutingImporting() && EditedRoute()->id == 0) EditedRoute()->id = r.id();
    }

    void indexLine(std::uint32_t routeId, std::int32_t lat1, std::int32_t lon1, std::int32_t lat2, std::int32_t lon2,
                   double count, long waypoint) {
        ObjectDatabase& db = objectDatabase();
        UserObjectRecord& r = db.records().object;
        // The caller works on this same buffer and reads the route's name from it later, so its
        // content is kept and put back.
        const UserObjectRecord route = r;
        UserObjectRecord line;
        line.setKind(kObjectIndexLine);
        line.setId(db.AllocateObjectId(kObjectSymbol));
        line.setFirstLatitude(lat1);
        line.setFirstLongitude(lon1);
        line.setLastLatitude(lat2);
        line.setLastLongitude(lon2);
        line.setWaypointNumber(clampU16(double(waypoint)));
        line.setPointCount(clampU16(count));
        line.setOwningRouteId(routeId);
        // Without a free id nothing is added; that and a refused record both count as one dropped
        // object.
        if (line.id() == 0 || db.AddObjectRecordStepping(line) != st::kOk) ++m_result.dropped;
        r = route;   // the route's record is the current record again
    }

    struct Header {
        std::uint16_t kind = 0;
        std::string name;
        std::uint32_t time = 0;
        std::uint16_t length = 0;
        std::uint16_t points = 0;
    };

    std::vector<std::string> m_lines;
    std::string m_fileName;
    std::uint32_t m_defaultTime = 0;
    LstImportOptions m_options;
    bool m_lastLineOpen = false;   // the text's last line has no line end
    LstImportResult m_result;
    bool m_addBeside = false;
    bool m_singleRead = false;
    // The type 8 values; a route without its own takes those of the route before it.
    double m_defLane = 10;
    long m_defTurn = 10;
    long m_defSpeed = 100;
};

}  // namespace

LstImportResult ImportLstText(std::string_view text, std::string_view fileName, std::uint32_t defaultTime,
                              const LstImportOptions& options) {
    // A closed database returns an empty result, on which run() has not set `opened`.
    if (!objectDatabase().IsOpen()) return {};
    // The whole text is one transaction, committed also when single objects were dropped; those
    // show in the counts, not as a failure.
    isam::IsamBeginTransaction();
    LstReader reader(text, fileName, defaultTime, options);
    LstImportResult r = reader.run();
    isam::IsamCommitTransaction();
    return r;
}

// Builds up to two messages, one for a text cut inside a point and one for lines that do not fit,
// separated by a line break. An undamaged import gives an empty string, which callers can take as
// nothing to show.
std::string LstDamageText(const LstImportResult& result, std::string_view file) {
    std::string text;
    const auto plural = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    if (result.endedInsidePoint) {
        const char* object = result.cutObjectIsTrack ? "track" : "route";
        const char* point = result.cutObjectIsTrack ? "point" : "waypoint";
        const std::string points = result.cutObjectIsTrack ? "points" : "waypoints";
        text += "The file '" + std::string(file) + "' ended inside a " + point + " of the " + object + " '" +
                result.cutObjectName + "' (it was cut short): that " + point + " was left out, ";
        // The dropped route is named with the waypoints it had left, 0 or 1; otherwise the number
        // taken is given, with the verb matching it.
        if (result.cutRouteDropped)
            text += "and with " + plural(result.cutObjectPointsTaken, point, points.c_str()) +
                    " left the route was not imported: a route needs at least two waypoints.";
        else
            text += plural(result.cutObjectPointsTaken, point, points.c_str()) +
                    (result.cutObjectPointsTaken == 1 ? " was" : " were") + " taken. Check the " + object +
                    " against the one it was copied from.";
    }
    if (result.unreadableLines > 0 || result.strayPoints > 0) {
        if (!text.empty()) text += "\n";
        text += "The file '" + std::string(file) + "' is damaged: ";
        if (result.unreadableLines > 0) text += plural(result.unreadableLines, "line", "lines") + " could not be read";
        if (result.strayPoints > 0)
            text += std::string(result.unreadableLines > 0 ? ", and " : "") + plural(result.strayPoints, "point", "points") +
                    (result.unreadableLines > 0 ? " behind them" : "") +
                    (result.strayPoints == 1 ? " belongs" : " belong") + " to no route or track any more";
        text += ". They were left out: check what was imported against the one it was copied from.";
    }
    return text;
}

// Tells which names were shortened and which points found no room, one line for each case; the
// result is empty when there was none.
std::string LstLimitsText(const LstImportResult& result) {
    std::string text;
    const auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "\n") + line; };
    for (const auto& c : result.namesCut) {
        const std::string object = c.track ? "track" : "route";
        add("The " + object + " name '" + c.given + "' has " + std::to_string(c.given.size()) + " characters; a " + object +
            " name holds at most " + std::to_string(kNameLength) + ": the " + object + " is stored as '" + c.stored + "'.");
    }
    for (const auto& p : result.pointsLeftOut) {
        const std::string object = p.track ? "track" : "route";
        const std::string points = p.track ? "points" : "waypoints";
        const int limit = p.track ? 0xFFFF : kMaxRouteWaypoints;
        if (p.waypoints > limit) {
            // With 520 waypoints in the file and 500 taken, the text says that the last 20 were
            // left out.
            const int left = p.waypoints - p.waypointsTaken;
            add("The " + object + " '" + p.name + "' has " + std::to_string(p.waypoints) + " " + points + " in the file; a " +
                object + " holds at most " + std::to_string(limit) + ": " + std::to_string(p.waypointsTaken) +
                " were taken, " + (left == 1 ? "the last one was" : "the last " + std::to_string(left) + " were") +
                " left out. Split the " + object +
                " into parts of at most " + std::to_string(limit) + " " + points + " to import the rest.");
        }
        if (p.criticalLeftOut > 0)
            add("The route '" + p.name + "': " + std::to_string(p.criticalLeftOut) + " critical point" +
                (p.criticalLeftOut == 1 ? " was" : "s were") + " left out; a route holds at most " +
                std::to_string(kLastCriticalNumber - kFirstCriticalNumber + 1) + ".");
    }
    return text;
}

LstImportResult ImportLstFile(const std::filesystem::path& file, const LstImportOptions& options) {
    std::string text;
    // A file that cannot be read gives the same empty result as a closed database.
    if (!os::readWholeFile(file, text)) return {};
    // The file's last change, on a whole minute and one second, is the time of every object it holds.
    std::uint32_t time = 1;
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) {
        const std::int64_t seconds = info.st_mtime;
        // 1000000000 seconds becomes 999999960 for the whole minute and 999999961 with the added
        // second. The time stays 1 if the file's date cannot be had or does not fit 32 bits.
        if (seconds > 0 && seconds < 0xFFFFFFFFLL) time = static_cast<std::uint32_t>(seconds / 60 * 60 + 1);
    }
    return ImportLstText(text, file.filename().string(), time, options);
}

// ---- receiving -----------------------------------------------------------------------------------------------

namespace {

// What must be remembered between two received sentences, since the header of a line or area and
// its points come in separate calls.
struct Receiver {
    std::uint32_t collecting = 0;   // the object whose points arrive, 0 none
    bool area = false;
    std::uint16_t nextSequence = 1;
};

Receiver& receiver() {
    static Receiver r;
    return r;
}

// External symbols: ids 200000 to 209999.
constexpr std::uint32_t kExternalFirst = 200000;
constexpr std::uint32_t kExternalLast = 209999;

void deleteExternalSymbols() {
    ObjectDatabase& db = objectDatabase();
    // The symbols are collected first and deleted afterwards, because deleting during the walk
    // would disturb the current record from which the next one is found.
    std::vector<UserObjectRecord> found;
    UserObjectRecord r;
    for (auto s = isam::IsamFirstAtOrAfter(kObjectIdIndex, ObjectIdKey(kExternalFirst), r.bytes);
         s == st::kOk && r.id() <= kExternalLast; s = isam::IsamNextRecord(kObjectIdIndex, r.bytes))
        found.push_back(r);
    for (const UserObjectRecord& o : found) {
        // Route index lines share the range: they stay while their route exists.
        UserObjectRecord route;
        // Deleting the line here would take it from a route that can still be read; one whose
        // route is gone is deleted with the symbols.
        if (o.kind() == kObjectIndexLine && db.ReadObject(kObjectRoute, o.owningRouteId(), route)) continue;
        db.DeleteUserObject(o.kind(), o.id());
    }
}

}  // namespace

// Handles one sentence per call. "$PZQNS" stores an object and may open a collection, "$PZQNP"
// adds a point to the open one, and another sentence closes it. Nothing is reported back: an
// unreadable sentence is ignored. Unlike the file import, the commas are not blanked before
// scanning.
void ReceiveObjectSentence(std::string_view token) {
    ObjectDatabase& db = objectDatabase();
    Receiver& rx = receiver();
    if (!db.IsOpen()) return;
    if (startsWith(token, "$PZQNS")) {
        rx.collecting = 0;
        const std::string line = nationalLetters(std::string(token));
        detail::LstScanner s(line);
        std::string ns, ew;
        long code = 0, colour = 0, latDeg = 0, lonDeg = 0;
        double latMin = 0, lonMin = 0;
        s.text(6, nullptr);
        s.integer(0, &code);
        s.integer(0, &colour);
        // Code 100 is a command, not a symbol: it clears the external symbols and needs no
        // position, so it is handled before the position is read.
        if (s.count() >= 1 && code == 100) {
            deleteExternalSymbols();
            return;
        }
        s.integer(2, &latDeg);
        s.number(&latMin);
        s.text(1, &ns);
        s.integer(3, &lonDeg);
        s.number(&lonMin);
        s.text(1, &ew);
        const auto lat = coordinate(latDeg, latMin, ns, false);
        const auto lon = coordinate(lonDeg, lonMin, ew, true);
        // The sentence id is read without a target and is not counted, so code, colour and the six
        // position items make eight.
        if (s.count() < 8 || !lat || !lon || code < 0 || code > 199) return;
        UserObjectRecord& r = db.records().object;
        r.clear();
        int idClass = kObjectSymbol;
        // Codes 101 to 199 are the symbols 1 to 99 with an id from the external range: 115 is
        // stored as code 15. The ids make it possible for code 100 to delete them later.
        if (code > 100) {
            code -= 100;
            idClass = kObjectIndexLine;   // external symbols take ids from 200000
        }
        const SymbolCodeMap map = MapSymbolCode(static_cast<int>(code));
        r.setKind(map.kind);
        r.setFirstLatitude(*lat);
        r.setFirstLongitude(*lon);
        r.setCreationTime(static_cast<std::uint32_t>(std::max<std::int64_t>(0, db.now())));
        // The name stands from the 41st character on, in the fixed-width sentences of the sending
        // equipment; a shorter sentence has none.
        if (line.size() > 40) r.setName(line.substr(40, kNameLength));
        int objectColour = ObjectColourOf(colour, true);
        if (map.mapped == 30) objectColour += 10;
        r.setType(static_cast<std::uint16_t>(objectColour));
        r.setPointCount(static_cast<std::uint16_t>(map.mapped > 30 ? map.mapped - 12 : map.mapped));
        const std::uint32_t id = db.AllocateObjectId(idClass);
        if (id == 0) return;
        r.setId(id);
        // Like the import, a received object may move up to 19 units north to find a free place.
        // If it finds none, no collection is opened and the points that follow are ignored.
        if (AddObjectStepNorth(r, 19) != st::kOk) return;
        if (map.mapped == 20 || map.mapped == 30) {
            rx.collecting = id;
            rx.area = map.mapped == 30;
            rx.nextSequence = 1;
        }
        return;
    }
    if (startsWith(token, "$PZQNP") && rx.collecting != 0) {
        detail::LstScanner s(token);
        std::string ns, ew;
        long type = 0, latDeg = 0, lonDeg = 0;
        double latMin = 0, lonMin = 0;
        s.text(6, nullptr);
        s.integer(0, &type);
        s.integer(2, &latDeg);
        s.number(&latMin);
        s.text(1, &ns);
        s.integer(3, &lonDeg);
        s.number(&lonMin);
        s.text(1, &ew);
        const auto lat = coordinate(latDeg, latMin, ns, false);
        const auto lon = coordinate(lonDeg, lonMin, ew, true);
        // A bad point is left out but the collection stays open, and the number is not used up, so
        // the next good point follows without a gap.
        if (s.count() < 7 || !lat || !lon || rx.nextSequence == 0xFFFF) return;
        UserPointRecord& p = db.records().point;
        p.clear();
        p.setOwner(rx.collecting);
        p.setSequence(rx.nextSequence++);
        p.setLatitude(*lat);
        p.setLongitude(*lon);
        p.setTime(static_cast<std::uint32_t>(std::max<std::int64_t>(0, db.now())));
        if (rx.area) p.setAreaMark(kClosedAreaMark);
        (void)db.SavePointRecord();
        return;
    }
    // A sentence that is neither an object nor a point of an open collection ends here, so later
    // points cannot be added to the old line.
    rx.collecting = 0;
}

// The receiver state lives as long as the program, so a collection left open by one test would
// take the points of the next.
void resetObjectSentenceReceiverForTesting() { receiver() = Receiver{}; }

}  // namespace orveld
