/*
 * Turns the sentences of the position, heading, speed, depth, wind and time sensors into one
 * shared own-ship state. HandleOwnShipSentence picks a handler by sentence code; a handler usually
 * checks that a configured sensor listens on the port, scans the fields, drops unusable values,
 * stores the rest and restarts that sensor's countdown. Position handlers must call keepFix before
 * AcceptPosition, because the conversion reads the fix back from the state. The returned bits tell
 * the caller whether a new position or heading is in use. The countdowns also decide when sensor 2
 * stands in for sensor 1. No lock is taken here, so callers must not run these functions
 * concurrently.
 */
#include "chartprogram/sensors/OwnShipState.h"

#include "chartprogram/common/InputSentence.h"
#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/sensors/OwnShipStateHandlers.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/detail/FieldScan.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/Clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orveld {

namespace {

// The single instance behind every handler. ownShipState() hands out a reference to it, so a
// change made by a caller is seen by the next sentence.
OwnShipState g_state;

// Metres per second in one knot. The wind calculation works in m/s throughout, so both ship speed
// and wind speed in knots pass through this factor.
constexpr double kKnotsToMs = 0.5144;
constexpr double kPi = 3.14159265358979323846;

// Sensor slots of the settings' sensor table.
constexpr int kPosition1 = 1, kPosition2 = 2, kCogSog1 = 3, kCogSog2 = 4, kHeading1 = 5, kHeading2 = 6,
              kSpeedLog = 7, kDepth = 13, kRelativeWind = 14, kAutopilot = 29;

// Countdown slots of SensorTimeouts.
constexpr int kTimeoutPosition1 = 0, kTimeoutPosition2 = 1, kTimeoutCogSog1 = 2, kTimeoutCogSog2 = 3,
              kTimeoutHeading1 = 4, kTimeoutHeading2 = 5, kTimeoutSpeedLog = 6, kTimeoutDepth = 12,
              kTimeoutWind = 13, kTimeoutTime = 15;

bool finite(double v) { return std::isfinite(v); }

// Whole seconds of a time field; -1 when the field is not a second of a minute.
int wholeSeconds(float seconds) { return seconds >= 0.0f && seconds < 61.0f ? static_cast<int>(seconds) : -1; }

// Second 60 is allowed for a leap second. The -1 that wholeSeconds returns for an unreadable field
// fails the lower bound, so a bad second invalidates the whole time.
bool timeValid(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

// Without an alert sink the call does nothing, so handlers can raise and clear alerts without
// checking for one.
void raiseAlert(int source, int id, std::string_view text) {
    if (auto* a = sensorLinks().alerts) a->RaiseAlert(source, id, text);
}
void clearAlert(int source, int id) {
    if (auto* a = sensorLinks().alerts) a->ClearAlert(source, id);
}
// The handlers read a negative value as "sensor lost" and a value above 0 as "sensor alive".
int timeoutOf(int slot) { return sensorTimeouts().value(slot); }

// Index of the position sensor the ship is navigated by, 0 for sensor 1. AcceptPosition compares
// it with its slot index; without a main window sensor 1 is the choice.
int primarySource() {
    auto* mw = sensorLinks().mainWindow;
    return mw ? mw->PositionSourceChoice() : 0;
}

// Turns the heading by half a circle when the backward setting is on, e.g. 200 becomes 380 and
// then 20. With the setting off the value passes unchanged, so 360 stays 360.
double applyBackward(double heading) {
    if (settingsImage().get(SettingsFields::backward)) {
        heading += 180.0;
        if (heading >= 360.0) heading -= 360.0;
    }
    return heading;
}

// The fields of a position fix as GGA, GNS, GLL and RMC carry them.
struct FixFields {
    // The starting hemispheres (0 and 'X') are deliberately not valid letters: if the scan never
    // reaches those fields, hemispheresValid refuses the fix instead of taking zeros as a
    // position.
    int hour = 0, minute = 0;
    float second = 0.0f;
    long latDeg = 0;
    float latMin = 0.0f;
    char latH[2] = {0, 0};
    long lonDeg = 0;
    float lonMin = 0.0f;
    char lonH[2] = {'X', 0};
};

bool hemispheresValid(const FixFields& f) {
    return (f.latH[0] == 'N' || f.latH[0] == 'S') && (f.lonH[0] == 'E' || f.lonH[0] == 'W');
}

// A scanned float may be infinite or not a number, and such a value would pass through the later
// arithmetic into the stored position.
bool fixFinite(const FixFields& f) { return finite(f.latMin) && finite(f.lonMin) && finite(f.second); }

// Keeps the hemispheres, the minutes and the fix time as the last parsed fix.
void keepFix(const FixFields& f) {
    // AcceptPosition takes no coordinates as arguments; it converts what is stored here. Call this
    // only after the hemisphere and finite checks, or a bad sentence overwrites the last usable
    // fix.
    OwnShipState& s = g_state;
    s.fixLatDeg = f.latDeg;
    s.fixLatMin = f.latMin;
    s.fixLatHemisphere = f.latH[0];
    s.fixLonDeg = f.lonDeg;
    s.fixLonMin = f.lonMin;
    s.fixLonHemisphere = f.lonH[0];
    // An unreadable fix time is kept as -1 and never reaches the ship's clock.
    const int second = wholeSeconds(f.second);
    // The three time fields stand or fall together: second 60.4 is kept as 60, while 61.0 gives -1
    // and sets hour and minute to -1 as well.
    const bool valid = timeValid(f.hour, f.minute, second);
    s.fixHour = valid ? f.hour : -1;
    s.fixMinute = valid ? f.minute : -1;
    s.fixSecond = valid ? second : -1;
}

// Called only for a fix with non-zero quality. A receiver that keeps talking without a fix
// therefore lets its countdown run out and counts as lost.
void restartPositionCountdowns(bool sensor1, bool sensor2) {
    if (sensor1) RestartSensorTimeout(kTimeoutPosition1, 10);
    if (sensor2) RestartSensorTimeout(kTimeoutPosition2, 10);
}

// Maps a mode letter to the quality number stored in the position slot. A letter not listed gives
// 0, which AcceptPosition does not store as a position.
int modeQuality(char mode) {
    switch (mode) {
    case 'A': return 1;
    case 'D': return 2;
    case 'P': return 3;
    case 'R': return 4;
    case 'F': return 5;
    default: return 0;
    }
}

// ---- GGA and GNS ---------------------------------------------------------------------------------
int handleGgaGns(const ParsedSentence& p, bool gns) {
    // These numbers are the sentence ids of the sensor settings: a sensor takes GNS only when set
    // to 0 and GGA only when set to 1.
    const int id = gns ? 0 : 1;
    const bool s1 = SensorMatches(kPosition1, p.port, id);
    const bool s2 = SensorMatches(kPosition2, p.port, id);
    if (!s1 && !s2) return 0;
    FixFields f;
    // Read as text because the two sentences differ here: GGA has a number, GNS a row of mode
    // letters.
    char quality[kMaxSentenceLength + 1] = {};
    int satellites = 0;
    float hdop = 0.0f;
    char navStatus[2] = {' ', 0};
    {
        if (gns) {
            detail::ScanFields(p.token, "%*6s%2d%2d%f%2ld%f%1s%3ld%f%1s%159s%d%f%*s%*s%*s%*s%1s", &f.hour, &f.minute,
                        &f.second, &f.latDeg, &f.latMin, f.latH, &f.lonDeg, &f.lonMin, f.lonH, quality,
                        &satellites, &hdop, navStatus);
        } else {
            detail::ScanFields(p.token, "%*6s%2d%2d%f%2ld%f%1s%3ld%f%1s%159s%d%f", &f.hour, &f.minute, &f.second,
                        &f.latDeg, &f.latMin, f.latH, &f.lonDeg, &f.lonMin, f.lonH, quality, &satellites, &hdop);
        }
    }
    // All refusals up to keepFix leave the previously stored fix untouched.
    if (!hemispheresValid(f) || !fixFinite(f) || !finite(hdop)) return 0;
    // Only a fix with both minutes at zero is dropped here, so a ship exactly on a full degree of
    // latitude is still accepted. GLL and RMC are stricter and drop the fix when either one is
    // zero.
    if (f.latMin == 0.0f && f.lonMin == 0.0f) return 0;
    int q = 0;
    if (!gns) {
        // Text that is not a number converts to 0 and is refused together with a real 0; qualities
        // 1 to 5 go on.
        q = std::atoi(quality);
        if (q == 0 || q > 5 || q < 0) return 0;
    }
    if (s1 && quality[0] == '0' && timeoutOf(kTimeoutPosition2) >= 0) return 0;
    keepFix(f);
    if (gns) {
        // The first mode letter decides, and the second is looked at only after an 'N': "AD" gives
        // 1, "ND" gives 2 and "NA" gives 0.
        if (quality[0] == 'N') q = quality[1] == 'D' ? 2 : 0;
        else q = modeQuality(quality[0]);
    }
    const int r = AcceptPosition(p.port, id, q);
    // -2 means the coordinates could not be converted. The slots then keep the quality and
    // satellite data of the earlier fix.
    if (r == -2) return 0;
    // The slot holds the count in one byte, so it is limited first: 300 is stored as 255 rather
    // than wrapping to 44.
    const std::uint8_t sats = static_cast<std::uint8_t>(satellites < 0 ? 0 : (satellites > 255 ? 255 : satellites));
    char status = ' ';
    if (gns && (navStatus[0] == 'S' || navStatus[0] == 'C' || navStatus[0] == 'U' || navStatus[0] == 'V')) status = navStatus[0];
    // One port may feed both position sensors, so each matching slot is updated. This also happens
    // with quality 0, because the course and speed handlers look at fixQuality before they store
    // anything.
    for (int k = 0; k < 2; ++k) {
        if (!(k == 0 ? s1 : s2)) continue;
        PositionSourceSlot& slot = g_state.positionSlot[static_cast<std::size_t>(k)];
        slot.fixQuality = q;
        slot.satellites = sats;
        slot.hdop = hdop;
        slot.talkerIndex = p.talkerIndex;
        slot.navStatus = status;
    }
    if (q != 0) restartPositionCountdowns(s1, s2);
    return r > 0 ? r : 0;
}

// ---- GLL -----------------------------------------------------------------------------------------
int handleGll(const ParsedSentence& p) {
    const bool s1 = SensorMatches(kPosition1, p.port, 2);
    const bool s2 = SensorMatches(kPosition2, p.port, 2);
    if (!s1 && !s2) return 0;
    FixFields f;
    char status[2] = {0, 0};
    // Stays 'A' when the sentence has no mode field, so a receiver that does not send one is still
    // accepted.
    char mode[2] = {'A', 0};
    {
        detail::ScanFields(p.token, "%*6s%2ld%f%1s%3ld%f%1s%2d%2d%f%1s%1s", &f.latDeg, &f.latMin, f.latH, &f.lonDeg,
                    &f.lonMin, f.lonH, &f.hour, &f.minute, &f.second, status, mode);
    }
    if (!hemispheresValid(f) || !fixFinite(f)) return 0;
    if (f.latMin == 0.0f || f.lonMin == 0.0f) return 0;
    if (mode[0] != 'A' && mode[0] != 'D') return 0;
    // Status must be 'A' for a usable fix: 'A' with mode 'D' gives 2, 'A' with mode 'A' gives 1.
    // Any other status gives 0, which is written to the slot but moves no position.
    const int q = status[0] == 'A' ? (mode[0] == 'D' ? 2 : 1) : 0;
    keepFix(f);
    const int r = AcceptPosition(p.port, 2, q);
    if (r == -2) return 0;
    for (int k = 0; k < 2; ++k) {
        if (!(k == 0 ? s1 : s2)) continue;
        PositionSourceSlot& slot = g_state.positionSlot[static_cast<std::size_t>(k)];
        slot.fixQuality = q;
        slot.talkerIndex = p.talkerIndex;
        slot.navStatus = ' ';
    }
    if (q != 0) restartPositionCountdowns(s1, s2);
    return r > 0 ? r : 0;
}

// Callers first check that the position slot of the same number has a fix, so course and speed are
// not taken from a receiver without one. The reference letters tell how the values were measured:
// RMC and VTG pass 'P', OSD passes the letters of its own fields.
void storeCogSog(int k, double cog, double sog, char cogRef, char sogRef) {
    PositionSourceSlot& slot = g_state.positionSlot[static_cast<std::size_t>(k)];
    slot.cog = cog;
    slot.sog = sog;
    slot.cogReference = cogRef;
    slot.sogReference = sogRef;
    RestartSensorTimeout(k == 0 ? kTimeoutCogSog1 : kTimeoutCogSog2, 10);
}

// ---- RMC -----------------------------------------------------------------------------------------
int handleRmc(const ParsedSentence& p) {
    const bool s1 = SensorMatches(kPosition1, p.port, 3);
    const bool s2by3 = SensorMatches(kPosition2, p.port, 3);
    // Position sensor 2 can be set to RMC under two ids, 3 and 5. They are kept apart because
    // AcceptPosition needs the id that is really configured.
    const bool s2by5 = SensorMatches(kPosition2, p.port, 5);
    const bool s2 = s2by3 || s2by5;
    const bool c1 = SensorMatches(kCogSog1, p.port, 11);
    const bool c2 = SensorMatches(kCogSog2, p.port, 11) || SensorMatches(kCogSog2, p.port, 14);
    if (!s1 && !s2 && !c1 && !c2) return 0;
    FixFields f;
    char status[2] = {0, 0};
    float speed = 0.0f, course = 0.0f;
    int day = 0, month = 0, year = 0;
    char mode[2] = {'A', 0};
    char nav[2] = {' ', 0};
    {
        detail::ScanFields(p.token, "%*6s%2d%2d%f%1s%2ld%f%1s%3ld%f%1s%f%f%2d%2d%2d%*s%*s%1s%1s", &f.hour, &f.minute,
                    &f.second, status, &f.latDeg, &f.latMin, f.latH, &f.lonDeg, &f.lonMin, f.lonH, &speed, &course,
                    &day, &month, &year, mode, nav);
    }
    // The date is kept only from a valid fix: an RMC with status V (a receiver without a fix, often
    // with a default date) must never reach the PC clock.
    if (status[0] != 'A') return 0;
    // Stored ahead of the position checks, so a sentence with status 'A' still delivers its date
    // when its coordinates are refused. The two-digit year 24 becomes 2024.
    g_state.utcDay = day;
    g_state.utcMonth = month;
    g_state.utcYear = year + 2000;
    const int q = modeQuality(mode[0]);
    if (!hemispheresValid(f) || !fixFinite(f)) return 0;
    if (f.latMin == 0.0f || f.lonMin == 0.0f) return 0;
    // The 0 to 360 check serves for the speed as well: it refuses negative values and values that
    // are not a number.
    if (IsOutsideDegreeRange(speed) || IsOutsideDegreeRange(course)) return 0;
    int mask = 0;
    if (s1 || s2) {
        keepFix(f);
        // AcceptPosition matches port and id against the settings again. Passing 3 for a sensor 2
        // that is set to 5 would find no sensor, and its position would never be stored.
        const int r = AcceptPosition(p.port, (s2by5 && !s1) ? 5 : 3, q);
        if (r == -2) return 0;
        if (r > 0) mask |= r;
        for (int k = 0; k < 2; ++k) {
            if (!(k == 0 ? s1 : s2)) continue;
            PositionSourceSlot& slot = g_state.positionSlot[static_cast<std::size_t>(k)];
            slot.fixQuality = q;
            slot.talkerIndex = p.talkerIndex;
            slot.navStatus = nav[0];
        }
        if (q != 0) restartPositionCountdowns(s1, s2);
    }
    // Runs after the position part, so a fix quality stored from this same sentence already counts
    // for the course and speed.
    if (q != 0) {
        if (c1 && g_state.positionSlot[0].fixQuality > 0) storeCogSog(0, course, speed, 'P', 'P');
        if (c2 && g_state.positionSlot[1].fixQuality > 0) storeCogSog(1, course, speed, 'P', 'P');
    }
    return mask;
}

// ---- VTG -----------------------------------------------------------------------------------------
int handleVtg(const ParsedSentence& p) {
    const bool c1 = SensorMatches(kCogSog1, p.port, 10);
    const bool c2 = SensorMatches(kCogSog2, p.port, 10);
    if (!c1 && !c2) return 0;
    float course = 0.0f, magnetic = 0.0f, speed = 0.0f;
    char unit[2] = {0, 0};
    char mode[2] = {'A', 0};
    {
        detail::ScanFields(p.token, "%*6s%f%*1s%f%*1s%f%1s%*f%*1s%1s", &course, &magnetic, &speed, unit, mode);
    }
    // The speed is taken only in knots, from the third number. A missing mode field counts as 'A'.
    if (unit[0] != 'N' || (mode[0] != 'A' && mode[0] != 'D' && mode[0] != 'P')) return 0;
    if (IsOutsideDegreeRange(course) || IsOutsideDegreeRange(speed)) return 0;
    // Course and speed are bound to the position sensor of the same number: without a fix there,
    // the values are dropped and the countdown is not restarted.
    if (c1 && g_state.positionSlot[0].fixQuality > 0) storeCogSog(0, course, speed, 'P', 'P');
    if (c2 && g_state.positionSlot[1].fixQuality > 0) storeCogSog(1, course, speed, 'P', 'P');
    return 0;
}

// The heading of heading sensor 1 (or 2 while 1 is lost); VHW and OSD.
int takeHeading(bool h1, bool h2, double value) {
    // heading2 keeps the value as measured, without the backward turn, and is refreshed even while
    // sensor 1 is in use.
    if (h2) {
        g_state.heading2 = value;
        RestartSensorTimeout(kTimeoutHeading2, 10);
    }
    // Sensor 2 supplies the ship's heading only after the countdown of sensor 1 has gone negative.
    // Otherwise 0 is returned and the caller sees no new heading.
    if (h1 || (h2 && timeoutOf(kTimeoutHeading1) < 0)) {
        g_state.heading = applyBackward(value);
        g_state.headingFresh = 10;
        if (h1) RestartSensorTimeout(kTimeoutHeading1, 10);
        return kParseNewHeading;
    }
    return 0;
}

// ---- HDT and THS ---------------------------------------------------------------------------------
int handleHdtThs(const ParsedSentence& p, bool ths) {
    // Second letter of the talker id, after the start character and the first letter: "$HC..."
    // gives 'C', "$HE..." gives 'E'.
    const char talker2 = p.raw.size() > 2 ? p.raw[2] : 0;
    if (talker2 == 'C') return 0;   // magnetic compass
    // With track control available only talkers ending in 'E' may supply the heading; other HDT
    // and THS sentences are ignored completely, including for the autopilot window.
    if (TrackControlAvailable() && talker2 != 'E') return 0;
    const bool h1 = ths ? SensorMatches(kHeading1, p.port, 24) : SensorMatches(kHeading1, p.port, 20);
    const bool h2 = ths ? SensorMatches(kHeading2, p.port, 24)
                        : (SensorMatches(kHeading2, p.port, 20) || SensorMatches(kHeading2, p.port, 25));
    float value = 0.0f;
    char letter[2] = {0, 0};
    {
        detail::ScanFields(p.token, "%*6s%f%1s", &value, letter);
    }
    auto* mw = sensorLinks().mainWindow;
    // Comes before the sensor check because the autopilot's port need not be a heading sensor. The
    // window shows the value as received, without the backward turn.
    if (mw && SensorOnPort(kAutopilot, p.port) && mw->AutopilotWindowVisible() && finite(value)) mw->ShowAutopilotHeading(value);
    if (!h1 && !h2) return 0;
    if (IsOutsideDegreeRange(value)) return 0;
    // While sensor 1 is alive, sensor 2 only updates its own value and countdown; the check that
    // follows then ends the handler unless sensor 1 is on this port too.
    if (h2 && timeoutOf(kTimeoutHeading1) > 0) {
        g_state.heading2 = value;
        RestartSensorTimeout(kTimeoutHeading2, 10);
    }
    if (!(h1 || (h2 && timeoutOf(kTimeoutHeading1) < 0))) return 0;
    // The same field means different things: in THS it is a status that must be 'A', in HDT the
    // fixed letter 'T' for true.
    if (letter[0] != (ths ? 'A' : 'T')) return 0;
    g_state.heading = applyBackward(value);
    g_state.headingFresh = 10;
    if (h1) RestartSensorTimeout(kTimeoutHeading1, 10);
    if (h2) RestartSensorTimeout(kTimeoutHeading2, 10);
    // ComputeWind uses this copy, so wind follows the heading from HDT and THS, not the one from
    // VHW or OSD.
    g_state.windHeading = g_state.heading;
    if (mw && mw->DockingWindowVisible()) mw->ShowDockingHeading(g_state.heading);
    return kParseNewHeading;
}

// ---- VHW -----------------------------------------------------------------------------------------
int handleVhw(const ParsedSentence& p) {
    const bool h1 = SensorMatches(kHeading1, p.port, 22);
    const bool h2 = SensorMatches(kHeading2, p.port, 22);
    const bool log = SensorMatches(kSpeedLog, p.port, 40);
    if (!h1 && !h2 && !log) return 0;
    float heading = 0.0f, speed = 0.0f;
    char unit[2] = {0, 0};
    {
        detail::ScanFields(p.token, "%*6s%f%*1s%*f%*1s%f%1s", &heading, &speed, unit);
    }
    if (!finite(heading) || !finite(speed)) return 0;
    if (log) {
        // The alert is cleared only on the change from lost to alive. The test must come before
        // the restart, which makes the countdown positive again.
        if (timeoutOf(kTimeoutSpeedLog) < 0) clearAlert(1276, 276);
        RestartSensorTimeout(kTimeoutSpeedLog, 10);
    }
    int mask = 0;
    if (h1 || (h2 && timeoutOf(kTimeoutHeading1) < 0)) {
        if (IsOutsideDegreeRange(heading)) return 0;
    }
    mask |= takeHeading(h1, h2, heading);
    if (log && unit[0] == 'N') {
        g_state.waterSpeed = speed;
        g_state.waterSpeedFresh = 10;
    }
    return mask;
}

// ---- OSD (own-ship part) -------------------------------------------------------------------------
int handleOsd(const ParsedSentence& p) {
    const bool c1 = SensorMatches(kCogSog1, p.port, 12);
    // Sensor 2 takes part only when sensor 1 is not set to this sentence on this port, so one OSD
    // never fills both. The heading sensors below follow the same rule.
    const bool c2 = !c1 && SensorMatches(kCogSog2, p.port, 12);
    const bool h1 = SensorMatches(kHeading1, p.port, 21);
    const bool h2 = !h1 && SensorMatches(kHeading2, p.port, 21);
    const bool log = SensorMatches(kSpeedLog, p.port, 41);
    if (!c1 && !c2 && !h1 && !h2 && !log) return 0;
    float heading = 0.0f, course = 0.0f, speed = 0.0f;
    char hStatus[2] = {0, 0}, cRef[2] = {' ', 0}, sRef[2] = {' ', 0}, unit[2] = {0, 0};
    {
        detail::ScanFields(p.token, "%*6s %f %1s  %f %1s %f %1s %*f %*f %1s", &heading, hStatus, &course, cRef, &speed,
                    sRef, unit);
    }
    if (IsOutsideDegreeRange(course) || !finite(heading) || !finite(speed)) return 0;
    if (c1 && g_state.positionSlot[0].fixQuality > 0) storeCogSog(0, course, speed, cRef[0], sRef[0]);
    if (c2 && g_state.positionSlot[1].fixQuality > 0) storeCogSog(1, course, speed, cRef[0], sRef[0]);
    int mask = 0;
    if (hStatus[0] == 'A') mask |= takeHeading(h1, h2, heading);
    // OSD can carry speed over ground as well. Only a speed with reference 'W' and unit 'N' is
    // water speed in knots and proves that the log is alive.
    if (log && unit[0] == 'N' && sRef[0] == 'W') {
        g_state.waterSpeed = speed;
        g_state.waterSpeedFresh = 10;
        if (timeoutOf(kTimeoutSpeedLog) < 0) clearAlert(1276, 276);
        RestartSensorTimeout(kTimeoutSpeedLog, 10);
    }
    return mask;
}

// A ground speed value: zero values count only after a non-zero value has once arrived.
void takeGroundSpeed(double value, double& store, int& fresh) {
    // A freshness of -1 means that no real value has come yet. Zeros are then ignored; a first 0.4
    // lifts it to 0 and is stored, and from then on 0.0 is stored too as a ship at rest. A log
    // that sends nothing but zeros therefore never counts as a ground speed source.
    if (value != 0.0 && fresh == -1) fresh = 0;
    if (fresh >= 0) {
        store = value;
        fresh = 10;
    }
}

// ---- VBW -----------------------------------------------------------------------------------------
int handleVbw(const ParsedSentence& p) {
    if (!SensorMatches(kSpeedLog, p.port, 42)) return 0;
    float wl = 0, wt = 0, gl = 0, gt = 0, swt = 0, sgt = 0;
    // Each status starts as 'V', so a group missing from a short sentence is treated as invalid
    // and its zeros are not stored.
    char ws[2] = {'V', 0}, gs[2] = {'V', 0}, sws[2] = {'V', 0}, sgs[2] = {'V', 0};
    {
        detail::ScanFields(p.token, "%*6s   %f      %f      %1s  %f      %f      %1s  %f     %1s  %f      %1s", &wl, &wt,
                    ws, &gl, &gt, gs, &swt, sws, &sgt, sgs);
    }
    if (!finite(wl) || !finite(gl) || !finite(gt) || !finite(sgt)) return 0;
    if (ws[0] == 'A') {
        if (g_state.waterSpeedFresh == 0) clearAlert(1276, 276);
        g_state.waterSpeed = wl;
        g_state.waterSpeedFresh = 10;
        RestartSensorTimeout(kTimeoutSpeedLog, 10);
    }
    if (gs[0] == 'A') {
        takeGroundSpeed(gl, g_state.groundSpeedLong, g_state.groundSpeedLongFresh);
        takeGroundSpeed(gt, g_state.groundSpeedTrans, g_state.groundSpeedTransFresh);
    }
    if (sgs[0] == 'A') takeGroundSpeed(sgt, g_state.sternGroundSpeedTrans, g_state.sternGroundSpeedTransFresh);
    return 0;
}

// ---- ROT -----------------------------------------------------------------------------------------
int handleRot(const ParsedSentence& p) {
    // A heading sensor that is alive on another port blocks this rate of turn. A lost one no
    // longer does, so with both countdowns run out the sentence is taken from any port.
    for (int sensor : {kHeading1, kHeading2}) {
        const int countdown = timeoutOf(sensor == kHeading1 ? kTimeoutHeading1 : kTimeoutHeading2);
        if (!SensorOnPort(sensor, p.port) && countdown > 0) return 0;
    }
    float rate = 0.0f;
    char status[kMaxSentenceLength + 1] = {};
    {
        detail::ScanFields(p.token, "%*6s%f%159s", &rate, status);
    }
    if (!finite(rate)) return 0;
    // A zero rate on the autopilot's port is dropped, so it neither overwrites a rate from another
    // source nor renews its freshness.
    if (rate == 0.0f && SensorOnPort(kAutopilot, p.port)) return 0;
    if (status[0] == 'A') {
        g_state.rateOfTurn = rate;
        g_state.rateOfTurnFresh = 20;
    }
    return 0;
}

// ---- DPT and DBT ---------------------------------------------------------------------------------
int handleDpt(const ParsedSentence& p) {
    if (!SensorMatches(kDepth, p.port, 30)) return 0;
    float depth = 0.0f, offset = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%f%f", &depth, &offset);
    }
    if (!finite(depth) || !finite(offset)) return 0;
    RestartSensorTimeout(kTimeoutDepth, 30);
    const SettingsImage& s = settingsImage();
    const int transducer = s.get(SettingsFields::boat_transducer);
    double correction = transducer / 10.0;
    // A negative offset is the distance from transducer to keel and replaces the setting. Depth
    // 10.0 with offset -1.5 and draught 60 (6.0 m) gives 10.0 - 1.5 + 6.0 = 14.5 m below the
    // surface.
    if (offset < 0.0f) {
        correction = -static_cast<double>(offset);
        // The alert needs a transducer setting above 0 to compare with: 15 (1.5 m) against offset
        // -1.8 differs by 0.3 m and raises it. The depth is still computed, with the offset from
        // the sentence.
        if (transducer > 0 && std::fabs(transducer / 10.0 - correction) > 0.1 + 1e-9) {
            raiseAlert(1552, 552, "Sounder position mismatch in Setup/Sounder");
        }
    }
    g_state.depthBelowSurface = depth - correction + s.get(SettingsFields::draught) / 10.0;
    g_state.depthFresh = 30;
    return 0;
}

int handleDbt(const ParsedSentence& p) {
    if (!SensorMatches(kDepth, p.port, 31)) return 0;
    float feet = 0.0f, metres = 0.0f, fathoms = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%f%*1s%f%*1s%f", &feet, &metres, &fathoms);
    }
    if (!finite(feet) || !finite(metres) || !finite(fathoms)) return 0;
    RestartSensorTimeout(kTimeoutDepth, 30);
    double depth = 0.0;
    // The three fields give the same depth in different units; the first one that is not zero
    // wins, metres first. With only feet filled, 30 becomes 9.144 m.
    if (metres != 0.0f) depth = metres;
    else if (feet != 0.0f) depth = feet * 0.3048;
    else if (fathoms != 0.0f) depth = fathoms * 1.8288;
    const SettingsImage& s = settingsImage();
    // DBT has no offset field, so the correction always comes from the transducer setting. Both
    // settings are in 0.1 m.
    g_state.depthBelowSurface = depth - s.get(SettingsFields::boat_transducer) / 10.0 + s.get(SettingsFields::draught) / 10.0;
    g_state.depthFresh = 30;
    return 0;
}

int handleMtw(const ParsedSentence& p) {
    float t = 0.0f;
    {
        // The count of converted fields is tested because an empty field would otherwise be stored
        // as a temperature of 0 degrees.
        if (detail::ScanFields(p.token, "%*6s%f", &t) != 1) return 0;
    }
    if (finite(t)) g_state.waterTemperature = t;
    return 0;
}

// ---- MWV -----------------------------------------------------------------------------------------
int handleMwv(const ParsedSentence& p) {
    if (!SensorOnPort(kRelativeWind, p.port)) return 0;
    float angle = 0.0f, speed = 0.0f;
    char ref[2] = {0, 0}, unit[2] = {0, 0}, status[2] = {0, 0};
    {
        detail::ScanFields(p.token, "%*6s%f%1s%f%1s%1s", &angle, ref, &speed, unit, status);
    }
    if (!finite(angle) || !finite(speed)) return 0;
    g_state.windAngle = angle;
    if (status[0] != 'A') return 0;
    // Everything is brought to m/s: 36 km/h times 0.2778 gives about 10. An unknown unit leaves
    // the previous speed in place.
    switch (unit[0]) {
    case 'M': g_state.windSpeed = speed; break;
    case 'N': g_state.windSpeed = speed * kKnotsToMs; break;
    case 'K': g_state.windSpeed = speed * 0.2778; break;
    default: break;
    }
    // Takes its input from windAngle and windSpeed in the state, so both must be stored first.
    // Every reference other than 'T' is treated as relative wind.
    ComputeWind(ref[0] != 'T');
    RestartSensorTimeout(kTimeoutWind, 30);
    return 0;
}

// ---- ZDA -----------------------------------------------------------------------------------------
int handleZda(const ParsedSentence& p) {
    const bool fromSensor1 = SensorOnPort(kPosition1, p.port);
    // Sensor 2 may set the time only while sensor 1 is lost, so two receivers do not alternate as
    // the time source.
    const bool fromSensor2 = SensorOnPort(kPosition2, p.port) && timeoutOf(kTimeoutPosition1) < 0;
    if (!fromSensor1 && !fromSensor2) return 0;
    int hour = 0, minute = 0, day = 0, month = 0, year = 0;
    float second = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%2d%2d%f%d%d%d", &hour, &minute, &second, &day, &month, &year);
    }
    if (!timeValid(hour, minute, wholeSeconds(second))) return 0;
    // While this countdown runs, AcceptPosition leaves the UTC time alone; ZDA thus takes
    // precedence over the time inside position fixes.
    RestartSensorTimeout(kTimeoutTime, 10);
    g_state.utcHour = hour;
    g_state.utcMinute = minute;
    g_state.utcSecond = wholeSeconds(second);
    g_state.utcDay = day;
    g_state.utcMonth = month;
    // The year is stored as sent, without the 2000 that RMC adds. maybeSetPcClock copes with a
    // two-digit value and checks the range of the date.
    g_state.utcYear = year;
    return 0;
}

// ---- DTM -----------------------------------------------------------------------------------------
int handleDtm(const ParsedSentence& p) {
    const bool s1 = SensorOnPort(kPosition1, p.port);
    const bool s2 = SensorOnPort(kPosition2, p.port);
    if (!s1 && !s2) return 0;
    char code[kMaxSentenceLength + 1] = {};
    detail::ScanFields(p.token, "%*6s%159s", code);
    // Cuts the text to three characters, so anything after "W84" is ignored. An empty code counts
    // as a different datum.
    code[3] = 0;
    const bool wgs84 = std::strcmp(code, "W84") == 0;
    for (int k = 0; k < 2; ++k) {
        if (!(k == 0 ? s1 : s2)) continue;
        // Remembers the last verdict for each sensor, so the alert is raised or cleared once per
        // change and not with each sentence.
        bool& ok = g_state.datumOk[static_cast<std::size_t>(k)];
        const int source = k == 0 ? 1265 : 1266;
        const int id = k == 0 ? 265 : 266;
        if (wgs84 && !ok) {
            ok = true;
            clearAlert(source, id);
        } else if (!wgs84 && ok && timeoutOf(k == 0 ? kTimeoutPosition1 : kTimeoutPosition2) > 0) {
            ok = false;
            raiseAlert(source, id, "");
        }
    }
    return 0;
}

// The PC clock from an accepted own-ship fix: the date once, the time at full hours 02..22 UTC,
// through the clock service (which changes nothing unless allowed and permitted).
void maybeSetPcClock() {
    OwnShipState& s = g_state;
    // Day 0 means that no date has arrived. The applied flag limits the date to one transfer until
    // the state is reset.
    const bool dateDue = s.utcDay != 0 && !s.clockDateApplied;
    const bool hourDue = s.utcHour > 1 && s.utcHour < 23 && s.utcMinute == 0 && s.utcSecond == 0;
    if (!dateDue && !hourDue) return;
    os::Clock& clock = os::clock();
    // Starts from the PC's present time, so a run that is due only for the hour keeps the PC's own
    // date.
    os::SystemTime t = clock.nowUtc();
    bool dateChanged = false;
    if (dateDue) {
        int year = s.utcYear;
        // Handles a two-digit year such as 24, which becomes 2024. After that only 2001 to 2037 is
        // accepted.
        if (year < 70) year += 2000;
        if (year > 2000 && year < 2038 && s.utcMonth >= 1 && s.utcMonth <= 12 && s.utcDay >= 1 && s.utcDay <= 31) {
            dateChanged = t.year != year || t.month != s.utcMonth || t.day != s.utcDay;
            t.year = static_cast<std::uint16_t>(year);
            t.month = static_cast<std::uint16_t>(s.utcMonth);
            t.day = static_cast<std::uint16_t>(s.utcDay);
            s.clockDateApplied = true;
        }
    }
    if (s.utcHour < 0 || s.utcHour > 23 || s.utcMinute < 0 || s.utcMinute > 59 || s.utcSecond < 0 || s.utcSecond > 60) return;
    // Up to 5 seconds of difference within the same minute is left alone: 12:00:04 against
    // 12:00:00 changes nothing. Times on either side of a minute change count as different even
    // when they are only seconds apart.
    const bool timeClose = t.hour == s.utcHour && t.minute == s.utcMinute && std::abs(int(t.second) - s.utcSecond) <= 5;
    if (timeClose && !dateChanged) return;
    t.hour = static_cast<std::uint16_t>(s.utcHour);
    t.minute = static_cast<std::uint16_t>(s.utcMinute);
    // A leap second 60 is passed on as 59, keeping the second within the ordinary 0 to 59.
    t.second = static_cast<std::uint16_t>(s.utcSecond > 59 ? 59 : s.utcSecond);
    (void)clock.trySetUtc(t);
}

}  // namespace

OwnShipState& ownShipState() { return g_state; }

// Resets only this state; the countdowns in SensorTimeouts keep their values and need their own
// reset.
void resetOwnShipStateForTesting() { g_state = OwnShipState{}; }

// The port and id fields are read directly: sensorSlot() would also copy the description text.
bool SensorOnPort(int sensorSlot, int port) {
    // The setting counts ports from 1 and uses 0 for "no port", while the argument counts from 0:
    // setting 3 matches port 2.
    const int p = settingsImage().get(SettingsFields::sensor_port, sensorSlot);
    return p != 0 && p == port + 1;
}

bool SensorMatches(int sensorSlot, int port, int sentenceId) {
    return SensorOnPort(sensorSlot, port) && settingsImage().get(SettingsFields::sensor_id, sensorSlot) == sentenceId;
}

// Besides telling whether track control exists, the answer narrows the talkers that handleHdtThs
// accepts.
bool TrackControlAvailable() { return settingsImage().get(SettingsFields::tc_ap_type) != 3; }

// Written as a negated range so that a value that is not a number counts as outside; a plain
// "below 0 or above 360" would let it through. Both ends, 0 and 360, are inside.
bool IsOutsideDegreeRange(double value) { return !(value >= 0.0 && value <= 360.0); }

// Scales degrees to a 32-bit integer in which the full circle is the full number range. +180 comes
// out as the same value as -180, and +270 as -90. Input that is not a number or beyond one full
// turn gives 0.
int DegreesToNrm(double degrees) {
    if (!(degrees >= -360.0 && degrees <= 360.0)) return 0;   // never a position
    const double v = std::round(degrees * kNrmPerDegree);
    if (v >= 2147483648.0) return static_cast<int>(v - 4294967296.0);   // +180 degrees wraps
    // On the negative side values are held at the minimum instead of wrapped; converting them
    // directly would be outside the range of int.
    if (v < -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool ConvertFixToDegrees(long latDeg, double latMin, char latHemisphere, long lonDeg, double lonMin,
                         char lonHemisphere, double& longitude, double& latitude) {
    if (IsOutsideDegreeRange(latMin) || IsOutsideDegreeRange(lonMin)) return false;
    if (latDeg < -1000 || latDeg > 1000 || lonDeg < -1000 || lonDeg > 1000) return false;
    double lon = static_cast<double>(lonDeg) + lonMin / 60.0;
    double lat = static_cast<double>(latDeg) + latMin / 60.0;
    if (std::abs(static_cast<long>(lon)) > 180 || std::abs(static_cast<long>(lat)) > 90) return false;
    // Exactly zero in both is taken as a receiver without a position, not as a place at sea.
    if (lon == 0.0 && lat == 0.0) return false;
    // Latitudes beyond 85 degrees are refused on either hemisphere, as the sign is applied only
    // afterwards.
    if (std::fabs(lat) > 85.0) return false;
    if (lonHemisphere == 'W') lon = -lon;
    if (latHemisphere == 'S') lat = -lat;
    longitude = lon;
    latitude = lat;
    return true;
}

// Converts the fix last stored by keepFix, whichever sensor it came from.
bool ConvertFixToDegrees(double& longitude, double& latitude) {
    const OwnShipState& s = g_state;
    return ConvertFixToDegrees(s.fixLatDeg, s.fixLatMin, s.fixLatHemisphere, s.fixLonDeg, s.fixLonMin,
                               s.fixLonHemisphere, longitude, latitude);
}

// Returns -2 when the stored fix cannot be converted, 1 when the sensor in use has a new position,
// and 0 otherwise. A 0 may still mean that the position was stored for the other sensor.
int AcceptPosition(int port, int positionSentenceId, int quality) {
    double lon = 0.0, lat = 0.0;
    if (!ConvertFixToDegrees(lon, lat)) return -2;
    const GeoPoint point{DegreesToNrm(lon), DegreesToNrm(lat)};
    int sensor = -1;
    // Sensor 1 is tried first, so when both sensors match the same port and sentence only the
    // first slot gets the position.
    if (quality > 0 && SensorMatches(kPosition1, port, positionSentenceId)) sensor = 0;
    else if (quality > 0 && SensorMatches(kPosition2, port, positionSentenceId)) sensor = 1;
    if (sensor < 0) return 0;
    PositionSourceSlot& slot = g_state.positionSlot[static_cast<std::size_t>(sensor)];
    // Must be compared before lastFix is overwritten, otherwise each fix would look unchanged.
    slot.positionUnchanged = point == slot.lastFix;
    slot.lastFix = point;
    slot.position = point;
    // The sensor not in use keeps its slot up to date but touches neither the position text, the
    // UTC time nor the PC clock.
    if (primarySource() != sensor) return 0;
    OwnShipState& s = g_state;
    char text[64];
    // Pads as position sentences do: 48 degrees 7.5 minutes N, 11 degrees 31 minutes E becomes
    // "4807.500,N,01131.000,E".
    std::snprintf(text, sizeof text, "%02ld%06.3f,%c,%03ld%06.3f,%c", s.fixLatDeg, s.fixLatMin, s.fixLatHemisphere,
                  s.fixLonDeg, s.fixLonMin, s.fixLonHemisphere);
    s.positionText = text;
    // The time of the fix serves only after ZDA has fallen silent, and only if keepFix found it
    // valid.
    if (timeoutOf(kTimeoutTime) < 0 && s.fixHour >= 0) {
        s.utcHour = s.fixHour;
        s.utcMinute = s.fixMinute;
        s.utcSecond = s.fixSecond;
    }
    // Comes last because it reads the UTC fields that may just have been set from this fix.
    maybeSetPcClock();
    return 1;
}

// Derives true wind from relative wind or the reverse, using the heading and the ship's speed in
// use. Angles are where the wind comes from, in degrees; speeds are in m/s.
void ComputeWind(bool relative) {
    OwnShipState& s = g_state;
    const double deg = kPi / 180.0;
    const double h = s.windHeading;
    const double w = s.windSpeed;
    const double ship = s.speedInUse * kKnotsToMs;
    if (relative) {
        s.relativeWindGiven = true;
        s.relativeWindSpeed = w;
        s.relativeWindAngle = s.windAngle;
        s.trueWindSpeed = w;
        double a = s.windAngle + h;
        if (a > 360.0) a -= 360.0;
        // The input angle, so far counted from the bow, is replaced by one counted from north: 300
        // at heading 90 gives 390 and is stored as 30. A second call without a new angle would add
        // the heading again.
        s.windAngle = a;
        s.trueWindDirection = a - 180.0;
        // Splits the ship's own headwind and the measured wind into north and east parts; their
        // difference is the true wind. Heading 0 at 10 kn (5.144 m/s) with 15 m/s from ahead
        // leaves 9.856 m/s from north.
        const double ca = ship * std::cos(h * deg), cb = w * std::cos(a * deg);
        const double cc = ship * std::sin(h * deg), cd = w * std::sin(a * deg);
        const double q = (cb - ca) * (cb - ca) + (cd - cc) * (cd - cc);
        if (q > 0.0) s.trueWindSpeed = std::sqrt(q);
        if (!(ca == cb && cc == cd)) s.trueWindDirection = std::atan2(cd - cc, cb - ca) / deg;
    } else {
        const double a = s.windAngle;
        s.relativeWindGiven = false;
        s.trueWindSpeed = w;
        s.trueWindDirection = a;
        // The apparent wind is the vector sum of true wind and headwind. True wind 3 m/s at right
        // angles to a ship making 4 m/s gives 5 m/s. The lower limit of 0 keeps a rounding error
        // from reaching the square root as a negative number.
        const double r = std::sqrt(std::max(0.0, 2.0 * w * ship * std::cos((a - h) * deg) + w * w + ship * ship));
        double rel = a - h;
        if (rel < 0.0) rel += 360.0;
        // With no ship speed or no apparent wind the division is impossible; the plain difference
        // between wind direction and heading then stands.
        if (ship != 0.0 && r != 0.0) {
            // The cosine rule gives the angle off the bow: for 3, 4 and 5 m/s it is 32 / 40 = 0.8,
            // about 36.9 degrees. Clamping keeps rounding from pushing the value outside the
            // domain of acos.
            const double c = std::clamp((r * r + ship * ship - w * w) / (2.0 * r * ship), -1.0, 1.0);
            const double angle = std::acos(c) / deg;
            // acos cannot tell port from starboard, so the side comes from the true angle: with
            // the wind at 270 relative to the bow the result is 360 - 36.9 = 323.1.
            rel = rel > 180.0 ? 360.0 - angle : angle;
        }
        s.relativeWindSpeed = r;
        s.relativeWindAngle = rel;
    }
    // atan2 returns -180 to 180, so a westerly wind arrives as -90 and is stored as 270.
    if (s.trueWindDirection < 0.0) s.trueWindDirection += 360.0;
}

// Passes on the handler's result bits. Handlers for data other than position and heading return 0
// even after storing a value, so 0 does not mean that the sentence was refused.
int HandleOwnShipSentence(const ParsedSentence& s) {
    switch (s.code) {
    case SentenceCode::GGA: return handleGgaGns(s, false);
    case SentenceCode::GNS: return handleGgaGns(s, true);
    case SentenceCode::GLL: return handleGll(s);
    case SentenceCode::RMC: return handleRmc(s);
    case SentenceCode::VTG: return handleVtg(s);
    case SentenceCode::HDT: return handleHdtThs(s, false);
    case SentenceCode::THS: return handleHdtThs(s, true);
    case SentenceCode::VHW: return handleVhw(s);
    case SentenceCode::OSD: return handleOsd(s);
    case SentenceCode::VBW: return handleVbw(s);
    case SentenceCode::ROT: return handleRot(s);
    case SentenceCode::DPT: return handleDpt(s);
    case SentenceCode::DBT: return handleDbt(s);
    case SentenceCode::MTW: return handleMtw(s);
    case SentenceCode::MWV: return handleMwv(s);
    case SentenceCode::ZDA: return handleZda(s);
    case SentenceCode::DTM: return handleDtm(s);
    default: return 0;
    }
}

}  // namespace orveld
