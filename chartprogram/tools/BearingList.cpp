/*
 * Keeps the list of bearings taken on the chart, from building a record to drawing, editing,
 * saving and reporting it. MakeBearingRecord derives both ends of a line from the sources, and
 * Append gives the record its id. The text file goes out through FormatBearingRecord and comes in
 * through ReadBearingFile, after which Load renumbers the list. Two indices, current and picked,
 * stand beside the records and are reset on deletion because positions shift. Record ends stay
 * geographic, and become screen points through MainViewPoint when they are drawn, picked or
 * crossed.
 */
#include "chartprogram/tools/BearingList.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/tools/MarCalcModel.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orveld {

namespace {

BearingList g_list;

// Cuts the text at 255 characters, since snprintf returns the length it wanted and not the length
// it wrote.
template <typename... Args>
std::string format(const char* f, Args... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, f, args...);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

// What printf's "%0<width>.<precision>f" writes, appended; printf itself costs most of a long list's save.
void appendFixed(std::string& out, double v, int width, int precision) {
    char buffer[64];
    // printf pads infinities and NaN with blanks and not zeros, so those values are left to it.
    if (!std::isfinite(v)) {
        const int n = std::snprintf(buffer, sizeof buffer, "%0*.*f", width, precision, v);
        out.append(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
        return;
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    if (ec != std::errc{}) return;
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    const bool negative = buffer[0] == '-';
    if (negative) out += '-';
    // The sign counts in the width but stands before the zeros: -5.25 in width 10 with 6 decimals
    // becomes -05.250000.
    if (static_cast<int>(length) < width) out.append(static_cast<std::size_t>(width) - length, '0');
    out.append(buffer + (negative ? 1 : 0), buffer + length);
}

// What printf's "%0<width>d" writes, appended.
void appendInt(std::string& out, long v, int width = 0) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    const bool negative = buffer[0] == '-';
    if (negative) out += '-';
    if (static_cast<int>(length) < width) out.append(static_cast<std::size_t>(width) - length, '0');
    out.append(buffer + (negative ? 1 : 0), buffer + length);
}

double latDeg(GeoPoint p) { return nrm2deg(p.y); }
double lonDeg(GeoPoint p) { return nrm2deg(p.x); }

// The month is checked before it indexes kDays. Century years are leap years only when 400 divides
// them: 29 February passes for 2000 and fails for 1900.
bool validDate(int y, int m, int d, int hh, int mm, int ss) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59)
        return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The report's position text: FormatLatLon's without its two inner blanks.
std::string reportPosition(std::int32_t engineUnits, bool longitude) {
    std::string s = LatLonText(engineUnits, longitude);
    const std::size_t degree = s.find('\xB0');
    if (degree != std::string::npos && degree + 1 < s.size() && s[degree + 1] == ' ') s.erase(degree + 1, 1);
    if (s.size() >= 2 && s[s.size() - 2] == ' ') s.erase(s.size() - 2, 1);
    return s;
}

std::string dayMonthTime(double date) {
    const os::SystemTime t = os::fromDateValue(date);
    return format("%02d/%02d %02d:%02d", t.day, t.month, t.hour, t.minute);
}

std::string hourMinute(double date) {
    const os::SystemTime t = os::fromDateValue(date);
    return format("%02d%02d", t.hour, t.minute);
}

// Rhumb-line distance and bearing, with the positions as the records hold them.
void rhumb(GeoPoint from, GeoPoint to, double& distance, double& bearing) { RhumbLineDistanceBearing(distance, bearing, from, to); }

// Takes degrees and nautical miles and hands on radians. The result begins as the start position,
// which therefore stands if the computation writes nothing.
GeoPoint along(GeoPoint from, double bearingDeg, double distanceNm) {
    GeoPoint out = from;
    (void)DirPosComputation_f(from, &out, static_cast<float>(deg2rad(bearingDeg)), static_cast<float>(distanceNm));
    return out;
}

}  // namespace

BearingList& bearingList() { return g_list; }

bool SaveBearingListAutomatic() {
    return SaveBearingFile(os::mapPath("Log\\bearings.csv"), WriteBearingFile(g_list.records, false));
}

// Replaces the list in any case: an unreadable file leaves it empty, and after a bad date the
// records read before it are still loaded. The header line is skipped without a check.
void LoadBearingListAutomatic() {
    std::string bytes;
    std::vector<TBearings> read;
    if (os::readWholeFile(os::mapPath("Log\\bearings.csv"), bytes)) (void)ReadBearingFile(bytes, false, read);
    g_list.Load(std::move(read));
}
void resetBearingListForTesting() { g_list = BearingList{}; }

std::string RangeNote(double distanceNm) { return format("Range %.02f NM", distanceNm); }

std::string FormatBearingRecord(const TBearings& r) {
    const os::SystemTime t = os::fromDateValue(r.time);
    const double metres = r.distance * static_cast<double>(kToolMetresPerNm);
    // Casting a double beyond int's range is undefined, so the metres are cut to whole ones and
    // clamped first; a distance that is not finite is written as 0. The fraction of a metre is
    // lost on the way through the file.
    const double clamped = std::isfinite(metres) ? std::clamp(std::trunc(metres), -2147483648.0, 2147483647.0) : 0.0;
    std::string note = r.note;
    // One record a line: a line break of a note is written as a blank.
    std::replace(note.begin(), note.end(), '\r', ' ');
    std::replace(note.begin(), note.end(), '\n', ' ');
    // "%09.6f;%010.6f;%09.6f;%010.6f;%04d-%02d-%02d;%02d:%02d:%02d;%s;%d;%05.1f;%d;" and the quoted note.
    std::string line;
    line.reserve(96 + note.size());
    // Two digits before the point for latitude and three for longitude: 5.5 degrees is written
    // 05.500000 or 005.500000.
    for (const auto& [degrees, width] : {std::pair{latDeg(r.fromPos), 9}, {lonDeg(r.fromPos), 10}, {latDeg(r.toPos), 9}, {lonDeg(r.toPos), 10}}) {
        appendFixed(line, degrees, width, 6);
        line += ';';
    }
    // yyyy-mm-dd;hh:mm:ss
    const struct {
        int value, width;
        char separator;
    } stamp[] = {{t.year, 4, '-'}, {t.month, 2, '-'}, {t.day, 2, ';'}, {t.hour, 2, ':'}, {t.minute, 2, ':'}, {t.second, 2, ';'}};
    for (const auto& part : stamp) {
        appendInt(line, part.value, part.width);
        line += part.separator;
    }
    // The last separator goes, because the next text brings its own semicolon.
    line.pop_back();
    line += r.lop == 1 ? ";1;" : ";0;";
    appendInt(line, r.type);
    line += ';';
    appendFixed(line, r.bearing, 5, 1);
    line += ';';
    appendInt(line, static_cast<int>(clamped));
    line += ";\"";
    line += note;
    line += "\"\n";
    return line;
}

std::string WriteBearingFile(const std::vector<TBearings>& records, bool selectedOnly) {
    std::string text(kBearingFileHeader);
    text.reserve(text.size() + 1 + records.size() * 100);
    text += '\n';
    for (const TBearings& r : records)
        if (!selectedOnly || r.selected) text += FormatBearingRecord(r);
    return text;
}

bool SaveBearingFile(const std::filesystem::path& file, const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 40);
    for (std::size_t at = 0; at < text.size();) {
        // Without a further line feed the piece runs to the end of the text and gets no line
        // ending.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        bytes.append(text, at, end - at);
        if (end < text.size()) bytes += "\r\n";
        at = end + 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return os::writeFileAtomically(file, bytes);
}

// Adds to out and never clears it. On a bad header out is unchanged, while a bad date ends the
// reading but keeps the records before it. The first line is always consumed as the header. Empty
// input is a bad header only when the header is checked.
BearingReadResult ReadBearingFile(std::string_view bytes, bool checkHeader, std::vector<TBearings>& out) {
    std::size_t pos = 0;
    const auto nextLine = [&bytes, &pos](std::string_view& line) {
        if (pos >= bytes.size()) return false;
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line)) return checkHeader ? BearingReadResult::BadHeader : BearingReadResult::Ok;
    if (checkHeader && line != kBearingFileHeader) return BearingReadResult::BadHeader;
    std::vector<TBearings> read;
    // A header without a line feed leaves pos one beyond the end, so it is limited before it
    // becomes an iterator.
    read.reserve(static_cast<std::size_t>(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(pos, bytes.size())), bytes.end(), '\n')) + 1);
    BearingReadResult result = BearingReadResult::Ok;
    while (nextLine(line)) {
        // The note is split off before the semicolons are replaced, so a semicolon inside it
        // survives.
        const std::size_t quote = line.find('"');
        std::string fields(line.substr(0, quote));
        std::replace(fields.begin(), fields.end(), ';', ' ');
        std::string note;
        if (quote != std::string_view::npos) {
            const std::size_t close = line.find('"', quote + 1);
            note = std::string(line.substr(quote + 1, close == std::string_view::npos ? std::string_view::npos : close - quote - 1));
        }
        double fromLat = 0, fromLon = 0, toLat = 0, toLon = 0;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, lop = 0, type = 0, metres = 0;
        float bearing = 0;
        // Each %*1s swallows one separator; without it the hyphen before month 05 would be read as
        // a minus sign and give -5. Swallowed characters are not counted, which leaves 14 values.
        const int n = std::sscanf(fields.c_str(), "%lf%lf%lf%lf%4d%*1s%2d%*1s%2d%d%*1s%2d%*1s%2d%d%d%f%d", &fromLat, &fromLon,
                                  &toLat, &toLon, &year, &month, &day, &hour, &minute, &second, &lop, &type, &bearing, &metres);
        // A line that does not give every value is no record (a broken or foreign line).
        if (n != 14) continue;
        if (!validDate(year, month, day, hour, minute, second)) {
            result = BearingReadResult::StoppedAtBadDate;
            break;
        }
        TBearings r;
        r.fromPos = GeoPoint{deg2nrm(fromLon), deg2nrm(fromLat)};
        r.toPos = GeoPoint{deg2nrm(toLon), deg2nrm(toLat)};
        r.time = os::toDateValue(os::SystemTime{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), 0,
                                                static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
                                                static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second), 0});
        r.lop = lop == 1 ? 1 : 0;
        r.selected = 0;
        r.type = type;
        r.bearing = std::isfinite(bearing) ? static_cast<double>(bearing) : 0.0;
        // The distance comes back from whole metres and the bearing from one decimal; neither is
        // worked out again from the positions.
        r.distance = metres / static_cast<double>(kToolMetresPerNm);
        r.note = std::move(note);
        read.push_back(std::move(r));
    }
    if (out.empty()) out = std::move(read);
    else out.insert(out.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return result;
}

TBearings MakeBearingRecord(int type, double observationDayFraction, const BearingSources& s) {
    TBearings r;
    r.time = s.now;
    r.type = type;
    switch (type) {
    case 1:
        r.fromPos = s.ownShip;
        r.toPos = s.cursor;
        break;
    case 2:
        r.fromPos = s.toolEnd;
        r.toPos = s.toolOrigin;
        r.lop = 1;
        break;
    case 3: {
        // Age of the observation as a fraction of a day. With now at 12:00, an observation at
        // 11:54 and 10 knots, the age is 0.1 hour and the ship is put back 1 NM. A time of day
        // later than now, or NaN, counts as now.
        double age = (s.now - std::floor(s.now)) - observationDayFraction;
        if (!(age > 0)) age = 0;
        r.time = s.now - age;
        const double back = age * 24.0 * s.sogKnots;
        r.fromPos = back > 0 ? along(s.ownShip, s.headingDeg + 180.0, back) : s.ownShip;
        r.toPos = along(r.fromPos, s.observedBearing, s.farDistanceNm);
        r.note = format("OBD %02d", s.observedNumber);
        break;
    }
    case 4:
        r.fromPos = s.ownShip;
        // radarRange is in hundredths of a mile: 250 puts the end 2.5 NM from radarOrigin.
        // Distance and bearing are then worked out anew from the own ship.
        r.toPos = along(s.radarOrigin, s.radarBearing, s.radarRange / 100.0);
        break;
    default: break;
    }
    rhumb(r.fromPos, r.toPos, r.distance, r.bearing);
    // The note quotes the distance, so it can be written only once rhumb has filled it in.
    if (type == 4) r.note = RangeNote(r.distance);
    return r;
}

// Ids rise and are not reused after a deletion, so an id still finds its record when its index has
// shifted; Clear starts them at 0 again.
void BearingList::Append(TBearings record) {
    record.id = nextId++;
    records.push_back(std::move(record));
    current = static_cast<int>(records.size()) - 1;
}

void BearingList::Clear() {
    records.clear();
    nextId = 0;
    current = -1;
    picked = -1;
}

void BearingList::Load(std::vector<TBearings> read) {
    Clear();
    for (TBearings& r : read) Append(std::move(r));
    current = static_cast<int>(records.size()) - 1;
}

int BearingList::IndexOfId(std::int32_t id) const {
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].id == id) return static_cast<int>(i);
    return -1;
}

// Newest first: three records give 2, 1, 0. The values are indices into records, so a row number
// must be looked up here before it is used as one.
std::vector<int> BearingList::GridOrder() const {
    std::vector<int> order;
    for (int i = static_cast<int>(records.size()) - 1; i >= 0; --i) order.push_back(i);
    return order;
}

int BearingList::SelectedCount() const {
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const TBearings& r) { return r.selected != 0; }));
}

// The limit of three for saveEp matches what SaveEpPoint accepts. With an empty list the export
// button stays enabled and acts as import.
BearingButtons BearingList::Buttons() const {
    const int n = static_cast<int>(records.size());
    const int s = SelectedCount();
    BearingButtons b;
    b.all = b.none = n > 1;
    b.del = s > 0;
    b.exportButton = s > 0 || n == 0;
    b.exportIsImport = n == 0;
    b.saveEp = s >= 1 && s <= 3;
    b.reAnchor = n > 0;
    b.print = s > 0;
    return b;
}

void BearingList::SelectAll(bool on) {
    for (TBearings& r : records) r.selected = on ? 1 : 0;
}

void BearingList::ToggleSelected(int index) {
    if (index < 0 || index >= static_cast<int>(records.size())) return;
    records[static_cast<std::size_t>(index)].selected ^= 1;
}

void BearingList::DeleteSelected() {
    records.erase(std::remove_if(records.begin(), records.end(), [](const TBearings& r) { return r.selected != 0; }), records.end());
    current = static_cast<int>(records.size()) - 1;
    // An index picked earlier could now mean another record.
    picked = -1;
}

// True tells that the record's type changed, false that at most the note did. Emptying the note of
// a type 4 record makes it type 1; typing "range" and a blank, in upper or lower case, makes a
// record type 4 with the distance as its note. A record of type 2 or 3 that goes both ways
// therefore ends as type 1.
bool BearingList::EditNote(int index, const std::string& cellText, bool spaceKey) {
    if (index < 0 || index >= static_cast<int>(records.size())) return false;
    TBearings& r = records[static_cast<std::size_t>(index)];
    if (r.type == 4) {
        if (cellText.empty()) {
            r.type = 1;
            r.note.clear();
            return true;
        }
        r.note = cellText;
        return false;
    }
    std::string lower = cellText;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (spaceKey && lower == "range ") {
        r.type = 4;
        r.note = RangeNote(r.distance);
        return true;
    }
    r.note = cellText;
    return false;
}

// A type 4 record keeps its measured distance. Others grow to reach the cursor from their start,
// and by a quarter more while lop is 0: distance 4 and the cursor at 6 give 7.5, with lop 1 just
// 6.
double BearingList::DraggedLength(const TBearings& r, GeoPoint cursorPosition) const {
    if (r.type == 4) return r.distance;
    double d = 0, b = 0;
    rhumb(r.fromPos, cursorPosition, d, b);
    double length = std::max(d, r.distance);
    if (r.lop == 0) length *= 1.25;
    return length;
}

// Works in two calls: the first looks for a record whose toPos lies within 10 pixels of the cursor
// on both axes and returns false, found or not; the next moves that record to the cursor and
// returns true. Of several within reach the first in the list wins.
bool BearingList::ReAnchorBearingAtCursor(QPoint cursor, GeoPoint cursorPosition) {
    if (picked < 0 || picked >= static_cast<int>(records.size())) {
        picked = -1;
        for (std::size_t i = 0; i < records.size(); ++i) {
            QPoint p;
            if (!MainViewPoint(records[i].toPos, &p)) continue;
            if (std::abs(p.x() - cursor.x()) <= 10 && std::abs(p.y() - cursor.y()) <= 10) {
                picked = static_cast<int>(i);
                break;
            }
        }
        return false;
    }
    TBearings& r = records[static_cast<std::size_t>(picked)];
    // Needs the old fromPos, so it comes before the ends are overwritten.
    const double length = DraggedLength(r, cursorPosition);
    r.toPos = cursorPosition;
    // The bearing is kept and the start laid out backwards from the new end. Since lop becomes 1
    // below, a later move adds no further quarter.
    r.fromPos = along(cursorPosition, r.bearing + 180.0, length);
    r.distance = length;
    r.lop = 1;
    picked = -1;
    return true;
}

// One selected record gives its start; two or three give the mean of the points where their lines
// cross on the screen. On false ep is left as it was: nothing or more than three selected, an end
// without a screen point, or no crossing.
bool BearingList::SaveEpPoint(QPoint* ep) const {
    std::vector<const TBearings*> selected;
    for (const TBearings& r : records)
        if (r.selected) selected.push_back(&r);
    if (selected.empty() || selected.size() > 3) return false;
    const auto screen = [](GeoPoint g, TPoint* out) {
        QPoint p;
        if (!MainViewPoint(g, &p)) return false;
        *out = TPoint{p.x(), p.y()};
        return true;
    };
    if (selected.size() == 1) {
        TPoint p;
        if (!screen(selected[0]->fromPos, &p)) return false;
        *ep = QPoint(p.x, p.y);
        return true;
    }
    std::vector<std::pair<TPoint, TPoint>> lines;
    for (const TBearings* r : selected) {
        TPoint a, b;
        if (!screen(r->fromPos, &a) || !screen(r->toPos, &b)) return false;
        lines.emplace_back(a, b);
    }
    const auto cross = [&lines](std::size_t i, std::size_t j, TPoint* at) {
        const auto& [a, b] = lines[i];
        const auto& [c, d] = lines[j];
        return IntersectSegments(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, at) == kSegmentsCross;
    };
    std::int64_t sx = 0, sy = 0;
    int n = 0;
    // Three lines are paired as 0-1, 1-2 and 2-0. Two lines have one pair, which a fixed three
    // would only repeat.
    const std::size_t pairs = lines.size() == 2 ? 1 : 3;
    for (std::size_t k = 0; k < pairs; ++k) {
        TPoint at;
        if (!cross(k, (k + 1) % lines.size(), &at)) continue;
        sx += at.x;
        sy += at.y;
        ++n;
    }
    // Guards the division. Crossings at (100, 100), (104, 100) and (102, 105) sum to 306 and 305,
    // giving (102, 101) by integer division.
    if (n == 0) return false;
    *ep = QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
    return true;
}

// Draws with the caller's pen. The bearing is in radians but the rotation in degrees. Bearing 0 on
// an unrotated chart gives a level stroke of h pixels to each side; further strokes follow 8
// pixels apart, back along the line, and a count below 1 still draws one.
void DrawRangeTick(Canvas& canvas, int count, float rotation, double bearingRad, int x, int y) {
    const int h = static_cast<int>(15.0 * chartDisplayValues().TextSizeFactor);
    const double a = bearingRad - deg2rad(rotation);
    // Across the line: the line's direction turned by 90 degrees (screen y grows downwards).
    const double ux = std::sin(a), uy = -std::cos(a);
    double px = x, py = y;
    for (int i = 0; i < std::max(count, 1); ++i) {
        const QPoint p1(static_cast<int>(px + uy * h), static_cast<int>(py - ux * h));
        const QPoint p2(static_cast<int>(px - uy * h), static_cast<int>(py + ux * h));
        canvas.Line(p1, p2);
        px -= ux * 8;
        py -= uy * 8;
    }
}

void BearingList::DrawBearings(Canvas& canvas, float rotation) const {
    const ColourValue colour = paletteColours().NINFO;
    for (const TBearings& r : records) {
        QPoint from, to;
        if (!MainViewPoint(r.fromPos, &from) || !MainViewPoint(r.toPos, &to)) continue;
        const int width = r.selected ? 4 : 2;
        canvas.Pen().colour = colour;
        canvas.Pen().width = width;
        canvas.Pen().style = PenStyle::Solid;
        if (r.lop == 1) {
            canvas.Brush().style = BrushStyle::Clear;
            canvas.Ellipse(to.x() - 4, to.y() - 4, to.x() + 4, to.y() + 4);
        } else {
            DrawDirectionArrows(canvas, 1, to, deg2rad(r.bearing));
        }
        // Set again so that the line does not depend on the pen DrawDirectionArrows leaves behind.
        canvas.Pen().colour = colour;
        canvas.Pen().width = width;
        canvas.Line(from, to);
        const std::string time = hourMinute(r.time);
        if (r.type == 4) {
            // With lop 1 the circle sits at the to end, so the tick goes to the other one.
            const QPoint at = r.lop == 1 ? from : to;
            canvas.Pen().width = 2;
            DrawRangeTick(canvas, 1, rotation, deg2rad(r.bearing), at.x(), at.y());
            DrawInfoLabel(canvas, time, from, to, r.bearing, "", false, false);
        } else {
            DrawInfoLabel(canvas, time, from, to, r.bearing, r.note, false, false);
        }
    }
}

// Previews what ReAnchorBearingAtCursor would store, from the same DraggedLength and reversed
// bearing, without touching the record. The pan offset is added to both ends.
void BearingList::DrawDraggedBearing(Canvas& canvas, int dx, int dy, float rotation, QPoint cursor, GeoPoint cursorPosition) const {
    if (picked < 0 || picked >= static_cast<int>(records.size())) return;
    const TBearings& r = records[static_cast<std::size_t>(picked)];
    const double length = DraggedLength(r, cursorPosition);
    const GeoPoint far = along(cursorPosition, r.bearing + 180.0, length);
    QPoint end;
    if (!MainViewPoint(far, &end)) return;
    const QPoint pan(dx, dy);
    const QPoint start = cursor + pan;
    end += pan;
    const ColourValue colour = paletteColours().NINFO;
    const CanvasPen saved = canvas.Pen();
    canvas.Pen().colour = colour;
    canvas.Pen().width = 2;
    canvas.Brush().style = BrushStyle::Clear;
    canvas.Ellipse(start.x() - 4, start.y() - 4, start.x() + 4, start.y() + 4);
    const std::string time = hourMinute(r.time);
    if (r.type == 4) {
        DrawRangeTick(canvas, 1, rotation, deg2rad(r.bearing), end.x(), end.y());
        DrawInfoLabel(canvas, time, end, start, r.bearing, "", false, false);
    } else {
        DrawInfoLabel(canvas, time, end, start, r.bearing, r.note, false, false);
    }
    DrawStyledLine(canvas, colour, r.selected ? 4 : 2, start, end, kStyleDot);
    AddRepaintRect(start.x() - 20, start.y() - 20, start.x() + 20, start.y() + 20);
    AddRepaintRect(end.x() - 20, end.y() - 20, end.x() + 20, end.y() + 20);
    canvas.Pen() = saved;
}

// Returns false without writing when the list is empty; with records but none selected the file
// holds the headings alone.
bool BearingList::WriteReport(const std::filesystem::path& file, double now) const {
    if (records.empty()) return false;
    static const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    const os::SystemTime t = os::fromDateValue(now);
    std::string text = format("Bearing list, %s, %d %s %d  %02d:%02d", kDays[t.dayOfWeek % 7], t.day,
                              kMonths[std::clamp<int>(t.month, 1, 12) - 1], t.year, t.hour, t.minute);
    text += "\n\nTime         Lat.         Lon.          Brg.    Rng.(NM)  LOP  Note\n";
    for (const TBearings& r : records) {
        if (!r.selected) continue;
        text += dayMonthTime(r.time) + " ";
        text += reportPosition(r.fromPos.y, false) + "  ";
        text += reportPosition(r.fromPos.x, true) + "  ";
        // Blanks of equal width stand in for the range of other types, which keeps the later
        // columns in line.
        text += r.type == 4 ? format("%05.1f\xB0 %7.02f", r.bearing, r.distance) : format("%05.1f\xB0        ", r.bearing);
        text += r.lop == 1 ? "     X" : "      ";
        std::string note = r.note;
        if (r.type == 4) {
            const std::string range = RangeNote(r.distance);
            // The range has its own column, so its text is cut from the note wherever it occurs;
            // each pass shortens the note, so the loop ends. "Range 2.50 NM buoy" becomes " buoy"
            // for a distance of 2.5.
            for (std::size_t at = note.find(range); at != std::string::npos; at = note.find(range)) note.erase(at, range.size());
        }
        text += "   " + note + "\n";
    }
    return SaveBearingFile(file, text);
}

}  // namespace orveld
