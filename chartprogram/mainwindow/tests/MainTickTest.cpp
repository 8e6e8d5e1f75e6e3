// The 100 ms main tick: the request flags served once and in order, the gates, the counters, the
// look-ahead check, the other station's mark, and the network input's budget through the port table.
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/mainwindow/MainTick.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/NmeaChecksum.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/OwnShipStep.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/sensors/InputParser.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld {
namespace {

// The timer is replaced by calls of Tick(), so one call stands for 100 ms and a test can count
// ticks exactly. A test sets request flags and window state in the process-wide objects, gives
// MainTick a set of hooks in place of the real window's functions, and checks which hooks ran and
// which flags are left.
class MainTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because the lines after it open the gates again: with FormsCreated
        // clear a tick does nothing, and with SystemReady clear the drawing steps wait.
        reset();
        FormsCreated = true;
        mainWindowState().SystemReady = true;
        ownShipState().ownLatitude = 91.0;   // no position: the own-ship step stays out of these tests
    }
    void TearDown() override {
        // One test installs an alert manager that is a local object and already destroyed here, so
        // the pointer must not stay behind for the next test.
        SetAlarmManagerInstance(nullptr);
        reset();
        FormsCreated = false;
    }
    static void reset() {
        resetRequestFlagsForTesting();
        resetMainWindowStateForTesting();
        resetDataPanelsForTesting();
        resetOwnShipStateForTesting();
        resetSensorTimeoutsForTesting();
        resetRouteBuffersForTesting();
        resetSettingsImageForTesting();
        targetTable().InitSlots();
    }
    // Hooks that write their name into the log.
    MainTickHooks logging() {
        MainTickHooks h;
        // Makes a hook that writes a fixed name. The name is kept as a pointer, which is fine for
        // the string literals used here but would not be for a temporary string.
        const auto step = [this](const char* name) { return [this, name] { log.emplace_back(name); }; };
        h.ApplyDangerSearchResults = step("ApplyDangerSearchResults");
        h.UpdateAlertIndicators = step("UpdateAlertIndicators");
        h.SetToolbarVisible = [this](bool on) { log.emplace_back(on ? "ShowToolbar" : "HideToolbar"); };
        // Image list 6 is recoloured in the order test because this hook says it is shown. Lists 1
        // and 4 are recoloured there although the hook answers false for them.
        h.ImageListShown = [](int list) { return list == 6; };
        h.RecolourToolbarGlyphs = [this](int list) { log.push_back("Recolour" + std::to_string(list)); };
        h.SetChartScale = [this](bool) {
            log.emplace_back("SetChartScale");
            // The request is cleared by the scaling function and not left to the tick, so the hook
            // has to do the same. OverlayRedrawRequest has no hook that clears it, which is why
            // its drawing steps appear again in the second tick of the order test.
            requestFlags().AutoRangeRequest = false;
        };
        h.ViewChangeStep = step("ViewChangeStep");
        h.RefreshChartView = step("RefreshChartView");
        h.RefreshDisplay = [this](bool full) { log.emplace_back(full ? "RefreshDisplay(full)" : "RefreshDisplay(quick)"); };
        h.RepaintMapBox = step("RepaintMapBox");
        h.PaintOverview = step("PaintOverview");
        h.DrawOverviewFrame = step("DrawOverviewFrame");
        h.ThirdViewExists = [] { return true; };
        h.ServeRemoteImage = step("ServeRemoteImage");
        h.FitOverviewBox = step("FitOverviewBox");
        h.ClickInspector = step("ClickInspector");
        h.PressAutoButtons = step("PressAutoButtons");
        h.AutoExecute = step("AutoExecute");
        h.FillWaypointGrid = step("FillWaypointGrid");
        h.ApplyChartPresentation = step("ApplyChartPresentation");
        h.ActivateRoute = step("ActivateRoute");
        h.PollSerialPorts = step("PollSerialPorts");
        h.PollNetworkLinks = step("PollNetworkLinks");
        h.DtrPulseTick = step("DtrPulseTick");
        h.ChartCursor = step("ChartCursor");
        h.RadarOff = step("RadarOff");
        return h;
    }

    std::vector<std::string> log;
    OwnShipStep own;
};

TEST_F(MainTickTest, WithFormsCreatedClearATickChangesNothing) {
    MainTick tick(logging(), own);
    RequestFlags& f = requestFlags();
    f.AlertPanelDirty = f.OverlayRedrawRequest = f.AutoFollowRequest = true;
    f.ViewAreaChanged = true;
    f.RelayBreakCountdown = 5;
    f.AckKeyGuard = 3;
    // The gate is closed after the requests are made, so the requests are really pending when the
    // tick returns early.
    FormsCreated = false;
    tick.Tick();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(f.AlertPanelDirty && f.OverlayRedrawRequest && f.AutoFollowRequest && f.ViewAreaChanged);
    // This counter was not set by the test: 20 is its value after the reset, and a tick that got
    // past the gate would count it down.
    EXPECT_EQ(f.OwnShipStepCountdown, 20);
    EXPECT_EQ(f.RelayBreakCountdown, 5);
    EXPECT_EQ(f.AckKeyGuard, 3);
    EXPECT_FALSE(f.TickAlive);
}

TEST_F(MainTickTest, FlagsAreServedOnceInTheirOrder) {
    MainTick tick(logging(), own);
    RequestFlags& f = requestFlags();
    MainWindowState& w = mainWindowState();
    w.AutoBtnDown = true;
    w.AutoRangeEnabled = true;   // a radar display mode
    f.DangerSearchDone = true;
    f.AlertPanelDirty = true;
    f.ToolbarRecolourPending = true;
    f.AutoRangeRequest = true;
    f.ViewAreaChanged = true;
    f.ChartRepaintRequest = true;
    f.OverviewRedrawRequest = true;
    f.RemoteViewDrawn = true;
    f.OverviewFitPending = true;
    f.OverlayRedrawRequest = true;
    f.InspectorClickRequest = true;
    f.AutoFollowRequest = true;
    f.RouteReloadRequest = true;
    f.OverlayQuickRedrawRequest = true;
    f.RadarOffRequest = true;
    tick.Tick();
    // The order is part of the check. The three steps RefreshChartView, RefreshDisplay(full) and
    // RepaintMapBox stand here twice: first for ChartRepaintRequest, before the overview is
    // painted, and again for OverlayRedrawRequest, after the overview box is fitted.
    // AutoFollowRequest gives PressAutoButtons and AutoExecute, and RouteReloadRequest gives the
    // three steps from FillWaypointGrid to ActivateRoute.
    const std::vector<std::string> first = {
        "ApplyDangerSearchResults", "UpdateAlertIndicators", "HideToolbar", "Recolour1", "Recolour4", "Recolour6",
        "ShowToolbar", "SetChartScale", "ViewChangeStep", "RefreshChartView", "RefreshDisplay(full)", "RepaintMapBox",
        "PaintOverview", "DrawOverviewFrame", "ServeRemoteImage", "FitOverviewBox", "RefreshChartView",
        "RefreshDisplay(full)", "RepaintMapBox", "ClickInspector", "PressAutoButtons", "AutoExecute",
        "FillWaypointGrid", "ApplyChartPresentation", "ActivateRoute", "RefreshDisplay(quick)", "PollSerialPorts",
        "PollNetworkLinks", "DtrPulseTick", "ChartCursor", "RadarOff"};
    EXPECT_EQ(log, first);
    EXPECT_EQ(w.supervision.SettingsSaveCountdown.value(), 10);   // the route reload saves 10 s later
    EXPECT_TRUE(f.TickAlive);
    // The next tick serves only the overlay redraw, which the chart-layer drawing clears.
    log.clear();
    tick.Tick();
    // Polling, the DTR pulse and the chart cursor need no request and run in both ticks. RadarOff
    // is absent now, since its request was used up.
    const std::vector<std::string> second = {"RefreshChartView", "RefreshDisplay(full)", "RepaintMapBox", "PollSerialPorts",
                                             "PollNetworkLinks", "DtrPulseTick", "ChartCursor"};
    EXPECT_EQ(log, second);
}

TEST_F(MainTickTest, DrawingStepsWaitForSystemReadyAndKeepTheirFlags) {
    MainTick tick(logging(), own);
    RequestFlags& f = requestFlags();
    mainWindowState().SystemReady = false;
    f.ViewAreaChanged = true;
    f.ChartRepaintRequest = true;
    f.OverviewRedrawRequest = true;
    f.RemoteViewDrawn = true;
    tick.Tick();
    // A closed gate must delay these requests and not lose them, or a view change made during the
    // start would never be drawn.
    EXPECT_TRUE(f.ViewAreaChanged && f.ChartRepaintRequest && f.OverviewRedrawRequest && f.RemoteViewDrawn);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ViewChangeStep"), 0);
    mainWindowState().SystemReady = true;
    tick.Tick();
    // Negating the joined flags requires that each of the four is clear, so one tick serves them
    // together.
    EXPECT_FALSE(f.ViewAreaChanged || f.ChartRepaintRequest || f.OverviewRedrawRequest || f.RemoteViewDrawn);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ViewChangeStep"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ServeRemoteImage"), 1);
}

TEST_F(MainTickTest, AViewChangeTakesTheRotationAndEndsTheRecentreAndTheChartTimer) {
    MainTick tick(logging(), own);
    MainWindowState& w = mainWindowState();
    // A rotation waits here until the view change is served, and then becomes the chart's rotation
    // in the same tick.
    w.own.PendingRotation = 35;
    w.own.Recentring = true;
    w.supervision.ChartChangeSeconds = 7;
    requestFlags().ViewAreaChanged = true;
    tick.Tick();
    EXPECT_EQ(w.ChartRotation, 35);
    EXPECT_FALSE(w.own.Recentring);
    // The timer stood at 7, so -1 is not the end of a count but the value for a timer that is
    // switched off.
    EXPECT_EQ(w.supervision.ChartChangeSeconds, -1);
}

TEST_F(MainTickTest, APendingRemoteImageInAnotherSchemeDropsTheViewChange) {
    MainTick tick(logging(), own);
    RequestFlags& f = requestFlags();
    f.RemoteImageCountdown = 5;
    f.RemoteColourScheme = 2;
    f.ViewAreaChanged = true;
    tick.Tick();
    // The flag is cleared although ViewChangeStep did not run, so the request is dropped for good.
    // With SystemReady clear it would have been kept for a later tick.
    EXPECT_FALSE(f.ViewAreaChanged);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ViewChangeStep"), 0);
}

TEST_F(MainTickTest, ARouteReloadWaitsForTheBuffersOwnReload) {
    MainTick tick(logging(), own);
    RequestFlags& f = requestFlags();
    f.RouteReloadRequest = true;
    // While the edited route's buffer is marked for its own reload, the request stays pending.
    // Three ticks show that it neither runs nor expires; it is served in the first tick after the
    // mark is cleared.
    EditedRoute()->reload = 1;
    for (int i = 0; i < 3; ++i) tick.Tick();
    EXPECT_TRUE(f.RouteReloadRequest);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ActivateRoute"), 0);
    EditedRoute()->reload = 0;
    // The alternative route gets an id so that there is a route to mark. Its state becomes 1 in
    // the same tick that activates the edited route.
    Route2().id = 77;
    tick.Tick();
    EXPECT_FALSE(f.RouteReloadRequest);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ActivateRoute"), 1);
    EXPECT_EQ(Route2().state, 1);   // the alternative route is marked for its routing data
}

TEST_F(MainTickTest, ANestedTickInsideAModalBoxDoesNothing) {
    MainTickHooks h = logging();
    // The hook has to call the tick that owns it, but the hooks are needed to construct that tick.
    // The pointer closes the circle and must be set before the first Tick(), because the hook
    // dereferences it.
    MainTick* self = nullptr;
    int polls = 0;
    h.PollSerialPorts = [&] {
        ++polls;
        // Without a guard in Tick() this call would poll again, call Tick() again and never end.
        self->Tick();   // a message box's nested loop lets the timer fire again
    };
    MainTick tick(h, own);
    self = &tick;
    requestFlags().AlertPanelDirty = true;
    tick.Tick();
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "UpdateAlertIndicators"), 1);
    // The guard must be released when the outer tick ends, otherwise the program would stand still
    // after its first message box.
    tick.Tick();
    EXPECT_EQ(polls, 2);   // the next tick runs again; its nested call again does nothing
}

TEST_F(MainTickTest, PointerKeptOffTheRightEdge) {
    MainTickHooks h = logging();
    std::vector<PixelPoint> moves;
    PixelPoint pointer{0, 0};
    h.PointerPosition = [&] { return std::optional<PixelPoint>(pointer); };
    // The hook records the move but leaves the pointer where it is. The pointer therefore still
    // stands at 1911 in the last tick, and it is ServiceMode alone that prevents a second move
    // there.
    h.MovePointer = [&](PixelPoint p) { moves.push_back(p); };
    MainTick tick(h, own);
    // The limit lies ten pixels inside the edge: 1920 - 10 = 1910. At 1910 nothing happens, at
    // 1911 the pointer is put back to 1910 with its height unchanged.
    mainWindowState().ScreenWidth = 1920;
    pointer = {1910, 300};
    tick.Tick();
    EXPECT_TRUE(moves.empty());
    pointer = {1911, 300};
    tick.Tick();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (PixelPoint{1910, 300}));
    mainWindowState().ServiceMode = true;
    tick.Tick();
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(MainTickTest, LookAheadOutlineAgainstTheMarinersObjects) {
    AlarmManager alarms(true);
    SetAlarmManagerInstance(&alarms);
    MainTickHooks h = logging();
    std::array<GeoPoint, 4> outline{};
    bool hit = true;
    // The hook keeps the outline for the checks below and answers with hit, which the test changes
    // between ticks.
    h.CrossesUserLinesOrAreas = [&](const std::array<GeoPoint, 4>& o) {
        outline = o;
        return hit;
    };
    MainTick tick(h, own);
    MainWindowState& w = mainWindowState();
    // A GeoPoint holds longitude first, so this is longitude 61 and latitude -32.5.
    w.own.OwnShipPos = GeoPoint{deg2nrm(61.0), deg2nrm(-32.5)};
    w.LookAheadSeconds = 360;
    w.DangerSectorHalfAngle = 10;
    ownShipState().courseInUse = 90;
    ownShipState().speedInUse = 10;
    requestFlags().DangerCheckPending = true;
    tick.Tick();
    EXPECT_FALSE(requestFlags().DangerCheckPending);
    EXPECT_EQ(outline[0], w.own.OwnShipPos);
    // The outline starts at the ship and has three points ahead, at the course minus the half
    // angle, on the course and at the course plus the half angle: 90 - 10, 90 and 90 + 10. Their
    // distance is 10 kn * 360 s / 3600 = 1 nautical mile.
    const double bearings[3] = {80, 90, 100};
    for (int i = 1; i < 4; ++i) {
        double d = 0, b = 0;
        // Distance and bearing are computed back from the points, so the test does not repeat the
        // formula that made them. The bearing comes in radians and is compared in degrees.
        RL_InvPosComputation(w.own.OwnShipPos, outline[std::size_t(i)], &d, &b);
        EXPECT_NEAR(d, 1.0, 1e-3) << i;   // 360 s at 10 kn
        EXPECT_NEAR(rad2deg(b), bearings[i - 1], 0.05) << i;
    }
    // Gives the text of the first active alert with this source and alert id, or "(none)". An
    // alert that is in the list but no longer active counts as none.
    const auto active = [&alarms] {
        for (const TAlarm& a : alarms.GetAlerts())
            if (a.SourceId == 1267 && a.AlertId == 267 && a.Active) return a.Text;
        return std::string("(none)");
    };
    EXPECT_EQ(active(), "Mariners danger object");
    hit = false;
    // The tick clears the request, so it has to be made again for the second check. That check
    // finds no crossing and must take the alert back, not just raise no new one.
    requestFlags().DangerCheckPending = true;
    tick.Tick();
    EXPECT_EQ(active(), "(none)");
    // Without an alert manager the check is skipped; the flag is still cleared.
    SetAlarmManagerInstance(nullptr);
    requestFlags().DangerCheckPending = true;
    // The outline is cleared so that a call of the hook would show: it would store the ship's
    // position in the first point.
    outline = {};
    tick.Tick();
    EXPECT_FALSE(requestFlags().DangerCheckPending);
    EXPECT_EQ(outline[0], GeoPoint{});
}

TEST_F(MainTickTest, TheOtherStationsMarkBlinksSevenTicksOnAndFourOff) {
    MainTickHooks h = logging();
    // The link gives positions as whole numbers with 600000 units to a degree, so 600000 * 61 is
    // 61 degrees, which the mark's position below confirms. The products stay well inside 32 bits.
    std::int32_t markLon = 600000 * 61, markLat = -600000 * 32;
    h.StationLinkActive = [] { return 1; };
    h.StationLinkMark = [&](std::int32_t* lon, std::int32_t* lat) {
        *lon = markLon;
        *lat = markLat;
        return true;
    };
    MainTick tick(h, own);
    mainWindowState().StationLinkLoaded = true;
    RequestFlags& f = requestFlags();
    std::string shown;
    for (int i = 0; i < 24; ++i) {
        tick.Tick();
        shown += f.StationMarkBlink ? '#' : '.';
    }
    // The first tick reads the mark (counter 9): it shows two ticks later, then 7 on, 4 off.
    EXPECT_EQ(shown, "..#######....#######....");
    EXPECT_EQ(f.RemoteMarkPos, (GeoPoint{deg2nrm(61.0), deg2nrm(-32.0)}));
    // A new mark position restarts the count at 9.
    markLat += 6000;
    tick.Tick();
    // The mark moved by 6000 units, a hundredth of a degree. By the pattern above this tick would
    // have been the first of the next seven on, so a counter of 9 shows that the new position
    // restarted it.
    EXPECT_EQ(f.StationBlinkCounter, 9);
    // Not loaded: the mark is hidden.
    mainWindowState().StationLinkLoaded = false;
    tick.Tick();
    EXPECT_FALSE(f.StationMarkBlink);
}

TEST_F(MainTickTest, RelayBackOnAfter25TicksAndTheCountersRun) {
    MainTickHooks h = logging();
    int restored = 0;
    bool relayOn = true;
    // The hook reads the variable when it is called, so the test can switch the relay off later
    // without building a new tick.
    h.AlarmRelayOn = [&] { return relayOn; };
    h.RestoreAlarmRelay = [&] { ++restored; };
    MainTick tick(h, own);
    RequestFlags& f = requestFlags();
    f.RelayBreakCountdown = 25;
    f.AckKeyGuard = 10;
    // The boundary is checked from both sides: 24 ticks leave the relay open, and the 25th closes
    // it.
    for (int i = 0; i < 24; ++i) tick.Tick();
    EXPECT_EQ(restored, 0);
    tick.Tick();
    EXPECT_EQ(restored, 1);
    for (int i = 0; i < 10; ++i) tick.Tick();
    // Ten more ticks do not close it again. Both counters stop at 0 and do not run below it:
    // AckKeyGuard reached 0 after tick 10 of 35.
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(f.RelayBreakCountdown, 0);
    EXPECT_EQ(f.AckKeyGuard, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "DtrPulseTick"), 35);   // the DTR pulse is counted every tick
    // The relay was switched off meanwhile: nothing to close again.
    relayOn = false;
    // A count of 1 runs out in the very next tick, so the relay's state is the one thing that
    // prevents the call.
    f.RelayBreakCountdown = 1;
    tick.Tick();
    EXPECT_EQ(restored, 1);
}

TEST_F(MainTickTest, LightFlashingAndColourSchemeLists) {
    MainTickHooks h = logging();
    int flashes = 0, refills = 0;
    h.LightsShown = [] { return true; };
    h.FlashLights = [&] { ++flashes; };
    int items = 2;
    h.ColourSchemeItemCount = [&] { return items; };
    h.RefillColourSchemeLists = [&](int scheme) {
        EXPECT_EQ(scheme, 1);
        ++refills;
        // The hook adds the missing item as the real refill would. Without it the count would stay
        // at 2 and the following tick would refill again, giving 2 at the end.
        items = 3;
    };
    MainTick tick(h, own);
    MainWindowState& w = mainWindowState();
    paletteColours().ColourScheme = 1;
    // At scale index 12 the lights flash, and at 13 they do not. With the pointer at 500, 500 the
    // short colour scheme lists are left alone; with it at 150, 5 they are refilled, once in two
    // ticks.
    chartDisplayValues().ScaleIndex = 12;
    chartInputState().ChartMouseX = chartInputState().ChartMouseY = 500;
    tick.Tick();
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(refills, 0);
    chartDisplayValues().ScaleIndex = 13;
    chartInputState().ChartMouseX = 150;
    chartInputState().ChartMouseY = 5;
    tick.Tick();
    tick.Tick();
    EXPECT_EQ(flashes, 1);
    EXPECT_EQ(refills, 1);
}

// Found while building: a network link with more text than one tick takes lost the rest of it.
TEST_F(MainTickTest, ALinkOf200000CharactersIsReadIn129CallsNowAndTheRestNextTick) {
    // The hooks are left empty except for the two polls, which here go to the real port table, so
    // the text passes through the real parser.
    MainTickHooks h;
    h.PollSerialPorts = [] { portTable().PollSerialPorts(); };
    h.PollNetworkLinks = [] { portTable().PollLinks(); };
    MainTick tick(h, own);
    // The parser and its counts are shared by the process, so they are reset before the test and
    // again at its end.
    inputParser().reset();
    // The zeros bring the sentence, with the checksum and line end added below, to 32 characters.
    // A read of 1024 characters then holds exactly 32 sentences and cuts none, and 200000 / 32 =
    // 6250 sentences fill the text without a rest.
    std::string sentence = "$HEHDT,100.00000000000000,T";
    AppendNmeaChecksum(sentence);
    std::string text;
    while (text.size() + sentence.size() <= 200000) text += sentence;
    portTable().AppendLinkText(2, text);
    tick.Tick();
    // The first tick takes 129 * 1024 = 132096 characters, which are 4128 sentences. The count for
    // the text put on link 2 is kept by the parser under 14.
    EXPECT_EQ(inputParser().stats(14).sentences, 129u * 1024u / 32u);
    // The remaining 67904 characters must still be in the link's buffer. They hold the other 2122
    // sentences, which the second tick reads to bring the count to 6250.
    EXPECT_EQ(portTable().LinkText(2).size(), text.size() - 129u * 1024u);
    tick.Tick();
    EXPECT_EQ(inputParser().stats(14).sentences, text.size() / 32u);
    EXPECT_TRUE(portTable().LinkText(2).empty());
    inputParser().reset();
}

}  // namespace
}  // namespace orveld
