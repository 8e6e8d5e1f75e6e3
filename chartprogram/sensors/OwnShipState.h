// OwnShipState: the own-ship sensor state of the chart program - the fixes of the two position
// sensors, course and speed over ground, heading, water and ground speeds, rate of turn, depth,
// water temperature, wind, UTC time and date, and the datum flags - written by the sentence handlers
// of the input parser and read by the output, the target store, the status window and the main window.
//
// Thread safety: written on the main thread only (the 100 ms poll and the once-a-second supervision).
// The serial output threads read single fields without a lock; a reader that needs several fields to
// agree takes them on the main thread (or accepts one poll of skew).
//
// Ownership: one process-wide instance, ownShipState(); tests reset it with
// resetOwnShipStateForTesting().
//
// Example:
//   const orveld::OwnShipState& s = orveld::ownShipState();
//   double hdg = s.heading;                                 // degrees true
//   orveld::GeoPoint p = s.positionSlot[0].position;        // position sensor 1, engine units
//   bool fresh = s.headingFresh > 0;
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <string>

namespace orveld {

// One position source: 0 position sensor 1, 1 position sensor 2, 2 dead reckoning (main window).
struct PositionSourceSlot {
    GeoPoint position;            // the last accepted fix (engine units)
    GeoPoint lastFix;             // the same; kept to detect an unchanged fix
    bool positionUnchanged = false;
    int talkerIndex = 0;          // 1..20 index in the talker table, 99 = not in it
    int fixQuality = 0;           // 0 none, 1 GNSS, 2 differential, 3 precise, 4 RTK, 5 float RTK
    int satellites = 0;           // 0..255
    double hdop = 0.0;
    char navStatus = ' ';         // GNS/RMC navigational status letter, blank when none
    double cog = 0.0;             // degrees true
    double sog = 0.0;             // knots
    char cogReference = ' ';      // 'P' from VTG/RMC, the OSD reference letters from OSD
    char sogReference = ' ';
};

struct OwnShipState {
    std::array<PositionSourceSlot, 3> positionSlot{};

    // The last parsed fix in NMEA form (whole degrees, decimal minutes, hemisphere letters).
    long fixLatDeg = 0;
    double fixLatMin = 0.0;
    char fixLatHemisphere = 'N';
    long fixLonDeg = 0;
    double fixLonMin = 0.0;
    char fixLonHemisphere = 'E';
    int fixHour = 0;              // time of the last parsed fix (UTC, seconds truncated); -1 unreadable
    int fixMinute = 0;
    int fixSecond = 0;

    // The last fix of the position source in use: "%02d%06.3f,%1s,%03d%06.3f,%1s".
    std::string positionText;

    // UTC time and date from ZDA, RMC or the fix time.
    int utcHour = 0;
    int utcMinute = 0;
    int utcSecond = 0;            // whole seconds, truncated
    int utcDay = 0;
    int utcMonth = 0;
    int utcYear = 0;              // four digits (RMC: two-digit year + 2000)
    bool clockDateApplied = false;   // the PC date has been set once

    // Position in use, written by the main window's source selection.
    double ownLongitude = 0.0;    // degrees, east positive
    double ownLatitude = 0.0;     // degrees, north positive
    int ownFixQuality = 0;
    int ownTalkerIndex = 0;
    int ownSatellites = 0;
    double ownHdop = 0.0;
    char ownNavStatus = ' ';
    double courseInUse = 0.0;     // degrees true
    double speedInUse = 0.0;      // knots

    // Heading.
    double heading = 0.0;         // degrees true, after the backward-mounting correction
    double heading2 = 0.0;        // heading sensor 2 while sensor 1 is alive
    double windHeading = 0.0;     // heading used by the wind and radar-bearing computations (HDT/THS)
    int headingFresh = 0;         // seconds; > 0 current

    // Water and ground speed (knots) with their fresh counters (seconds; -1 no non-zero value yet).
    double waterSpeed = 0.0;
    int waterSpeedFresh = 0;
    double groundSpeedLong = 0.0;
    int groundSpeedLongFresh = -1;
    double groundSpeedTrans = 0.0;
    int groundSpeedTransFresh = -1;
    double sternGroundSpeedTrans = 0.0;
    int sternGroundSpeedTransFresh = -1;

    double rateOfTurn = 0.0;      // degrees per minute, negative to port
    int rateOfTurnFresh = 0;

    double depthBelowSurface = 0.0;   // metres
    int depthFresh = 0;
    double waterTemperature = 0.0;    // as received (degrees Celsius)

    // Wind.
    double windAngle = 0.0;           // degrees; a relative angle is turned into a true direction
    double windSpeed = -1.0;          // m/s, -1 until known
    double trueWindDirection = 0.0;   // degrees true
    double trueWindSpeed = 0.0;       // m/s
    double relativeWindAngle = 0.0;   // degrees off the bow
    double relativeWindSpeed = 0.0;   // m/s
    bool relativeWindGiven = false;   // the last MWV was relative

    // Per position sensor: the last DTM named WGS 84.
    std::array<bool, 2> datumOk{true, true};

    // Values of the route/alert/bearing/radar sentence handlers (kept here for their readers).
    double rudderStarboard = 0.0;     // degrees as received
    double currentSet = 0.0;          // degrees true
    double currentDrift = 0.0;        // knots
    double observedBearing = 0.0;     // degrees true 0..360
    int observedBearingFresh = 0;
    double radarCursorBearing = 0.0;  // degrees
    int radarCursorRange = 0;         // range x 100, truncated
    int radarCursorFresh = 0;
};

[[nodiscard]] OwnShipState& ownShipState();
void resetOwnShipStateForTesting();

}  // namespace orveld
