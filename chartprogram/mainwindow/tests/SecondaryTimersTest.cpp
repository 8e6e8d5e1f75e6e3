// The 200 ms, 10 s, 5 s, 20 ms and 200 ms thread timers.
#include "chartprogram/mainwindow/SecondaryTimers.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/UserDataState.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld {
namespace {

// Gives each test fresh global state with FormsCreated set, because the ticks do nothing while it
// is clear. Tests put their inputs into that state and the hooks, call a timer method by hand once
// per period, and read the result from the hooks' records or the state.
class SecondaryTimersTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        FormsCreated = true;
    }
    void TearDown() override {
        // The global pointer may refer to the alarms member, which dies with the fixture, so it is
        // withdrawn before that.
        SetAlarmManagerInstance(nullptr);
        reset();
        FormsCreated = false;
    }
    static void reset() {
        resetMainWindowStateForTesting();
        resetChartInputStateForTesting();
        resetOwnShipStateForTesting();
        resetMainSettingsForTesting();
        resetSettingsImageForTesting();
    }
    // An alert that stays in the list but is no longer active does not count, which lets the tests
    // see it being cleared.
    bool addressAlert() const {
        for (const TAlarm& a : alarms.GetAlerts())
            if (a.SourceId == 1547 && a.AlertId == 547 && a.Active) return true;
        return false;
    }
    AlarmManager alarms{true};
};

TEST_F(SecondaryTimersTest, OwnAddressCount) {
    EXPECT_EQ(OwnAddressCount("192.168.1.20", {"192.168.1.21", "127.0.0.1"}), 0);
    EXPECT_EQ(OwnAddressCount("192.168.1.20", {"192.168.1.21"}), 1);
    EXPECT_EQ(OwnAddressCount("192.168.1.20", {"10.0.0.5"}), 0);
    EXPECT_EQ(OwnAddressCount("192.168", {"192.168.1.21"}), std::nullopt);   // one dot: no check
    EXPECT_EQ(OwnAddressCount("", {"192.168.1.21"}), std::nullopt);
}

TEST_F(SecondaryTimersTest, MissingStationNetworkRaisesAlert547) {
    SetAlarmManagerInstance(&alarms);
    std::vector<std::string> addresses = {"192.168.1.21", "127.0.0.1"};
    SecondaryTimerHooks h;
    h.HostAddresses = [&] { return addresses; };
    SecondaryTimers timers(h);
    mainSettings().export_id = "192.168.1.20";
    timers.Timer10s();
    EXPECT_TRUE(addressAlert());
    EXPECT_FALSE(mainWindowState().StationNetworkPresent);
    addresses = {"192.168.1.21"};
    timers.Timer10s();
    EXPECT_FALSE(addressAlert());
    EXPECT_TRUE(mainWindowState().StationNetworkPresent);
    // A failed look-up changes nothing.
    addresses.clear();
    timers.Timer10s();
    EXPECT_TRUE(mainWindowState().StationNetworkPresent);
    // One dot only: no check at all.
    mainSettings().export_id = "192.168";
    // For a full export_id a list without the station's network raises the alert; with one dot the
    // cleared state from before stays.
    addresses = {"127.0.0.1"};
    timers.Timer10s();
    EXPECT_FALSE(addressAlert());
}

TEST_F(SecondaryTimersTest, KeyboardLedsOnlyOnChange) {
    std::vector<int> sent;
    bool alarmColours = false;
    int activeAlarms = 0;
    SecondaryTimerHooks h;
    h.PutLedCommand = [&](int m) { sent.push_back(m); };
    h.WindowLedBits = [] { return 0x100 | 0x1000; };   // target buttons, and a bit that is not a LED
    h.NoticeShowsAlarmColours = [&] { return alarmColours; };
    h.ActiveAlarmCount = [&] { return activeAlarms; };
    SecondaryTimers timers(h);
    MainWindowState& w = mainWindowState();
    w.KeypadKind3Present = true;
    paletteColours().ColourScheme = 0;
    timers.Timer200ms();
    timers.Timer200ms();
    // Two passes send one command, because the mask did not change. 0x1000 is filtered out of the
    // window bits, while 0x2 is added from outside them, with ColourScheme at 0.
    EXPECT_EQ(sent, std::vector<int>{0x2 | 0x100});
    activeAlarms = 2;
    timers.Timer200ms();
    EXPECT_EQ(sent.back(), 0x2 | 0x100 | 0x200000);
    // activeAlarms is still 2, yet 0x200000 leaves the mask: the alarm colours take precedence
    // over the count.
    alarmColours = true;   // notice state 3: only 0x40000
    timers.Timer200ms();
    EXPECT_EQ(sent.back(), 0x2 | 0x100 | 0x40000);
    // The man-overboard lamp follows the mark the chart tools set (it never lit before).
    chartInputState().MobActive = true;
    timers.Timer200ms();
    EXPECT_EQ(sent.back(), 0x1 | 0x2 | 0x100 | 0x40000);
    chartInputState().MobActive = false;
    timers.Timer200ms();
    EXPECT_EQ(sent.back(), 0x2 | 0x100 | 0x40000);
    // Here the window bits are passed straight in: 0x8, 0x10, 0x80 and 0x400 go through unchanged,
    // and the two true flags add 0x1 and 0x40.
    EXPECT_EQ(LedMaskOf(LedInputs{true, false, 0x8 | 0x10 | 0x80 | 0x400, true, false, 0}), 0x1 | 0x8 | 0x10 | 0x40 | 0x80 | 0x400);
    // Held by the keypad: nothing sent; the depth is sampled in any case.
    w.KeypadLedsHeld = true;
    // Dropping the alarm inputs changes the mask, so a command would be due; KeypadLedsHeld is
    // what holds it back.
    activeAlarms = 0;
    alarmColours = false;
    ownShipState().depthBelowSurface = 12.5;
    const std::size_t before = sent.size();
    timers.Timer200ms();
    EXPECT_EQ(sent.size(), before);
    // The six passes before this one sampled a depth of 0, so the sum is the single 12.5 while the
    // count is 7.
    EXPECT_EQ(w.timers.DepthSamples, 7);   // one sample per 200 ms pass
    EXPECT_DOUBLE_EQ(w.timers.DepthSum, 12.5);
}

TEST_F(SecondaryTimersTest, DepthHistoryEveryFiveSeconds) {
    std::vector<double> shown;
    SecondaryTimerHooks h;
    h.ShowDepthHistory = [&](const std::array<double, 73>& history) { shown.push_back(history.back()); };
    SecondaryTimers timers(h);
    SecondaryTimerState& t = mainWindowState().timers;
    // Without samples there is no mean to form, so the display hook is not called either.
    timers.Timer5s();   // no samples: unchanged
    EXPECT_TRUE(shown.empty());
    for (double d : {10.0, 11.0, 12.0, 13.0}) {
        ownShipState().depthBelowSurface = d;
        timers.Timer200ms();
    }
    timers.Timer5s();
    // (10 + 11 + 12 + 13) / 4 = 11.5. The mean goes to the last place, 72, older values move down
    // by one, and the sum and count start again from 0.
    EXPECT_EQ(shown, std::vector<double>{11.5});
    EXPECT_EQ(t.DepthHistory[72], 11.5);
    EXPECT_EQ(t.DepthHistory[71], 0.0);
    EXPECT_EQ(t.DepthSamples, 0);
    EXPECT_EQ(t.DepthSum, 0.0);
    ownShipState().depthBelowSurface = 20;
    timers.Timer200ms();
    timers.Timer5s();
    EXPECT_EQ(t.DepthHistory[71], 11.5);
    EXPECT_EQ(t.DepthHistory[72], 20.0);
}

TEST_F(SecondaryTimersTest, ChartLoadOfferText) {
    const std::string forty(40, 'c'), fortyOne(41, 'c');
    EXPECT_EQ(ChartLoadOfferText(forty, "TestENC", false).line1, forty + " found for TestENC.");
    EXPECT_EQ(ChartLoadOfferText(fortyOne, "TestENC", false).line1, fortyOne + " found.");
    const ChartLoadOffer open = ChartLoadOfferText("3 cells", "TestENC", true);
    EXPECT_EQ(open.line2, "WARNING: TestENC will be unavailable while loading!");
    EXPECT_EQ(open.style, 1);
    const ChartLoadOffer closed = ChartLoadOfferText("3 cells", "TestENC", false);
    EXPECT_EQ(closed.line2, "Load charts to TestENC now?");
    EXPECT_EQ(closed.style, -1);
}

TEST_F(SecondaryTimersTest, HourlyStepAndDailyTrack) {
    std::vector<std::string> log;
    SecondaryTimerHooks h;
    h.HourlyPresentation = [&] { log.emplace_back("presentation"); };
    h.SaveSettings = [&] { log.emplace_back("save"); };
    h.SaveTrackPosition = [&] { log.emplace_back("track position"); };
    h.StartTrack = [&] { log.emplace_back("start track"); };
    SecondaryTimers timers(h);
    MainWindowState& w = mainWindowState();
    w.supervision.ClockFields.tm_yday = 40;
    w.supervision.ClockFields.tm_hour = 12;
    // Without a position the day's track waits.
    timers.Timer10s();
    EXPECT_TRUE(log.empty());
    ownShipState().ownLongitude = 61;
    ownShipState().ownLatitude = -32;
    timers.Timer10s();
    // The position is saved before the new track is started. Later ticks on the same day do not
    // start another, as the exact logs below show.
    EXPECT_EQ(log, (std::vector<std::string>{"track position", "start track"}));
    log.clear();
    // The hourly step waits while a chart change is counting.
    w.timers.HourlyStepCount = 400;
    w.supervision.ChartChangeSeconds = 3;
    timers.Timer10s();
    EXPECT_TRUE(log.empty());
    w.supervision.ChartChangeSeconds = -1;
    userDataState().routes.replicationCountdown = 0;
    timers.Timer10s();
    EXPECT_EQ(log, (std::vector<std::string>{"presentation", "save"}));
    EXPECT_EQ(userDataState().routes.replicationCountdown, 6);   // at noon
    EXPECT_EQ(w.timers.HourlyStepCount, 0);
}

TEST_F(SecondaryTimersTest, NoticeBlinkStandbyBlinkTripAndRhythms) {
    std::string pairs;
    bool waiting = true;
    std::vector<int> standby;
    SecondaryTimerHooks h;
    h.AlertsWaiting = [&] { return waiting; };
    h.SetNoticePair = [&](int pair) { pairs += pair == 0 ? 'A' : 'B'; };
    h.SetStandbyColours = [&](int entry) { standby.push_back(entry); };
    SecondaryTimers timers(h);
    MainWindowState& w = mainWindowState();
    for (int i = 0; i < 24; ++i) timers.ThreadTimer200ms();
    // Pair A for 1 s, pair B for 1.4 s: a period of 12 ticks.
    EXPECT_EQ(pairs, "ABAB");
    // A new alert while the blink is at step 8: it goes on to 11, stops, and starts again next tick.
    w.timers.NoticeBlinkStep = 8;
    pairs.clear();
    timers.ThreadTimer200ms();   // 8
    timers.ThreadTimer200ms();   // 9
    timers.ThreadTimer200ms();   // 10
    timers.ThreadTimer200ms();   // 11: stops
    EXPECT_EQ(w.timers.NoticeBlinkStep, -1);
    timers.ThreadTimer200ms();
    EXPECT_EQ(pairs, "A");
    // Rhythms: phase j counts 0 .. P - 1.
    EXPECT_GE(w.timers.BlinkPhase[0], 0);
    EXPECT_LT(w.timers.BlinkPhase[0], 10);
    // Standby mode under way: highlight once a second, the moving pair in between.
    waiting = false;
    w.NoAlarmChecked = true;
    ownShipState().speedInUse = 6;
    standby.clear();
    for (int i = 0; i < 10; ++i) timers.ThreadTimer200ms();
    // Ten ticks are 2 s. Which entry comes first depends on the phase left by the ticks before, so
    // both are looked for and no order is fixed.
    EXPECT_EQ(standby.size(), 2u);
    EXPECT_NE(std::find(standby.begin(), standby.end(), 10), standby.end());
    EXPECT_NE(std::find(standby.begin(), standby.end(), 11), standby.end());
    // Trip: the distance run in 200 ms.
    EXPECT_NEAR(w.timers.TripDistance, (24 + 5 + 10) * 0.0 + 10 * 6.0 / 18000.0, 1e-9);
}

TEST_F(SecondaryTimersTest, KeypadAndKeyRepeat) {
    int keypad = 0, consoleKeys = 0;
    SecondaryTimerHooks h;
    // A result of true asks for another call in the same tick. The keypad answers false on its
    // third call; the console keyboard would go on to 500 and is cut off at 256.
    h.ProcessKeypadInput = [&] { return ++keypad < 3; };
    h.PollConsoleKeyboard = [&] { return ++consoleKeys < 500; };   // never reports empty: held to a bound
    SecondaryTimers timers(h);
    MainWindowState& w = mainWindowState();
    w.ConsoleKeyboardPresent = true;
    w.KeypadKind3Present = true;
    timers.ThreadTimer20ms();
    EXPECT_EQ(keypad, 3);
    EXPECT_EQ(consoleKeys, 256);
    // A repeated key with the position as keypad target: the tap count becomes 2 when the guard expires.
    ConsoleKeyMode = 3;
    w.timers.KeyRepeatGuard = 2;
    timers.ThreadTimer20ms();
    timers.ThreadTimer20ms();
    EXPECT_EQ(w.timers.KeyRepeatCount, 2);
    EXPECT_EQ(w.timers.KeyRepeatWindow, 24);
    // 24 ticks are left in the window, 480 ms, so 25 more are enough to close it and drop the tap
    // count.
    for (int i = 0; i < 25; ++i) timers.ThreadTimer20ms();
    EXPECT_EQ(w.timers.KeyRepeatCount, 0);
}

TEST_F(SecondaryTimersTest, NothingWhileFormsCreatedIsClear) {
    int leds = 0;
    SecondaryTimerHooks h;
    h.PutLedCommand = [&](int) { ++leds; };
    SecondaryTimers timers(h);
    // The keypad is present so that a LED command would be due; that none is sent then comes from
    // FormsCreated alone.
    mainWindowState().KeypadKind3Present = true;
    FormsCreated = false;
    timers.Timer200ms();
    timers.Timer10s();
    timers.Timer5s();
    timers.ThreadTimer200ms();
    EXPECT_EQ(leds, 0);
    EXPECT_EQ(mainWindowState().timers.DepthSamples, 0);
    EXPECT_EQ(mainWindowState().timers.NoticeBlinkStep, -1);
}

}  // namespace
}  // namespace orveld
