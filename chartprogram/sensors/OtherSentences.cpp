/*
 * Takes one received sentence at a time, splits it at its commas into views of the caller's text,
 * and picks a handler by the sentence id. Several handlers first match the sender's port against
 * the sensor table and restart that input's data-age countdown. AIS fragments are collected per
 * port until a message is complete and goes to the decoder, and radar target sentences are passed
 * on as whole text. The other handlers put their values into own-ship state or display requests,
 * or hand them to an optional sink. Handle returns the result of the decoder or radar reader, and
 * 0 for the rest.
 */
#include "chartprogram/sensors/OtherSentences.h"

#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace orveld {

namespace {

// Sensor slots of the sensor table (1..30) and data-age countdown slots (0..23).
constexpr int kSensorPosition1 = 1, kSensorPosition2 = 2, kSensorCourse1 = 3, kSensorCourse2 = 4;
constexpr int kSensorHeading1 = 5, kSensorHeading2 = 6;
constexpr int kSensorRadarTargets1 = 8, kSensorRadarTargets2 = 9;
constexpr int kSensorRadarCursor1 = 10, kSensorRadarCursor2 = 11, kSensorAis = 12, kSensorRoute = 15;
constexpr int kTimeoutAis = kAisTimeoutSlot, kTimeoutRoute = 14, kTimeoutCurrent = 22;
constexpr int kTimeoutAckLink = 21;
// Port indexes count from 0 and the links follow each other from kFirstLink, so link 5 is 12 + 4 =
// 16 and link 6 is 17.
constexpr int kLink5 = 16, kLink6 = 17;   // network text links 5 and 6
constexpr int kFirstLink = 12;
constexpr int kSentenceIdTtd = 50;        // the character code of "2"
constexpr int kSentenceIdTtm = 9;

// Handles answers from this list while Handle makes its own comparisons, so a new sentence has to
// be added in both places. The size is written out too: if it were larger than the list, the spare
// entries would be empty views and match an empty id.
constexpr std::array<std::string_view, 21> kHandled = {
    "VDM", "VDO", "ALR", "ABK", "TTM", "TTD", "TLB", "OSD", "RSD", "WPL", "RTE",
    "ACK", "ALF", "ACN", "HBT", "ALC", "ARC", "NRX", "VDR", "RSA", "BRG"};

// Empty fields are kept, so "$A,,B" gives three fields with an empty one at index 1. Field 0 is
// the address, which makes index 1 the first data field. The views point into the text and are
// valid only while it lives.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> f;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            f.push_back(text.substr(start));
            return f;
        }
        f.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// An index past the end gives an empty view, so a short sentence reads like one whose last fields
// are empty.
std::string_view field(const std::vector<std::string_view>& f, std::size_t i) {
    return i < f.size() ? f[i] : std::string_view{};
}

// The field readers take what "%f" and "%d" would read (leading blanks, a sign, the number; the rest of
// the field ignored) with the decimal point of IEC 61162-1 whatever the locale. An empty or unreadable
// field reads 0, as the scanner's reset value. A number that is not finite, or an integer beyond the
// range of long, is refused: false, and the caller drops the sentence.
std::string_view numberStart(std::string_view v, bool& negative) {
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    negative = false;
    // from_chars takes no plus sign, so the sign is stripped here and the caller applies it after
    // the conversion.
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    // A second sign makes the field unreadable, as it does for the scanner.
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) return {};
    return v;
}

// Reads the number at the front of the field: "12.5abc" gives 12.5 and an empty field gives 0,
// both with true. On refusal out keeps its old value.
bool readNumber(const std::vector<std::string_view>& f, std::size_t i, double& out) {
    bool negative = false;
    const std::string_view v = numberStart(field(f, i), negative);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // A number such as 1e999 ends here. Without this test the next line would turn it into an
    // accepted 0.
    if (ec == std::errc::result_out_of_range) return false;
    if (ec != std::errc{} || end == v.data()) value = 0.0;
    // from_chars reads the words "inf" and "nan" without an error, so they have to be caught by
    // value.
    if (!std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

// The digits are read as an unsigned magnitude and the sign is applied last, so "-5" gives 5 and
// then -5. Reading stops at the first character that is not a digit: "12.7" gives 12.
bool readInteger(const std::vector<std::string_view>& f, std::size_t i, long& out) {
    bool negative = false;
    const std::string_view v = numberStart(field(f, i), negative);
    unsigned long magnitude = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), magnitude);
    if (ec == std::errc::result_out_of_range) return false;
    if (ec != std::errc{} || end == v.data()) magnitude = 0;
    // With the magnitude held to the largest positive long, neither the cast nor the negation can
    // overflow. The lowest long is refused as a result.
    if (magnitude > static_cast<unsigned long>(std::numeric_limits<long>::max())) return false;
    out = negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
    return true;
}

// An integer field that must lie in lo..hi.
bool readInteger(const std::vector<std::string_view>& f, std::size_t i, long lo, long hi, int& out) {
    long v = 0;
    // A missing field reads 0, so it passes whenever the range includes 0. The caller's variable
    // is left alone on refusal.
    if (!readInteger(f, i, v) || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// An empty or absent field gives the digit '0', which equals none of the letters the handlers
// compare with.
char letter(const std::vector<std::string_view>& f, std::size_t i) {
    const std::string_view v = field(f, i);
    return v.empty() ? '0' : v[0];
}

// Largest distance the radar sentences may give (NM): far beyond any radar range, small enough for
// the range x 100 the display keeps as an integer.
constexpr double kMaxRadarDistanceNm = 10000.0;
// Largest current drift (knots) and rudder angle (degrees) taken.
constexpr double kMaxCurrentKnots = 100.0;
constexpr double kMaxRudderDegrees = 180.0;

// NaN fails both comparisons and is refused without a test of its own. Both 0 and 360 are
// accepted.
bool isBearing(double d) { return d >= 0.0 && d <= 360.0; }
bool isRadarDistance(double d) { return d >= 0.0 && d <= kMaxRadarDistanceNm; }

// Any finite angle into 0 <= d < 360, in constant time.
double normalise360(double d) {
    // fmod keeps the sign of the angle: 725 gives 5, while -30 stays -30 and becomes 330 in the
    // next step.
    d = std::fmod(d, 360.0);
    if (d < 0.0) d += 360.0;
    if (d >= 360.0) d -= 360.0;   // a tiny negative angle rounds up to 360
    return d;
}

}  // namespace

// Tests the position as positive numbers and applies the hemisphere last: 35 degrees 30.0 minutes
// with 'S' becomes 35.5, passes the limits and ends as -35.5. The output point is written only
// when the result is true.
bool ReceivedWaypointPosition(long latDeg, double latMin, char ns, long lonDeg, double lonMin, char ew,
                              GeoPoint& out) {
    // The tests are written as negated ranges so that a NaN, for which every comparison is false,
    // is refused too.
    if (!(latMin >= 0.0 && latMin < 60.0) || !(lonMin >= 0.0 && lonMin < 60.0)) return false;
    double lat = latDeg + latMin / 60.0;
    double lon = lonDeg + lonMin / 60.0;
    if (!(lat > 0.0 && lat <= 85.0)) return false;
    if (!(lon > 0.0 && lon <= 180.0)) return false;
    if (ns == 'S') lat = -lat;
    if (ew == 'W') lon = -lon;
    // GeoPoint takes the longitude first, the reverse of this function's parameters.
    out = GeoPoint{deg2nrm(lon), deg2nrm(lat)};
    return true;
}

// The five objects are held by reference and must outlive the dispatcher. The sinks are public
// pointers that start as null, and the handlers test them before each use.
OtherSentenceDispatcher::OtherSentenceDispatcher(TargetTable& table, TargetEnvironment& env, AisDecoder& decoder,
                                                 RadarTargetSentences& radar, target_connector& connector)
    : m_table(table), m_env(env), m_decoder(decoder), m_radar(radar), m_connector(connector) {}

bool OtherSentenceDispatcher::Handles(std::string_view id) const {
    for (std::string_view h : kHandled)
        if (h == id) return true;
    return false;
}

// The sensor table counts ports from 1, with 0 for no port, while sentences count them from 0:
// table port 3 matches sentence port 2.
bool OtherSentenceDispatcher::sensorOnPort(int sensorSlot, int port) const {
    const SettingsImage& s = settings != nullptr ? *settings : settingsImage();
    const int p = s.sensorSlot(sensorSlot).port;
    return p != 0 && p == port + 1;
}

int OtherSentenceDispatcher::sensorId(int sensorSlot) const {
    const SettingsImage& s = settings != nullptr ? *settings : settingsImage();
    return s.sensorSlot(sensorSlot).sentenceId;
}

int OtherSentenceDispatcher::Handle(const InputSentence& s) {
    // The handlers look at the first character without a test of their own, and the AIS assemblers
    // are indexed by port, so empty text and ports outside the assembler's range must stop here.
    if (s.text.empty() || s.port < 0 || s.port >= AisAssembler::kPorts) return 0;
    // These fields are views into the sentence text, so a handler that keeps one beyond this call
    // must copy it, as handleNrx does.
    const Fields f = splitFields(s.text);
    const std::string_view id = s.id;
    if (id == "VDM") return handleVdm(s, f);
    if (id == "VDO") return handleVdo(s, f);
    if (id == "ALR") handleAlr(s, f);
    else if (id == "ABK") handleAbk(s, f);
    else if (id == "TTM" || id == "TTD" || id == "TLB" || id == "OSD") return handleRadar(s, id);
    else if (id == "RSD") handleRsd(s, f);
    else if (id == "WPL") handleWpl(s, f);
    else if (id == "RTE") handleRte(s, f);
    else if (id == "ACK" || id == "ALF" || id == "ACN" || id == "HBT" || id == "ALC" || id == "ARC")
        handleAlertSentence(s, id, f);
    else if (id == "NRX") handleNrx(s, f);
    else if (id == "VDR") handleVdr(f);
    else if (id == "RSA") handleRsa(f);
    else if (id == "BRG") handleBrg(f);
    return 0;
}

// Adds the fragment to what its port has collected and decodes once the message is complete. VDM
// and VDO have separate assemblers, so the two can alternate on one port without mixing. With
// decode false the fragments are still consumed, but the finished message is dropped and 0
// returned.
int OtherSentenceDispatcher::assembleAndDecode(const InputSentence& s, AisSentenceKind kind, bool decode) {
    AisFragment fragment;
    // A malformed fragment also drops what this port had assembled so far.
    if (!ParseAisFragment(s.text, fragment)) {
        (kind == AisSentenceKind::Vdm ? m_assembler : m_vdoAssembler).Clear(s.port);
        return 0;
    }
    AisAssembler& assembler = kind == AisSentenceKind::Vdm ? m_assembler : m_vdoAssembler;
    auto done = assembler.Add(s.port, fragment);
    if (!done || !decode) return 0;
    return m_decoder.DecodeAisMessage(kind, done->channel, done->payload, done->fillBits);
}

int OtherSentenceDispatcher::handleVdm(const InputSentence& s, const Fields&) {
    if (s.text[0] != '!') return 0;
    // With ais_multiport_input on, VDM is taken from every port; otherwise only from the port of
    // the AIS slot.
    if (!sensorOnPort(kSensorAis, s.port) && !m_env.settings.ais_multiport_input) return 0;
    // Restarted before the fragment is parsed, so the countdown shows that the AIS is talking, not
    // that its messages decode.
    RestartSensorTimeout(kTimeoutAis, 180);
    return assembleAndDecode(s, AisSentenceKind::Vdm, true);
}

// A VDO counts when its port serves as a position, course or heading sensor set to the matching
// sentence id, or as the AIS. Only a message from the AIS port is decoded; for the others the
// sentence serves to restart the sensor countdowns.
int OtherSentenceDispatcher::handleVdo(const InputSentence& s, const Fields&) {
    if (s.text[0] != '!' || s.talker != "AI") return 0;
    bool applies = false;
    // Timeout slots lie in pairs, so the second sensor uses the slot after the first: id 13 on the
    // second course sensor restarts slot 2 + 1 = 3. If both sensors of a pair match, only the
    // first one is restarted.
    auto restartIfNamed = [&](int first, int second, int id, int firstTimeout) {
        if (sensorOnPort(first, s.port) && sensorId(first) == id) {
            RestartSensorTimeout(firstTimeout, 10);
            applies = true;
        } else if (sensorOnPort(second, s.port) && sensorId(second) == id) {
            RestartSensorTimeout(firstTimeout + 1, 10);
            applies = true;
        }
    };
    restartIfNamed(kSensorPosition1, kSensorPosition2, 4, 0);
    restartIfNamed(kSensorCourse1, kSensorCourse2, 13, 2);
    restartIfNamed(kSensorHeading1, kSensorHeading2, 23, 4);
    const bool fromAisPort = sensorOnPort(kSensorAis, s.port);
    if (fromAisPort) {
        RestartSensorTimeout(kTimeoutAis, 180);
        // Taken from the first VDO of the AIS port and then kept; it is set again only if the
        // value has gone back to -1.
        if (aisSendPort == -1) aisSendPort = s.port;
        applies = true;
    }
    if (!applies) return 0;
    ownVdoSeen = true;
    return assembleAndDecode(s, AisSentenceKind::Vdo, fromAisPort);
}

void OtherSentenceDispatcher::handleAlr(const InputSentence& s, const Fields& f) {
    if (!m_env.settings.ais_alarm_watch || !sensorOnPort(kSensorAis, s.port)) return;
    RestartSensorTimeout(kTimeoutAis, 180);
    // An alarm arriving over a network link keeps the AIS input alive but opens no display.
    if (s.port >= kFirstLink) return;
    const char condition = letter(f, 3), state = letter(f, 4);
    // One alarm is shown at a time. While pendingAisAlarm holds a number, further alarms are
    // passed over without being queued.
    if (condition != 'A' || state != 'V' || pendingAisAlarm != -1) return;
    int number = 0;
    if (!readInteger(f, 2, 0, 999, number)) {
        ++refusedSentences;
        return;
    }
    pendingAisAlarm = number;
    // ShowTarget takes no argument, so the own AIS slot is selected and marked as a message source
    // before the dialog is called.
    m_table.SelectedTarget = kOwnAisSlot;
    m_table[kOwnAisSlot].kind = kTargetMessageSource;
    if (m_env.dialog != nullptr) {
        m_env.dialog->ShowTarget();
        m_env.dialog->ShowAisAlarm(field(f, 5));
    }
}

void OtherSentenceDispatcher::handleAbk(const InputSentence& s, const Fields& f) {
    if (!sensorOnPort(kSensorAis, s.port)) return;
    RestartSensorTimeout(kTimeoutAis, 180);
    int type = 0, mmsi = 0;
    // A missing type reads 0, which is in range but leads to no message below. The upper limit of
    // the second field is the largest nine-digit MMSI.
    if (!readInteger(f, 5, 0, 9, type) || !readInteger(f, 1, 0, 999999999, mmsi)) {
        ++refusedSentences;
        return;
    }
    if ((type == 1 || type == 2) && m_env.dialog != nullptr) m_env.dialog->ShowAisSendFailure(mmsi);
}

// Finds the radar and a number base from the port. Each source has its own base: radar 0 uses 1000
// from its sensor port and 2000 from link 5, radar 1 uses 3000 and 4000. The sensor table is asked
// first, so link 5 entered there as the second radar gives radar 1 with base 3000.
int OtherSentenceDispatcher::handleRadar(const InputSentence& s, std::string_view id) {
    int radar = -1, base = 0, idSlot = 0;
    if (sensorOnPort(kSensorRadarTargets1, s.port)) { radar = 0; base = 1000; idSlot = kSensorRadarTargets1; }
    else if (sensorOnPort(kSensorRadarTargets2, s.port)) { radar = 1; base = 3000; idSlot = kSensorRadarTargets2; }
    else if (s.port == kLink5) { radar = 0; base = 2000; idSlot = kSensorRadarTargets1; }
    else if (s.port == kLink6) { radar = 1; base = 4000; idSlot = kSensorRadarTargets2; }
    if (radar < 0) return 0;
    const int timeoutSlot = 7 + radar;
    if (id == "TTM") {
        // A TTM is parsed whatever sentence the slot names, but it counts as a sign of life only
        // when the slot is set to TTM.
        if (sensorId(idSlot) == kSentenceIdTtm) RestartSensorTimeout(timeoutSlot, 10);
        return m_radar.ParseTTM(radar, base, s.text);
    }
    if (id == "OSD") {
        RestartSensorTimeout(timeoutSlot, 10);
        (void)m_radar.ParseOSD(radar, s.text);
        return 0;
    }
    // TTD and TLB are read only from a radar set to TTD. No countdown is restarted here for a TLB.
    if (sensorId(idSlot) != kSentenceIdTtd) return 0;
    if (id == "TTD") {
        if (s.text[0] != '!') return 0;
        RestartSensorTimeout(timeoutSlot, 10);
        // The countdown is already running again at this point, so the radar counts as alive while
        // its targets wait for an own position.
        if (!m_env.view.ownPositionSeen) return 0;
        return m_radar.ParseTTD(radar, base, s.text);
    }
    return m_radar.ParseTLB(radar, base, s.text);
}

// One RSD can serve two users, the radar cursor in own-ship state and the radar display requests.
// Each has its own setting for which of the two radars it follows, so a sentence may reach both,
// one or neither.
void OtherSentenceDispatcher::handleRsd(const InputSentence& s, const Fields& f) {
    bool cursor1 = false, cursor2 = false;
    if (sensorOnPort(kSensorRadarCursor1, s.port) || s.port == kLink5) cursor1 = true;
    else if (sensorOnPort(kSensorRadarCursor2, s.port) || s.port == kLink6) cursor2 = true;
    if (!cursor1 && !cursor2) return;
    // Distances and bearings a radar can show; anything else (NaN, 1e300) is a broken sentence and
    // keeps neither the cursor nor the radar cursor input alive.
    double vrm1 = 0, ebl1 = 0, cursorRange = 0, cursorBearing = 0, rangeScale = 0;
    if (!readNumber(f, 3, vrm1) || !readNumber(f, 4, ebl1) || !readNumber(f, 9, cursorRange) ||
        !readNumber(f, 10, cursorBearing) || !readNumber(f, 11, rangeScale) || !isRadarDistance(vrm1) ||
        !isBearing(ebl1) || !isRadarDistance(cursorRange) || !isBearing(cursorBearing) || !isRadarDistance(rangeScale)) {
        ++refusedSentences;
        return;
    }
    // Reached only when all five numbers have passed. Cursor 1 uses slot 9 and cursor 2 slot 10.
    RestartSensorTimeout(cursor1 ? 9 : 10, 10);
    const char rotation = letter(f, 13);
    OwnShipState& own = m_env.own();
    const bool fromSelected = m_env.settings.radar_cursor2 ? cursor2 : cursor1;
    if (fromSelected) {
        double range = cursorRange, bearing = cursorBearing;
        // A cursor at exactly 0/0 counts as not given, which includes empty fields, and the first
        // range marker and bearing line are used instead.
        if (cursorRange == 0.0 && cursorBearing == 0.0) {
            range = vrm1;
            bearing = ebl1;
        }
        // Kept in hundredths of a mile and cut, not rounded: 2.5 gives 250. The distance limit
        // holds the product to 1000000, well inside an int.
        own.radarCursorRange = static_cast<int>(range * 100.0);
        const bool buttonDown = cursor1 ? m_env.view.arpa1ButtonDown : m_env.view.arpa2ButtonDown;
        // With the button up only the range is zeroed; the bearing and the freshness count are
        // still updated.
        if (!buttonDown) own.radarCursorRange = 0;
        if (m_env.settings.force_rsd_relative_cursor || (!m_env.settings.true_radar && rotation == 'H')) {
            // Turns a bearing relative to the bow into a true one: 350 with heading 20 gives
            // 370.0001 and then 10.0001. One subtraction is enough while the heading is not above
            // 360.
            bearing += own.windHeading + 0.0001;
            if (bearing > 360.0) bearing -= 360.0;
        }
        own.radarCursorBearing = bearing;
        own.radarCursorFresh = 20;
    }
    // Value 4 selects the second radar for the display and any other value the first,
    // independently of the radar_cursor2 choice above.
    const bool displayed = m_env.view.displayModeItem == 4 ? cursor2 : cursor1;
    if (!displayed) return;
    const int scale = static_cast<int>(rangeScale * 100.0);
    // Compared as whole hundredths, so a repeated sentence asks for no redraw. The start value -1
    // makes the first scale count as a change.
    if (scale != radarDisplay.lastRangeScaleX100) {
        radarDisplay.lastRangeScaleX100 = scale;
        ++radarDisplay.redrawRequests;
        if (radarDisplay.radarOverlayOn) radarDisplay.radarSettingChanged = true;
    }
    if (rotation != radarDisplay.lastRotation) {
        ++radarDisplay.redrawRequests;
        if (radarDisplay.radarOverlayOn) radarDisplay.radarSettingChanged = true;
        radarDisplay.lastRotation = rotation;
        // The heading is stored at the moment the rotation changes to 'C'; further 'C' sentences
        // leave it as it is.
        if (rotation == 'C') radarDisplay.courseUpHeading = own.windHeading;
    }
}

void OtherSentenceDispatcher::handleWpl(const InputSentence& s, const Fields& f) {
    if (!sensorOnPort(kSensorRoute, s.port)) return;
    RestartSensorTimeout(kTimeoutRoute, 10);
    // While a route is monitored, received waypoints are ignored, though the input still counts as
    // alive.
    if (route == nullptr || route->RouteMonitored()) return;
    const char ew = letter(f, 4);
    if (ew != 'E' && ew != 'W') return;
    const std::string_view lat = field(f, 1), lon = field(f, 3);
    // substr throws when its start lies beyond the end, so the two latitude and three longitude
    // digits must be there before the split.
    if (lat.size() < 2 || lon.size() < 3) return;
    // "%2ld%f" and "%3ld%f": whole degrees, then the minutes.
    const Fields parts = {lat.substr(0, 2), lat.substr(2), lon.substr(0, 3), lon.substr(3)};
    long latDeg = 0, lonDeg = 0;
    double latMin = 0, lonMin = 0;
    int n = 0;
    if (!readInteger(parts, 0, latDeg) || !readNumber(parts, 1, latMin) || !readInteger(parts, 2, lonDeg) ||
        !readNumber(parts, 3, lonMin) || !readInteger(f, 5, std::numeric_limits<int>::min(),
                                                       std::numeric_limits<int>::max(), n)) {
        ++refusedSentences;
        return;
    }
    // The waypoint name must start with a number from 1 to 499. A name such as "WP1" reads 0 and
    // is dropped without being counted as refused.
    if (n < 1 || n >= 500) return;
    GeoPoint p;
    if (ReceivedWaypointPosition(latDeg, latMin, letter(f, 2), lonDeg, lonMin, ew, p)) route->StoreReceivedWaypoint(n, p);
    else ++refusedSentences;
}

void OtherSentenceDispatcher::handleRte(const InputSentence& s, const Fields& f) {
    if (!sensorOnPort(kSensorRoute, s.port)) return;
    RestartSensorTimeout(kTimeoutRoute, 10);
    if (route == nullptr || route->RouteMonitored()) return;
    std::vector<int> numbers;
    // The waypoint numbers begin at field 5 and at most ten are taken. One unusable number drops
    // the whole list, while an empty field is passed on as 0.
    for (std::size_t i = 5; i < f.size() && numbers.size() < 10; ++i) {
        int n = 0;
        if (!readInteger(f, i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n)) {
            ++refusedSentences;
            return;
        }
        numbers.push_back(n);
    }
    route->ReceivedRoute(numbers);
}

void OtherSentenceDispatcher::handleAlertSentence(const InputSentence& s, std::string_view id, const Fields& f) {
    // port_alarm counts from 1 with 0 for none, hence the + 1 on the sentence port.
    const bool fromAlarmPort = m_env.settings.port_alarm != 0 && m_env.settings.port_alarm == s.port + 1;
    constexpr long kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
    if (id == "ACK") {
        if (!fromAlarmPort || m_env.settings.alarm_com_type != 1) return;
        // -1 stands for an ACK without a number. The field is tested for being empty first because
        // the reader would turn it into 0, which could not be told from alarm number 0.
        int number = -1;
        if (!field(f, 1).empty() && !readInteger(f, 1, kIntMin, kIntMax, number)) {
            ++refusedSentences;
            return;
        }
        // With alarm_receive_ack_silence on, an ACK without a number is no keep-alive but goes to
        // HandleAck as -1.
        if (!m_env.settings.alarm_receive_ack_silence && number == -1) {
            RestartSensorTimeout(kTimeoutAckLink, 59);   // keep-alive
            return;
        }
        if (alertSentences != nullptr) alertSentences->HandleAck(number);
        return;
    }
    if (id == "HBT") {
        if (!fromAlarmPort) return;
        double interval = 0;
        int sequence = 0;
        if (!readNumber(f, 1, interval) || !readInteger(f, 3, kIntMin, kIntMax, sequence)) {
            ++refusedSentences;
            return;
        }
        if (alertSentences != nullptr) alertSentences->HandleHeartbeat(interval, letter(f, 2), sequence);
        return;
    }
    // ALF, ACN, ALC and ARC: the alert manager decides whether this port may talk to it, and only an
    // accepted ALF or ALC restarts the alert-link supervision (slot 23); a stranger that keeps talking
    // must not hide the loss of the real link.
    if (alertSentences == nullptr) return;
    if (id == "ALF" || id == "ACN" || id == "ALC" || id == "ARC") alertSentences->HandleAlertCommand(s.port, s.text);
}

void OtherSentenceDispatcher::handleNrx(const InputSentence& s, const Fields& f) {
    if (!m_env.settings.show_navtex || navtex == nullptr) return;
    NavtexSentence n;
    n.port = s.port;
    constexpr long kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
    // Empty number fields are stored as 0, so a part that leaves out the frequency or date still
    // passes. One bad number drops the part before anything reaches the store.
    if (!readInteger(f, 1, kIntMin, kIntMax, n.total) || !readInteger(f, 2, kIntMin, kIntMax, n.number) ||
        !readInteger(f, 3, kIntMin, kIntMax, n.sequentialId) || !readInteger(f, 5, kIntMin, kIntMax, n.frequency) ||
        !readInteger(f, 7, kIntMin, kIntMax, n.day) || !readInteger(f, 8, kIntMin, kIntMax, n.month) ||
        !readInteger(f, 9, kIntMin, kIntMax, n.year)) {
        ++refusedSentences;
        return;
    }
    // The text fields are copied, since the views end with the sentence. The time is cut to nine
    // characters.
    n.messageCode = std::string(field(f, 4));
    n.time = std::string(field(f, 6).substr(0, 9));
    n.status = letter(f, 12);
    n.text = std::string(field(f, 13));
    // Only the first part of a message with status 'A' sets the port.
    if (n.number == 1 && n.status == 'A') navtexPort = s.port;
    navtex->HandleNavtexSentence(n);
}

void OtherSentenceDispatcher::handleVdr(const Fields& f) {
    // There is no port check here, so a VDR counts from any port, provided the set is marked 'T'
    // and the drift 'N'.
    if (letter(f, 2) != 'T' || letter(f, 6) != 'N') return;
    double set = 0, drift = 0;
    if (!readNumber(f, 1, set) || !readNumber(f, 5, drift) || !isBearing(set) || drift < 0.0 || drift > kMaxCurrentKnots) {
        ++refusedSentences;
        return;
    }
    OwnShipState& own = m_env.own();
    own.currentSet = set;
    own.currentDrift = drift;
    // Restarted last, so refused sentences do not keep an old current alive.
    RestartSensorTimeout(kTimeoutCurrent, 10);
}

void OtherSentenceDispatcher::handleRsa(const Fields& f) {
    if (letter(f, 2) != 'A') return;
    double rudder = 0;
    if (!readNumber(f, 1, rudder) || std::fabs(rudder) > kMaxRudderDegrees) {
        ++refusedSentences;
        return;
    }
    m_env.own().rudderStarboard = rudder;
}

void OtherSentenceDispatcher::handleBrg(const Fields& f) {
    // Whole degrees; a relative bearing may be given either way round (-360..360).
    int bearing = 0;
    if (!readInteger(f, 4, -360, 360, bearing)) {
        ++refusedSentences;
        return;
    }
    OwnShipState& own = m_env.own();
    // Any letter but 'T' makes the bearing relative: -30 with heading 10 gives -20 and then 340.
    own.observedBearing = letter(f, 5) == 'T' ? normalise360(bearing) : normalise360(bearing + own.windHeading);
    own.observedBearingFresh = 10;
}

// Builds the whole chain on the first call. The statics are created from top to bottom and each
// uses those above it, so their order matters.
OtherSentenceDispatcher& otherSentenceDispatcher() {
    static TargetEnvironment& env = [] () -> TargetEnvironment& {
        TargetEnvironment& e = targetEnvironment();
        // A connector set earlier is kept, while the view is linked in either case.
        if (e.connector == nullptr) e.connector = &targetConnector();
        targetConnector().SetView(&e.view);
        return e;
    }();
    static AisTargetStore store(targetTable(), env, radarOwnShipData());
    static AisDecoder decoder(targetTable(), env, store);
    static RadarTargetSentences radar(targetTable(), env, store, radarOwnShipData(), targetConnector());
    static OtherSentenceDispatcher dispatcher(targetTable(), env, decoder, radar, targetConnector());
    return dispatcher;
}

// This call builds the dispatcher if no earlier one did, so the program-wide tables are touched
// here at the latest.
void InstallOtherSentenceHandler() { SetOtherSentenceHandler(&otherSentenceDispatcher()); }

}  // namespace orveld
