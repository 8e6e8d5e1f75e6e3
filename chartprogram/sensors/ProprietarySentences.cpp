/*
 * Turns proprietary autopilot, log, depth, wind, bearing, object and plotting sentences into
 * program state and display updates. ProprietaryCodeOf picks a code from the address and the
 * port's role; HandleProprietarySentence then passes a sentence with that code to one handler,
 * which scans the token text and stores what passes its checks. Handlers also depend on each other
 * through g_state: the mode left by a status sentence decides how the next steering sentence is
 * read, and a stored plot orientation turns later offsets into bearings. The linked windows and
 * stores may be null, so they are tested before use. The result is 0 except for a $PRTNS target,
 * which returns the target store's own result.
 */
#include "chartprogram/sensors/ProprietarySentences.h"

#include "chartprogram/common/SensorInterfaces.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/OwnShipStateHandlers.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/detail/FieldScan.h"
#include "chartprogram/startup/SettingsImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace orveld {

namespace {

// Carries values from one sentence to the next, above all autopilotMode and the plot reference.
// Outside code reaches the same object through proprietaryState().
ProprietaryState g_state;

constexpr double kPi = 3.14159265358979323846;
// Timer slots passed to RestartSensorTimeout. A handler restarts its slot as data arrives, and
// some do so before checking the values, so a running timer does not prove that the last numbers
// were accepted.
constexpr int kAutopilotTimeout = 16, kPrtnsTimeout = 17, kDnTimeout = 19, kSpeedLogTimeout = 6,
              kDepthTimeout = 12, kWindTimeout = 13;

bool finite(double v) { return std::isfinite(v); }
// A bearing or course as received (0..360), and one that may be given either way round (-360..360).
bool isBearing(double v) { return v >= 0.0 && v <= 360.0; }
bool isSignedBearing(double v) { return v >= -360.0 && v <= 360.0; }
// Largest rudder angle taken (degrees either side).
constexpr double kMaxRudderDegrees = 180.0;

// A sentence whose number is not finite or cannot be what its field means is dropped and counted.
int refuseNumbers() {
    // Returns 0 so that a handler can count the refusal and leave in one statement, with nothing
    // reported to the caller.
    ++g_state.numbersRefused;
    return 0;
}

SensorAutopilotUi* ap() { return sensorLinks().autopilot; }

void clearAlert(int source, int id) {
    if (auto* a = sensorLinks().alerts) a->ClearAlert(source, id);
}
void raiseAlert(int source, int id, std::string_view text) {
    if (auto* a = sensorLinks().alerts) a->RaiseAlert(source, id, text);
}

// Wraps a sum or a signed angle into the compass circle. fmod keeps the sign of its input, so -10
// stays -10 and needs the added 360 to become 350; 370 becomes 10. NaN and infinity give 0.
double into360(double v) {
    if (!finite(v)) return 0.0;
    v = std::fmod(v, 360.0);
    if (v < 0.0) v += 360.0;
    return v;
}

// Stores the text even without a panel, because later calls show g_state.apModeText again with
// another colour code.
void showMode(std::string_view text, int colours) {
    g_state.apModeText = std::string(text);
    if (auto* a = ap()) a->ShowApMode(text, colours);
}

// ---- "$PESSD" (autopilot kind 1) -----------------------------------------------------------------
int handlePessd(const ParsedSentence& p) {
    // Each %1s needs room for one letter and a terminator, while %1c writes a bare char.
    // Everything starts at zero, so a field the scan does not reach compares unequal to every
    // letter tested below.
    char l1[2] = {}, l2[2] = {};
    char l3 = 0, l4 = 0, l5 = 0;
    unsigned long h1 = 0, h2 = 0, h3 = 0;
    {
        detail::ScanFields(p.token, "%*6s%*f%*s%*f%*s%*f%*s%*f%*s%1s    %1s    %1c    %1c    %1c    %lx       %lx       %lx",
                    l1, l2, &l3, &l4, &l5, &h1, &h2, &h3);
    }
    // Joins the five status letters for display and for the whole-word tests below. A missing
    // letter is a zero and ends the word early, so a partial status cannot equal "ALGIC" or
    // "ALRIC".
    const char word[6] = {l1[0], l2[0], l3, l4, l5, 0};
    RestartSensorTimeout(kAutopilotTimeout, 20);
    SensorAutopilotUi* ui = ap();
    const bool trackRequest = ui && ui->TrackRequestCountdown() > 0;
    const bool headingRequest = ui && ui->HeadingRequestCountdown() > 0;
    char& mode = g_state.autopilotMode;
    // The first letter is tested first, so hand steering wins over whatever the second letter
    // says. If none of the three branches fits, the previous mode and text stay.
    if (l1[0] == 'H') {
        mode = 'H';
        showMode("HAND", 0);
    } else if (l2[0] == 'L') {
        // While a track request is still counting down, the pending request is shown instead of
        // the reported submode, and the mode is held at 'C' until an 'R' report arrives.
        if (trackRequest) {
            showMode("'GO TO TRACK'", 0);
            mode = 'C';
        } else if (l3 == 'G' || l3 == 'R' || l3 == 'A') {
            showMode(l3 == 'G' ? "HEADING" : (l3 == 'R' ? "RADIUS" : "RATE"), 0);
            mode = 'C';
        } else {
            showMode(word, 0);
            mode = 'V';
        }
    } else if (l2[0] == 'R') {
        // The autopilot now reports 'R', so a longer wait is cut to 10; a countdown already at 10
        // or less is not extended.
        if (ui && ui->TrackRequestCountdown() > 10) ui->SetTrackRequestCountdown(10);
        if (l5 == 'C') {
            showMode("Mode change", 0);
            mode = 'C';
        } else {
            showMode(ui && ui->RouteTurning() ? "TRACK TURN" : "TRACK HEADING", 0);
            mode = 'T';
        }
    }
    // Stricter than the mode above: 'R' with any fifth letter but 'C' sets mode 'T', yet the
    // indicator lights only when the fifth letter is 'T'.
    const bool track = l2[0] == 'R' && l5 == 'T';
    g_state.trackIndicator = track ? 1 : 0;
    if (ui) {
        // The branches showed their text with colour 0; this repeats it with the final track
        // colour, and also refreshes the old text when no branch ran.
        ui->ShowApMode(g_state.apModeText, track ? 1 : 0);
        // Track can be requested only from two exact status words, with a route activated for
        // track control, no track control running and no request already pending.
        const bool trackEnabled = (std::strcmp(word, "ALGIC") == 0 || std::strcmp(word, "ALRIC") == 0) &&
                                  ui->RouteActivatedForTrackControl() && ui->RouteState() == 1 &&
                                  ui->TrackControlState() == 0 && !trackRequest;
        const bool headingEnabled = l1[0] == 'A' && l2[0] == 'R' && l5 == 'T' && !headingRequest;
        ui->SetApButtons(trackEnabled, headingEnabled);
    }
    return 0;
}

// ---- "$PANZS" (autopilot kinds 0 and 2) ----------------------------------------------------------
void panzsSteering(const ParsedSentence& p) {
    // How the numbers are read depends on the mode set by earlier sentences. In 'T' a single
    // course is taken; otherwise the second number is added to the first, so 350 and 20 give 370,
    // stored as 10.
    float a = 0.0f, b = 0.0f;
    if (g_state.autopilotMode == 'T') {
        detail::ScanFields(p.token, "%*8s%*f%*s%*f%*s%f", &a);
        if (isBearing(a)) g_state.autopilotCourseToSteer = a;
        else refuseNumbers();
    } else {
        detail::ScanFields(p.token, "%*8s%*f%*s%*f%*s%f%f", &a, &b);
        if (isBearing(a) && isSignedBearing(b)) g_state.autopilotCourseToSteer = into360(static_cast<double>(a) + b);
        else refuseNumbers();
    }
}

void panzsStatus(const ParsedSentence& p) {
    char status[2] = {}, modeLetter[2] = {}, third[2] = {};
    char establishment[kMaxSentenceLength + 1] = {};
    int distance = 0;
    // The width 159 must stay below the size of establishment, which also has to hold the
    // terminator. Change both together.
    detail::ScanFields(p.token, "%*8s%1s%1s%*s%*s%*s%1s%*s%159s%d", status, modeLetter, third, establishment, &distance);
    const int kind = settingsImage().get(SettingsFields::tc_ap_type);
    SensorAutopilotUi* ui = ap();
    // Taken before any click or assignment below can change the mode, so that the end of this
    // function can tell whether track control was just left. The reference on the next line
    // follows every change.
    const char before = g_state.autopilotMode;
    char& mode = g_state.autopilotMode;
    const char reported = modeLetter[0];

    // Reads the timer slot before the restart further down. A 'T' report arriving while the slot
    // holds -1 is answered with a heading click.
    if (sensorTimeouts().value(kAutopilotTimeout) == -1 && reported == 'T' && ui) ui->btnApHdgClick();
    // Sentences refused here and by the two kind 2 tests return before the restart, so they do not
    // keep the autopilot timer running.
    if (status[0] != 'V' && status[0] != 'A') return;
    if (kind == 2 && std::strchr("HCDTOE", reported) == nullptr) return;
    // strchr also finds the terminating zero, so a missing mode letter passes the test above and
    // has to be refused separately.
    if (kind == 2 && reported == 0) return;
    RestartSensorTimeout(kAutopilotTimeout, 20);

    if (status[0] == 'V') {
        // Acts only on the change into 'V', so repeated not-ready reports do not redraw the panel
        // or hide the window again.
        if (mode != 'V') {
            mode = 'V';
            showMode("Not ready", 0);
            g_state.trackIndicator = 0;
            if (ui) {
                ui->SetApButtons(false, false);
                ui->SetAutopilotWindowVisible(false);
            }
        }
    } else if (kind == 2 && ui && std::string_view(establishment) != ui->EstablishmentCode()) {
        if (mode != 'X') {
            ui->SetApTrackEnabled(false);
            // Must run before the mode is overwritten: the click is wanted only when track control
            // was active as the codes stopped matching.
            if (mode == 'T') ui->btnApHdgClick();
            mode = 'X';
            showMode("AP not IECed2", 2);
            g_state.trackIndicator = 2;
        }
    } else if (reported != mode && (!sensorLinks().mainWindow || sensorLinks().mainWindow->StartupComplete())) {
        // Reached only when the letter differs from the stored mode. During start-up the stored
        // mode is left alone, so the next sentence after start-up still counts as a change.
        mode = reported;
        const char* text = nullptr;
        switch (reported) {
        case 'H': text = "Manual"; break;
        case 'C': text = "Heading ctrl"; break;
        case 'D': text = "Course ctrl"; break;
        case 'T': text = "Track control"; break;
        case 'R': text = "ROT control"; break;
        case 'O': text = "Override"; break;
        case 'E': text = "External"; break;
        default: break;
        }
        // A letter without a text, possible for kind 0, changes the mode but leaves the previous
        // text on show.
        if (text) g_state.apModeText = text;
        g_state.trackIndicator = reported == 'T' ? 1 : 0;
        if (ui) {
            ui->ShowApMode(g_state.apModeText, reported == 'T' ? 1 : 0);
            if (reported != 'E') ui->SetAutopilotWindowVisible(false);
            if (reported == 'H') ui->SetApButtons(false, false);
            else {
                // The heading button is offered in modes such as 'T' and 'O', where heading
                // control would be a change; the track button is offered in all but 'T' and 'D',
                // manual having been handled above.
                ui->SetApHeadingEnabled(std::strchr("CDHE", reported) == nullptr);
                ui->SetApTrackEnabled(reported != 'T' && reported != 'D');
            }
        }
    }

    // Track control ended without the program's own track control state being above zero. 'V' and
    // 'X' raise an alert, manual and override stay silent, and the other modes set a reminder
    // unless a heading request explains the change.
    if (kind == 2 && before == 'T' && mode != 'T' && (!ui || ui->TrackControlState() <= 0)) {
        clearAlert(1562, 562);
        if (mode == 'V' || mode == 'X') raiseAlert(1560, 560, "");
        else if (mode != 'H' && mode != 'O' && ui && ui->HeadingRequestCountdown() <= 0) ui->SetModeChangeReminder(3);
    }
    if (kind == 2) {
        SettingsImage& s = settingsImage();
        const std::int16_t old = s.get(SettingsFields::wol_dist);
        // Stays -1 in track mode when no distance can be shown: the distance is missing, already
        // inside the wheel-over distance, or the route is turning.
        std::int16_t wol = -1;
        if (mode == 'T') {
            const int wheelOver = ui ? ui->WheelOverDistanceMetres() : 0;
            if (distance > 0 && distance > wheelOver && !(ui && ui->RouteTurning())) {
                // Metres to hundredths of a nautical mile, rounded: 1000 m with a wheel-over of
                // 200 m leaves 800, times 0.054 is 43.2, stored as 43. The cap at 32767 keeps the
                // cast inside 16 bits.
                const double hundredths = std::floor((static_cast<double>(distance) - wheelOver) * 0.054 + 0.5);
                wol = static_cast<std::int16_t>(std::min(hundredths, 32767.0));
            }
        } else {
            wol = static_cast<std::int16_t>(ui ? ui->WheelOverControlPosition() : 0);
        }
        s.set(SettingsFields::wol_dist, wol);
        // Compared with the value read before the write, so the route is redrawn only when the
        // distance really changed.
        if (wol != old && ui) ui->RequestRouteRedraw();
        if (mode == 'T' && third[0] == 'A' && ui && ui->TrackSettle() == 1) ui->SetTrackSettle(2);
    }
    // Outside the change test above, so a hidden window comes back with the next 'E' report even
    // if the mode stayed the same.
    if (mode == 'E' && ui && !ui->AutopilotWindowVisible()) ui->SetAutopilotWindowVisible(true);
}

int handlePanzs(const ParsedSentence& p) {
    const std::size_t n = std::strlen(p.token);
    // Characters 6 and 7 select the sentence type and must exist before they are read; other types
    // are ignored.
    if (n < 8) return 0;
    if (p.token[6] == 'R' && p.token[7] == 'R') panzsSteering(p);
    else if (p.token[6] == 'T' && p.token[7] == 'A') panzsStatus(p);
    return 0;
}

int handlePanzr(const ParsedSentence& p) {
    if (std::strlen(p.token) < 8 || p.token[6] != 'S' || p.token[7] != 'A') return 0;
    float starboard = 0.0f, port = 0.0f, x = 0.0f, y = 0.0f;
    char sStatus[2] = {}, pStatus[2] = {};
    {
        detail::ScanFields(p.token, "%*8s%f%1s%f%1s%f%f", &starboard, sStatus, &port, pStatus, &x, &y);
    }
    if (sStatus[0] != 'A') return 0;
    // Written as a negated comparison because every comparison with NaN is false, so NaN is
    // refused here along with angles beyond the limit.
    if (!(std::fabs(starboard) <= kMaxRudderDegrees)) return refuseNumbers();
    ownShipState().rudderStarboard = starboard;
    return 0;
}

int handleIicts(const ParsedSentence& p) {
    float v = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%f", &v);
    }
    if (!isBearing(v)) return refuseNumbers();
    g_state.autopilotCourseToSteer = v;
    // The knob's base: the autopilot's set course, kept whether or not the panel shows.
    g_state.autopilotSetCourse = v;
    SensorAutopilotUi* ui = ap();
    // While the operator is turning the knob, the received course is stored but not shown, so the
    // display does not jump under the hand.
    if (ui && ui->AutopilotWindowVisible() && !ui->SetCourseKnobTurning()) ui->ShowSetCourse(v);
    return 0;
}

int handlePadrt(const ParsedSentence& p) {
    float v = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%f", &v);
    }
    // The 1e9 limit keeps the later cast to int within range. Such values are dropped here without
    // being counted.
    if (!finite(v) || std::fabs(v) > 1e9) return 0;
    g_state.autopilotRateSetting = v;
    SensorAutopilotUi* ui = ap();
    if (ui && ui->AutopilotWindowVisible()) {
        if (!ui->RateSliderBusy()) ui->MoveRateSlider(static_cast<int>(v));
    } else {
        // With the panel hidden there is no slider to move, so the value is kept in the state
        // instead.
        g_state.autopilotRateSliderValue = v;
    }
    return 0;
}

// ---- maker sentences -----------------------------------------------------------------------------
int handlePzqnObject(const ParsedSentence& p) {
    // Object sentences change chart objects, so they are taken only from ports that pass
    // IsObjectSentencePort; others are counted and leave the objects untouched.
    if (!IsObjectSentencePort(p.port)) {
        ++g_state.objectSentencesRefused;
        return 0;
    }
    if (auto* o = sensorLinks().objects) {
        o->ReceiveObjectSentence(p.token);
        o->RequestObjectRedraw();
    }
    return 0;
}

int handlePzqnc(const ParsedSentence& p) {
    float water = 0.0f, depth = 0.0f, windDir = 0.0f, windSpeed = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%*d%*d%f   %f    %*f   %f    %f", &water, &depth, &windDir, &windSpeed);
    }
    // All four numbers are checked before any is stored, so one bad value drops the whole
    // sentence, including the speed or depth that was good.
    if (!finite(water) || !finite(depth) || !isBearing(windDir) || !finite(windSpeed)) return refuseNumbers();
    OwnShipState& s = ownShipState();
    if (SensorMatches(7, p.port, 43)) {
        s.waterSpeed = water;
        // The freshness must be tested before it is refilled on the next line; zero means the
        // speed had run out, and only then is its alert cleared.
        if (s.waterSpeedFresh == 0) clearAlert(1276, 276);
        s.waterSpeedFresh = 10;
        RestartSensorTimeout(kSpeedLogTimeout, 10);
    }
    if (SensorMatches(13, p.port, 32)) {
        RestartSensorTimeout(kDepthTimeout, 30);
        s.depthBelowSurface = depth;
        s.depthFresh = 30;
        // Nested on purpose to follow the code's rule: wind is taken only when the port also
        // passes the depth test above.
        if (SensorOnPort(14, p.port)) {
            RestartSensorTimeout(kWindTimeout, 30);
            s.trueWindDirection = windDir;
            s.trueWindSpeed = windSpeed;
        }
    }
    return 0;
}

// ---- bearings ------------------------------------------------------------------------------------
int handlePolop(const ParsedSentence& p) {
    int number = 0, hours = 0, minutes = 0;
    char request[2] = {}, name[kMaxSentenceLength + 1] = {}, reference[2] = {}, timeStatus[2] = {};
    float bearing = 0.0f, seconds = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%d%*s%1s%159s%*f%*f%*f%*s%f%1s%*f%2d%2d%f%1s", &number, request, name, &bearing,
                    reference, &hours, &minutes, &seconds, timeStatus);
    }
    if (timeStatus[0] == 'V') return 0;
    if (!isBearing(bearing) || !finite(seconds)) return refuseNumbers();
    double day = 0.0;
    if (timeStatus[0] == 'U') {
        // timezone is filled by tzset and counts seconds west of UTC, hence the minus sign: a zone
        // two hours east has -7200, which adds 0.0833 day.
        tzset();
        day = -static_cast<double>(timezone) / 86400.0;
        if (daylight == 1) day += 0.0416666667;
    }
    // Time of day as a fraction: 06:00 gives 0.25. A zone shift may cross midnight, so 23:00 plus
    // two hours gives 1.0417, which the tests below bring back to 0.0417.
    day += hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    if (day < 0.0) day += 1.0;
    if (day > 1.0) day -= 1.0;
    double b = bearing;
    // 'R' is relative to the bow: 200 with a heading of 250 gives 450, reduced to 90 below. 'T' is
    // used as it stands, and any other reference drops the sentence.
    if (reference[0] == 'R') b += ownShipState().windHeading;
    else if (reference[0] != 'T') return 0;
    if (b >= 360.0) b -= 360.0;
    // A query adds no bearing; only the port it came from is remembered.
    if (request[0] == '?') {
        g_state.bearingQueryPort = p.port;
        return 0;
    }
    if (auto* br = sensorLinks().bearings) {
        if (br->MarCalcBearingPageShown()) br->MarCalcAddObservedBearing(number, name, b, day);
        else br->BrgListAddObservedBearing(3, number, b, day);
    }
    return 0;
}

int handlePobln(const ParsedSentence& p) {
    char a[2] = {}, b[2] = {};
    float first = 0.0f, second = 0.0f, third = 0.0f;
    {
        detail::ScanFields(p.token, "%*6s%1s%1s%f%*s%f%*s%f", a, b, &first, &second, &third);
    }
    OwnShipState& s = ownShipState();
    // The range checks apply only to the letters 'E' and 'A'. Any other pair must still reach the
    // branch below that marks the observed bearing as not fresh.
    if (a[0] == 'E' && b[0] == 'A' && (!isBearing(second) || !isSignedBearing(third))) return refuseNumbers();
    if (a[0] == 'E' && b[0] == 'A') {
        // A second value of zero counts as not given; then the third, relative one is added to the
        // heading. With -20 and a heading of 10 the sum is -10, wrapped to 350.
        s.observedBearing = second != 0.0f ? static_cast<double>(second) : into360(third + s.windHeading);
        s.observedBearingFresh = 10;
        if (auto* o = sensorLinks().objects) o->RefreshDisplay();
    } else {
        s.observedBearingFresh = -1;
    }
    return 0;
}

// ---- external plotting system one ("$PRTNS") -----------------------------------------------------
int handlePrtns(const ParsedSentence& p) {
    const std::size_t n = std::strlen(p.token);
    if (n < 8) return 0;
    const char kind = p.token[7];
    if (kind == 'P') {
        float lat = 0.0f, lon = 0.0f, orientation = 0.0f;
        // All three values are required, because a partly scanned position would leave zeros that
        // pass the range checks.
        if (detail::ScanFields(p.token, "%*6s%*s%f          %f         %f", &lat, &lon, &orientation) < 3) return 0;
        if (!finite(lat) || !finite(lon) || !isSignedBearing(orientation) || std::fabs(lat) > 90.0f || std::fabs(lon) > 180.0f)
            return refuseNumbers();
        // GeoPoint takes longitude first, the reverse of the order in the sentence.
        g_state.plotReference = GeoPoint{DegreesToNrm(lon), DegreesToNrm(lat)};
        g_state.plotReferenceOrientation = orientation;
        return 0;
    }
    if (kind == 'T') {
        if (n < 10 || p.token[9] != 'T') return 0;
        int number = 0;
        float lat = 0.0f, lon = 0.0f, course = 0.0f, speed = 0.0f;
        char name[kMaxSentenceLength + 1] = {};
        detail::ScanFields(p.token, "%*6s%*s%*s%d %f          %f         %f   %f  %159s", &number, &lat, &lon, &course, &speed, name);
        auto* mw = sensorLinks().mainWindow;
        if (!mw || !mw->PositionSeen() || IsOutsideDegreeRange(lat) || !finite(lon) || !finite(course) || !finite(speed)) return 0;
        if (number < 0 || number > 100000) return 0;
        // The offset gives plot targets their own number range: target 12 is stored as 9012. With
        // the limit above, the numbers run from 9000 to 109000.
        if (auto* t = sensorLinks().targets) return t->StorePlotTarget(9000 + number, lat, lon, course, speed, name);
        return 0;
    }
    if (kind == 'C') {
        RestartSensorTimeout(kPrtnsTimeout, 120);
        int start = 0;
        int v[20] = {};   // nine (a, b) pairs in metres, then two values not used
        detail::ScanFields(p.token,
                    "%*6s%*s%d%*d%d  %d   %d  %d   %d  %d    %d  %d    %d  %d    %d  %d    %d  %d    %d %d %d %d %d %d",
                    &start, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
                    &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19]);
        // Nine entries are written from start - 1 on, so 112 fills 111..119. A higher start would
        // run into entries 120..123, which the $DNPS and $DNPE sentences use.
        if (start < 1 || start > 112) return 0;
        for (int i = 0; i < 9; ++i) {
            const std::size_t entry = static_cast<std::size_t>(start - 1 + i);
            const double a = v[2 * i], b = v[2 * i + 1];
            if (a != 0 && b != 0 && a <= 100000 && b <= 100000) {
                // atan2 with a first measures clockwise from the b axis, and the stored
                // orientation turns that to a bearing. For a = b = 100 it is 45 degrees plus the
                // orientation, at 141.4 m or about 0.076 nautical miles.
                double bearing = std::atan2(a, b) * 180.0 / kPi + g_state.plotReferenceOrientation;
                if (bearing >= 360.0) bearing -= 360.0;
                g_state.plotB[entry] = bearing;
                g_state.plotA[entry] = std::sqrt(a * a + b * b) * 0.00054;
            } else {
                // A distance of 0 marks a pair without a usable point; plotB keeps its earlier
                // value, so test plotA before using the bearing.
                g_state.plotA[entry] = 0.0;
            }
            g_state.plotValid[entry] = true;
        }
        return 0;
    }
    if (kind == 'L') {
        RestartSensorTimeout(kPrtnsTimeout, 120);
        // Checked after the timer restart, so a refused port still keeps the timer running.
        if (!IsObjectSentencePort(p.port)) {
            ++g_state.objectSentencesRefused;
            return 0;
        }
        int number = 0;
        float lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        if (detail::ScanFields(p.token, "%*6s   %*s%d %f          %f         %f          %f", &number, &lat1, &lon1, &lat2, &lon2) < 5) return 0;
        for (float v : {lat1, lat2}) if (!finite(v) || std::fabs(v) > 90.0f) return 0;
        for (float v : {lon1, lon2}) if (!finite(v) || std::fabs(v) > 180.0f) return 0;
        if (auto* o = sensorLinks().objects) {
            // The second end is inserted only if the first was accepted, so a refusal cannot leave
            // a lone end point.
            if (o->InsertUserObject(GeoPoint{DegreesToNrm(lon1), DegreesToNrm(lat1)}, 3, true, 1, 4)) {
                (void)o->InsertUserObject(GeoPoint{DegreesToNrm(lon2), DegreesToNrm(lat2)}, 3, false, 2, 4);
            }
        }
    }
    return 0;
}

// ---- external plotting system two ("$DNCN", "$DNPS", "$DNPE") ------------------------------------
struct DnFix {
    // The fields start at zero, so a position cut short reaches the conversion with a zero
    // hemisphere letter, not with leftovers of an earlier one.
    long latDeg = 0;
    float latMin = 0;
    char latH[2] = {};
    long lonDeg = 0;
    float lonMin = 0;
    char lonH[2] = {};
};

void storeDnFix(std::size_t entry, const DnFix& f) {
    double lon = 0.0, lat = 0.0;
    const bool ok = ConvertFixToDegrees(f.latDeg, f.latMin, f.latH[0], f.lonDeg, f.lonMin, f.lonH[0], lon, lat);
    // A failed conversion keeps the old coordinates but marks the entry invalid, so plotValid must
    // be checked before reading them.
    g_state.plotValid[entry] = ok;
    if (ok) {
        // The same arrays hold distance and bearing after a $PRTNS sentence; here they hold
        // longitude and latitude. A reader must know which system filled the entry.
        g_state.plotA[entry] = lon;
        g_state.plotB[entry] = lat;
    }
}

int handleDn(const ParsedSentence& p) {
    // Runs before the type is known, so every sentence with the DN code keeps this timer going,
    // even one that is then ignored.
    RestartSensorTimeout(kDnTimeout, 60);
    const std::string_view t(p.token);
    if (t.substr(0, 5) == "$DNCN") {
        int group = 0, last = 0;
        DnFix f[5];
        // The fixed widths split degrees from minutes that follow without a gap: "5412.5" becomes
        // 54 and 12.5. Longitude takes three digits.
        detail::ScanFields(p.token,
                    "%*5s%d%2ld%f%1s%3ld%f%1s%2ld%f%1s%3ld%f%1s%2ld%f%1s%3ld%f%1s%2ld%f%1s%3ld%f%1s%2ld%f%1s%3ld%f%1s%d",
                    &group, &f[0].latDeg, &f[0].latMin, f[0].latH, &f[0].lonDeg, &f[0].lonMin, f[0].lonH,
                    &f[1].latDeg, &f[1].latMin, f[1].latH, &f[1].lonDeg, &f[1].lonMin, f[1].lonH,
                    &f[2].latDeg, &f[2].latMin, f[2].latH, &f[2].lonDeg, &f[2].lonMin, f[2].lonH,
                    &f[3].latDeg, &f[3].latMin, f[3].latH, &f[3].lonDeg, &f[3].lonMin, f[3].lonH,
                    &f[4].latDeg, &f[4].latMin, f[4].latH, &f[4].lonDeg, &f[4].lonMin, f[4].lonH, &last);
        if (group < 1 || group > 24) return 0;
        // Each group fills five entries: group 3 writes 10..14 and group 24 writes 115..119, the
        // last ones before the single positions.
        for (int k = 0; k < 5; ++k) storeDnFix(static_cast<std::size_t>(5 * (group - 1) + k), f[k]);
        return 0;
    }
    const bool ps = t.substr(0, 5) == "$DNPS";
    const bool pe = t.substr(0, 5) == "$DNPE";
    if (!ps && !pe) return 0;
    const char letter = t.size() > 5 ? t[5] : 0;
    DnFix f;
    detail::ScanFields(p.token, "%*6s%*d%2ld%f%1s%3ld%f%1s", &f.latDeg, &f.latMin, f.latH, &f.lonDeg, &f.lonMin, f.lonH);
    std::size_t entry = 0;
    // The single positions sit just behind the 120 group entries, so no valid group overwrites
    // them.
    if (ps && letter == 'R') entry = 120;
    else if (ps && letter == 'T') entry = 121;
    else if (pe && letter == 'T') entry = 122;
    else if (pe && letter == 'R') entry = 123;
    storeDnFix(entry, f);
    return 0;
}

}  // namespace

ProprietaryState& proprietaryState() { return g_state; }
// Assigns into the same object, so references obtained earlier stay valid and see the fresh
// values.
void resetProprietaryStateForTesting() { g_state = ProprietaryState{}; }

int ProprietaryCodeOf(std::string_view a, bool autopilotPort, int tcApType) {
    if (a.size() != 6) return 0;
    // Autopilot addresses get a code only on the autopilot port and only for the matching type;
    // elsewhere they end as 0. The shared addresses below are recognised on the autopilot port
    // too. $DN sentences get no code from this function.
    if (autopilotPort) {
        if (tcApType == 0 || tcApType == 2) {
            if (a == "$PANZS") return SentenceCode::PANZS;
            if (a == "$PADRT") return SentenceCode::PADRT;
            if (a == "$IICTS") return SentenceCode::IICTS;
            if (a == "$PANZR") return SentenceCode::PANZR;
        } else if (tcApType == 1 && a == "$PESSD") {
            return SentenceCode::PESSD;
        }
    }
    if (a == "$PRTNS") return SentenceCode::PRTNS;
    if (a == "$POBLN") return SentenceCode::POBLN;
    if (a == "$POLOP") return SentenceCode::POLOP;
    if (a == "$PZQNP" || a == "$PZQNS") return SentenceCode::PZQNP_S;
    if (a == "$PZQNC") return SentenceCode::PZQNC;
    return 0;
}

bool IsObjectSentencePort(int port) {
    // The maker's gateway: sensor entries whose sentence id names the "2000" source.
    static constexpr struct { int slot; int id; } kGateway[] = {{2, 5}, {4, 14}, {6, 25}, {7, 43}, {13, 32}};
    for (const auto& g : kGateway) {
        // Port and sentence id must both match, so a port set for slot 7 counts only while that
        // slot is set to id 43. The route sensor below is matched by port alone.
        if (SensorMatches(g.slot, port, g.id)) return true;
    }
    return SensorOnPort(15, port);   // the route sensor (external planning system)
}

int HandleProprietarySentence(const ParsedSentence& s) {
    // Trusts the code alone: the autopilot port and type are not tested again here, so the caller
    // must have settled them when choosing the code. Unknown codes give 0.
    switch (s.code) {
    case SentenceCode::PESSD: return handlePessd(s);
    case SentenceCode::PZQNP_S: return handlePzqnObject(s);
    case SentenceCode::PZQNC: return handlePzqnc(s);
    case SentenceCode::POLOP: return handlePolop(s);
    case SentenceCode::POBLN: return handlePobln(s);
    case SentenceCode::PRTNS: return handlePrtns(s);
    case SentenceCode::DN: return handleDn(s);
    case SentenceCode::PANZR: return handlePanzr(s);
    case SentenceCode::IICTS: return handleIicts(s);
    case SentenceCode::PADRT: return handlePadrt(s);
    case SentenceCode::PANZS: {
        return handlePanzs(s);
    }
    default: return 0;
    }
}

}  // namespace orveld
