/*
 * Records one set of fixed-size records per minute of ship time into a daily file, and plays such
 * a file back into the own ship state and a target sink. AppendReplayRecord writes the own ship
 * first, then the chart view, then the occupied target slots. Playback starts with
 * ReplayShowPositions, which opens the file at the chosen minute; ReplayTick then calls
 * ReplayReadNextRecord, which applies one recorded minute per call. The open file, its look-ahead
 * record, the sink and the displayed state are file-level globals shared by these functions.
 */
#include "chartprogram/userobjects/Replay.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

namespace orveld {
namespace {

// The playback position. While haveCurrent is true, current is a record already read from file but
// not yet applied, so the first record of the next minute is kept between calls.
struct Player {
    std::unique_ptr<std::ifstream> file;
    ReplayRecord current;
    bool haveCurrent = false;
};

ReplayState g_state;
Player g_player;
// Not owned: whoever sets the sink must keep it alive until it is replaced or cleared.
ReplayTargetSink* g_sink = nullptr;

void notify() {
    if (g_state.changed) g_state.changed();
}

// Converts to tenths by truncation, so 12.34 becomes 123. NaN, infinity, zero and negative values
// give 0, and anything above 6553.5 is held at 65535 so that the cast cannot overflow.
std::uint16_t tenths(double value) {
    if (!std::isfinite(value) || value <= 0) return 0;
    return static_cast<std::uint16_t>(std::min(value * 10.0, 65535.0));
}

// Returns false at the end of the file, and also when fewer bytes than a whole record remain; r is
// then left unchanged.
bool readRecord(std::ifstream& in, ReplayRecord& r) {
    std::array<std::uint8_t, kReplayRecordSize> bytes{};
    if (!in.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) return false;
    r = DecodeReplayRecord(bytes.data());
    return true;
}

void applyOwnShip(const ReplayRecord& r) {
    OwnShipState& s = ownShipState();
    const GeoPoint p{r.longitude, r.latitude};
    s.ownLatitude = nrm2deg(p.y);
    s.ownLongitude = nrm2deg(p.x);
    s.speedInUse = r.a / 10.0;
    s.courseInUse = r.b / 10.0;
    s.heading = r.c / 10.0;
    // Both position source slots get the replayed fix, so the position is the same whichever slot
    // is read.
    for (std::size_t i = 0; i < 2; ++i) {
        PositionSourceSlot& slot = s.positionSlot[i];
        slot.position = slot.lastFix = p;
        slot.fixQuality = 1;
        slot.sog = s.speedInUse;
        slot.cog = s.courseInUse;
    }
    // A recorded heading of 0 gives way to the course once the course is at least 0.6 degrees:
    // with c = 0 and b = 1234 the display shows 123.4. Only the displayed value changes; s.heading
    // keeps the recorded 0.
    g_state.displayedHeading = (r.c == 0 && r.b >= 6) ? s.courseInUse : s.heading;
    char text[32];
    std::snprintf(text, sizeof text, "%05.1f", g_state.displayedHeading);
    userDataHost().SetHeadingText(text);
    if (g_sink) g_sink->OwnShip(p);
}

// The tag doubles as the target's identity: from 99999999 up it is replayed as an AIS vessel,
// below that as a radar target. Without a sink only the new-data flag is set.
void applyTarget(const ReplayRecord& r) {
    g_state.newTargetData = true;
    if (g_sink == nullptr) return;
    const GeoPoint p{r.longitude, r.latitude};
    TargetReport report;
    AisMessage m;
    if (r.tag >= 99999999u) {
        UserDataHost& host = userDataHost();
        // If the followed target is this one, following ends at its replayed position before the
        // target is stored.
        if (host.FollowedTargetId() == static_cast<std::int32_t>(r.tag)) host.StopFollowing(p);
        report.id = static_cast<std::int32_t>(std::min<std::uint32_t>(r.tag, 0x7FFFFFFF));
        m.type = 1;
        m.mmsi = report.id;
        m.position_available = true;
        m.x = p.x;
        m.y = p.y;
        m.lon = degreesToRecordUnits(nrm2deg(p.x));
        m.lat = degreesToRecordUnits(nrm2deg(p.y));
        m.sog10 = r.a;
        m.cog10 = r.b;
        // AIS headings are recorded in whole degrees, so 123 becomes 1230 tenths. The 511 written
        // for a missing heading falls outside 0 to 359 and turns into 4094.
        m.heading10 = r.c < 360 ? static_cast<std::uint16_t>(r.c * 10) : 4094;
        report.speed = r.a / 10.0f;
        report.course = r.b / 10.0f;
        (void)g_sink->StoreAisTarget(kTargetAisVessel, report, m);
        return;
    }
    // Range and bearing are measured from the own ship's current position, so the own ship record
    // of a minute has to be applied before its radar targets. AppendReplayRecord writes them in
    // that order.
    const OwnShipState& s = ownShipState();
    const GeoPoint own{deg2nrm(s.ownLongitude), deg2nrm(s.ownLatitude)};
    // The target store places a radar target by range and bearing on the great circle: taken the same
    // way here, a replayed target lands where it was recorded, however far (rhumb-line values put a target
    // 2000 NM away kilometres off).
    double range = 0, azimuth = 0;
    InvPosComputation(own, p, &range, &azimuth);
    double bearing = rad2deg(azimuth);
    if (bearing < 0) bearing += 360.0;
    report.id = static_cast<std::int32_t>(r.tag);
    report.range = static_cast<float>(range);
    report.bearing = static_cast<float>(bearing);
    report.speed = r.a / 10.0f;
    report.course = r.b / 10.0f;
    report.bearing_ref = 'T';
    report.motion_ref = 'T';
    report.report_state = 'T';
    (void)g_sink->StoreAisTarget(kTargetRadar, report, m);
}

}  // namespace

// Writes each field byte by byte, lowest byte first, at fixed offsets from 0 to 19, so the file
// does not depend on struct padding or the machine's byte order. DecodeReplayRecord must use the
// same offsets, and changing them makes existing files unreadable.
std::array<std::uint8_t, kReplayRecordSize> EncodeReplayRecord(const ReplayRecord& r) {
    std::array<std::uint8_t, kReplayRecordSize> b{};
    auto put = [&b](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + std::size_t(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, r.minute, 2);
    put(2, r.tag, 4);
    put(6, static_cast<std::uint32_t>(r.longitude), 4);
    put(10, static_cast<std::uint32_t>(r.latitude), 4);
    put(14, r.a, 2);
    put(16, r.b, 2);
    put(18, r.c, 2);
    return b;
}

ReplayRecord DecodeReplayRecord(const std::uint8_t* b) {
    auto get = [b](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + std::size_t(i)];
        return v;
    };
    ReplayRecord r;
    r.minute = static_cast<std::uint16_t>(get(0, 2));
    r.tag = get(2, 4);
    // The coordinates travel as unsigned bit patterns; the cast back to a signed type restores
    // western and southern values.
    r.longitude = static_cast<std::int32_t>(get(6, 4));
    r.latitude = static_cast<std::int32_t>(get(10, 4));
    r.a = static_cast<std::uint16_t>(get(14, 2));
    r.b = static_cast<std::uint16_t>(get(16, 2));
    r.c = static_cast<std::uint16_t>(get(18, 2));
    return r;
}

// Bytes left over after the last whole record are ignored.
std::vector<ReplayRecord> DecodeReplayRecords(std::string_view bytes) {
    std::vector<ReplayRecord> out;
    out.reserve(bytes.size() / kReplayRecordSize);
    for (std::size_t at = 0; at + kReplayRecordSize <= bytes.size(); at += kReplayRecordSize)
        out.push_back(DecodeReplayRecord(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at));
    return out;
}

std::filesystem::path ReplayDayFile(int year, int month, int day) {
    char name[48];
    // The double modulo keeps the two-digit year within 0 to 99 even for a negative year: 2025
    // gives 25 and -1 gives 99.
    std::snprintf(name, sizeof name, "Replay\\%02d%02d%02d.rpl", ((year % 100) + 100) % 100, month, day);
    return os::mapPath(name);
}

// A replay record holds a single own ship position, so both antenna entries are set to it as well.
void AisTargetStoreSink::OwnShip(GeoPoint position) {
    m_env.view.ownPositionSeen = true;
    m_env.view.ownPosition = position;
    m_env.view.radarAntenna[0] = position;
    m_env.view.radarAntenna[1] = position;
}

int AisTargetStoreSink::StoreAisTarget(int kind, TargetReport& report, const AisMessage& message) {
    return m_store.StoreAisTarget(kind, report, message);
}

void SetReplayTargetSink(ReplayTargetSink* sink) { g_sink = sink; }

ReplayState& replayState() { return g_state; }

// May be called as often as wanted: it writes at most once while the minute stays the same. The
// minute is marked as done before the file is opened, so a failed write is not tried again within
// that minute.
void AppendReplayRecord() {
    const ShipTimeRecord t = shipTimeRecordOf(ShipZoneTime());
    const int minuteOfDay = t.hour * 60 + t.minute;
    const OwnShipState& s = ownShipState();
    // No position yet: latitude 0, or beyond the pole (the main window's 91 until the first fix).
    if (minuteOfDay == g_state.lastRecordedMinute || s.ownLatitude == 0 || std::abs(s.ownLatitude) > 90.0) return;
    g_state.lastRecordedMinute = minuteOfDay;
    UserDataHost& host = userDataHost();
    const LimitedArea& area = userDataState().area;
    const GeoPoint centre = host.ChartCentre();
    // The host supplies only bits 2, 4, 16 and 32; bits 1 and 8 are masked out because they are
    // set here, from the offset panel and the chart information at the centre.
    int flags = host.ReplayDisplayFlags() & (2 | 4 | 16 | 32);
    if (area.offsetPanelShown) flags |= 1;
    if (host.ChartInfoAt(centre)) flags |= 8;

    std::string bytes;
    auto add = [&bytes, minuteOfDay](std::uint32_t tag, GeoPoint p, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        ReplayRecord r{static_cast<std::uint16_t>(minuteOfDay), tag, p.x, p.y, a, b, c};
        const auto encoded = EncodeReplayRecord(r);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    };
    add(kReplayOwnShip, GeoPoint{deg2nrm(s.ownLongitude), deg2nrm(s.ownLatitude)}, tenths(s.speedInUse),
        tenths(s.courseInUse), tenths(s.heading));
    add(kReplayChart, centre, static_cast<std::uint16_t>(std::max(0, host.ScaleIndex())), static_cast<std::uint16_t>(flags), 0);
    if (area.offsetPanelShown)
        add(kReplayOffset, GeoPoint{deg2nrm(area.offsetLongitudeDeg), deg2nrm(area.offsetLatitudeDeg)}, 0, 0, 0);
    const TargetTable& table = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& a = table[i];
        if (a.id == -1) continue;
        const std::uint16_t speed = a.speed >= kNotAvailable ? 0 : tenths(a.speed);
        const std::uint16_t course = a.course >= kNotAvailable ? 0 : tenths(a.course);
        // Tenths are cut to whole degrees, so 1237 is stored as 123; 3600 and above counts as no
        // heading and is stored as 511.
        const std::uint16_t heading = a.heading10 >= 3600 ? 511 : static_cast<std::uint16_t>(a.heading10 / 10);
        add(static_cast<std::uint32_t>(a.id), a.pos, speed, course, heading);
    }
    const std::filesystem::path file = ReplayDayFile(t.year + 2000, t.month + 1, t.dayOfMonth);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // Appended whole or not at all for the minute: one write of the record set.
    FILE* f = std::fopen(file.c_str(), "ab");
    if (f == nullptr) return;
    const std::size_t whole = std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (whole != bytes.size()) {
        // A short write (disk full) leaves a partial record set: cut the file back to whole records.
        std::filesystem::resize_file(file, std::filesystem::file_size(file, ec) / kReplayRecordSize * kReplayRecordSize,
                                     ec);
    }
}

bool ReplayFileOpen() { return g_player.file != nullptr; }

// Scans from the start for the first record at or after the given minute: asked for 600 in a file
// holding 598 and 601, it stops at 601. The previous file is closed first, so after a failure no
// file is open.
bool OpenReplayAt(int minuteOfDay) {
    g_player = Player{};
    auto in = std::make_unique<std::ifstream>(os::mapPath(g_state.fileName), std::ios::binary);
    if (!*in) return false;
    ReplayRecord r;
    while (readRecord(*in, r)) {
        if (r.minute >= minuteOfDay) {
            g_player.file = std::move(in);
            g_player.current = r;
            g_player.haveCurrent = true;
            return true;
        }
    }
    return false;
}

// Applies every consecutive record that shares the look-ahead record's minute. True means a record
// of another minute is waiting; false means nothing was open or the file ended, in which case the
// last minute has still been applied in full.
bool ReplayReadNextRecord() {
    if (!g_player.file || !g_player.haveCurrent) return false;
    const int m = g_player.current.minute;
    g_state.timeMinutes = m;
    g_state.timeSeconds = 0;
    UserDataHost& host = userDataHost();
    host.ShowReplayClock(g_state.day, g_state.month, g_state.year - 2000, m / 60, m % 60);
    notify();
    for (;;) {
        const ReplayRecord r = g_player.current;
        if (r.minute != m) return true;
        switch (r.tag) {
        case kReplayOwnShip: applyOwnShip(r); break;
        // Chart and offset records are read past without being applied, so playback leaves the
        // chart view as it is.
        case kReplayChart:
        case kReplayOffset: break;
        default: applyTarget(r); break;
        }
        if (!readRecord(*g_player.file, g_player.current)) {
            g_player.haveCurrent = false;
            host.ReplayFastTick();
            return false;
        }
        host.ReplayFastTick();
    }
}

void CloseReplayFile() {
    g_player = Player{};
    g_state.playing = false;
    g_state.startDown = false;
    g_state.startEnabled = false;
    notify();
}

// Targets in the table are released first so that they do not mix with replayed ones. If the file
// cannot be opened, has nothing from the chosen minute on, or ends within the first minute
// applied, the replay is closed again.
void ReplayShowPositions() {
    TargetTable& table = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (table[i].id != -1) table.Release(i);
    ownShipState().heading = 0;
    userDataHost().SetHeadingText("---    ");
    char name[32];
    std::snprintf(name, sizeof name, "Replay\\%02d%02d%02d.rpl", g_state.year - 2000, g_state.month, g_state.day);
    g_state.fileName = name;
    if (OpenReplayAt(g_state.timeMinutes)) {
        g_state.startDown = false;
        g_state.startEnabled = true;
        notify();
        if (ReplayReadNextRecord()) return;
    }
    CloseReplayFile();
}

void ReplaySetSpeed(int position) {
    // The clamped position indexes both the step and the multiplier table, so the two must have
    // the same length.
    position = std::clamp(position, 0, int(kReplaySteps.size()) - 1);
    const int newStep = kReplaySteps[std::size_t(position)];
    int& ticks = userDataState().replay.replayTicks;
    if (newStep < g_state.step && position > 0) ticks = ticks * kReplaySteps[std::size_t(position - 1)] / newStep;
    else ticks *= 2;
    g_state.speedPosition = position;
    g_state.step = newStep;
    g_state.multiplier = kReplayMultipliers[std::size_t(position)];
    notify();
}

// Opens no file itself: if none is open, the next due ReplayTick finds nothing to read and closes
// the replay, which releases the button again.
void ReplaySetPlaying(bool pressed) {
    g_state.playing = pressed;
    g_state.startDown = pressed;
    notify();
}

// Counts calls and applies the next recorded minute when the count reaches the current step; the
// end of the file closes the replay. Calls in between move the own ship only at speed position 0
// with dead reckoning on.
void ReplayTick() {
    int& ticks = userDataState().replay.replayTicks;
    ++ticks;
    if (ticks >= g_state.step) {
        ticks = 0;
        if (g_state.playing && !ReplayReadNextRecord()) CloseReplayFile();
        return;
    }
    if (!g_state.playing || !g_state.useDeadReckoning || g_state.speedPosition != 0) return;
    // Between recorded minutes the own ship runs on by dead reckoning from the replayed speed and course.
    g_state.timeSeconds += g_state.multiplier;
    OwnShipState& s = ownShipState();
    const GeoPoint from{deg2nrm(s.ownLongitude), deg2nrm(s.ownLatitude)};
    GeoPoint to = from;
    if (s.speedInUse > 0 &&
        RL_DirPosComputation(from, &to, deg2rad(s.courseInUse), s.speedInUse * g_state.multiplier / 3600.0) == 0) {
        s.ownLatitude = nrm2deg(to.y);
        s.ownLongitude = nrm2deg(to.x);
        s.positionSlot[0].position = to;
        if (g_sink) g_sink->OwnShip(to);
    }
    notify();
}

void resetReplayForTesting() {
    g_player = Player{};
    g_state = ReplayState{};
    g_sink = nullptr;
}

}  // namespace orveld
