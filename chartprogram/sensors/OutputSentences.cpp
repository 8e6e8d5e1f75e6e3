/*
 * Builds the sentences of one output cycle and writes them to the serial ports, the route radar
 * and the conning clients. ComposeOutputSentences copies the shared state once under its lock, and
 * a Cycle works on that copy, so the sentences of one pass rest on the same values. What the pass
 * wants changed is gathered in a feedback record and applied at its end. The store changes its own
 * state and also keeps the feedback until TakePendingFeedback collects it. Failed writes are
 * counted by ReportOutputFault and do not stop the pass.
 */
#include "chartprogram/sensors/OutputSentences.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/sensors/TrackControl.h"
#include "platform/geodesy/GeoPoint.h"

#include <QDebug>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <thread>

namespace orveld {

namespace {

// The attribute lets GCC and Clang check the arguments against the format string. In this position
// it needs a declaration apart from the definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length even when the buffer is too small, so a failed first try
    // tells how much room the second one needs. The length leaves out the closing zero, which is
    // why 511 characters still fit and 512 do not.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // The first pass has used up the argument list, so it must be started again before the second.
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    // Removes the closing zero that vsnprintf needed room for.
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// To be called once and last for each sentence, since the checksum covers only the text that is
// there at that moment. Batches are made by joining sentences that are already closed.
std::string Closed(std::string s) {
    AppendNmeaChecksum(s);
    return s;
}

// g_faults is touched only with this mutex held, and readers get a copy.
std::mutex g_faultMutex;
OutputFaultStatus g_faults;

// Degrees and minutes of a coordinate, minutes that would print as 60.000 rolled into the degrees.
void DegreesMinutes(double value, int& degrees, double& minutes) {
    const double a = std::fabs(value);
    degrees = static_cast<int>(a);
    minutes = (a - degrees) * 60.0;
    // Three decimals are printed, so 12 degrees 59.9996 minutes would show as 1260.000; here it
    // becomes 13 degrees 0. The sign is already gone, and the caller turns it into a letter.
    if (minutes >= 59.9995) {
        minutes = 0.0;
        ++degrees;
    }
}

// An index outside the route gives a shared empty record, so callers may ask for toIndex - 1
// without a test. Where a wrong index should be noticed, the caller has to check it first, as
// RouteOutput does.
const OutputWaypoint& Record(const OutputRoute& r, int index) {
    static const OutputWaypoint kEmpty{};
    if (index < 0 || index >= static_cast<int>(r.wp.size())) return kEmpty;
    return r.wp[static_cast<std::size_t>(index)];
}

constexpr std::uint32_t kReceivedRouteId = 0xFFFF;   // route built from received sentences

// Port numbers count from 1, while the index given to OutputPorts is one lower.
bool InRange(int number) { return number >= 1 && number <= 12; }

}  // namespace

// Replaces each reserved byte by '^' and two hex digits, so that free text cannot end a field or a
// sentence: a comma becomes ^2C and '^' itself ^5E. Bytes above 0x7D are replaced as well, so a
// UTF-8 letter of two bytes gives two escapes.
std::string EscapeSentenceText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed. A byte such as 0xE9 would then be negative and the shift would
        // give an index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool reserved = c < 0x20 || c > 0x7D || c == '$' || c == '!' || c == '*' || c == ',' ||
                              c == '\\' || c == '^';
        if (reserved) {
            out += '^';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

void ReportOutputFault(const std::string& text) {
    // Decided under the lock but used after it, so other threads do not wait for the log. Only the
    // text just before is remembered: a fault that returns after a different one is logged again.
    bool repeated = false;
    {
        std::lock_guard lock(g_faultMutex);
        ++g_faults.count;
        repeated = g_faults.last == text;
        g_faults.last = text;
    }
    // A port that stays missing would otherwise fill the log ten times a second; the count goes on.
    if (!repeated) qWarning("output: %s", text.c_str());
}

OutputFaultStatus OutputFaults() {
    std::lock_guard lock(g_faultMutex);
    return g_faults;
}

void ResetOutputFaults() {
    std::lock_guard lock(g_faultMutex);
    g_faults = {};
}

// strictZero decides the letter of a latitude of exactly 0: 'S' when set, 'N' when not. A latitude
// of 35.5 gives "3530.000,N".
std::string WaypointLatText(double lat, bool strictZero) {
    int d = 0;
    double m = 0;
    DegreesMinutes(lat, d, m);
    const bool north = strictZero ? lat > 0 : lat >= 0;
    return Format("%02d%06.3f,%c", d, m, north ? 'N' : 'S');
}

// Works like the latitude but with three degree digits: -5.25 gives "00515.000,W".
std::string WaypointLonText(double lon, bool strictZero) {
    int d = 0;
    double m = 0;
    DegreesMinutes(lon, d, m);
    const bool east = strictZero ? lon > 0 : lon >= 0;
    return Format("%03d%06.3f,%c", d, m, east ? 'E' : 'W');
}

// Rounds up to whole metres once the rest is more than one decimetre: 81 gives 8, 82 gives 9.
int DraughtMetres(int draughtDecimetres) {
    return draughtDecimetres / 10 + (draughtDecimetres % 10 > 1 ? 1 : 0);
}

// A speed of 0 in the record means the route's default applies. Speeds are stored in tenths of a
// knot, so 125 gives 12.5.
double RecordSpeedKn(const OutputRoute& r, int index) {
    const int v = Record(r, index).speed;
    return (v != 0 ? v : r.def_speed) * 0.1;
}

// Lane and turn radius use the same default rule but are stored in hundredths of a mile: 25 gives
// 0.25.
double RecordLaneNm(const OutputRoute& r, int index) {
    const int v = Record(r, index).lane;
    return (v != 0 ? v : r.def_lane) * 0.01;
}

double RecordTurnRadiusNm(const OutputRoute& r, int index) {
    const int v = Record(r, index).turn_radius;
    return (v != 0 ? v : r.def_turn_radius) * 0.01;
}

std::string ComposeRmc(const OutputSnapshot& s, bool shipDateOnly) {
    int day = s.shipDay, month = s.shipMonth, year = s.shipYear2;
    // The UTC date is used only while the time input is alive and the date is filled in; otherwise
    // the ship's date stays. The time of day is UTC in both cases. The year is sent as two digits,
    // which is why years before 2000 are not taken.
    if (!shipDateOnly && s.timeoutTime > 0 && s.utcYear >= 2000 && s.utcMonth != 0 && s.utcDay != 0) {
        day = s.utcDay;
        month = s.utcMonth;
        year = s.utcYear - 2000;
    }
    return Closed(Format("$EIRMC,%02d%02d%02d,%1s,%s,%.1f,%.1f,%02d%02d%02d,,,A", s.utcHour, s.utcMinute,
                         s.utcSecond, s.ownFixQuality != 0 ? "A" : "V", s.positionText.c_str(), s.speedInUse,
                         s.courseInUse, day, month, year));
}

std::string ComposePzqnc(const OutputSnapshot& s) {
    const int d = DraughtMetres(s.draught);
    // The draught is sent in whole metres, so the depth is shifted by the rounding to keep the
    // water under the keel right. With draught 82 and depth 20.0, d is 9 and the depth becomes
    // 20.0 - (8.2 - 9) = 20.8; 20.8 - 9 gives the same 11.8 as 20.0 - 8.2.
    const double depth = s.depthBelowSurface - (s.draught * 0.1 - d);
    return Closed(Format("$PZQNC,%d,%d,%.1f,%.1f,%ld,%.1f,%.1f,%.1f,%d,%.1f,%.1f,%.1f,%.1f,%.1f,%.1f",
                         s.dayDuskNight, s.conningStatus, s.waterSpeed, depth, s.installationId,
                         s.trueWindDirection, s.trueWindSpeed, s.rateOfTurn, d, s.relativeWindAngle,
                         s.relativeWindSpeed, s.groundSpeedTrans, s.sternGroundSpeedTrans, s.groundSpeedLong,
                         s.rudderStarboard));
}

std::string ComposePzqnw(const OutputSnapshot& s) {
    const int i = s.toIndex;
    const int count = static_cast<int>(s.route.wp.size());
    const bool last = i >= count - 1;
    // -1 tells the receiver there is no value. The course leaving the to-waypoint is stored in
    // that waypoint's own record, and the last waypoint has none.
    const double nextCourse = last ? -1.0 : Record(s.route, i).leg_course;
    double nextLeg = -1.0;
    // During a turn the leg leading to the to-waypoint is used, which exists even when that
    // waypoint is the last.
    if (s.turning) nextLeg = Record(s.route, i - 1).leg_dist;
    else if (!last) nextLeg = Record(s.route, i).leg_dist;
    const double ttg = s.speedInUse > 0 ? s.timeToGo : -1.0;
    // Waypoints are numbered from 1, so index i goes out as i + 1. During a turn the number is one
    // lower, in step with the leg chosen above.
    return Closed(Format("$PZQNW,%.1f,%.1f,%.2f,%.6f,%.3f,N,%.2f,%.1f,%.1f,%.1f,%d", s.courseToSteer, nextCourse,
                         s.distanceTo, ttg, s.xtd, RecordLaneNm(s.route, i - 1), s.courseDeviation, nextLeg,
                         s.distToGoLast, s.turning ? i : i + 1));
}

std::string ComposeVozez(const OutputSnapshot& s) {
    double speed = -1.0, radius = -1.0;
    // Without an active route, speed and radius go out as -1. The speed belongs to the record at
    // the start of the leg, the radius to the waypoint ahead or, during a turn, the one before it.
    if (s.routeActive) {
        speed = RecordSpeedKn(s.route, s.toIndex - 1);
        radius = RecordTurnRadiusNm(s.route, s.turning ? s.toIndex - 1 : s.toIndex);
    }
    // A mode of 0 would put a zero byte into the sentence through %c, so '-' takes its place.
    const char mode = s.apMode != 0 ? s.apMode : '-';
    return Closed(Format("$VOZEZ,1,%.1f,%.1f,%.1f,%.2f,%c,%d,%d,%s", s.apCourseToSteer, s.apRateOfTurn, speed,
                         radius, mode, s.noticeColour, s.noticeFontSize,
                         EscapeSentenceText(s.noticeText).c_str()));
}

std::string CrossTrackText(const OutputSnapshot& s) {
    // An index below 1 has no leg behind it to be off from, so zero goes out. Otherwise the letter
    // alone carries the sign: -0.05 gives "0.050,L".
    if (s.toIndex < 1) return "0.000,R";
    return Format("%5.3f,%s", std::fabs(s.xtd), s.xtd >= 0 ? "R" : "L");
}

std::string RmbStatus(const OutputSnapshot& s) { return s.ownFixQuality != 0 ? "A" : "V"; }

std::string ComposeRmb(const OutputSnapshot& s) {
    const int i = s.toIndex;
    const OutputWaypoint& to = Record(s.route, i);
    // The two numbers are the origin and destination of the leg, counted from 1: to-waypoint index
    // 3 gives origin 3 and destination 4.
    std::string text = Format("$EIRMB,%1s,%s,%d,%d,", RmbStatus(s).c_str(), CrossTrackText(s).c_str(), i, i + 1);
    text += WaypointLatText(to.lat, false);
    text += ',';
    text += WaypointLonText(to.lon, false);
    // While the autopilot panel is shown, its set course replaces the bearing to the waypoint.
    // Either the arrival circle or the passed perpendicular sets the arrival flag here, while APB
    // reports the two apart.
    text += Format(",%.2f,%.1f,%.1f,%s,A", s.distanceTo, s.autopilotPanelShown ? s.panelSetCourse : s.bearingTo,
                   RecordSpeedKn(s.route, i - 1), (s.arrivalCircle || s.perpendicularPassed) ? "A" : "V");
    return Closed(text);
}

std::string ComposeApb(const OutputSnapshot& s) {
    const int i = s.toIndex;
    double legCourse = Record(s.route, i - 1).leg_course;
    // With one decimal 359.96 would print as 360.0, so courses above 359.9 are sent as 000.0.
    if (legCourse > 359.9) legCourse = 0.0;
    const std::string arrival = std::string(s.arrivalCircle ? "A" : "V") + "," + (s.perpendicularPassed ? "A" : "V");
    std::string text = Format("$EIAPB,%1s,A,%s,N,%s,", RmbStatus(s).c_str(), CrossTrackText(s).c_str(),
                              arrival.c_str());
    text += Format("%05.1f,T,%d,%05.1f,T,,", legCourse, i + 1, s.bearingTo);
    return Closed(text);
}

// Every failure is reported here with the caller's name for the output in front, so callers may
// ignore the result. needOpen asks for an open port in addition to a handle.
bool WriteToPortNumber(OutputPorts& ports, int number, std::string_view bytes, bool needOpen, const char* what) {
    if (!InRange(number)) {
        ReportOutputFault(Format("%s: port %d is not a serial port 1..12", what, number));
        return false;
    }
    const int index = number - 1;
    if (!ports.HasHandle(index) || (needOpen && !ports.IsOpen(index))) {
        ReportOutputFault(Format("%s: COM%d is not open", what, number));
        return false;
    }
    if (!ports.Write(index, bytes)) {
        ReportOutputFault(Format("%s: write to COM%d failed", what, number));
        return false;
    }
    return true;
}

// Copying the whole state keeps the lock short: the slow port writes that follow hold up nobody
// who updates the state.
OutputSnapshot OutputStateStore::TakeOutputSnapshot() {
    std::lock_guard lock(m_mutex);
    return m_state;
}

// Each change to a state value goes to two places. The state gets it at once, so that the next
// cycle does not, for example, answer the same bearing query again, and m_pending keeps it for
// whoever collects the feedback.
void OutputStateStore::ApplyOutputFeedback(const OutputFeedback& f) {
    std::lock_guard lock(m_mutex);
    if (f.clearOperatorActivity) m_state.operatorActivityFlag = false;
    if (f.clearBearingQuery) m_state.bearingQueryPort = 0;
    if (f.setRouteSendCountdown) m_state.routeSendCountdown = f.routeSendCountdown;
    if (f.setTrackSettle) m_state.trackSettle = f.trackSettle;
    // Several cycles may pass before the feedback is collected. The flags are therefore ORed so
    // that no request is lost, while for the values below the latest one wins.
    m_pending.clearOperatorActivity |= f.clearOperatorActivity;
    m_pending.clearBearingQuery |= f.clearBearingQuery;
    if (f.setRouteSendCountdown) {
        m_pending.setRouteSendCountdown = true;
        m_pending.routeSendCountdown = f.routeSendCountdown;
    }
    if (f.setTrackSettle) {
        m_pending.setTrackSettle = true;
        m_pending.trackSettle = f.trackSettle;
    }
    // The track button has no counterpart changed in m_state; it is only passed on.
    if (f.setTrackButton) {
        m_pending.setTrackButton = true;
        m_pending.trackButtonEnabled = f.trackButtonEnabled;
    }
}

// Taking and clearing share one lock, so each piece of feedback is handed out once.
OutputFeedback OutputStateStore::TakePendingFeedback() {
    std::lock_guard lock(m_mutex);
    OutputFeedback f = m_pending;
    m_pending = {};
    return f;
}

namespace {

// One pass over one snapshot. The context is held by reference and must outlive the object; the
// snapshot is the pass's own copy.
class Cycle {
public:
    Cycle(const OutputContext& ctx, OutputSnapshot s) : m_ctx(ctx), m_s(std::move(s)) {}

    void Run();

private:
    // Every serial port 1..12 that is open and has the bit.
    void Broadcast(int bit, std::string_view text) {
        // The bits in use are 1 for APB, 2 for RMB, 4 for RMC and 8 for the route set (WPL, RTE,
        // PAESW, PAESC). A failed port is reported and the others still get the text.
        for (int index = 0; index < 12; ++index) {
            if ((m_s.port_xmit[index] & bit) == 0) continue;
            if (!m_ctx.ports->IsOpen(index) || !m_ctx.ports->HasHandle(index)) continue;
            if (!m_ctx.ports->Write(index, text)) ReportOutputFault(Format("write to COM%d failed", index + 1));
        }
    }
    void ToRadar(std::string_view text) {
        if (m_ctx.network == nullptr || !m_ctx.network->RouteToRadarConnected()) return;
        bool ok = false;
        // Port 15003 takes the bare text. For any other port eight zero bytes go in front and a
        // pause of 10 ms follows, so the seven sentences of EmptyRouteSet hold up the pass for at
        // least 70 ms.
        if (m_s.route_to_radar_port == 15003) {
            ok = m_ctx.network->SendToRouteRadar(text);
        } else {
            std::string framed(8, '\0');
            framed.append(text);
            ok = m_ctx.network->SendToRouteRadar(framed);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ok) ReportOutputFault("route-to-radar send failed");
    }
    void ToClients(std::string_view text) {
        if (m_ctx.network == nullptr || !m_s.conningClientConnected) return;
        if (!m_ctx.network->SendToConningClients(text)) ReportOutputFault("conning client send failed");
    }
    void ToConningPort(std::string_view text) {
        if (m_s.serial_PZQN_port != 0) WriteToPortNumber(*m_ctx.ports, m_s.serial_PZQN_port, text, false, "conning");
    }

    void WatchAlarm();
    void NavigationData();
    void Conning(const std::string& rmc);
    void RouteOutput();
    void RouteSet();
    void EmptyRouteSet();
    void Navtex();
    void Camera();
    void BearingReply();

    const OutputContext& m_ctx;
    OutputSnapshot m_s;
    OutputFeedback m_feedback;
    // Working copy of the route send countdown. The steps change it along with the feedback, so
    // later steps of the same pass see the new value.
    int m_routeSend = 0;
};

void Cycle::Run() {
    m_routeSend = m_s.routeSendCountdown;
    // The watch alarm also runs during replay; everything inside the condition below is for live
    // data only.
    WatchAlarm();
    if (!m_s.replayMode) {
        NavigationData();
        const std::string rmc = ComposeRmc(m_s, false);
        Broadcast(4, rmc);
        if (m_s.conningClientConnected || m_s.serial_PZQN_port != 0) Conning(rmc);
        RouteOutput();
        if (m_s.route.id == kReceivedRouteId && (m_routeSend == 0 || m_s.route.state == 3)) {
            const std::string paesc = Closed(
                Format("$PAESC,%s,%.1f,%.2f,%.2f,%.1f,L", m_s.positionText.c_str(), Record(m_s.route, 0).leg_course,
                       RecordTurnRadiusNm(m_s.route, 1), Record(m_s.route, 0).leg_dist,
                       Record(m_s.route, 1).leg_course));
            Broadcast(8, paesc);
            ToRadar(paesc);
        }
        // Without a route the empty set goes out once, since sending it makes the countdown
        // negative. During a turn it waits.
        if (m_routeSend >= 0 && !m_s.turning && m_s.route.id == 0) EmptyRouteSet();
        Navtex();
        Camera();
        BearingReply();
    }
    // Applied in replay mode too, because WatchAlarm may have used up the operator activity flag.
    if (m_ctx.state != nullptr) m_ctx.state->ApplyOutputFeedback(m_feedback);
}

void Cycle::WatchAlarm() {
    if (!m_s.operatorActivityFlag) return;
    // Set before the port tests, so the activity counts as handled even when no alarm port is
    // configured or the port is missing.
    m_feedback.clearOperatorActivity = true;
    if (m_s.fitness_alarm_port == 0) return;
    const int index = m_s.fitness_alarm_port - 1;
    if (!InRange(m_s.fitness_alarm_port) || !m_ctx.ports->HasHandle(index)) {
        ReportOutputFault(Format("watch alarm: COM%d is not open", m_s.fitness_alarm_port));
        return;
    }
    bool changed = false, active = false;
    if (m_ctx.queues != nullptr) {
        // The state sent before is read ahead of the latch call; an alarm change is reported only
        // when the two differ.
        const bool sent = m_ctx.queues->GetSentBackupNavigatorAlarm();
        active = m_ctx.queues->LatchBackupNavigatorAlarm();
        changed = sent != active;
    }
    // Mode 1 sends text: the activity event while the counter is 0 to 9, and the alarm sentence on
    // a change. Mode 0 sends nothing and sets the DTR line, also only on a change.
    if (m_s.fitness_alarm_mode == 1) {
        std::string buffer;
        if (m_s.operatorActivityCounter >= 0 && m_s.operatorActivityCounter <= 9)
            buffer += Closed(m_s.bnwas_tag_in_eve ? "$EIEVE,,BNWAS,Operator activity" : "$EIEVE,,,Operator activity");
        if (changed)
            buffer += Closed(active ? "$TCALR,,260,A,V,Emergency Call" : "$TCALR,,260,A,A,Emergency Call");
        if (!buffer.empty()) WriteToPortNumber(*m_ctx.ports, m_s.fitness_alarm_port, buffer, false, "watch alarm");
    } else if (m_s.fitness_alarm_mode == 0 && changed) {
        if (!m_ctx.ports->SetDtr(index, active))
            ReportOutputFault(Format("watch alarm: DTR of COM%d failed", m_s.fitness_alarm_port));
    }
}

void Cycle::NavigationData() {
    if (m_s.tc_ap_type != 2 || !InRange(m_s.navDataPort) || !m_ctx.ports->HasHandle(m_s.navDataPort - 1)) return;
    int quality = m_s.ownFixQuality;
    // The order matters: talker index 11 overrides dead reckoning. Either value lies outside 1..3,
    // so the position and course sentences drop out and only the time is sent.
    if (m_s.deadReckoningMode) quality = 8;
    if (m_s.ownTalkerIndex == 11) quality = 6;
    std::string batch;
    // GGA needs a fix quality of 1..3 and a position countdown still above 2. VTG sits inside this
    // block and so never goes out without GGA.
    if (quality >= 1 && quality <= 3 && (m_s.timeoutPos1 > 2 || m_s.timeoutPos2 > 2)) {
        batch += Closed(Format("$EIGGA,%02d%02d%02d,%s,%d,,,,,,,,", m_s.nowHour, m_s.nowMinute, m_s.nowSecond,
                               m_s.positionText.c_str(), quality));
        if (m_s.timeoutCs1 > 8 || m_s.timeoutCs2 > 8)
            batch += Closed(Format("$IIVTG,%.1f,T,,,%.1f,N,,,%c", m_s.courseInUse, m_s.speedInUse,
                                   quality == 3 ? 'P' : quality == 2 ? 'D' : 'A'));
    }
    batch += Closed(Format("$EIZDA,%02d%02d%02d.%03d,%02d,%02d,%d,,", m_s.nowHour, m_s.nowMinute, m_s.nowSecond,
                           m_s.nowMs, m_s.nowDay, m_s.nowMonth, m_s.nowYear));
    WriteToPortNumber(*m_ctx.ports, m_s.navDataPort, batch, false, "navigation data");
}

void Cycle::Conning(const std::string& rmc) {
    std::unique_lock<std::mutex> lock;
    // Without an output section the lock stays empty and guards nothing. Otherwise it is held to
    // the end of the function, so other users of that mutex cannot write in between.
    if (m_ctx.outputSection != nullptr) lock = std::unique_lock(*m_ctx.outputSection);
    // The RMC goes to the clients alone; the sentences below also go to the conning port.
    ToClients(rmc);
    const std::string pzqnc = ComposePzqnc(m_s);
    ToClients(pzqnc);
    ToConningPort(pzqnc);
    if (m_s.routeActive) {
        const std::string pzqnw = ComposePzqnw(m_s);
        ToClients(pzqnw);
        ToConningPort(pzqnw);
    }
    if (m_s.tc_ap_type != 3) {
        const std::string vozez = ComposeVozez(m_s);
        ToClients(vozez);
        ToConningPort(vozez);
    }
}

void Cycle::RouteOutput() {
    const int count = static_cast<int>(m_s.route.wp.size());
    if (m_s.route.id == 0 || m_s.route.state != 1 || m_s.reloadPending || m_s.activationCountdown != 0) return;
    // Without an active route the output still runs while a heading request is pending for
    // autopilot type 3.
    if (!(m_s.routeActive || (m_s.headingRequestCountdown > 0 && m_s.tc_ap_type == 3))) return;
    // Checked before composing, because Record would answer a bad index with an empty waypoint and
    // its position would go out as the destination.
    if (m_s.toIndex < 0 || m_s.toIndex >= count) {
        ReportOutputFault(Format("route output: to-waypoint index %d outside the route of %d", m_s.toIndex, count));
        return;
    }
    const std::string rmb = ComposeRmb(m_s);
    Broadcast(2, rmb);
    // Autopilot type 3 is served with the RMB, and only while track mode is requested or in use.
    // The other types get the track control cycle further down.
    if (m_s.tc_ap_type == 3 && (m_s.trackRequestCountdown > 0 || m_s.apMode == 'T') && m_s.autopilotPort != 0)
        WriteToPortNumber(*m_ctx.ports, m_s.autopilotPort, rmb, true, "autopilot");

    const std::string_view mode(&m_s.apMode, 1);
    // The button is left alone until the settle count is 0. A turn disables it; otherwise it is
    // enabled when the mode letter is not in the list for the autopilot type.
    if (m_s.trackSettle == 0) {
        if (m_s.turning) {
            m_feedback.setTrackButton = true;
            m_feedback.trackButtonEnabled = false;
        } else if (m_s.tc_ap_type == 0 || m_s.tc_ap_type == 2) {
            m_feedback.setTrackButton = true;
            m_feedback.trackButtonEnabled = std::string_view("VTHED-").find(mode) == std::string_view::npos;
        } else if (m_s.tc_ap_type == 3) {
            m_feedback.setTrackButton = true;
            m_feedback.trackButtonEnabled = std::string_view("TNS-").find(mode) == std::string_view::npos;
        }
    }
    // Counts down one step per cycle, 2 to 1 to 0. The button rule above reads the snapshot, so it
    // applies again in the cycle after 0 is stored.
    if (m_s.trackSettle == 1 || m_s.trackSettle == 2) {
        m_feedback.setTrackSettle = true;
        m_feedback.trackSettle = m_s.trackSettle - 1;
    }

    const std::string apb = ComposeApb(m_s);
    Broadcast(1, apb);
    if (m_s.tc_ap_type != 3 && InRange(m_s.autopilotPort) && m_ctx.ports->IsOpen(m_s.autopilotPort - 1) &&
        m_ctx.ports->HasHandle(m_s.autopilotPort - 1))
        ComposeTrackControlCycle(m_s, apb, *m_ctx.ports, m_ctx.queues);
    // A route set that falls due during a turn is held back until a cycle without one.
    if (m_routeSend == 0 && !m_s.turning) RouteSet();
}

void Cycle::RouteSet() {
    m_routeSend = 60;
    m_feedback.setRouteSendCountdown = true;
    m_feedback.routeSendCountdown = 60;
    const int count = static_cast<int>(m_s.route.wp.size());
    std::string batch, numbers;
    // Numbers start at the leg's origin; a to-waypoint index of 0 has no origin record, so 1.
    const int first = std::max(m_s.toIndex, 1);
    // Number n stands at index n - 1 and at most ten are sent: to-waypoint index 3 in a route of
    // 20 gives the numbers 3 to 12.
    for (int n = first; n <= count && n < first + 10; ++n) {
        const OutputWaypoint& w = Record(m_s.route, n - 1);
        batch += Closed("$EIWPL," + WaypointLatText(w.lat, true) + "," + WaypointLonText(w.lon, true) +
                        Format(",%d", n));
        numbers += Format("%d,", n);
    }
    // The number list ends with a comma, such as "3,4,5,". With ten numbers at most, one RTE is
    // always enough, hence the fixed 1,1.
    batch += Closed("$EIRTE,1,1,w,Rt," + numbers);
    Broadcast(8, batch);
    // The six PAESW sentences are for the ship's own routes; a route built from received sentences
    // ends here.
    if (m_s.route.id == kReceivedRouteId) return;
    for (int k = 1; k <= 6; ++k) {
        // Starts at the leg's origin: index 3 gives r = 2 for k = 1, sent as waypoint 3. Six
        // sentences go out in every case, those outside the route marked 'V', and 'L' marks the
        // last waypoint or the sixth sentence.
        const int r = m_s.toIndex - 1 + (k - 1);
        std::string text;
        if (r >= 0 && r < count) {
            const OutputWaypoint& w = Record(m_s.route, r);
            text = "$PAESW," + WaypointLatText(w.lat, true) + "," + WaypointLonText(w.lon, true) +
                   Format(",%d,%d,%.2f,%.2f,%c", r + 1, k, RecordTurnRadiusNm(m_s.route, r),
                          RecordLaneNm(m_s.route, r - 1), (r + 1 == count || k == 6) ? 'L' : 'A');
        } else {
            text = Format("$PAESW,,,,,,%d,,,V", k);
        }
        text = Closed(text);
        Broadcast(8, text);
        ToRadar(text);
    }
}

void Cycle::EmptyRouteSet() {
    // -1 marks the empty set as sent, and Run repeats it only after the countdown is 0 or more
    // again.
    m_routeSend = -1;
    m_feedback.setRouteSendCountdown = true;
    m_feedback.routeSendCountdown = -1;
    Broadcast(8, Closed("$EIRTE,1,1,w,,"));
    for (int k = 1; k <= 6; ++k) {
        const std::string text = Closed(Format("$PAESW,,,,,,%d,,,V", k));
        Broadcast(8, text);
        ToRadar(text);
    }
    const std::string paesc = Closed("$PAESC,,,,,,,,,N");
    Broadcast(8, paesc);
    ToRadar(paesc);
}

void Cycle::Navtex() {
    if (!InRange(m_s.navtexPort)) return;
    // The zone field is in whole hours by integer division, which cuts toward zero: 33 gives 5.
    std::string batch = Closed(Format("$EIZDA,%02d%02d%02d.00,%02d,%02d,%d,%d", m_s.utcHour, m_s.utcMinute,
                                      m_s.utcSecond, m_s.shipDay, m_s.shipMonth, m_s.shipYear2 + 2000,
                                      m_s.time_zone / 6));
    // The second argument forces the ship's date, so the RMC carries the same date as the ZDA in
    // front of it.
    batch += ComposeRmc(m_s, true);
    WriteToPortNumber(*m_ctx.ports, m_s.navtexPort, batch, false, "NAVTEX");
}

void Cycle::Camera() {
    if (!m_s.cameraSentenceIsTtm || !m_s.cameraChecked || !InRange(m_s.cameraPort) ||
        !m_ctx.ports->IsOpen(m_s.cameraPort - 1))
        return;
    const auto toPoint = [](double lat, double lon) {
        return GeoPoint{static_cast<std::int32_t>(std::lround(lon * kNrmPerDegree)),
                        static_cast<std::int32_t>(std::lround(lat * kNrmPerDegree))};
    };
    double distance = 0, bearing = 0;
    RhumbLineDistanceBearing(distance, bearing, toPoint(m_s.ownLat, m_s.ownLon),
                             toPoint(m_s.cameraTargetLat, m_s.cameraTargetLon));
    double relative = bearing - m_s.windHeading;
    // Bearing 10 with heading 350 gives -340 and then 20. One addition is enough while both lie in
    // 0..360.
    if (relative < 0) relative += 360.0;
    WriteToPortNumber(*m_ctx.ports, m_s.cameraPort,
                      Closed(Format("$EITTM,00,%.2f,%.1f,R,,,,,,,FLIR,T,,,", distance, relative)), true, "camera");
}

void Cycle::BearingReply() {
    if (m_s.bearingQueryPort == 0) return;
    const OutputTarget* best = nullptr;
    // The start value is also the limit: a target must lie less than 5 degrees from the asked
    // bearing. On a tie the earlier target stays.
    double bestDiff = 5.0;
    for (const OutputTarget& t : m_s.targets) {
        double diff = std::fabs(m_s.bearingQueryBearing - t.bearing);
        // Takes the shorter way round the circle: 358 and 2 differ by 356, which becomes 4.
        if (diff > 180.0) diff = 360.0 - diff;
        if (diff < bestDiff) {
            bestDiff = diff;
            best = &t;
        }
    }
    if (best != nullptr) {
        // Cut to 15 characters before escaping, so the cut cannot split an escape such as ^2C.
        const std::string destination = best->destination.substr(0, 15);
        const std::string text = Closed(Format(
            "$POAIS,%2d,M,%d,%s,%s,%s,%.1f", m_s.bearingQueryNumber, best->ais_mmsi,
            EscapeSentenceText(best->call_sign).c_str(), EscapeSentenceText(best->ship_name).c_str(),
            EscapeSentenceText(destination).c_str(), best->distance));
        WriteToPortNumber(*m_ctx.ports, m_s.bearingQueryPort, text, false, "bearing reply");
    }
    // Cleared even when no target was near enough or the write failed, so a query is tried once
    // and never repeated.
    m_feedback.clearBearingQuery = true;
}

}  // namespace

void ComposeOutputSentences(const OutputContext& ctx) {
    // Ports and state are required, and without them the call does nothing. The network and the
    // output section may be null; the steps that use them test for it.
    if (ctx.ports == nullptr || ctx.state == nullptr) return;
    Cycle cycle(ctx, ctx.state->TakeOutputSnapshot());
    cycle.Run();
}

}  // namespace orveld
