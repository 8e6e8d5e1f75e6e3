/*
 * Builds the sentences for an autopilot and sends them, with tc_ap_type in the OutputSnapshot
 * choosing the behaviour. The TrackControl command methods pass sentence types to
 * ComposeTrackControlSentences, which checks port and kind, has ComposeTrackControlSentence build
 * the text and lets Deliver queue or write it. ComposeTrackControlCycle works without the class
 * and sends status and steering data. Kind 1 gets operator prompts on commands and its sentences
 * from the cycle alone. RefreshActiveRouteLegs stands apart: it rebuilds the temporary route from
 * received waypoints.
 */
#include "chartprogram/sensors/TrackControl.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/sensors/OutputSentences.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <cstdarg>
#include <cstdio>
#include <numbers>

namespace orveld {

namespace {

// The attribute makes the compiler check the arguments against the format; it sits on a separate
// declaration because GCC does not accept it on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    // vsnprintf returns the length the full text would have had, so the limit keeps a longer text
    // to the 255 characters really in the buffer.
    return std::string(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string Closed(std::string s) {
    AppendNmeaChecksum(s);
    return s;
}

// degrees x 100 + minutes, with minutes that would print as 60.000 rolled over.
double DegreesHundredMinutes(double value) {
    // The sign is dropped here; the callers express it as N/S or E/W. 59.25 gives 5915.0.
    const double a = std::fabs(value);
    int degrees = static_cast<int>(a);
    double minutes = (a - degrees) * 60.0;
    // 10.999995 degrees has 59.9997 minutes, which three decimals would print as 60.000; it
    // becomes 1100.000 instead.
    if (minutes > 59.9994) {
        minutes = 0.0;
        ++degrees;
    }
    return degrees * 100.0 + minutes;
}

bool AutopilotPortOpen(OutputPorts* ports, const OutputSnapshot& s) {
    // Port numbers start at 1 and OutputPorts indices at 0, so port 1 is asked for as index 0. The
    // range test must come first to keep the index valid.
    return ports != nullptr && s.autopilotPort >= 1 && s.autopilotPort <= 12 && ports->IsOpen(s.autopilotPort - 1) &&
           ports->HasHandle(s.autopilotPort - 1);
}

// Kind 2 sentences go through the alert manager's command queue when it exists, else directly.
void Deliver(const OutputSnapshot& s, const std::string& text, OutputPorts& ports, AlertOutputQueues* queues) {
    if (text.empty()) return;
    if (s.tc_ap_type == 2 && queues != nullptr) {
        queues->QueueCommandSentence(text, true);
        return;
    }
    WriteToPortNumber(ports, s.autopilotPort, text, true, "autopilot");
}

}  // namespace

// Out-of-range kinds become 0, which does send sentences; 3 is kept and sends none.
int NormaliseAutopilotKind(int tc_ap_type) { return (tc_ap_type < 0 || tc_ap_type > 3) ? 0 : tc_ap_type; }

// The zero padding fixes the width: latitude 8.5 gives 0830.000,N and longitude 8.5 gives
// 00830.000,E.
std::string AutopilotLatText(double lat) { return Format("%08.3f,%c", DegreesHundredMinutes(lat), lat >= 0 ? 'N' : 'S'); }

std::string AutopilotLonText(double lon) { return Format("%09.3f,%c", DegreesHundredMinutes(lon), lon >= 0 ? 'E' : 'W'); }

double TrackRateOfTurn(const OutputSnapshot& s) {
    const double radius = RecordTurnRadiusNm(s.route, s.toIndex - 1);
    // A radius of 0 (no route default) would give an infinite rate and "inf" in the sentence.
    if (radius <= 0.0) return 0.0;
    // Speed over radius is radians per hour, converted to degrees per minute: 12 knots on a 0.5 NM
    // radius gives about 22.9.
    return s.speedInUse * (180.0 / std::numbers::pi) / radius / 60.0;
}

// Only builds text and sends nothing. The meaning of `value` depends on the type: a course, a
// cross-track error, or for type 11 a waypoint index. An unknown type gives an empty string, which
// Deliver drops.
std::string ComposeTrackControlSentence(int type, char letter, double value, const OutputSnapshot& s, double laneNm) {
    switch (type) {
    case 1: return Closed(Format("$PANZCRQ,%c,,,", letter));
    case 2: return Closed(Format("$IIHSC,%05.1f,T", value));
    case 3: return Closed(Format("$IIHTR,%.1f", value));
    case 4: return Closed(Format("$PANZPSR,0.0,V,%.1f,A", value));
    case 5: return Closed(Format("$EIHTD,,,,,,,,,,,%.2f,,,,,,", laneNm));
    case 6: return Closed("$PANZEST,A," + std::string(kEstablishmentCode) + ",,");
    // The side is carried by the letter, so the number is a magnitude: -0.05 gives 0.050,L.
    // Exactly 0 also gives L.
    case 7: return Closed(Format("$PANZXTD,%c,%.3f,%c,N", letter, std::fabs(value), value > 0 ? 'R' : 'L'));
    case 8: return Closed(Format("$PANZSAR,%.1f,N", value));
    case 9: return Closed(Format("$PANZSAE,%09.2f,,N", value));
    case 10:
        return Closed("$INGGA,," + AutopilotLatText(s.ownLat) + "," + AutopilotLonText(s.ownLon) + ",2,,,,,,,,");
    case 11: {
        const int r = static_cast<int>(value);
        const int count = static_cast<int>(s.route.wp.size());
        if (r < 0 || r >= count) return {};
        const OutputWaypoint& w = s.route.wp[static_cast<std::size_t>(r)];
        // The field after the position is 'L' for the route's last record and for letter 'D', even
        // if more waypoints follow; otherwise it is 'S'.
        return Closed("$PANZWPT," + AutopilotLatText(w.lat) + "," + AutopilotLonText(w.lon) +
                      Format(",%c,%c,L,%.2f,N,S", (r + 1 == count || letter == 'D') ? 'L' : 'S', letter,
                             RecordTurnRadiusNm(s.route, r)));
    }
    default: return {};
    }
}

// Nothing happens, not even a kind 1 prompt, unless the autopilot port is open. Kinds 0 and 2 send
// the sentence, except that type 6 is for kind 2 only. Kind 1 answers type 1 with a message to the
// operator, and other kinds do nothing.
void TrackControl::ComposeTrackControlSentences(int type, char letter, double value, const OutputSnapshot& s) {
    if (!AutopilotPortOpen(m_ports, s)) return;
    // Must run before the sentence is built, since type 5 takes its lane from m_laneNm and not
    // from `value`.
    if (type == 5) m_laneNm = RecordLaneNm(s.route, s.toIndex - 1);
    switch (s.tc_ap_type) {
    case 0:
    case 2:
        if (type == 6 && s.tc_ap_type != 2) return;
        Deliver(s, ComposeTrackControlSentence(type, letter, value, s, m_laneNm), *m_ports, m_queues);
        return;
    case 1:
        if (type != 1) return;
        m_lastLetter = letter;
        if (letter == 'T') {
            if (m_host) m_host->ShowTrackMessage("Press 'GO TO TRACK'!", "Track Control");
        } else if (letter == 'C') {
            if (m_host) {
                // Ends the track request, which also stops the kind 1 sentences in
                // ComposeTrackControlCycle once a snapshot shows the countdown at 0.
                m_host->SetTrackRequestCountdown(0);
                m_host->ShowTrackMessage("Press 'HEADING CONTROL'!", "Track Control");
            }
        }
        return;
    default: return;
    }
}

// Track and heading requests exclude each other: starting one countdown clears the other, here and
// in HeadingCommand. Kind 2 gets its cross-track, lane, limit and waypoint data before the request
// itself.
void TrackControl::TrackCommand(const OutputSnapshot& s) {
    if (m_host) {
        m_host->SetTrackRequestCountdown(30);
        m_host->SetHeadingRequestCountdown(0);
    }
    const int i = s.toIndex;
    const int count = static_cast<int>(s.route.wp.size());
    if (s.tc_ap_type == 2) {
        ComposeTrackControlSentences(7, 'V', s.xtd, s);
        ComposeTrackControlSentences(5, 0, 0.0, s);
        // Minutes times 100 lands in the minute digits of an hhmmss field: 180 seconds gives 3,
        // then 300, printed as 000300.00.
        ComposeTrackControlSentences(9, 0, (s.earlyWarningSeconds / 60) * 100.0, s);
        ComposeTrackControlSentences(8, 0, s.tc_turn_std * 0.1, s);
        // Letters A to D stand for the waypoints from toIndex - 1 to toIndex + 2. With toIndex 3
        // and five waypoints, A, B and C are records 2, 3 and 4, and D is left out.
        ComposeTrackControlSentences(11, 'A', i - 1, s);
        ComposeTrackControlSentences(11, 'B', i, s);
        if (i + 1 < count) ComposeTrackControlSentences(11, 'C', i + 1, s);
        if (m_host) m_host->ClearNextWaypointRequest();
    }
    ComposeTrackControlSentences(1, 'T', 0.0, s);
    if (s.tc_ap_type == 2 && i + 2 < count) ComposeTrackControlSentences(11, 'D', i + 2, s);
}

void TrackControl::HeadingCommand(const OutputSnapshot& s) {
    if (m_host) {
        m_host->SetHeadingRequestCountdown(20);
        m_host->SetTrackRequestCountdown(0);
    }
    ComposeTrackControlSentences(1, 'C', 0.0, s);
}

void TrackControl::SendFourthWaypoint(const OutputSnapshot& s) {
    if (s.tc_ap_type != 2) return;
    if (s.toIndex + 2 < static_cast<int>(s.route.wp.size())) ComposeTrackControlSentences(11, 'D', s.toIndex + 2, s);
    // The request is cleared even when the route has no such waypoint, so it does not stay pending
    // at the end of the route.
    if (m_host) m_host->ClearNextWaypointRequest();
}

// Takes its ports and queues as arguments and has no host, so it cannot change the countdowns; it
// only reads them from the snapshot. `apb` is a finished sentence that only kind 0 uses.
void ComposeTrackControlCycle(const OutputSnapshot& s, const std::string& apb, OutputPorts& ports,
                              AlertOutputQueues* queues) {
    const double radius = RecordTurnRadiusNm(s.route, s.toIndex - 1);
    const double rate = TrackRateOfTurn(s);
    const auto direct = [&](const std::string& text) {
        WriteToPortNumber(ports, s.autopilotPort, text, true, "autopilot");
    };
    switch (s.tc_ap_type) {
    case 2:
        Deliver(s, ComposeTrackControlSentence(6, 0, 0.0, s, 0.0), ports, queues);
        Deliver(s, ComposeTrackControlSentence(7, 'A', s.xtd, s, 0.0), ports, queues);
        break;
    case 1: {
        // Kind 1 stays silent unless a track request is running.
        if (s.trackRequestCountdown <= 0) break;
        direct(Closed(Format("$PESSA,,%05.1f,,,,,,,,,", s.courseToSteer)));
        // A pending heading request overrides track mode, so 'T' needs both apMode 'R' and an
        // expired heading countdown.
        const char track = (s.apMode == 'R' && s.headingRequestCountdown <= 0) ? 'T' : 'C';
        const char turn = s.turning ? '4' : '0';
        if (s.emri_send_pessd_sog && s.ownFixQuality != 0)
            direct(Closed(Format("$PESSD,,,%.2f,N,,,%.2f,N,,R,%c,I,%c,2000,,%c000", radius, s.speedInUse, 'G', track,
                                 turn)));
        else
            direct(Closed(Format("$PESSD,,,%.2f,N,,,,,,R,%c,I,%c,2000,,%c000", radius, 'G', track, turn)));
        const double xtdMetres = s.xtd * 1852.0;
        // Metres with the side as a letter: an xtd of -0.05 NM gives 92.6,L.
        const std::string xtdText = Format("%.1f,%s", std::fabs(xtdMetres), s.xtd >= 0 ? "R" : "L");
        // Record k holds the course of the leg towards record k + 1, so the index picks which leg
        // is reported. An index outside the route leaves the course at 0.0.
        const int legIndex = s.turning ? s.toIndex - 1 : s.toIndex;
        double legCourse = 0.0;
        if (legIndex >= 0 && legIndex < static_cast<int>(s.route.wp.size()))
            legCourse = s.route.wp[static_cast<std::size_t>(legIndex)].leg_course;
        direct(Closed(Format("$PESSX,%s,%05.1f,", xtdText.c_str(), legCourse)));
        break;
    }
    case 0:
        direct(apb);
        direct(Closed(Format("$PANZXTD,%s,%s,N", RmbStatus(s).c_str(), CrossTrackText(s).c_str())));
        if (s.turning) direct(ComposeTrackControlSentence(4, 0, rate, s, 0.0));
        // The position sentence needs a valid fix and fewer than two track sensor failures; the
        // other kind 0 sentences are sent regardless.
        if (s.trackSensorFailures < 2 && s.ownFixQuality > 0)
            direct(Closed(Format("$EIGGA,%02d%02d%02d,%s,%d,%d", s.utcHour, s.utcMinute, s.utcSecond,
                                 s.positionText.c_str(), s.ownFixQuality, s.ownSatellites)));
        break;
    default: break;
    }
}

// Rebuilds the route in place: the numbers index the received records, and entry k of the list
// becomes record k. At most ten entries are used.
void RefreshActiveRouteLegs(R_typ& route, const std::vector<int>& receivedNumbers, std::int16_t defaultSpeed,
                            std::int16_t defaultLane, std::int16_t defaultTurnRadius) {
    // Copy from the buffer as received: writing record k in place could overwrite a record that a
    // later list entry still has to copy (list 3, 4, 1 would give waypoint 4 twice).
    const auto received = std::make_unique<std::array<WP_typ, kMaxRouteWaypoints>>();
    std::copy(route.wp.begin(), route.wp.begin() + kMaxRouteWaypoints, received->begin());
    route.count = 0;
    route.cp_count = 0;
    const int entries = std::min<int>(static_cast<int>(receivedNumbers.size()), 10);
    for (int k = 0; k < entries; ++k) {
        const int n = receivedNumbers[static_cast<std::size_t>(k)];
        // The first number outside 1..499 ends the list: 5, 6, 0, 7 gives a route of two
        // waypoints.
        if (n < 1 || n > 499) break;
        ++route.count;
        WP_typ& w = route.wp[static_cast<std::size_t>(k)];
        w = (*received)[static_cast<std::size_t>(n)];
        if (k > 0) {
            WP_typ& previous = route.wp[static_cast<std::size_t>(k - 1)];
            double distance = 0, bearing = 0;
            RhumbLineDistanceBearing(distance, bearing, previous.pos, w.pos);
            // A leg is stored in the record it starts from, so it can be filled in only once the
            // next waypoint has been copied.
            previous.leg_dist = static_cast<float>(distance);
            previous.leg_course = static_cast<float>(bearing);
        }
        w.speed = 0;
        w.lane = 0;
        w.turn_radius = 0;
    }
    for (int k = 0; k < 10; ++k) ComputeWaypointTurn(k);
    for (int k = 0; k < 10; ++k) UpdateLegTurnLength(k);
    route.def_speed = defaultSpeed;
    route.def_lane = defaultLane;
    route.def_turn = defaultTurnRadius;
    route.id = kTemporaryRouteId;
    route.reload = 1;
}

}  // namespace orveld
