/*
 * Runs the once-a-second supervision of the main window. A tick goes from the clock through
 * delays, requests and wind readouts to the once-a-minute work, and ends with the sensors. The
 * steps share the main window's state, the request flags, the own-ship data and the data panels,
 * and reach the rest of the program through hooks. Countdown fields and flags carry work from one
 * tick to the next, so the order of the steps decides whether a change takes effect in this tick
 * or the following one. Sensor losses found here blank the readouts, stop track control or raise
 * alerts.
 */
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/Supervision.h"

#include "chartprogram/common/HookSetReflection.h"
#include "chartprogram/common/ChartDisplayValues.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orveld {

namespace {

// The counter goes back to 0 after 32000 has been published, and is raised before the next
// publication. This step therefore sends 1 to 32000 and never 0, the value kept for the exit.
constexpr int kHeartbeatWrap = 32000;
// Compared for equality, so the message box opens once as the count passes 10 and does not return
// every minute while the loss lasts.
constexpr int kMissingSensorMinutesLimit = 10;
// Counted in ticks. The difference alerts are raised when the count stands at exactly 5; higher
// counts neither raise nor clear them.
constexpr int kDiffAlertCount = 5;
constexpr const char* kNoPosition = "---    ";
constexpr const char* kNoValue = "---";

// Skips an empty hook and drops any result. Hooks whose answer matters are tested and called
// directly, with a default for the empty case.
template <class F, class... A>
void call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

// The tests in this program section read a negative value as a missing sensor, 0 as the moment to
// blank its readouts, and more than 6 as fresh enough to compare two sensors.
int timeout(int slot) { return sensorTimeouts().value(slot); }

// The format must take exactly one double. Text beyond 63 characters is cut off.
std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Seconds since 1970 of a UTC calendar time (proleptic Gregorian calendar).
std::int64_t toTimeT(const os::SystemTime& t) {
    // The year is counted from March, which puts the leap day at its end, so January and February
    // belong to the year before. Years are then split into eras of 400, since the calendar repeats
    // after that span.
    const int y = t.year - (t.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int m = t.month;
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
    // for May.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 1 March of year 0 and 1 January 1970.
    // For 1 January 1970, era 4 and day 135080 of the era give 584388 + 135080 - 719468 = 0.
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::tm toFields(const os::SystemTime& t) {
    std::tm f{};
    f.tm_sec = t.second;
    f.tm_min = t.minute;
    f.tm_hour = t.hour;
    f.tm_mday = t.day;
    f.tm_mon = t.month - 1;
    f.tm_year = t.year - 1900;
    f.tm_wday = t.dayOfWeek;
    static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    // Days since 1 January, counted from 0, with the leap day added from March on: 1 March 2024
    // gives 59 + 1 - 1 + 1 = 60.
    f.tm_yday = kDaysBefore[(t.month - 1) % 12] + t.day - 1 + (leap && t.month > 2 ? 1 : 0);
    // For 2000 to 2099 the field holds the two-digit year, 24 for 2024, and not the years since
    // 1900 that the standard library functions expect.
    if (f.tm_year > 99) f.tm_year -= 100;
    return f;
}

// Does nothing without an alarm manager, so callers need no test of their own. An alert is cleared
// with the same pair of numbers that raised it.
void raise(int source, int alert, const std::string& text = {}) {
    if (AlarmManager* a = GetAlarmManager()) a->RaiseAlert(source, alert, text);
}

void clear(int source, int alert) {
    if (AlarmManager* a = GetAlarmManager()) a->ClearAlert(source, alert);
}

bool validDate(int y, int m, int d) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes the table. The table allows 29 days in February, and
    // the last condition refuses the 29th outside leap years, so 29 February 2024 passes and 29
    // February 2023 does not.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1] &&
           (m != 2 || d < 29 || ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0));
}

}  // namespace

// The counters stop at 0. SensorSteps relies on this: it compares a counter before and after the
// call, and a step from 1 to 0 marks the one tick in which the value was lost.
void CountDownFreshCounters(OwnShipState& s) {
    for (int* counter : {&s.headingFresh, &s.waterSpeedFresh, &s.groundSpeedLongFresh, &s.groundSpeedTransFresh,
                         &s.sternGroundSpeedTransFresh, &s.rateOfTurnFresh, &s.depthFresh, &s.observedBearingFresh,
                         &s.radarCursorFresh})
        if (*counter > 0) --*counter;
}

// The table order is the priority, as only the first missing sensor is named: with slots 1 and 6
// both negative the text is "Position2 error".
std::string MissingSensorText(const int (&t)[24]) {
    static constexpr struct {
        int slot;
        const char* text;
    } kOrder[] = {{0, "Position1 error"}, {1, "Position2 error"}, {4, "Heading1 error"},
                  {5, "Heading2 error"},  {6, "Log error"},       {18, "Monitor error"}};
    for (const auto& o : kOrder)
        if (t[o.slot] < 0) return o.text;
    // TrackControlCheck does not get this empty text, because it asks only after finding one of
    // the same six slots negative. Keep its list of slots and the table above in step.
    return {};
}

// For an unknown code the outputs stay untouched. SensorSteps writes the seconds back into the
// field that held the code, so a duration must stay below 95 or the running countdown would be
// taken for a new message.
bool RadarMessageOf(int code, std::string* text, int* seconds, const std::string& lastError) {
    switch (code) {
    case 99: *text = "Radar overlay lost connection to radar"; *seconds = 10; return true;
    case 98: *text = lastError; *seconds = 10; return true;
    case 97: *text = "Radar overlay could not connect"; *seconds = 10; return true;
    case 96: *text = "Radar overlay connecting"; *seconds = 60; return true;
    case 95: *text = "Radar is in Stand-by"; *seconds = 10; return true;
    default: return false;
    }
}

Supervision::Supervision(SupervisionHooks hooks, OwnShipStep& ownShip) : m_hooks(std::move(hooks)), m_own(ownShip) {}

void Supervision::Tick() {
    // A message box opened further down runs a nested loop, and the timer can call in again from
    // there. Such an inner tick returns at once instead of counting everything down twice.
    if (m_running) return;
    m_running = true;
    // The destructor clears the flag on every way out, an exception from a hook included.
    // Otherwise one throwing hook would block all later ticks.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_running};

    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    DataPanels& p = dataPanels();

    ClockStep();
    // 6. Query needs no edit in progress.
    p.setEnabled(p.QueryBtn, !chartInputState().EditBusy);
    // A query already in progress is ended as soon as an edit begins. Clearing the button state
    // makes the inspectors close once and not on every tick of the edit.
    if (chartInputState().EditBusy && w.QueryBtnDown) {
        w.QueryBtnDown = false;
        call(m_hooks.HideInspectors);
    }
    // 7 to 14, 16.
    call(m_hooks.ControlAvailability);
    // 15.
    if (sv.TargetDialogCloseRequest) {
        // Cleared before the hook runs, so a request made during the hook stays set for the next
        // tick.
        sv.TargetDialogCloseRequest = false;
        call(m_hooks.HideTargetDialog);
    }
    // 17. The radar overlay takes no own heading here: its echoes come north-up with the radar's own data.
    // 18.
    OverviewFollowing();
    // 19 to 32.
    DelaysAndRequests();
    // 33.
    WindReadouts();
    // 34.
    call(m_hooks.AgeTargets);
    // 35, 36.
    const int tcApType = settingsImage().get(SettingsFields::tc_ap_type);
    // The holds are counted down before the orders go out, so the hook sees the new values. While
    // HeadingCommandHold is above 0, the missing-sensor count and the low-speed alert do not treat
    // mode 'T' as track control.
    if (w.IntegratedNavigation) {
        if (sv.TrackCommandHold > 0) --sv.TrackCommandHold;
        if (sv.HeadingCommandHold > 0) --sv.HeadingCommandHold;
        call(m_hooks.AutopilotOrders);
    }
    // Worked out anew on every tick, so the wheelover boxes come back by themselves once the mode
    // is no longer 'T'.
    const bool wheelover = !(tcApType == 2 && sv.AutopilotMode == 'T');
    p.setEnabled(p.udWheelover, wheelover);
    p.setEnabled(p.edWheelover, wheelover);
    // 37.
    if (sv.MessageCountdown > 0) {
        --sv.MessageCountdown;
        // The hook also gets the final 0: a countdown of 3 reports 2, 1 and 0, and the tick that
        // reports 0 hides the panel and then runs the expiry.
        call(m_hooks.UpdateMessageCountdown, sv.MessageCountdown);
        if (sv.MessageCountdown == 0) {
            call(m_hooks.HideMessagePanel);
            call(m_hooks.ExpireMessageCountdown);
        }
    }
    // 38. Text typed into a numeric box and not confirmed is replaced 2 s after the last key.
    if (sv.EditRestoreCountdown.Tick()) {
        // The draught is stored in tenths of a metre, so 85 is shown as " 8.5 m.".
        p.set(p.edDraught, format(" %.1f m.", settingsImage().get(SettingsFields::draught) * 0.1));
        if (p.pnDR.visible) {
            // The dead-reckoning fields from their up-downs: a correction ('D') carries its sign.
            const int course = w.DrCourseUpDown;
            const int speed = w.DrSpeedUpDown;
            // Only the plus needs adding, as a negative number brings its own minus. A correction
            // of 5 reads "+5", while without the letter 'D' the box holds a course and reads "5".
            p.set(p.edDRcrs, (w.own.DrCourseLetter == 'D' && course >= 0 ? "+" : "") + std::to_string(course));
            // The speed up-down counts tenths: 12 reads "+1.2" as a correction and "1.2" as a
            // speed.
            p.set(p.edDRspd, format(w.own.DrSpeedLetter == 'D' && speed >= 0 ? "+%.1f" : "%.1f", speed * 0.1));
        }
        call(m_hooks.RestoreEditBoxes);
    }
    // 39.
    if (sv.EventMarkWindow.Tick()) call(m_hooks.ReleaseEventMark);
    // 40.
    if (sv.ClockFields.tm_min != sv.LastClockMinute) MinuteStep();
    // 41.
    SensorSteps();
}

// Runs first in the tick because later steps use its results, above all ClockFields, whose minute
// decides whether MinuteStep runs. ShipClock is taken from UTC, while ClockFields is local time.
void Supervision::ClockStep() {
    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    DataPanels& p = dataPanels();
    // 1.
    sv.ShipClock = toTimeT(os::clock().nowUtc());
    sv.ClockFields = toFields(os::clock().nowLocal());
    call(m_hooks.RefreshShipTime);
    // 2.
    if (sv.TrackHoldSeconds > 0) --sv.TrackHoldSeconds;
    // 3.
    p.setVisible(p.TimeSepLabel, sv.ClockFields.tm_sec % 2 == 1);
    // 4.
    double r = 1.0;
    // The cast turns a negative band into a huge index, so the size test refuses it too. Without a
    // usable band r stays 1.0 and passes the 0.2 test below.
    const auto band = static_cast<std::size_t>(w.SelectedBand);
    if (band < w.BandCompilationScale.size() && w.BandCompilationScale[band] != 0) {
        // The clamp keeps the index inside the 20 entries of the ladder.
        const auto index = static_cast<std::size_t>(std::clamp(chartDisplayValues().ScaleIndex, 0, 19));
        static constexpr std::uint32_t kLadder[20] = {1500,   3000,    5000,    7500,     10000,    15000,   22000,
                                                      30000,  50000,   75000,   100000,   150000,   300000,  500000,
                                                      1000000, 3000000, 10000000, 20000000, 40000000, 100000000};
        r = static_cast<double>(kLadder[index]) / w.BandCompilationScale[band];
    }
    // An r of 0.2 means the chart is shown at five times its compilation scale. With a band
    // compiled at 90000, ladder scale 22000 gives 0.24 and keeps the band, while 15000 gives 0.17
    // and does so only in the last available band. At the ladder's first scale, 1500, the result
    // is always false.
    sv.ZoomKeepsBand = (r > 0.2 || w.SelectedBand == w.LastAvailableBand) && chartDisplayValues().DisplayScale > 1500;
    // 5.
    call(m_hooks.SynchronizerTick);
}

// Either draws the main view's frame in the overview, or keeps own ship in the lower part of the
// overview with more of the picture ahead of it. Nothing is done with a panel 10 or less high,
// without a valid position or without an own-ship talker.
void Supervision::OverviewFollowing() {
    MainWindowState& w = mainWindowState();
    const OwnShipState& s = ownShipState();
    if (w.MiniPanelHeight <= 10 || !w.PositionValid || s.ownTalkerIndex == 0) return;
    if (w.OverviewFollowsMain) {
        call(m_hooks.DrawOverviewFrame);
        return;
    }
    if (m_hooks.OverviewGeoToScreen) (void)m_hooks.OverviewGeoToScreen(w.own.OwnShipPos, &w.OverviewShipPoint);
    // The course in use counts only above a speed of 1.0; at or below that OwnCourse sets the
    // direction.
    const double c = s.speedInUse > 1.0 ? s.courseInUse : w.own.OwnCourse;
    double d = std::fabs(w.supervision.OverviewRotation - c);
    // Takes the shorter way round the circle: 350 against 10 degrees gives 340 and then 20.
    if (d > 180) d = 360 - d;
    const int h = w.MiniPanelHeight;
    // The distance in pixels from the ship to the new centre, in proportion to the panel height: a
    // height of 200 gives 86.
    const int r = static_cast<int>(h * 0.4347826);
    const PixelPoint ship = w.OverviewShipPoint;
    // With a height of 200 the line lies at 200 - 86 = 114. A moving ship at y 100 has passed it
    // and the picture is recentred; at y 150 it stays, provided x is within 70 to 95 and the
    // course is within 10 degrees of the rotation.
    const bool recentre = (ship.y < h - r && s.speedInUse > 1.0 && w.PositionValid) || ship.x < 70 || ship.x > 95 ||
                          d > 10 || ship.y > h;
    if (!recentre) return;
    // The ship's point was measured on the picture as it is rotated now, so the angle is taken
    // against the old rotation, and this must come before the rotation is replaced. With no
    // difference the new centre lies r pixels straight above the ship, as y grows downwards.
    const double a = deg2rad(c - w.supervision.OverviewRotation);
    const PixelPoint centre{ship.x + static_cast<int>(std::sin(a) * r), ship.y - static_cast<int>(std::cos(a) * r)};
    w.supervision.OverviewRotation = static_cast<int>(c);
    call(m_hooks.RecentreOverview, centre, w.supervision.OverviewRotation);
}

void Supervision::DelaysAndRequests() {
    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    RequestFlags& f = requestFlags();
    DataPanels& p = dataPanels();
    // 19.
    if (sv.ViewReleaseCountdown.Tick()) call(m_hooks.ReleaseViewBrackets);
    // 20.
    call(m_hooks.PlanningStationTick);
    // 21.
    if (sv.SettingsApplyDelay.Tick()) {
        // The save countdown is ticked just below, so it gets its first tick in this same pass.
        sv.SettingsSaveCountdown.Arm(2);
        call(m_hooks.ApplySettingsAgain);
    }
    // 22.
    if (sv.SettingsSaveCountdown.Tick()) call(m_hooks.SaveSettings);
    // 23.
    if (sv.OverlayRedrawDelay.Tick()) f.OverlayRedrawRequest = true;
    // 24.
    if (sv.WaypointGridRefreshDelay.Tick()) {
        call(m_hooks.RefreshWaypointGrid);
        f.OverlayRedrawRequest = true;
    }
    // 25.
    if (sv.PresentationApplyRequest) {
        sv.PresentationApplyRequest = false;
        call(m_hooks.ApplyChartPresentation);
    }
    // 26. The refresh is dropped while the monitored route is being changed.
    if (sv.RouteIndexRefreshCountdown > 0) {
        --sv.RouteIndexRefreshCountdown;
        if (Route1().state > 0) sv.RouteIndexRefreshCountdown = 0;
        else if (sv.RouteIndexRefreshCountdown == 0) call(m_hooks.RefreshActiveRouteLegs);
    }
    // 27. Route check.
    for (R_typ* route : {&Route1(), &Route2()}) {
        // A positive value marks a check under way and -1 one that is queued, which this test
        // leaves alone. Reaching 0 here closes the panel of a check that has not reported in time.
        if (route->check_countdown > 0) {
            --route->check_countdown;
            if (route->check_countdown == 0) call(m_hooks.HideCheckPanel);
        }
    }
    // Reading and clearing in one step takes each finish signal once and loses none that arrives
    // in between.
    if (f.RouteCheckFinished.exchange(false)) {
        // The steps below make the route they deal with the edited one, so the current choice is
        // kept and put back at the end.
        R_typ* const saved = EditedRoute();
        // Must be decided before the countdown is cleared on the next line. Route1 is taken
        // whenever Route2 has no countdown running.
        R_typ& finished = Route2().check_countdown > 0 ? Route2() : Route1();
        finished.check_countdown = 0;
        SetEditedRoute(&finished);
        call(m_hooks.TakeRouteCheckResults, &finished == &Route2() ? 2 : 1);
        call(m_hooks.HideCheckPanel);
        // Without the hook the current order is compared with itself, so no repeat is started.
        const bool checkedForward = m_hooks.RouteCheckForward ? m_hooks.RouteCheckForward() : RouteInStoredOrder();
        if (checkedForward != RouteInStoredOrder()) {
            // The route was reversed while it was checked: check it again at once.
            call(m_hooks.StartRouteCheck);
        } else {
            f.OverlayRedrawRequest = true;
            // Queued routes get their turn only when the finished one needs no repeat, Route1
            // before Route2.
            for (R_typ* queued : {&Route1(), &Route2()}) {
                if (queued->check_countdown != -1) continue;
                SetEditedRoute(queued);
                call(m_hooks.StartRouteCheck);
            }
        }
        SetEditedRoute(saved);
    }
    // 28. How long a chart change has been waiting for its picture.
    if (sv.ChartChangeSeconds >= 0) {
        // A negative value means that no change is waiting. Counting from 0, the panel first
        // appears on the sixth tick, with "6", and goes out once the value is 5 or less again.
        ++sv.ChartChangeSeconds;
        if (sv.ChartChangeSeconds > 5) p.set(p.pnChartTimer, std::to_string(sv.ChartChangeSeconds));
    }
    p.setVisible(p.pnChartTimer, sv.ChartChangeSeconds > 5);
    // 29, 30.
    if (sv.FtpQuitCountdown.Tick()) call(m_hooks.FtpQuit);
    if (sv.LinkCloseCountdown.Tick()) call(m_hooks.CloseStationLink);
    // 31.
    if (f.RemoteImageCountdown > 0 && --f.RemoteImageCountdown == 0) {
        p.setVisible(p.IpRqPanel, false);
    }
    // 32. The alerted critical point blinks until the alert is acknowledged.
    if (sv.AlertedCritPoint > 0 && sv.AlertedCritPoint < kRouteSlots) {
        // The enclosing test keeps the index within the route's slots and leaves out slot 0. The
        // mark flips once a second and shows only through the redraw requested with it.
        WP_typ& wp = Route1().wp[std::size_t(sv.AlertedCritPoint)];
        wp.cp_alerted = wp.cp_alerted ? 0 : 1;
        f.OverlayRedrawRequest = true;
    }
}

void Supervision::WindReadouts() {
    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    const OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();
    // The sums stand for all the values shown, so one stored number per group is enough to notice
    // a change of 0.1 or more. The second sum counts only when the wind is given relative to the
    // ship.
    const auto s1 = static_cast<float>(s.windSpeed + s.windAngle + w.own.OwnCourse);
    const auto s2 = static_cast<float>(s.speedInUse + s.waterSpeed);
    const bool changed = std::fabs(s1 - sv.WindDisplaySum) >= 0.1f ||
                         (s.relativeWindGiven && std::fabs(s2 - sv.DriftDisplaySum) >= 0.1f);
    if (!changed) return;
    sv.WindDisplaySum = s1;
    sv.DriftDisplaySum = s2;
    // A lost wind sensor (speed -1) keeps its "---".
    if (s.windSpeed >= 0) {
        // Converts metres per second to knots: 5 gives "9.7" and 12 gives "23", since the decimal
        // is dropped from 20 on.
        const double v = w.WindKnots ? s.windSpeed * 1.9438 : s.windSpeed;
        p.set(p.txWndSpd, format(v >= 20 ? "%.0f" : "%.1f", v));
    }
    // The degree sign is a single byte here and in the other readouts; a UTF-8 literal would put
    // two bytes in its place. An angle of 7.4 reads "007" before the sign.
    p.set(p.txWndDir, format("%03.0f\xB0", s.windAngle));
    call(m_hooks.DrawWindRose);
}

// Runs when the local minute differs from the last one handled. The new minute is stored at the
// very end, because the third step still needs the old value, where -999 leaves it out. If a hook
// throws, the minute is not stored and the work is tried again on the next tick.
void Supervision::MinuteStep() {
    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    RequestFlags& f = requestFlags();
    DataPanels& p = dataPanels();
    const std::tm& c = sv.ClockFields;
    // 1. Past tracks (the target ageing records the samples; the dots are drawn here).
    if (f.DisplayUpdateData) {
        f.DisplayUpdateData = false;
        call(m_hooks.DrawPastTrackDots);
    }
    // 2.
    if (!w.ReplayActive) {
        char text[40];
        std::snprintf(text, sizeof text, "%02d.%02d.%02d", c.tm_mday, c.tm_mon + 1, c.tm_year % 100);
        p.set(p.TimeDateLabel, text);
        std::snprintf(text, sizeof text, "%02d", c.tm_hour);
        p.set(p.TimeHrLabel, text);
        std::snprintf(text, sizeof text, "%02d", c.tm_min);
        p.set(p.TimeMinLabel, text);
        call(m_hooks.MinuteRouteEditor);
    }
    // 3.
    if (sv.LastClockMinute != -999) {
        // t is local time and u is UTC for the same moment, both in days, so a minute is 1/1440.
        const os::SystemTime local = os::clock().nowLocal();
        const double t = os::toDateValue(local);
        const OwnShipState& s = ownShipState();
        double u = 0;
        if (s.utcYear != 0) {
            // The fields are tested before they are cast to unsigned 16-bit numbers, where a
            // negative value would wrap round to a large one.
            const bool ok = validDate(s.utcYear, s.utcMonth, s.utcDay) && s.utcHour >= 0 && s.utcHour < 24 &&
                            s.utcMinute >= 0 && s.utcMinute < 60 && s.utcSecond >= 0 && s.utcSecond < 60;
            if (ok) {
                os::SystemTime st;
                st.year = static_cast<std::uint16_t>(s.utcYear);
                st.month = static_cast<std::uint16_t>(s.utcMonth);
                st.day = static_cast<std::uint16_t>(s.utcDay);
                st.hour = static_cast<std::uint16_t>(s.utcHour);
                st.minute = static_cast<std::uint16_t>(s.utcMinute);
                st.second = static_cast<std::uint16_t>(s.utcSecond);
                u = os::toDateValue(st);
            } else {
                u = t;
            }
        } else {
            // The time zone is stored in tens of minutes and is added to local time to give UTC:
            // with -12, a local 12:00 becomes 10:00.
            u = t + settingsImage().get(SettingsFields::time_zone) * 10.0 / 1440.0;
        }
        if (u == 0) u = t;
        call(m_hooks.SetDisplayTime, t, u);
        call(m_hooks.OpenNetworkInput);
        // Takes the stored sum out of its usual range, so that WindReadouts, which has already run
        // in this tick, normally redraws in the next one even if the wind is steady.
        sv.WindDisplaySum = -1.0f;
        if (m_hooks.TargetButtonsDown && m_hooks.TargetButtonsDown()) f.OverlayRedrawRequest = true;
        call(m_hooks.UpdateEncUsageLog);
        const bool k = m_hooks.ChartInfoAt && m_hooks.ChartInfoAt(w.own.OwnShipPos);
        // The search is updated only when the coverage changes, and a lost position keeps the last
        // known answer. An empty hook counts as no coverage.
        if (w.PositionValid && k != w.OwnShipInChartCoverage) {
            w.OwnShipInChartCoverage = k;
            call(m_hooks.UpdateOverviewDangerSearch);
        }
    }
    // 4.
    TrackControlCheck();
    WatchdogCheck();
    // 5.
    sv.LastClockMinute = c.tm_min;
}

// Called once a minute, so the count is in minutes in a row: one check with all six sensors
// present, or outside track control, starts it again from 0.
void Supervision::TrackControlCheck() {
    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    if (!w.IntegratedNavigation || settingsImage().get(SettingsFields::tc_ap_type) >= 2) return;
    int t[24];
    for (int i = 0; i < 24; ++i) t[i] = timeout(i);
    const bool lost = t[0] < 0 || t[1] < 0 || t[4] < 0 || t[5] < 0 || t[6] < 0 || t[18] < 0;
    if (sv.AutopilotMode == 'T' && sv.HeadingCommandHold == 0 && lost) ++sv.MissingSensorMinutes;
    else sv.MissingSensorMinutes = 0;
    if (sv.MissingSensorMinutes != kMissingSensorMinutesLimit) return;
    // The autopilot is switched over before the box opens, since the box waits for the operator.
    call(m_hooks.AutopilotToHeading);
    os::MessageBoxRequest r;
    r.text = MissingSensorText(t);
    r.caption = "Track Control not allowed";
    r.icon = os::MessageIcon::Warning;
    os::showMessageBox(r);
}

// In service mode, or with the monitor alarm off, the alert is neither raised nor cleared. An
// empty hook counts as a watchdog that was not found.
void Supervision::WatchdogCheck() {
    const MainWindowState& w = mainWindowState();
    if (w.ServiceMode || !mainSettings().monitor_alarm || GetAlarmManager() == nullptr) return;
    if (m_hooks.WatchdogWindowFound && m_hooks.WatchdogWindowFound()) clear(1556, 556);
    else raise(1556, 556, "System watchdog is offline");
}

// Called from SensorTimeouts with the slot that has run out. Without an alarm manager nothing is
// blanked or switched off here.
void Supervision::expired(int slot) {
    if (GetAlarmManager() == nullptr) return;
    MainWindowState& w = mainWindowState();
    OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();
    switch (slot) {
    case 0:
    case 1:
        // One position sensor is enough to keep the UTC time, so both must be out. A year of 0
        // makes MinuteStep work out UTC from local time and the time zone.
        if (w.IntegratedNavigation && settingsImage().get(SettingsFields::tc_ap_type) > 1 && timeout(0) <= 0 &&
            timeout(1) <= 0)
            s.utcYear = 0;
        break;
    case 9:
    case 10: s.radarCursorRange = 0; break;
    case 12: p.set(p.txDpt, kNoValue); break;
    case 13:
        p.set(p.txWndSpd, kNoValue);
        // The -1 tells WindReadouts to leave the "---" in place.
        s.windSpeed = -1.0;
        break;
    case 16:
        p.setEnabled(p.btnApTrack, false);
        p.setEnabled(p.btnApHdg, false);
        // With the mode no longer 'T', the missing-sensor count starts again and the low-speed
        // condition no longer holds.
        w.supervision.AutopilotMode = '-';
        p.set(p.pnApMode, "Offline");
        p.setWarningColours(p.pnApMode, false);
        call(m_hooks.HideAutopilotWindow);
        break;
    case 17:
    case 19: call(m_hooks.ClearSensorGrid); break;
    case 23: p.setEnabled(p.btnApTrack, false); break;
    default: break;
    }
}

void Supervision::SensorTimeouts() {
    CountDownSensorTimeouts([this](int slot) { expired(slot); });
}

void Supervision::headingAndPositionDifference() {
    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    const OwnShipState& s = ownShipState();
    const bool hdtAlarm = settingsImage().get(SettingsFields::HDTalarm);
    // 13. Heading difference.
    if ((w.IntegratedNavigation || hdtAlarm) && w.SystemReady) {
        // Both sensors must be fresh to be compared; otherwise the count stays as it is until one
        // of them reaches 0.
        if (timeout(4) > 6 && timeout(5) > 6) {
            const double limit = w.IntegratedNavigation ? settingsImage().get(SettingsFields::tc_heading_diff) : 2.5;
            double d = std::fabs(s.heading - s.heading2);
            if (d > 180) d = 360 - d;
            // The gap between the two limits keeps the alert from flickering. With a limit of 2.5,
            // a difference above 2.5 counts up, one below 2.0 resets, and one between them leaves
            // the count alone.
            if (d > limit) ++sv.HeadingDiffCount;
            else if (d < 0.8 * limit) sv.HeadingDiffCount = 0;
        }
        // Without one of the two headings there is nothing to compare, so the count is dropped and
        // the alert cleared just below.
        if (timeout(4) == 0 || timeout(5) == 0) sv.HeadingDiffCount = 0;
        if (sv.HeadingDiffCount == kDiffAlertCount) raise(1268, 268);
        else if (sv.HeadingDiffCount == 0) clear(1268, 268);
    }
    // 14.
    if (!w.IntegratedNavigation || !w.SystemReady) return;
    if (timeout(0) > 6 && timeout(1) > 6) {
        double d = 0, b = 0;
        RhumbLineDistanceBearing(d, b, w.own.OwnShipPos, w.own.SecondShipPos);
        // The setting holds hundredths of the unit in which the distance is measured: 25 allows
        // 0.25.
        const double limit = settingsImage().get(SettingsFields::tc_position_diff) * 0.01;
        if (d > limit) ++sv.PositionDiffCount;
        else if (0.8 * limit > d) sv.PositionDiffCount = 0;
    }
    if (timeout(0) == 0 || timeout(1) == 0) sv.PositionDiffCount = 0;
    if (sv.PositionDiffCount == kDiffAlertCount) raise(1272, 272);
    else if (sv.PositionDiffCount == 0) clear(1272, 272);
    if (GetAlarmManager() == nullptr) return;
    const int tcApType = settingsImage().get(SettingsFields::tc_ap_type);
    const bool lowSpeed = sv.AutopilotMode == 'T' && sv.HeadingCommandHold == 0 &&
                          std::fabs(s.speedInUse) < settingsImage().get(SettingsFields::tc_speed_min);
    // Type 2 takes neither branch, so its low-speed alert is neither raised nor cleared here.
    if (tcApType < 2) {
        if (lowSpeed) raise(1277, 277);
        else clear(1277, 277);
    } else if (tcApType > 2) {
        if (lowSpeed) raise(1564, 564);
        else clear(1564, 564);
    }
}

// Works only while the dead-reckoning panel is open. With a fresh heading or log the up-down is a
// correction added to the sensor value (letter 'D'); without one it is the value itself (letter
// 'X'). At each switch the up-down is worked out from the current value, so the reckoning goes on
// without a large jump.
void Supervision::deadReckoningInputs() {
    MainWindowState& w = mainWindowState();
    OwnShipStepState& own = w.own;
    const OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();
    if (!p.pnDR.visible) return;
    if (s.headingFresh > 0) {
        if (own.DrCourseLetter != 'D') {
            p.set(p.txDRcrs, "HDT");
            p.set(p.edDRcrs, "+0");
            own.DrCourseLetter = 'D';
            // Done only when the letter changes, otherwise the operator's correction would be
            // overwritten every second. A course of 95.0 with heading 90.4 gives 4 whole degrees,
            // and the course becomes 94.4.
            w.DrCourseUpDown = static_cast<int>(own.DrCourse - s.heading);
        }
        own.DrCourse = w.DrCourseUpDown + s.heading;
        own.OwnCourse = s.heading;
    } else {
        if (own.DrCourseLetter != 'X') {
            p.set(p.txDRcrs, "COG");
            own.DrCourseLetter = 'X';
            w.DrCourseUpDown = static_cast<int>(own.DrCourse + 0.5);
        }
        own.OwnCourse = own.DrCourse;
    }
    if (s.waterSpeedFresh > 0) {
        if (own.DrSpeedLetter != 'D') {
            p.set(p.txDRspd, "STW");
            p.set(p.edDRspd, "+0");
            own.DrSpeedLetter = 'D';
            // The up-down counts tenths: 12.5 against a water speed of 12.0 gives 5, which the
            // line below turns back into 12.5.
            w.DrSpeedUpDown = static_cast<int>((own.DrSpeed - s.waterSpeed) * 10);
        }
        own.DrSpeed = w.DrSpeedUpDown * 0.1 + s.waterSpeed;
    } else if (own.DrSpeedLetter != 'X') {
        p.set(p.txDRspd, "SOG");
        own.DrSpeedLetter = 'X';
        w.DrSpeedUpDown = static_cast<int>(own.DrSpeed * 10);
    }
}

// The timeouts are counted down near the start, so the tests for 0 further on see this tick's
// values. The fresh counters go down only after dead reckoning has used them, so a heading lost in
// this tick changes its input in the next.
void Supervision::SensorSteps() {
    MainWindowState& w = mainWindowState();
    SupervisionState& sv = w.supervision;
    RequestFlags& f = requestFlags();
    OwnShipState& s = ownShipState();
    DataPanels& p = dataPanels();
    // 5. The own-ship step runs at least once a second without new positions (dead reckoning goes on).
    if (w.PositionValid && !f.PositionReceived) f.NewPositionData = true;
    // 6.
    SensorTimeouts();
    // 7.
    if (AlarmManager* a = GetAlarmManager()) a->PeriodicTick();
    // 8.
    if (w.IntegratedNavigation) {
        if (sv.HeadingPressGrace >= 0) --sv.HeadingPressGrace;
        // Both counters come to rest at -1. The alert is decided only in the tick where this one
        // reaches 0, and only if the grace time after a heading press has run out by then.
        if (sv.TrackStopCountdown >= 0) {
            --sv.TrackStopCountdown;
            if (sv.TrackStopCountdown == 0 && GetAlarmManager() != nullptr && m_hooks.AlertSentenceWithinFiveSeconds &&
                m_hooks.AlertSentenceWithinFiveSeconds() && sv.HeadingPressGrace < 0) {
                clear(1562, 562);
                raise(1560, 560);
            }
        }
    }
    // 9.
    if (timeout(0) >= 0 && timeout(0) <= 8) f.NewPositionData = true;
    // 10.
    if (timeout(0) == 0 || timeout(1) == 0) {
        p.set(p.txLat, kNoPosition);
        p.set(p.txLon, kNoPosition);
        // Clearing the flag below makes the panel open once for a loss, not on every tick without
        // a position.
        if (f.PositionReceived && !w.ReplayActive) m_own.ShowDeadReckoningPanel();
        f.PositionReceived = false;
    }
    // 11.
    if (timeout(2) == 0 || timeout(3) == 0) {
        p.set(p.txCOG, kNoPosition);
        p.set(p.txCOGX, kNoPosition);
        p.set(p.txSOG, kNoValue);
        p.set(p.txSOGX, kNoValue);
        for (PanelControl* c : {&p.txCOGref, &p.txCOGrefX, &p.txSOGref, &p.txSOGrefX}) p.set(*c, "");
    }
    // 12.
    call(m_hooks.CameraStep);
    // 13, 14.
    headingAndPositionDifference();
    // 15.
    deadReckoningInputs();
    // 16.
    if (m_hooks.ReplayWindowShown && m_hooks.ReplayWindowShown()) sv.SimulationActive = true;
    // 17. End of track control after a route change.
    if (sv.RouteChangeCountdown == 3) {
        // Leaving 3 at once makes the block run a single time for a route change.
        sv.RouteChangeCountdown = 2;
        p.setEnabled(p.btnApTrack, false);
        if (sv.AutopilotMode == 'T' && sv.HeadingCommandHold == 0) {
            call(m_hooks.AutopilotToHeading);
            clear(1562, 562);
            raise(1560, 560);
        }
        call(m_hooks.ReleaseTrackControl);
        p.setVisible(p.WpPanel, false);
        w.RouteActivated = false;
        f.OverviewFitPending = true;
    }
    // 18.
    if (!w.PositionValid && (timeout(2) > 0 || timeout(3) > 0)) {
        p.set(p.txCOG, format("%05.1f \xB0", s.courseInUse));
        p.set(p.txCOGX, format("%05.1f \xB0", s.courseInUse));
        p.set(p.txSOG, format("%.1f", s.speedInUse));
        p.set(p.txSOGX, format("%.1f", s.speedInUse));
    }
    // 19, 20, 23. The validity counters of the sensor input (heading, log, depth, radar cursor ...).
    const int headingBefore = s.headingFresh;
    // The values before the count pick out the tick of the loss, 1 before and 0 after, so the
    // readouts are blanked once.
    const int logBefore = s.waterSpeedFresh;
    CountDownFreshCounters(s);
    if (headingBefore > 0) {
        if (!w.PositionValid) p.set(p.txHDT, format("%05.1f \xB0", s.heading));
        if (s.headingFresh == 0) {
            s.heading = 0;
            p.set(p.txHDT, kNoPosition);
            p.set(p.txHDTX, kNoPosition);
            // Relative bearings need a heading.
            call(m_hooks.SetBearingsTrue);
        }
    }
    if (logBefore > 0) {
        if (!w.PositionValid) {
            p.set(p.txSTW, format("%.1f", s.waterSpeed));
            p.set(p.txSTWX, format("%.1f", s.waterSpeed));
        }
        if (s.waterSpeedFresh == 0) {
            s.waterSpeed = 0;
            p.set(p.txSTW, kNoValue);
            p.set(p.txSTWX, kNoValue);
        }
    }
    // Unlike heading and log, these have no readout to blank here, so they are simply held at 0
    // for as long as no fresh value arrives.
    if (s.depthFresh == 0) s.depthBelowSurface = 0;
    if (s.radarCursorFresh == 0) s.radarCursorRange = 0;
    // 21.
    call(m_hooks.CountDownRadarOwnShipData);
    // 22.
    if (w.BrillPanelCountdown.Tick()) {
        p.setVisible(p.pnBrill, false);
        call(m_hooks.HideBrillPanel);
    }
    // 24.
    call(m_hooks.SetupPortRefresh);
    call(m_hooks.MonitorTypeQuery);
    // 25.
    if (w.ReplayActive) call(m_hooks.ReplayStep);
    else if (w.PositionValid) call(m_hooks.AppendReplayRecord);
    call(m_hooks.RecordOwnTrack);
    // 26. The heartbeat stops when the main tick no longer runs; the exit sends 0.
    const bool published = m_hooks.HeartbeatPublished && m_hooks.HeartbeatPublished();
    if (published && f.TickAlive && !w.HeartbeatStopped) {
        ++sv.HeartbeatCounter;
        call(m_hooks.PublishHeartbeat, sv.HeartbeatCounter);
    }
    // The flag has to be set again before the next heartbeat can go out.
    f.TickAlive = false;
    if (sv.HeartbeatCounter >= kHeartbeatWrap) sv.HeartbeatCounter = 0;
    // 27.
    call(m_hooks.CountDownRouteOutput);
    // 28. The recorder's cycle is the operator-activity counter: an activity after a quiet spell starts it
    // (0 to 9), the tick counts it up to 30 and back to idle (-1). The recorder port is held in break for
    // the cycle; the chart information goes at both ends.
    if (operatorActivity().counter >= 0) {
        // True between two cycles, so the break is set once at the start. Activity that restarts
        // the counter during a cycle only lengthens it.
        if (sv.VdrBreakIdle) {
            sv.VdrBreakIdle = false;
            call(m_hooks.SendChartInfo);
            call(m_hooks.SetVdrBreak, true);
        }
        TickOperatorActivity();
        if (operatorActivity().counter < 0) {
            call(m_hooks.SendChartInfo);
            call(m_hooks.SetVdrBreak, false);
            sv.VdrBreakIdle = true;
        }
    }
    // 29.
    if (sv.RadarMessageCode >= 0) {
        std::string text;
        int seconds = 0;
        // Code 99 becomes 10 here and 9 at the end of the same tick. The later ticks find no code,
        // count on, hide the panel at 0 and leave -1, which means no message. The text is thus
        // shown for ten seconds.
        if (RadarMessageOf(sv.RadarMessageCode, &text, &seconds, m_hooks.RadarLastError ? m_hooks.RadarLastError() : std::string())) {
            p.set(p.pnRadarMsg, text);
            p.setVisible(p.pnRadarMsg, true);
            sv.RadarMessageCode = seconds;
        }
        if (sv.RadarMessageCode == 0) p.setVisible(p.pnRadarMsg, false);
        --sv.RadarMessageCode;
    }
    // 30.
    if (p.iOdometer1 != w.timers.TripDistance) {
        // The field is written directly and not through one of the panel setters, hence the
        // separate touch, made only when the distance has changed.
        p.iOdometer1 = w.timers.TripDistance;
        p.touch();
    }
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::SupervisionHooks)
