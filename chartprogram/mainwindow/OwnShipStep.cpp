/*
 * Carries own ship from sensor time-outs and position slots to the panels, the chart and the
 * hooks. Tick counts down and runs Step once a new position may be taken or the wait has run out.
 * Step chooses the sources, corrects the position, fills the panels and derives the antenna and
 * reference points, and only then re-centres the chart, moves the targets and works out the
 * current. The stages share program-wide records, each reading what earlier ones wrote, so their
 * order matters. Dead reckoning is a third position slot, restarted from the chosen sensor outside
 * dead-reckoning mode.
 */
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/mainwindow/OwnShipStep.h"

#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/common/ChartDisplayValues.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/overlays/RoutePanels.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace orveld {

namespace {

constexpr int kStepTicks = 8;            // a new position is taken at most every 8 ticks
// The countdown stops here while no position exists. The floor lies below kForcedStepAt, so the
// step is due at once when a position appears.
constexpr int kCountdownFloor = -5;
constexpr int kForcedStepAt = -3;        // without new data the step still runs every 11 ticks
constexpr double kLatencyShortS = 0.5;   // sensor latency without the slot's latency flag
constexpr int kDeadReckoningType = 11;
constexpr const char* kNoValue = "---";
constexpr const char* kNoPosition = "---    ";   // three dashes, four blanks

// In this code slots 0 and 1 stand for the two position sensors, 2 and 3 for their course and
// speed, and 4 and 5 for the two heading sources; slot 22 decides whether set and drift are
// computed.
int timeout(int slot) { return sensorTimeouts().value(slot); }

// The format must hold exactly one floating-point conversion. Results are cut at 63 characters.
std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Degrees of a true direction into 0..360 by one step of +-360.
double wrap360Once(double d) {
    // One step is enough for inputs from -360 to 720. Exactly 360 is left as it is, so the result
    // is not strictly below 360.
    if (d < 0) return d + 360.0;
    if (d > 360) return d - 360.0;
    return d;
}

// Engine points hold longitude in x and latitude in y, so longitude comes first here.
GeoPoint toEngine(double lonDeg, double latDeg) { return GeoPoint{deg2nrm(lonDeg), deg2nrm(latDeg)}; }

// The point `distanceNm` from `from` on `bearingDeg` (the geodesy library's direct computation).
GeoPoint advance(GeoPoint from, double bearingDeg, double distanceNm) {
    GeoPoint out = from;
    // On a failed computation the start point is returned, so the caller's object stands still
    // instead of taking an unfinished result.
    if (DirPosComputation(from, &out, deg2rad(bearingDeg), distanceNm) != 0) return from;
    return out;
}

// Links the antenna offset computation to the program state: it hands over ship data and the
// sources in use, and puts the result into own.Offsets, where derivePositions reads it.
// ComputeOffsets installs it for the length of one call.
class AntennaHost final : public AntennaOffsetHost {
public:
    AntennaOffsetInputs antennaOffsetInputs() override {
        AntennaOffsetInputs in;
        in.ship = settingsImage().shipData();
        in.radarOneSelected = !settingsImage().get(SettingsFields::radar_cursor2);
        const OwnShipStepState& own = mainWindowState().own;
        in.primarySource = own.PrimaryPosSource;
        in.secondarySource = own.SecondaryPosSource;
        // Dead reckoning inherits the antenna of the sensor it started from. With no start
        // recorded (DrSlot -1) sensor 0 is taken.
        in.deadReckoningBaseSensor = own.DrSlot == 1 ? 1 : 0;
        return in;
    }
    void storeAntennaOffsets(const AntennaOffsets& offsets) override { mainWindowState().own.Offsets = offsets; }
};

}  // namespace

// Works on its arguments alone: s0 and s1 are the position time-outs, s2 and s3 those of course
// and speed. Mode 1 prefers the second sensor, the default mode the first, and both need a
// time-out above 0. In default mode s0 = 0 and s1 = 5 give position source 1, no secondary (-1)
// and a dead-reckoning start from slot 1. When neither sensor qualifies, the defaults of
// SourceChoice stand.
SourceChoice ChooseSources(int mode, int s0, int s1, int s2, int s3) {
    SourceChoice c;
    switch (mode) {
    case 2:
        // Dead reckoning chosen: a slot counts while its time-out is 0 or more.
        c.cogPrimary = 2;
        // Zero still counts in this mode: s2 = -1 with s3 = 0 gives secondary source 1.
        c.cogSecondary = s2 >= 0 ? 0 : (s3 >= 0 ? 1 : -1);
        c.posPrimary = 2;
        c.posSecondary = s0 >= 0 ? 0 : (s1 >= 0 ? 1 : -1);
        break;
    case 1:
        // The commas keep both assignments in one statement. Split by semicolons without braces,
        // the else would no longer belong to this if.
        if (s3 > 0) c.cogPrimary = 1, c.cogSecondary = s2 > 0 ? 0 : -1;
        else if (s2 > 0) c.cogPrimary = 0, c.cogSecondary = -1;
        if (s1 > 0) c.posPrimary = 1, c.posSecondary = s0 > 0 ? 0 : -1, c.drStartSlot = 1;
        else if (s0 > 0) c.posPrimary = 0, c.posSecondary = -1, c.drStartSlot = 0;
        break;
    default:
        if (s2 > 0) c.cogPrimary = 0, c.cogSecondary = s3 > 0 ? 1 : -1;
        else if (s3 > 0) c.cogPrimary = 1, c.cogSecondary = -1;
        if (s0 > 0) c.posPrimary = 0, c.posSecondary = s1 > 0 ? 1 : -1, c.drStartSlot = 0;
        else if (s1 > 0) c.posPrimary = 1, c.posSecondary = -1, c.drStartSlot = 1;
        break;
    }
    return c;
}

// Folds the values shown on the panel into one number, so that GnssPanel can tell by one
// comparison whether to redraw. For example hdop 1.2, 8 satellites and quality 1 sum to 21; a
// received position shifts that by 2 to 84; a blank status (32) with sensor 1 present shifts by 34
// mod 32 = 2 to 336.
std::uint32_t GnssPanelKeyOf(double hdop, int satellites, int fixQuality, bool positionReceived, char status,
                             bool position1Lost) {
    const auto sum = static_cast<std::uint32_t>(static_cast<std::int32_t>(hdop * 10.0) + satellites + fixQuality);
    const std::uint32_t first = sum << ((positionReceived ? 1 : 0) + 1) % 32;
    // A status byte above 127 turns negative here. Taking the remainder as unsigned below keeps
    // the shift within 0 to 31, outside of which it would be undefined.
    const int shift = static_cast<int>(static_cast<signed char>(status)) + (position1Lost ? 1 : 0) + 2;
    return first << (static_cast<unsigned>(shift) % 32u);
}

// Solves the triangle of water speed, ground speed and current by the law of cosines. Heading 0 at
// 4 kn through the water and course 36.87 at 5 kn over ground give v = 3; k = (9 + 25 - 16) / 30 =
// 0.6, an angle of 53.13, and so a set of 90 degrees.
void ComputeCurrent(double hdt, double cog, double stw, double sog, double& speed, double& set) {
    const double a = deg2rad(std::fabs(hdt - cog));
    const double v2 = stw * stw + sog * sog - 2.0 * stw * sog * std::cos(a);
    // Rounding can push the sum slightly below zero when both vectors are almost equal, and the
    // square root would then not be a number.
    const double v = v2 > 0 ? std::sqrt(v2) : 0.0;
    // The first two tests keep the divisor 2 * v * sog below from being zero. Course equal to
    // heading also ends here, with speed and set both 0.
    if (v == 0 || sog == 0 || std::cos(a) == 1.0) {
        speed = 0;
        set = 0;
        return;
    }
    const double k = (v * v + sog * sog - stw * stw) / (2.0 * v * sog);
    // The sign tells on which side of the heading the ship is carried. Course 5 with heading 355
    // gives -350, which becomes 10, so the current comes out to the right of the course.
    double d = cog - hdt;
    if (d > 180) d -= 360;
    else if (d < -180) d += 360;
    // When k reaches or passes 1 or -1, set keeps the value the caller passed in, which for
    // setAndDrift is the last known set.
    if (k > -1 && k < 1) set = d < 0 ? cog - rad2deg(std::acos(k)) : cog + rad2deg(std::acos(k));
    set = wrap360Once(set);
    speed = v;
}

OwnShipStep::OwnShipStep(OwnShipHooks hooks) : m_hooks(std::move(hooks)) {}

void OwnShipStep::ComputeOffsets() {
    AntennaHost host;
    // The host lives on this stack frame, so it has to be taken out again before returning;
    // otherwise the offset code would be left with a dangling pointer.
    setAntennaOffsetHost(&host);
    ComputeAntennaOffsets();
    setAntennaOffsetHost(nullptr);
}

// --- GNSS panel -------------------------------------------------------------------------------------------------

void OwnShipStep::GnssPanel() {
    const OwnShipState& s = ownShipState();
    OwnShipStepState& own = mainWindowState().own;
    DataPanels& p = dataPanels();
    const bool received = requestFlags().PositionReceived;
    const bool lost1 = timeout(0) < 0;
    const auto key = static_cast<std::int32_t>(
        GnssPanelKeyOf(s.ownHdop, s.ownSatellites, s.ownFixQuality, received, s.ownNavStatus, lost1));
    // An unchanged key skips everything below, so the status bits and Position1Good also change
    // only together with the key.
    if (key == own.GnssPanelKey) return;
    own.GnssPanelKey = key;

    if (received && s.ownFixQuality != 0) {
        if (lost1) {
            p.set(p.txSats, "sens 2");
            // Sets 0x400 for the second sensor and, as the mask keeps only the low eleven bits,
            // clears 0x800 from an earlier missing fix: 0x800 becomes 0x400. The branch for sensor
            // 1 clears both bits.
            own.PositionStatusBits = (own.PositionStatusBits | 0x400u) & 0x7FFu;
            own.Position1Good = false;
        } else {
            p.set(p.txSats, s.ownSatellites > 0 ? std::to_string(s.ownSatellites) + " sats" : std::string("OK"));
            own.PositionStatusBits &= 0x3FFu;
            own.Position1Good = true;
        }
    } else {
        // "error" means that a position came in but its fix quality is 0; "missing" means that
        // none was received.
        p.set(p.txSats, received ? "error" : "missing");
        own.PositionStatusBits |= 0x800u;
    }
    p.setHint(p.txSats, s.ownHdop > 0 ? format("hdop: %.1f", s.ownHdop) : std::string());
    const char* hint = "";
    switch (s.ownNavStatus) {
    case 'C': hint = "Nav.status: Caution"; break;
    case 'S': hint = "Nav.status: Safe"; break;
    case 'U': hint = "Nav.status: Unsafe"; break;
    case 'V': hint = "Nav.status not valid"; break;
    default: break;
    }
    p.setHint(p.txGPS, hint);
    const bool warn = s.ownNavStatus == 'C' || s.ownNavStatus == 'U' || s.ownNavStatus == 'V';
    // Keeps a plain "OK" from standing beside a navigation status that warns. A satellite count
    // stays.
    if (warn && p.txSats.text == "OK") p.set(p.txSats, "");
    p.setWarningColours(p.txGPS, warn);
}

// --- the step ---------------------------------------------------------------------------------------------------

bool OwnShipStep::Tick() {
    RequestFlags& f = requestFlags();
    if (f.OwnShipStepCountdown > kCountdownFloor) --f.OwnShipStepCountdown;
    // A position exists once the own latitude is a latitude, or a position sensor delivered one (the
    // source selection of the step then writes it).
    const bool havePosition = ownShipState().ownLatitude < 90.0 || f.PositionReceived;
    // Step sets the countdown to 8, so new data waits until it reaches 0, while without data the
    // step follows at -3. When nothing is due the method returns with NewPositionData still set,
    // so a waiting position is not lost.
    const bool due = (f.NewPositionData && f.OwnShipStepCountdown <= 0) || f.OwnShipStepCountdown <= kForcedStepAt;
    if (!havePosition || !due) return false;
    Step();
    return true;
}

void OwnShipStep::choose() {
    MainWindowState& w = mainWindowState();
    OwnShipStepState& own = w.own;
    // The replay writes own ship's values itself, so nothing is copied from the sensor slots here;
    // only the source numbers are set.
    if (w.ReplayActive) {
        own.PrimaryPosSource = 0;
        own.SecondaryPosSource = -1;
        return;
    }
    const SourceChoice c = ChooseSources(w.PosSourceMode, timeout(0), timeout(1), timeout(2), timeout(3));
    // Has to come before StartDeadReckoning, which falls back on the course and speed in use when
    // heading or water speed is not fresh.
    SelectCogSogSources(c.cogPrimary, c.cogSecondary);
    // Restarting from the chosen sensor at each step keeps the dead-reckoning slot at the latest
    // position, ready to take over when the sensors fall silent.
    if (c.drStartSlot >= 0) StartDeadReckoning(ownShipState().positionSlot[std::size_t(c.drStartSlot)].position, c.drStartSlot);
    SelectPositionSources(c.posPrimary, c.posSecondary);
}

void OwnShipStep::Step() {
    MainWindowState& w = mainWindowState();
    OwnShipStepState& own = w.own;
    OwnShipState& s = ownShipState();
    RequestFlags& f = requestFlags();
    DataPanels& p = dataPanels();

    // 1.
    f.OwnShipStepCountdown = kStepTicks;
    own.TargetBlinkPhase = !own.TargetBlinkPhase;
    f.NewPositionData = false;
    // 2, 3.
    choose();
    // The offsets depend on which antennas are in use, so they are renewed only when a source
    // changes, and before derivePositions applies them.
    if (own.LastPosSources[0] != own.PrimaryPosSource || own.LastPosSources[1] != own.SecondaryPosSource) {
        ComputeOffsets();
        own.LastPosSources = {own.PrimaryPosSource, own.SecondaryPosSource};
    }
    // 4. The first step makes the supervision's minute work run on its next tick.
    if (!w.PositionValid) w.supervision.LastClockMinute = -1;
    w.PositionValid = true;
    w.AutoBtnEnabled = true;
    p.setEnabled(p.AutoBtn, true);
    // 5.
    const bool pos = timeout(0) >= 0 || timeout(1) >= 0;
    const bool cog = timeout(2) >= 0 || timeout(3) >= 0;
    const bool hdt = s.headingFresh > 0;
    p.setEnabled(p.txLat, pos);
    p.setEnabled(p.txLon, pos);
    for (PanelControl* c : {&p.txCOG, &p.txCOGX, &p.txSOG, &p.txSOGX}) p.setEnabled(*c, cog);
    for (PanelControl* c : {&p.txHDT, &p.txHDTX}) p.setEnabled(*c, hdt);
    // 6. The position offsets while their panel shows. The sources were chosen afresh above, so the offset
    // is added once to the sensor position; in replay nothing is chosen afresh and the replayed position
    // runs on from the last step's, so adding it there would push the ship further on every step.
    {
        const PositionOffsets& o = positionOffsets();
        LimitedArea& replayArea = userDataState().area;
        replayArea.offsetPanelShown = p.OffsetPanel.visible;
        replayArea.offsetLatitudeDeg = o.PosOffsetLat;
        replayArea.offsetLongitudeDeg = o.PosOffsetLon;
        if (p.OffsetPanel.visible && !w.ReplayActive) {
            s.ownLatitude += o.PosOffsetLat;
            s.ownLongitude += o.PosOffsetLon;
        }
    }
    // 7 to 10, 13.
    if (s.courseInUse < 0 || s.courseInUse > 360) s.courseInUse = 0;
    fillPanels();
    // 11, 12, 14.
    derivePositions();
    // 15. Head up re-centres on every step.
    const bool headUp = w.DispModeIndex == 2 || (w.DispModeIndex > 2 && w.ChartOrientationLetter == 'H');
    // FollowOwnShip redraws through its own update bracket, so a plain refresh is needed only when
    // it moved nothing. Head up forces the move, but not against a released auto button.
    if (!FollowOwnShip(headUp) && m_hooks.RefreshDisplay) m_hooks.RefreshDisplay(true);
    // 16. The danger search's input.
    unsigned lookAhead = static_cast<unsigned>(w.LookAheadSeconds);
    if (lookAhead > 60u) lookAhead = 60u;
    double turn = 0;
    double course = s.courseInUse;
    if (w.CurvedVectorActive) {
        // A rate of 30 over 60 s gives 30 * 60 / 120 = 15 degrees; a rate of 100 would give 50 and
        // is cut to 45. The curved vector starts from OwnCourse, which is the heading while that
        // is fresh.
        turn = std::clamp(s.rateOfTurn * lookAhead / 120.0, -45.0, 45.0);
        course = own.OwnCourse;
    }
    if (m_hooks.SetOwnShip) m_hooks.SetOwnShip(own.OwnShipPos, course, s.speedInUse, w.AutoBtnDown, turn);
    // 17.
    if (m_hooks.WeatherGraphFollowsOwnShip && m_hooks.ShowWeatherGraphAt && m_hooks.WeatherGraphFollowsOwnShip())
        m_hooks.ShowWeatherGraphAt(own.OwnShipPos);
    // 18. The danger highlight: alongside below 0.9 kn, under way above 1.1 kn.
    if (s.speedInUse < 0.9 && own.DangerObjectsShown) {
        own.DangerObjectsShown = false;
        if (m_hooks.ShowDangerObjects) m_hooks.ShowDangerObjects(0, 1);
    } else if (s.speedInUse > 1.1 && !own.DangerObjectsShown) {
        own.DangerObjectsShown = true;
        if (m_hooks.ShowDangerObjects) m_hooks.ShowDangerObjects(1, 1);
    }
    // 19.
    if (m_hooks.SetRadarAntenna) m_hooks.SetRadarAntenna(own.Radar1Pos);
    // 20. In replay the replay's own tick runs own ship on between recorded minutes (ReplayTick, "Use DR"):
    // the step adds nothing, and the targets stand where the replay put them.
    const double factor = w.ReplayActive ? 0.0 : 1.0;
    // 21.
    extrapolateTargets(factor);
    // 22. The source records move one second on.
    if (!w.ReplayActive) {
        for (int k = 0; k < 3; ++k) {
            PositionSourceSlot& slot = s.positionSlot[std::size_t(k)];
            // At 12 kn each step adds 12 / 3600 = 0.0033 nautical miles. A slot without a new fix
            // therefore moves on instead of standing still until the next step reads it.
            slot.position = advance(slot.position, s.courseInUse, s.speedInUse / 3600.0);
            // Only a sensor slot in use renews the position text; dead reckoning in slot 2 leaves
            // it unchanged.
            if (k < 2 && k == own.PrimaryPosSource) {
                char text[kNmeaLatLonTextSize];
                s.positionText = FormatNmeaLatLon(slot.position.x, slot.position.y, text);
            }
        }
    }
    // 23.
    ageLinesOfPosition();
    // 24.
    if (w.MiniPanelHeight > 10 && m_hooks.DrawOverviewFrame) m_hooks.DrawOverviewFrame();
    if (w.SystemReady && m_hooks.WakeComOutThread) m_hooks.WakeComOutThread();
    if (w.RouteActivated && m_hooks.MonitorRoute) m_hooks.MonitorRoute();
    // 25.
    p.setEnabled(p.EventMarkBtn, s.speedInUse >= 0.2);
    // 26, 27.
    setAndDrift();
}

void OwnShipStep::fillPanels() {
    const MainWindowState& w = mainWindowState();
    OwnShipStepState& own = mainWindowState().own;
    const OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();

    // Zero-padded to five characters, so 7.5 shows as 007.5. The escape is the single-byte degree
    // sign.
    const std::string cogText = format("%05.1f \xB0", s.courseInUse);
    const std::string sogText = format("%.1f", s.speedInUse);
    p.set(p.txCOG, cogText);
    p.set(p.txCOGX, cogText);
    p.set(p.txSOG, sogText);
    p.set(p.txSOGX, sogText);

    // The letter 'D' is the only one whose text depends on the quantity: it names the heading for
    // course and the water speed for speed.
    const auto reference = [](char letter, const char* waterText) -> const char* {
        switch (letter) {
        case 'B': return "(btm)";
        case 'D': return waterText;
        case 'M': return "(man)";
        case 'R': return "(rdr)";
        case 'W': return "(wtr)";
        case 'X': return "(D.R.)";
        default: return "---";
        }
    };
    // Shows "2" while the first course source has run out and the second is still there. It takes
    // the place of the reference text when the letter is 'P'.
    const char* secondCog = (timeout(2) == -1 && timeout(3) >= 0) ? "2" : "";
    if (own.CourseSourceLetter == 'P') {
        p.set(p.txCOGref, secondCog);
        p.set(p.txCOGrefX, secondCog);
    } else {
        p.set(p.txCOGref, reference(own.CourseSourceLetter, "(HDT)"));
        p.set(p.txCOGrefX, reference(own.CourseSourceLetter, "(HDT)"));
    }
    if (own.SpeedSourceLetter == 'P') {
        p.set(p.txSOGref, secondCog);
        p.set(p.txSOGrefX, "");
    } else {
        p.set(p.txSOGref, reference(own.SpeedSourceLetter, "(STW)"));
        p.set(p.txSOGrefX, reference(own.SpeedSourceLetter, "(STW)"));
    }

    // 9. The fix source.
    const int type = s.ownTalkerIndex;
    // The dashes stay for an index or quality without a case, for example index 1 with quality 0
    // or 6.
    std::string gps = "---";
    switch (type) {
    case 0: gps = "none"; break;
    case 1:
        switch (s.ownFixQuality) {
        case 1: gps = "GPS"; break;
        case 2: gps = "DGPS"; break;
        case 3: gps = "PPS"; break;
        case 4: gps = "RTK"; break;
        case 5: gps = "FRTK"; break;
        case 9: gps = "AIS"; break;
        default: break;
        }
        break;
    case 2: gps = "Loran C:"; break;
    case 3: gps = "Ecs:"; break;
    case 4: gps = "Ecdis:"; break;
    case 5: gps = "Glonass:"; break;
    case 6: gps = "GNSS:"; break;
    case 7: gps = "I. Nav:"; break;
    case 8: gps = "I. Inst:"; break;
    case 9: gps = "Pos:"; break;
    case 10: gps = "AIS"; break;
    case kDeadReckoningType:
        gps = "D.R.";
        p.set(p.txSats, "");
        break;
    default: break;
    }
    p.set(p.txGPS, gps);

    // 10.
    const bool second = timeout(4) == -1 && timeout(5) >= 0;
    p.setVisible(p.txHDG2, second);
    p.setVisible(p.txHDG2X, second);
    // Freshness says nothing in replay, so there a heading other than 0 is enough for it to be
    // shown.
    const bool heading = s.headingFresh > 0 || (w.ReplayActive && s.heading != 0);
    const std::string hdt = heading ? format("%05.1f \xB0", s.heading) : std::string(kNoPosition);
    p.set(p.txHDT, hdt);
    p.set(p.txHDTX, hdt);
    const std::string stw = s.waterSpeedFresh > 0 ? format("%.1f", s.waterSpeed) : std::string(kNoValue);
    p.set(p.txSTW, stw);
    p.set(p.txSTWX, stw);

    // 13. Position texts in 1/600000 degree.
    char text[kLatLonTextSize + 1];
    // With no source SelectPositionSources sets both the index and the coordinates to 0. Testing
    // the index keeps that from being shown as a real position at 0, 0.
    if (type == 0) {
        p.set(p.txLat, kNoPosition);
    } else {
        p.set(p.txLat, FormatLatLon(degreesToRecordUnits(s.ownLatitude), text, false));
    }
    // The text is moved only when the sign changes. A longitude of exactly 0 matches neither
    // branch and keeps the present offset.
    if (s.ownLongitude < 0 && !own.LonTextShifted) {
        p.setOffset(p.txLon, 7);
        own.LonTextShifted = true;
    } else if (s.ownLongitude > 0 && own.LonTextShifted) {
        p.setOffset(p.txLon, 0);
        own.LonTextShifted = false;
    }
    if (type == 0) {
        p.set(p.txLon, kNoPosition);
    } else {
        p.set(p.txLon, FormatLatLon(degreesToRecordUnits(s.ownLongitude), text, true));
    }
}

void OwnShipStep::derivePositions() {
    OwnShipStepState& own = mainWindowState().own;
    const OwnShipState& s = ownShipState();
    // 11. Antenna positions advanced for the sensor latency.
    const GeoPoint primary = toEngine(s.ownLongitude, s.ownLatitude);
    GeoPoint secondary = toEngine(own.SecondLon, own.SecondLat);
    // While the first sensor is marked bad by GnssPanel, both positions are made the same, so the
    // second one shows no separate ship.
    if (!own.Position1Good) secondary = primary;
    // At 20 kn half a second is 20 * 0.5 / 3600 = 0.0028 nautical miles, about 5 m. At 1 kn or
    // less the fix is used as it came.
    if (s.speedInUse > 1.0) {
        const double t = kLatencyShortS;   // the sensor input sets no 1.5 s latency flag
        own.ShipRefPos = advance(primary, own.OwnCourse, s.speedInUse * t / 3600.0);
        own.SecondShipRefPos = advance(secondary, own.OwnCourse, s.speedInUse * t / 3600.0);
    } else {
        own.ShipRefPos = primary;
        own.SecondShipRefPos = secondary;
    }
    // 12. The ship's reference point from the antenna offsets.
    const AntennaOffsets& o = own.Offsets;
    // Steps from the antenna to the ship's reference point. The angle is subtracted from the
    // course here but added in the part lambda below, so the two helpers are not interchangeable.
    const auto fromAntenna = [&](GeoPoint ref, int slot) {
        const PolarOffset& a = o.sourceAntenna[slot];
        GeoPoint out = ref;
        if (DirPosComputation(ref, &out, deg2rad(own.OwnCourse) - a.angleRad, a.distanceNm) != 0) return ref;
        return out;
    };
    // Latitude 0 is what SelectPositionSources leaves when there is no source. The last OwnShipPos
    // is then kept and also becomes the antenna position, so the points derived below stay near
    // the ship.
    if (s.ownLatitude != 0) {
        if (own.PrimaryPosSource >= 0 && own.PrimaryPosSource <= 2) own.OwnShipPos = fromAntenna(own.ShipRefPos, own.PrimaryPosSource);
        if (own.SecondaryPosSource >= 0 && own.SecondaryPosSource <= 2)
            own.SecondShipPos = fromAntenna(own.SecondShipRefPos, own.SecondaryPosSource);
    } else {
        own.ShipRefPos = own.OwnShipPos;
    }
    // 14. Screen points and the other antennas.
    if (m_hooks.GeoToScreenPoint) {
        (void)m_hooks.GeoToScreenPoint(own.OwnShipPos, &own.OwnShipScreenPoint);
        (void)m_hooks.GeoToScreenPoint(own.SecondShipPos, &own.SecondShipScreen);
    }
    const auto part = [&](const PolarOffset& a) {
        GeoPoint out = own.ShipRefPos;
        if (DirPosComputation(own.ShipRefPos, &out, deg2rad(own.OwnCourse) + a.angleRad, a.distanceNm) != 0)
            return own.ShipRefPos;
        return out;
    };
    own.TransducerPos = part(o.transducer);
    own.Radar1Pos = part(o.selectedRadar);
    own.Radar2Pos = part(o.otherRadar);
}

void OwnShipStep::extrapolateTargets(double factor) {
    const bool replay = mainWindowState().ReplayActive;
    TargetTable& table = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = table[i];
        if (t.id == -1) continue;
        if (t.speed < kNotAvailable && t.course < kNotAvailable) {
            if (replay) {
                // Replay moves the target on from where it stands, so a factor of 0 leaves it
                // alone. The live branch below starts from the last fix each time, which keeps
                // repeated steps from adding up: 18 kn at age 10 is 0.05 nautical miles from
                // prev_pos.
                if (factor != 0) t.pos = advance(t.pos, t.course, t.speed * factor / 3600.0);
            } else if (t.age <= 12) {
                // From the last fix: a target silent for longer keeps its last extrapolated position.
                t.pos = advance(t.prev_pos, t.course, t.speed * t.age / 3600.0);
            }
        }
        if (m_hooks.GeoToScreenPoint) {
            // Converted into a copy first, so a failed conversion leaves the target's last screen
            // position in place.
            PixelPoint pt{t.screen_pos.x, t.screen_pos.y};
            if (m_hooks.GeoToScreenPoint(t.pos, &pt)) t.screen_pos = ScreenPoint{pt.x, pt.y};
        }
    }
}

void OwnShipStep::ageLinesOfPosition() {
    const OwnShipState& s = ownShipState();
    (void)AgeLopSlots(s.courseInUse, s.speedInUse);
}

void OwnShipStep::setAndDrift() {
    OwnShipStepState& own = mainWindowState().own;
    OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();
    // While time-out 22 is running, the set and drift already in the state are shown and not
    // computed over.
    if (timeout(22) <= 0) {
        double v = 0;
        double set = s.currentSet;
        ComputeCurrent(s.heading, s.courseInUse, s.waterSpeed, s.speedInUse, v, set);
        s.currentSet = set;
        // The oldest value is turned round to the back and overwritten by the new one, so the
        // history keeps its length. Only the speed is averaged; the set is the latest result.
        std::rotate(own.DriftHistory.begin(), own.DriftHistory.begin() + 1, own.DriftHistory.end());
        own.DriftHistory.back() = v;
        s.currentDrift = std::accumulate(own.DriftHistory.begin(), own.DriftHistory.end(), 0.0) / own.DriftHistory.size();
    }
    // The compass is assigned directly rather than through a setter, so touch() is called here,
    // and only when one of its three values differs.
    if (p.sDrift.centre != s.currentDrift || p.sDrift.pointer1 != s.heading || p.sDrift.pointer2 != s.currentSet) {
        p.sDrift = DriftCompass{s.currentDrift, s.heading, s.currentSet};
        p.touch();
    }
    p.set(p.txDriftSpd, format("%.1f", s.currentDrift));
    p.set(p.txDriftDir, format("%03.0f\xB0", s.currentSet));
}

// --- depth ------------------------------------------------------------------------------------------------------

void OwnShipStep::DepthPanel() {
    OwnShipStepState& own = mainWindowState().own;
    const OwnShipState& s = ownShipState();
    const auto depth = static_cast<float>(s.depthBelowSurface);
    if (depth == own.LastShownDepth) return;
    own.LastShownDepth = depth;
    DataPanels& p = dataPanels();
    if (s.depthFresh == 0) p.set(p.txDpt, kNoValue);
    else p.set(p.txDpt, format(depth < 100.0f ? "%.1f" : "%.0f", depth));
}

// --- following and sources ------------------------------------------------------------------------------------------

bool OwnShipStep::OwnShipPastLookAheadLine(double) {
    // Uses FollowMargin, which FollowOwnShip has to work out before it calls this.
    const OwnShipStepState& own = mainWindowState().own;
    if (!m_hooks.PointPastLookAheadLine) return false;
    return m_hooks.PointPastLookAheadLine(own.OwnShipScreenPoint, ownShipState().courseInUse, own.FollowMargin);
}

bool OwnShipStep::FollowOwnShip(bool force) {
    MainWindowState& w = mainWindowState();
    OwnShipStepState& own = w.own;
    const OwnShipState& s = ownShipState();
    // Recentring is set further down and not cleared in this method, so no second move starts
    // until the flag has been reset.
    if (chartDisplayValues().ScaleIndex == 19 || own.Recentring || !w.AutoBtnDown) return false;
    const double sog = s.speedInUse;
    bool lookAhead = force;
    // Between 0.8 and 1.2 kn the look-ahead follows the force argument. At 0.8 kn or less, or from
    // scale index 13 up, it is off even when forced.
    if (sog >= 1.2 && chartDisplayValues().ScaleIndex < 13) lookAhead = true;
    if (sog <= 0.8 || chartDisplayValues().ScaleIndex >= 13) lookAhead = false;

    const double width = w.ChartWidth;
    const double height = w.ChartHeight;
    const int cx = w.ChartWidth / 2;
    const int cy = w.ChartHeight / 2;
    const PixelPoint ship = own.OwnShipScreenPoint;
    bool move = force;
    PixelPoint centre = ship;
    if (lookAhead) {
        // With BoatSens 5, BoatOff 4 and a chart 1000 pixels high the margin is 5 * 1000 * 4 *
        // 0.004 = 80 pixels. It is kept at 1 or more.
        own.FollowMargin = std::max(1, static_cast<int>(w.BoatSens * height * w.BoatOff * 0.004));
        move = move || std::abs(ship.x - cx) > 0.45 * width || std::abs(ship.y - cy) > 0.45 * height ||
               OwnShipPastLookAheadLine(w.ChartRotation);
        // The same settings place the centre (4 + 1) * 1000 * 0.04 = 200 pixels ahead of the ship,
        // which leaves more chart in front of it than behind.
        const double dy = (w.BoatOff + 1) * height * 0.04;
        if (force) {
            centre = PixelPoint{ship.x, static_cast<std::int32_t>(ship.y - dy)};
        } else {
            // The course is taken relative to the chart's rotation. Screen y grows downward, hence
            // the minus: course 90 on an unrotated chart puts the new centre to the right of the
            // ship.
            const double a = deg2rad(s.courseInUse - w.ChartRotation);
            const double dx = w.DispModeIndex == 0 ? (w.BoatOff + 1) * width * 0.04 : dy;
            centre = PixelPoint{static_cast<std::int32_t>(ship.x + std::sin(a) * dx),
                                static_cast<std::int32_t>(ship.y - std::cos(a) * dy)};
        }
    } else {
        // A higher BoatSens narrows the free zone around the centre: 10 allows 2 percent of the
        // chart's width and height, 1 allows 20 percent.
        const double factor = 0.02 * (11 - w.BoatSens);
        move = move || std::abs(ship.x - cx) > width * factor || std::abs(ship.y - cy) > height * factor;
    }
    if (!move) return false;

    own.Recentring = true;
    if (m_hooks.BeginUpdate) m_hooks.BeginUpdate();
    // Applies the rotation worked out earlier. The value computed below is handed over at the next
    // move.
    if (m_hooks.SetRotation) m_hooks.SetRotation(own.PendingRotation);
    if (m_hooks.CenterOnScreenPoint && m_hooks.CenterOnScreenPoint(centre)) own.RecentreCountdown = 0;
    if (w.DispModeIndex == 2 || w.HeadingUpOption) {
        own.PendingRotation = own.OwnCourse;
        if (w.HeadingUpOption) {
            if (w.ChartOrientationLetter == 'N') own.PendingRotation = 0;
            else if (w.ChartOrientationLetter == 'C') own.PendingRotation = own.CourseUpReference;
        }
    }
    if (m_hooks.EndUpdate) m_hooks.EndUpdate();
    return true;
}

void OwnShipStep::SelectPositionSources(int primary, int secondary) {
    MainWindowState& w = mainWindowState();
    OwnShipState& s = ownShipState();
    w.own.PrimaryPosSource = primary;
    w.own.SecondaryPosSource = secondary;
    if (primary >= 0 && primary <= 2) {
        const PositionSourceSlot& slot = s.positionSlot[std::size_t(primary)];
        s.ownLatitude = nrm2deg(slot.position.y);
        s.ownLongitude = nrm2deg(slot.position.x);
        s.ownTalkerIndex = slot.talkerIndex;
        s.ownFixQuality = slot.fixQuality;
        s.ownSatellites = slot.satellites;
        s.ownHdop = slot.hdop;
        s.ownNavStatus = slot.navStatus;
    } else {
        // Zeros stand for "no position": derivePositions tests the latitude and fillPanels the
        // index.
        s.ownLatitude = s.ownLongitude = 0;
        s.ownTalkerIndex = 0;
        s.ownFixQuality = 0;
        s.ownNavStatus = ' ';
    }
    if (secondary >= 0 && secondary <= 2) {
        const PositionSourceSlot& slot = s.positionSlot[std::size_t(secondary)];
        w.own.SecondLat = nrm2deg(slot.position.y);
        w.own.SecondLon = nrm2deg(slot.position.x);
    } else {
        w.own.SecondLat = w.own.SecondLon = 0;
    }
}

void OwnShipStep::SelectCogSogSources(int primary, int secondary) {
    OwnShipStepState& own = mainWindowState().own;
    OwnShipState& s = ownShipState();
    const auto fixCourse = [](double c) { return (c < 0 || c > 360) ? 0.0 : c; };
    // Without a primary source the last course, speed and letters stay in use, whereas a missing
    // secondary is set to 0 below.
    if (primary >= 0 && primary <= 2) {
        const PositionSourceSlot& slot = s.positionSlot[std::size_t(primary)];
        s.courseInUse = fixCourse(slot.cog);
        s.speedInUse = slot.sog;
        own.CourseSourceLetter = slot.cogReference;
        own.SpeedSourceLetter = slot.sogReference;
    }
    if (secondary >= 0 && secondary <= 2) {
        const PositionSourceSlot& slot = s.positionSlot[std::size_t(secondary)];
        own.SecondCog = fixCourse(slot.cog);
        own.SecondSog = slot.sog;
    } else {
        own.SecondCog = own.SecondSog = 0;
    }
    // Comes last because it falls back on the course just selected when the heading is not fresh.
    own.OwnCourse = s.headingFresh > 0 ? s.heading : s.courseInUse;
}

void OwnShipStep::ClearPositionSourceSlots() {
    OwnShipState& s = ownShipState();
    for (PositionSourceSlot& slot : s.positionSlot) slot = PositionSourceSlot{};
    mainWindowState().own.DrSlot = -1;
}

void OwnShipStep::StartDeadReckoning(GeoPoint position, int slot) {
    OwnShipStepState& own = mainWindowState().own;
    OwnShipState& s = ownShipState();
    PositionSourceSlot& dr = s.positionSlot[2];
    // Step moves this slot and the sensor slots by the same distance. Equal positions therefore
    // mean that the same sensor slot has received no different position since the last start.
    own.DrStartUnchanged = dr.position == position;
    dr.positionUnchanged = own.DrStartUnchanged;
    dr.position = position;
    dr.lastFix = position;
    // 'D' marks a value from the heading or water speed sensor, 'X' one taken over from the course
    // or speed in use. When slot 2 becomes the primary source, the letters reach the panels as
    // "(HDT)" or "(STW)" and "(D.R.)".
    if (s.headingFresh > 0) {
        own.DrCourse = s.heading;
        own.DrCourseLetter = 'D';
    } else {
        own.DrCourse = s.courseInUse;
        own.DrCourseLetter = 'X';
    }
    if (s.waterSpeedFresh > 0) {
        own.DrSpeed = s.waterSpeed;
        own.DrSpeedLetter = 'D';
    } else {
        own.DrSpeed = s.speedInUse;
        own.DrSpeedLetter = 'X';
    }
    // The dead-reckoning slot carries the course and speed it runs on.
    dr.cog = own.DrCourse;
    dr.sog = own.DrSpeed;
    dr.cogReference = own.DrCourseLetter;
    dr.sogReference = own.DrSpeedLetter;
    own.DrSlot = slot;
}

void OwnShipStep::ShowDeadReckoningPanel() {
    MainWindowState& w = mainWindowState();
    OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();
    s.ownFixQuality = 0;
    s.ownTalkerIndex = kDeadReckoningType;
    // Also written to the slot, because the next SelectPositionSources copies the slot's index
    // over the one set above, and the "D.R." text would be lost.
    s.positionSlot[2].talkerIndex = kDeadReckoningType;
    s.positionSlot[2].navStatus = ' ';
    p.setWarningColours(p.pnDR, true);
    if (s.headingFresh > 0) {
        p.set(p.txDRcrs, "HDT");
        p.set(p.edDRcrs, "+0.0");
    } else {
        p.set(p.txDRcrs, "COG");
    }
    if (s.waterSpeedFresh > 0) {
        p.set(p.txDRspd, "STW");
        p.set(p.edDRspd, "+0.0");
    } else {
        p.set(p.txDRspd, "SOG");
    }
    p.setVisible(p.pnDR, true);
    if (m_hooks.LayoutPanels) m_hooks.LayoutPanels();
    w.PositionValid = true;
    const int tcApType = settingsImage().get(SettingsFields::tc_ap_type);
    if (w.IntegratedNavigation && tcApType < 2 && timeout(0) < 1 && timeout(1) < 1) w.supervision.RouteChangeCountdown = 3;
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::OwnShipHooks)
