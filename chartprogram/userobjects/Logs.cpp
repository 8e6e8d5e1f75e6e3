/*
 * Writes the operator's text reports and keeps a 12-hour ring of ENC usage records. The route
 * listing comes from the edited route; the 20-minute, noon and Ecdis logs decode replay files,
 * pick records by minute of the day and turn them into lines. These reports and the ENC listing go
 * to the one target path in the user data state. UpdateEncUsageLog rewrites one minute's slot of
 * the ring image, WriteEncUsageLog lists the image and ArchiveEncUsageLog stores a copy with a
 * checksum. Each of the three reads the image from disk anew, so the file is the only state
 * between calls.
 */
#include "chartprogram/userobjects/Logs.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/Crc32.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/BackupSet.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace orveld {
namespace {

namespace fs = std::filesystem;

// Scale denominators by the scale index of a chart record. Indexes from 14 up are not in the
// table; WriteEcdisLog writes those as fixed texts.
constexpr int kScales[14] = {1500, 3000, 5000, 7500, 10000, 15000, 22000, 30000, 50000, 75000, 100000, 150000, 300000, 500000};

// The result is cut at 255 characters, and a formatting error (negative count) gives an empty
// string. The clamp is needed because snprintf returns the length the full text would have had.
std::string sprintfText(const char* format, auto... values) {
    char text[256];
    const int n = std::snprintf(text, sizeof text, format, values...);
    return std::string(text, std::size_t(std::clamp(n, 0, int(sizeof text) - 1)));
}

// FormatLatLon without its two inner blanks (" 59\xB0" "01.954'N").
std::string listPosition(std::int32_t units, bool longitude) {
    // The order of the two erases matters: index 11 counts in the text already shortened by the
    // first one, where it is the blank between the minute sign and the hemisphere letter.
    char text[kLatLonTextSize];
    std::string s = FormatLatLon(units, text, longitude);
    if (s.size() > 4) s.erase(4, 1);
    if (s.size() > 11) s.erase(11, 1);
    return s;
}

std::string listPosition(GeoPoint p, bool longitude) {
    return listPosition(degreesToRecordUnits(nrm2deg(longitude ? p.x : p.y)), longitude);
}

std::string noBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::string duration(double hours) {
    char text[kDurationTextSize];
    return FormatDuration(static_cast<float>(hours), 1.0f, text, false);
}

fs::path target() { return os::mapPath(userDataState().paths.targetPath); }

std::string dayLogHeader(const char* title) {
    const SettingsImage& s = settingsImage();
    return std::string(title) + s.get(SettingsFields::name) + "  mmsi:" + std::to_string(s.get(SettingsFields::mmsi)) +
           "  " + LongDateText(userDataState().page.logDate);
}

std::string recordLatitude(const ReplayRecord& r) { return listPosition(GeoPoint{r.longitude, r.latitude}, false); }
std::string recordLongitude(const ReplayRecord& r) { return listPosition(GeoPoint{r.longitude, r.latitude}, true); }

// The minute counts from midnight, so 754 is written as 12:34. Course, heading and speed are
// stored in tenths: b = 1234 becomes 123.4 degrees.
std::string ownShipText(const ReplayRecord& r) {
    return sprintfText("%02d:%02d  ", r.minute / 60, r.minute % 60) + recordLatitude(r) + "   " + recordLongitude(r) +
           sprintfText("   %05.1f\xB0   %05.1f\xB0   %4.1f kt\n", r.b / 10.0, r.c / 10.0, r.a / 10.0);
}

// False means the file could not be read, and out is then unchanged; a readable file without
// records still gives true.
bool readReplay(const fs::path& file, std::vector<ReplayRecord>& out) {
    std::string bytes;
    if (!os::readWholeFile(file, bytes)) return false;
    out = DecodeReplayRecords(bytes);
    return true;
}

const char* kColumns = "\n\ntime    Lat.          Lon.           Crs.     Hdg.     Spd.\n";

fs::path encImage() { return os::mapPath("Log\\ENCused.dat"); }

EncLegendSource g_legendSource;

// An installed source replaces the chart view entirely. Otherwise the view is asked with the
// ship's position, where latitude and longitude both 0 count as unknown and are passed as null.
std::vector<TMapLegendData> legendEntries() {
    if (g_legendSource) return g_legendSource();
    std::vector<TMapLegendData> entries;
    MapView* view = MainChartView();
    if (view == nullptr) return entries;
    const OwnShipState& s = ownShipState();
    const GeoPoint ship{deg2nrm(s.ownLongitude), deg2nrm(s.ownLatitude)};
    const bool known = s.ownLatitude != 0 || s.ownLongitude != 0;
    (void)view->GetLegendData(&entries, known ? &ship : nullptr);
    return entries;
}

// An overlong file is cut to the image size, but a short one is returned short, so callers must
// check the length or fill it up.
std::string readEncImage(bool& present) {
    std::string bytes;
    present = os::readWholeFile(encImage(), bytes);
    if (bytes.size() > kEncUsageImageSize) bytes.resize(kEncUsageImageSize);
    return bytes;
}

}  // namespace

// The fields are packed without padding: 1 + 1 + 4 + 8 + 2 + 2 + 2 + 2 = 22 bytes, numbers in the
// machine's byte order. DecodeEncUsageRecord must keep the same offsets, and UpdateEncUsageLog
// writes its marker straight to offset 2, the agency.
std::array<std::uint8_t, kEncUsageRecordSize> EncodeEncUsageRecord(const EncUsageRecord& r) {
    std::array<std::uint8_t, kEncUsageRecordSize> b{};
    b[0] = r.afternoon;
    b[1] = r.official;
    std::memcpy(b.data() + 2, &r.agency, 4);
    std::memcpy(b.data() + 6, r.cell.data(), 8);
    std::memcpy(b.data() + 14, &r.edition, 2);
    std::memcpy(b.data() + 16, &r.editionDate, 2);
    std::memcpy(b.data() + 18, &r.update, 2);
    std::memcpy(b.data() + 20, &r.updateDate, 2);
    return b;
}

// The caller must guarantee a whole record behind b; no length is checked here.
EncUsageRecord DecodeEncUsageRecord(const std::uint8_t* b) {
    EncUsageRecord r;
    r.afternoon = b[0];
    r.official = b[1];
    std::memcpy(&r.agency, b + 2, 4);
    std::memcpy(r.cell.data(), b + 6, 8);
    std::memcpy(&r.edition, b + 14, 2);
    std::memcpy(&r.editionDate, b + 16, 2);
    std::memcpy(&r.update, b + 18, 2);
    std::memcpy(&r.updateDate, b + 20, 2);
    return r;
}

std::string RouteListingText() {
    R_typ& r = *EditedRoute();
    // Zero defaults are filled in on the edited route itself, not on a copy, so producing a
    // listing can change the route.
    if (r.def_speed == 0) r.def_speed = 80;
    if (r.def_lane == 0) r.def_lane = 10;
    if (r.def_turn == 0) r.def_turn = 10;
    const double now = ShipNow();
    std::string s = LongDateText(now) + "  " + ShortTimeText(now);
    if (r.name[0] != '\0' || r.name2[0] != '\0') {
        s += std::string("\n\n") + r.name;
        if (r.name2[0] != '\0') s += std::string(" /--/ ") + r.name2;
    }
    s += "\n\nWP    Lat.          Lon.          Dist.   Brg.";
    s += "    Spd.   Lane   Turn  Delay  Leg time\n";
    const int n = std::clamp(r.count, 0, kMaxRouteWaypoints);
    double total = 0, hours = 0;
    for (int i = 0; i < n; ++i) {
        const WP_typ& w = r.wp[std::size_t(i)];
        if (!w.remark.empty()) s += w.remark.substr(0, 86) + "\n";
        s += sprintfText("%03d: ", i + 1) + listPosition(w.pos, false) + "  " + listPosition(w.pos, true);
        // A leg is listed with the waypoint it starts from, so the last waypoint has a position
        // only, and its delay is not counted in the total.
        if (i + 1 >= n) break;
        const double distance = double(w.turn_arc) + double(w.leg_straight);
        const double speed = EffectiveSpeedKnots(r, i);
        // A speed of 0 gives a leg time of 0 instead of a division by zero.
        const double legHours = speed > 0 ? distance / speed : 0;
        s += sprintfText("%8.1f   %05.1f\xB0", distance, double(w.leg_course));
        s += sprintfText("%6.1f %6.2f %6.2f%6d", speed, EffectiveLaneNm(r, i), EffectiveTurnRadiusNm(r, i), int(w.delay));
        s += "   " + noBlanks(duration(legHours)) + "\n";
        total += distance;
        // Delays are in minutes and count only in the total, not in the leg time column. A leg of
        // 12 nm at 8 kn with a delay of 30 shows 1.5 hours and adds 2.0.
        hours += legHours + w.delay / 60.0;
    }
    s += sprintfText("\n\nTotal:%33.1f Nm%35s", total, "") + duration(hours) + "\n";
    return s;
}

bool WriteRouteListing() {
    const R_typ& r = *EditedRoute();
    if (r.id == 0 || r.state != 1) return false;
    return WriteTextFile(target(), RouteListingText());
}

bool Write20MinLog() {
    std::vector<ReplayRecord> records;
    if (!readReplay(os::mapPath(userDataState().paths.logFilePath), records)) return false;
    std::string s = dayLogHeader("20 min. log ") + kColumns;
    int mark = 0;
    for (const ReplayRecord& r : records) {
        if (r.tag != kReplayOwnShip || r.minute < mark) continue;
        s += ownShipText(r);
        // The next line is due at the start of the next 20-minute block, not 20 minutes after this
        // record: a record at minute 47 sets the mark to 60.
        mark = r.minute / 20 * 20 + 20;
    }
    return WriteTextFile(target(), s);
}

// Reports from noon of the day before the log date to noon of the log date, one line an hour. The
// two day files are joined in that order because the loop recognises midnight by the course of the
// minutes; one readable file is enough.
bool WriteNoonReport() {
    const UserDataState& ud = userDataState();
    const os::SystemTime before = os::fromDateValue(std::floor(ud.page.logDate) - 1);
    std::vector<ReplayRecord> first, second;
    const bool haveFirst = readReplay(ReplayDayFile(before.year, before.month, before.day), first);
    const bool haveSecond = readReplay(os::mapPath(ud.paths.logFilePath), second);
    if (!haveFirst && !haveSecond) return false;
    first.insert(first.end(), second.begin(), second.end());
    // The setting counts steps of 600 seconds; the integer division drops any part of an hour, so
    // 12 gives 2 and 33 gives 5.
    const int zoneHours = settingsImage().get(SettingsFields::time_zone) * 600 / 3600;
    std::string s = dayLogHeader("Noon report ") + sprintfText("  (%dh)", zoneHours) + kColumns;
    int mark = 720;
    bool dayChanged = false;
    bool havePrevious = false;
    GeoPoint previous;
    double watch = 0, total = 0;
    for (const ReplayRecord& r : first) {
        if (r.tag != kReplayOwnShip) continue;
        // Once the mark is 0, the rest of the first evening is skipped because its minutes lie
        // above 720, and the first record after midnight is taken.
        if (r.minute < mark || (mark == 0 && r.minute > 720)) continue;
        const GeoPoint here{r.longitude, r.latitude};
        if (havePrevious) {
            double d = 0;
            // Distances are summed between the hourly positions picked here, not over every replay
            // record.
            InvPosComputation(previous, here, &d, nullptr);
            watch += d;
            total += d;
        }
        mark = r.minute / 60 * 60 + 60;
        // A record at 23:05 would set the mark to 1440, which no minute reaches, so it becomes 0
        // for the new day. On the second day the first record from 12:00 on gives 780 and ends the
        // loop: its distance is already counted, but its line is not written.
        if (mark > 1439) {
            mark = 0;
            dayChanged = true;
        } else if (dayChanged && mark > 720) {
            break;
        }
        s += ownShipText(r);
        const int hour = r.minute / 60;
        // A watch total is closed at these hours. 12 is absent because the report begins and ends
        // there; the watch still open is written after the loop.
        if (hour == 0 || hour == 4 || hour == 8 || hour == 16 || hour == 20) {
            s += sprintfText("Distance watch: %.1f NM\n\n", watch);
            watch = 0;
        }
        previous = here;
        havePrevious = true;
    }
    s += sprintfText("Distance watch: %.1f NM\n\n", watch);
    s += sprintfText("\nDistance total: %.1f NM\n", total);
    return WriteTextFile(target(), s);
}

bool WriteEcdisLog() {
    const UserDataState& ud = userDataState();
    std::vector<ReplayRecord> records;
    if (!readReplay(os::mapPath(ud.paths.logFilePath), records)) return false;
    std::string s = dayLogHeader("Ecdis log ") + kColumns;
    s += "center  Lat.          Lon.         Scale   Auto ENC S52 Pri GPS\n\n";
    const int hour = std::clamp(ud.page.logHour, 0, 23);
    for (const ReplayRecord& r : records) {
        const int h = r.minute / 60;
        // The break relies on records in time order: the first one of a later hour ends the
        // listing.
        if (h < hour) continue;
        if (h > hour) break;
        if (r.tag == kReplayOwnShip) {
            s += ownShipText(r);
        } else if (r.tag == kReplayChart) {
            s += "chart  " + recordLatitude(r) + "   " + recordLongitude(r);
            const int index = r.a;
            // The leading blanks shrink as the denominator grows from four to six digits, which
            // keeps the scale column aligned.
            if (index <= 3) s += sprintfText("   1:%d ", kScales[index]);
            else if (index <= 9) s += sprintfText("  1:%d ", kScales[index]);
            else if (index <= 13) s += sprintfText(" 1:%d ", kScales[index]);
            else if (index == 14) s += "     1:1M ";
            else if (index == 15) s += "     1:3M ";
            else s += "    1:20M ";
            // The bits are tested in the order of the heading Auto, ENC, S52, Pri, GPS, not in
            // numeric order. With b = 10, bits 2 and 8 are set, so Auto and ENC get an X.
            s += (r.b & 2) ? " X " : " - ";
            s += (r.b & 8) ? "  X " : "  - ";
            s += (r.b & 4) ? "  X " : "  - ";
            s += (r.b & 32) ? "  X " : "  - ";
            s += (r.b & 16) ? "  X\n" : "  -\n";
        } else if (r.tag == kReplayOffset) {
            s += "offset " + recordLatitude(r) + "   " + recordLongitude(r) + "\n";
        }
    }
    return WriteTextFile(target(), s);
}

bool WriteEncUsageLog() {
    bool present = false;
    const std::string image = readEncImage(present);
    if (!present) return false;
    std::string s = dayLogHeader("ENC 12 hr.log ");
    s += "\n\ntime  Agency  Cell     ENC ed. date       upd  date\n";
    for (int i = 0; i < kEncUsageRecords; ++i) {
        const std::size_t at = std::size_t(i) * kEncUsageRecordSize;
        // A short image is not read past its end; its missing slots are listed as empty.
        if (at + kEncUsageRecordSize > image.size()) {
            s += "---\n";
            continue;
        }
        const EncUsageRecord r = DecodeEncUsageRecord(reinterpret_cast<const std::uint8_t*>(image.data()) + at);
        if (r.agency == 0) {
            s += "---\n";
            continue;
        }
        if (r.agency == kEncUsageMarker) {
            s += std::string(57, '-') + "\n";
            continue;
        }
        // The cell name may fill all 8 bytes without a terminator, so its length is bounded by the
        // array.
        const std::string cell(r.cell.data(), strnlen(r.cell.data(), r.cell.size()));
        // The slot number is the minute within a half day, and the afternoon flag restores the
        // hour: slot 125 is 02:05, or 14:05 with the flag set.
        s += sprintfText("%02d:%02d %6d  %8s", i / 60 + (r.afternoon ? 12 : 0), i % 60, int(r.agency), cell.c_str());
        s += r.official ? "  X" : "  -";
        s += sprintfText(" %3d  %s %3d  %s\n", int(r.edition), ShortDateText(r.editionDate).c_str(), int(r.update),
                         ShortDateText(r.updateDate).c_str());
    }
    return WriteTextFile(target(), s);
}

void UpdateEncUsageLog() {
    bool present = false;
    std::string image = readEncImage(present);
    // A missing or short file is filled up with zeros, which list as empty slots, so the writes
    // below stay inside the image.
    image.resize(kEncUsageImageSize, '\0');
    const ShipTimeRecord t = shipTimeRecordOf(ShipZoneTime());
    // Morning and afternoon share slots: 02:05 and 14:05 both give 125, so a record lasts until
    // its minute comes round 12 hours later.
    const int b = (t.hour > 11 ? t.hour - 12 : t.hour) * 60 + t.minute;
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.data());
    EncUsageRecord r = DecodeEncUsageRecord(bytes + std::size_t(b) * kEncUsageRecordSize);
    // If no legend entry is in use, the old record's other fields stay, but agency 0 makes the
    // listing show the slot as empty.
    r.agency = 0;
    for (const TMapLegendData& d : legendEntries()) {
        if (d.inUse == 0) continue;
        r.afternoon = t.hour >= 12 ? 1 : 0;
        r.agency = d.agencyCode;
        r.official = d.official != 0 ? 1 : 0;
        r.cell.fill('\0');
        std::memcpy(r.cell.data(), d.dataSet.data(), std::min<std::size_t>(8, d.dataSet.size()));
        r.edition = static_cast<std::int16_t>(d.editionNumber);
        // The dates are limited to 16 bits first, since converting an out-of-range double to an
        // integer is undefined.
        r.editionDate = static_cast<std::uint16_t>(std::clamp(d.editionDate, 0.0, 65535.0));
        r.update = static_cast<std::int16_t>(d.updateNumber);
        r.updateDate = static_cast<std::uint16_t>(std::clamp(d.updateDate, 0.0, 65535.0));
        break;
    }
    const auto encoded = EncodeEncUsageRecord(r);
    std::memcpy(bytes + std::size_t(b) * kEncUsageRecordSize, encoded.data(), encoded.size());
    // The marker goes into the slot after the current one, wrapping from the last to the first,
    // and separates the newest record from the oldest. The next minute's update overwrites it and
    // sets it one slot further on.
    const std::size_t next = std::size_t((b + 1) % kEncUsageRecords) * kEncUsageRecordSize;
    std::memcpy(bytes + next + 2, &kEncUsageMarker, 4);
    (void)WriteBinaryFile(encImage(), image);
}

// An empty function brings back the main chart view as the source.
void SetEncLegendSource(EncLegendSource source) { g_legendSource = std::move(source); }

void ArchiveEncUsageLog() {
    bool present = false;
    std::string image = readEncImage(present);
    // Only a full image is archived, so the checksum always stands at the same offset, directly
    // behind the image.
    if (!present || image.size() < kEncUsageImageSize) return;
    const std::uint32_t crc = crc32Over(image.data(), image.size(), kUserDataCrcStart);
    // The checksum is appended low byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) image += static_cast<char>((crc >> (8 * i)) & 0xFF);
    const os::SystemTime now = os::fromDateValue(ShipNow());
    char name[40];
    // The name goes down to the hour, so a second call within the same hour finds the archive
    // there and leaves without writing.
    std::snprintf(name, sizeof name, "Log\\%02d%02d%02d%02d.enc", now.year % 100, now.month, now.day, now.hour);
    const fs::path archive = os::mapPath(name);
    std::error_code ec;
    // A sealed archive stays as it is.
    if (fs::exists(archive, ec)) return;
    // Write permission is removed only after the write has succeeded.
    if (!WriteBinaryFile(archive, image)) return;
    ::chmod(archive.c_str(), 0444);
}

}  // namespace orveld
