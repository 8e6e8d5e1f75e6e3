// The main window's start-up in a temporary program folder with real test cells: the phases and their
// splash texts, the chart placed at own ship, the fatal cases, the chart-set list; and recorded sensor logs
// fed through a pseudo-terminal into the data panels.
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/DataPanelWidget.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/StartupPreparation.h"
#include "chartprogram/mainwindow/StartupRules.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/TargetWindowsWiring.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/ProgramEntry.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "platform/serial/SerialPort.h"
#include "testing/PtyPair.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/mainwindow/tests/TickUntil.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

namespace orveld {
namespace {

using namespace std::chrono_literals;
using namespace mainwindowtest;

// Own ship's stored position (the newest past-track point) inside test cell AA500011.
const GeoPoint kStoredPosition{deg2nrm(61.11), deg2nrm(-32.515)};


class MainWindowPhasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        installTestCharts();
        serial::clearDevicePaths();
        for (int n = 1; n <= 12; ++n) serial::setDevicePath(n, "/nonexistent/orveld-com" + std::to_string(n));
        os::setMessageBoxHandler([this](const os::MessageBoxRequest& r) {
            boxes.push_back(r);
            return os::MessageResult::Ok;
        });
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        portTable().CloseComPorts();
        serial::clearDevicePaths();
        resetProgramState();
        std::filesystem::current_path(m_cwd);
    }
    void importCells(const std::vector<std::string>& cells) {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        const auto folder = testing::testDataFolder() / "enc" / "s58" / "datasets";
        for (const std::string& c : cells)
            ASSERT_EQ(db->ImportCell(folder / c / "ENC_ROOT" / (c + ".000")).result, com::S_OK) << c;
        db->Close();
    }
    // A main window started at the stored own-ship position, with these settings after the ship's.
    std::unique_ptr<TForm1> startAtStoredPosition(const std::string& settings) {
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog + settings);
        auto window = std::make_unique<TForm1>();
        window->applyStoredSettingsForTesting = [] { storeOwnPosition(kStoredPosition); };
        window->resize(1200, 800);
        window->show();
        startUp(*window);
        return window;
    }
    // Ticks until the main view has drawn and the picture shown is the view's present state (under load
    // an earlier picture may arrive first).
    static void waitForSettledPicture(TForm1& form) {
        ASSERT_TRUE(tickUntil(form, [] { return chartDisplayValues().DisplayScale > 0; }, true));
        MapView& map = *form.g_map();
        const auto settled = [&] {
            const auto lock = map.LockPicture();
            return !map.bkDrawing && map.front.centreLon == map.centreLon && map.front.centreLat == map.centreLat &&
                   map.front.scale == map.scale && (map.front.state & Scene::kDirty) == 0;
        };
        ASSERT_TRUE(testing::waitUntil(settled));
    }
    [[nodiscard]] bool boxWith(const std::string& text) const {
        return std::any_of(boxes.begin(), boxes.end(), [&](const os::MessageBoxRequest& b) { return b.text == text; });
    }

    testing::TempProgramFolder home;
    std::vector<os::MessageBoxRequest> boxes;

private:
    std::filesystem::path m_cwd;
};

TEST_F(MainWindowPhasesTest, PhasesSplashTextsAndTheChartPlacedAtOwnShip) {
    importCells({"AA500011", "AA500012"});
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1 form;
    std::vector<std::string> splash;
    form.startupHooks().showInfo = [&](std::string_view t) { splash.emplace_back(t); };
    form.applyStoredSettingsForTesting = [] { storeOwnPosition(kStoredPosition); };
    form.resize(1200, 800);
    form.show();
    // A window made for a test keeps the program's start-up preparation out of it.
    EXPECT_EQ(form.startupPreparation(), nullptr);
    FormsCreated = true;
    form.iTimers1Timer3();
    // Phase 1 and phase 2 in the first tick.
    EXPECT_EQ(form.startup().phase(), StartupPhase::SessionReady);
    const std::vector<std::string> expected = {"C-Map manager init", "TestENC",          "C-Map init g_map",  "C-Map add g_map",
                                               "C-Map init g_mini",  "C-Map add g_mini", "C-Map init g_serv", "C-Map add g_serv",
                                               "Loading Weather",    "Load initials",    "Daylight",          "System Ready",
                                               "Charts Ready",       "All Created"};
    EXPECT_EQ(splash, expected);
    EXPECT_TRUE(mainWindowState().SystemReady);
    EXPECT_TRUE(FormsCreated);
    EXPECT_TRUE(requestFlags().AutoFollowRequest);
    EXPECT_EQ(mainWindowState().supervision.TrackHoldSeconds, 9);   // 10, and the same tick's supervision
    for (int n : {1, 2, 4, 5}) EXPECT_TRUE(form.iTimers1->enabled(n)) << n;
    EXPECT_FALSE(form.iThreadTimers1->enabled(1));   // no console keyboard
    EXPECT_TRUE(form.iThreadTimers1->enabled(2));
    EXPECT_FALSE(form.SymbolBitmap.isNull());
    // The chart at the best scale around the stored own-ship position.
    MapView* map = form.g_map();
    ASSERT_NE(map, nullptr);
    const std::uint32_t best = map->FindBestScaleAt(&kStoredPosition, true);
    ASSERT_GT(best, 0u);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, BestScaleIndex(best));
    EXPECT_EQ(map->scale, ScaleLadder[static_cast<std::size_t>(BestScaleIndex(best))]);
    EXPECT_EQ(map->centreLon, kStoredPosition.x);
    EXPECT_EQ(map->centreLat, kStoredPosition.y);
    EXPECT_EQ(form.g_mini()->centreLon, kStoredPosition.x);
    // The next tick maximises and ends the start-up.
    splash.clear();
    form.iTimers1Timer3();
    EXPECT_EQ(splash, std::vector<std::string>{"Maximize"});
    EXPECT_EQ(form.startup().phase(), StartupPhase::Running);
    // The first main tick follows own ship (the Auto buttons go down).
    form.iTimers1Timer1();
    EXPECT_TRUE(mainWindowState().AutoBtnDown);
    form.ExitExecute();
}


// The program's start: the window opens maximised, its start-up ticks follow one another at once, and the
// main view draws its first picture in the window's final size; no pass draws at a passing size (the
// window used to open at its own size and be maximised only by the "Maximize" tick, which ended the view's
// brackets before the window had taken its new size).
TEST_F(MainWindowPhasesTest, TheFirstChartIsDrawnAtTheWindowsFinalSize) {
    importCells({"AA500011", "AA500012"});
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1 form;
    form.applyStoredSettingsForTesting = [] { storeOwnPosition(kStoredPosition); };
    form.programStart = true;
    std::mutex m;
    std::vector<QSize> drawnFor;
    // Every pass of the main view, from its creation on, is recorded with the size it drew for.
    auto& hooks = form.startupHooks();
    hooks.afterChartSystem = [&, original = hooks.afterChartSystem] {
        if (original) original();
        MapView* map = form.g_map();
        ASSERT_NE(map, nullptr);
        map->drawnHookForTesting = [&, map] {
            const auto lock = map->LockPicture();
            const WinRect r = map->back.drawnRect;
            std::lock_guard g(m);
            drawnFor.emplace_back(r.right - r.left, r.bottom - r.top);
        };
    };
    FormsCreated = true;
    ShowMaximisedAtScreenSize(form);
    // The program's start prepares the first uses on a worker thread from the first show on.
    ASSERT_NE(form.startupPreparation(), nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return form.startup().phase() == StartupPhase::Running; }, testing::kWaitMs, "start-up"));
    EXPECT_TRUE(testing::waitUntil([&] { return form.startupPreparation()->Finished(); }, testing::kWaitMs, "start-up preparation"));
    waitForSettledPicture(form);
    MapView& map = *form.g_map();
    // The picture shown now is of the window's final size (with the view's margin around its client area).
    const QSize final = map.PictureSize();
    EXPECT_GT(final.width(), map.window->ClientSize().width() / 2);
    {
        std::lock_guard g(m);
        ASSERT_FALSE(drawnFor.empty());
        for (const QSize& s : drawnFor) EXPECT_EQ(s, final) << "a pass drew for " << s.width() << " x " << s.height();
    }
    map.drawnHookForTesting = nullptr;
    form.ExitExecute();
}

// A later start: own ship's stored position decides where the chart opens. A stored position that no chart
// covers (the last voyage ended off the charts) leaves the view empty at the start-up scale, so the first
// fix places the chart at its best scale around own ship, as on a first start; dead reckoning from the
// stored position does not. A stored position on the charts opens there, and a later fix leaves the
// operator's scale alone.
TEST_F(MainWindowPhasesTest, ARestartOpensOnTheChartsOfOwnShip) {
    const GeoPoint kOffTheCharts{deg2nrm(-8.115), deg2nrm(50.213)};
    const struct {
        const char* name;
        GeoPoint stored;
        bool charted;
    } cases[] = {{"stored position off the charts", kOffTheCharts, false}, {"stored position on the charts", kStoredPosition, true}};
    importCells({"AA500011", "AA500012"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        installTestCharts();
        std::filesystem::remove(home.path() / "dta4.res");   // the stored record of the case before
        testing::PtyPair pty;
        serial::setDevicePath(1, pty.slavePath());
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog +
                                         "[NmeaPort]\r\nport_alarm=255\r\nport_active_1=1\r\nsensor_port_1=1\r\n"
                                         "sensor_id_1=1\r\n[SelectedChartDBs]\r\nTestENC=1\r\n");
        {
            std::ifstream lng(std::string(ORVELD_DEFAULT_DATA) + "/english.lng", std::ios::binary);
            home.writeFile("english.lng", std::string(std::istreambuf_iterator<char>(lng), std::istreambuf_iterator<char>()));
        }
        auto window = std::make_unique<TForm1>();
        TForm1& form = *window;
        const GeoPoint stored = c.stored;
        form.applyStoredSettingsForTesting = [stored] { storeOwnPosition(stored); };
        form.resize(1200, 800);
        form.show();
        startUp(form);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(portTable().IsOpen(0));
        MapView& map = *form.g_map();
        const std::uint32_t storedBest = map.FindBestScaleAt(&stored, false);
        EXPECT_EQ(storedBest != 0, c.charted);
        EXPECT_EQ(map.centreLon, stored.x);
        EXPECT_EQ(map.centreLat, stored.y);
        // Ticks without a fix: own ship dead-reckons from the stored position; the chart stays.
        const int startIndex = chartDisplayValues().ScaleIndex;
        for (int i = 0; i < 30; ++i) form.iTimers1Timer1();
        EXPECT_TRUE(mainWindowState().PositionValid);
        EXPECT_EQ(chartDisplayValues().ScaleIndex, startIndex);
        // An empty chart says why over its top (once the main view has drawn and the tick has looked at the
        // cells there); a charted position gets no such text.
        ASSERT_TRUE(tickUntil(form, [&] { return (scaleControlState().ChartUsageMode == 5) == !c.charted; }, true))
            << "chart-usage mode " << scaleControlState().ChartUsageMode;
        form.RefreshDisplay(true);
        const OverlayControls& ui = overlayContext().in.ui;
        EXPECT_EQ(ui.ChartUsageMode == 5, !c.charted) << ui.ChartUsageMode;
        EXPECT_EQ(ui.chartUsageTexts[5], "No chart at this position");
        if (c.charted) {
            EXPECT_EQ(startIndex, BestScaleIndex(storedBest));
            // The operator zooms out one step before the first fix arrives.
            chartDisplayValues().ScaleIndex = startIndex + 1;
            form.SetChartScale(false);
        } else {
            EXPECT_EQ(ScaleLadder[static_cast<std::size_t>(startIndex)], 10000000u) << "nothing charted at 1:10M";
        }
        const int before = chartDisplayValues().ScaleIndex;

        // The first fix, inside the test cells (32 30.9 S, 61 06.6 E).
        const GeoPoint fix{deg2nrm(61.11), deg2nrm(-32.515)};
        pty.write(sentence("$GPGGA,100000,3230.900,S,06106.600,E,1,08,0.9,10.0,M,0.0,M,,"));
        ASSERT_TRUE(tickUntil(form, [] { return std::fabs(ownShipState().ownLatitude + 32.515) < 1e-4; }));
        for (int i = 0; i < 5; ++i) form.iTimers1Timer1();
        if (c.charted) {
            EXPECT_EQ(chartDisplayValues().ScaleIndex, before) << "the operator's scale stays";
        } else {
            const std::uint32_t best = map.FindBestScaleAt(&fix, true);
            ASSERT_GT(best, 0u);
            EXPECT_EQ(chartDisplayValues().ScaleIndex, BestScaleIndex(best));
            EXPECT_EQ(map.scale, ScaleLadder[static_cast<std::size_t>(BestScaleIndex(best))]);
            EXPECT_NEAR(nrm2deg(map.centreLat), -32.515, 0.01);
            EXPECT_NEAR(nrm2deg(map.centreLon), 61.11, 0.01);
            EXPECT_TRUE(tickUntil(form, [] { return scaleControlState().ChartUsageMode != 5; }, true))
                << "charted once the fix placed the chart";
            form.RefreshDisplay(true);
            EXPECT_NE(overlayContext().in.ui.ChartUsageMode, 5);
        }
        form.ExitExecute();
        window.reset();
        portTable().CloseComPorts();
    }
}

// Found 2026-12: with the track ring gone round and its index back at 0, a start took own ship's stored
// position from slot 0, the oldest of the 720 points, instead of slot 719, the newest.
TEST_F(MainWindowPhasesTest, TheStoredPositionIsTheNewestPointOfTheTrackRing) {
    const GeoPoint oldest{deg2nrm(61.05), deg2nrm(-32.45)};
    const struct {
        const char* name;
        int index;           // the next slot to write
        bool ringWentRound;  // slot 719 written
        bool positioned;     // a stored position at start
        GeoPoint expected;
    } cases[] = {
        {"index 1: slot 0", 1, false, true, oldest},
        {"index 0 after the ring went round: slot 719", 0, true, true, kStoredPosition},
        {"index 720 (the end of the ring): slot 719", 720, true, true, kStoredPosition},
        {"index 0 and an empty ring: no position", 0, false, false, {}},
    };
    importCells({"AA500011", "AA500012"});
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        installTestCharts();
        std::filesystem::remove(home.path() / "dta4.res");
        auto window = std::make_unique<TForm1>();
        TForm1& form = *window;
        form.applyStoredSettingsForTesting = [c, oldest] {
            SettingsImage& s = settingsImage();
            const auto write = [&s](int slot, GeoPoint p) {
                const std::size_t at = SettingsFields::kPastTrackOffset + static_cast<std::size_t>(slot) * SettingsFields::kPastTrackRecordSize;
                s.write<std::int32_t>(at, p.x);
                s.write<std::int32_t>(at + 4, p.y);
            };
            if (c.positioned) write(0, oldest);
            if (c.ringWentRound) write(kPastTrackPoints - 1, kStoredPosition);
            s.set(SettingsFields::past_track_index, c.index);
        };
        form.resize(1200, 800);
        form.show();
        FormsCreated = true;
        form.iTimers1Timer3();
        ASSERT_EQ(form.startup().phase(), StartupPhase::SessionReady);
        if (c.positioned) {
            EXPECT_EQ(mainWindowState().own.OwnShipPos, c.expected);
            EXPECT_NEAR(ownShipState().ownLatitude, nrm2deg(c.expected.y), 1e-6);
            EXPECT_NEAR(ownShipState().ownLongitude, nrm2deg(c.expected.x), 1e-6);
        } else {
            EXPECT_GE(ownShipState().ownLatitude, 90.0) << "waits for the first fix";
        }
        form.ExitExecute();
        window.reset();
    }
}

// Found 2026-12: the program stopped on a plan chart (its stored position in a 1:2200 cell) came back
// there at 1:3000, and when the first fix put own ship elsewhere (the ship had moved while the program was
// down, or the replay began again) the chart followed own ship at 1:3000 over open water: an empty chart.
// The first fix away from the stored position places the chart again at the best scale there, unless the
// operator has changed the scale since the start; only the first fix does: later ones leave the scale.
TEST_F(MainWindowPhasesTest, AFirstFixAwayFromThePlanChartOfTheStoredPositionPlacesTheChartAgain) {
    // Stored in AA500011 (1:2200, 32 30.9 S 61 06.6 E); the other cell AA500009 (1:22000), 2.3 NM west.
    const std::string atStored = "$GPGGA,100000,3230.900,S,06106.600,E,1,08,0.9,10.0,M,0.0,M,,";
    const std::string inOtherCell = "$GPGGA,100000,3230.900,S,06103.900,E,1,08,0.9,10.0,M,0.0,M,,";
    const double otherLon = 61.065;
    const struct {
        const char* name;
        bool operatorZooms;
        bool firstFixAway;
        bool placedAgain;
    } cases[] = {
        {"first fix away, scale untouched since the start", false, true, true},
        {"first fix away, the operator zoomed out before it", true, true, false},
        {"first fix at the stored position, a later one away", false, false, false},
    };
    importCells({"AA500009", "AA500011"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgramState();
        installTestCharts();
        std::filesystem::remove(home.path() / "dta4.res");
        testing::PtyPair pty;
        serial::setDevicePath(1, pty.slavePath());
        auto window = startAtStoredPosition("[NmeaPort]\r\nport_alarm=255\r\nport_active_1=1\r\nsensor_port_1=1\r\n"
                                            "sensor_id_1=1\r\n[SelectedChartDBs]\r\nTestENC=1\r\n");
        TForm1& form = *window;
        if (HasFatalFailure()) return;
        MapView& map = *form.g_map();
        const GeoPoint other{deg2nrm(otherLon), kStoredPosition.y};
        const std::uint32_t storedBest = map.FindBestScaleAt(&kStoredPosition, true);
        const std::uint32_t otherBest = map.FindBestScaleAt(&other, true);
        ASSERT_GT(storedBest, 0u);
        ASSERT_GT(otherBest, 0u);
        ASSERT_NE(BestScaleIndex(storedBest), BestScaleIndex(otherBest)) << "the two cells must differ in scale";
        const int startIndex = chartDisplayValues().ScaleIndex;
        EXPECT_EQ(startIndex, BestScaleIndex(storedBest));
        if (c.operatorZooms) {
            chartDisplayValues().ScaleIndex = startIndex + 1;
            form.SetChartScale(false);
        }
        const int before = chartDisplayValues().ScaleIndex;
        const auto fixTaken = [&form] {
            return tickUntil(form, [] { return requestFlags().PositionReceived && !requestFlags().NewPositionData; });
        };
        pty.write(sentence(c.firstFixAway ? inOtherCell : atStored));
        ASSERT_TRUE(fixTaken());
        for (int i = 0; i < 5; ++i) form.iTimers1Timer1();
        if (c.placedAgain) {
            EXPECT_EQ(chartDisplayValues().ScaleIndex, BestScaleIndex(otherBest));
            EXPECT_EQ(map.scale, ScaleLadder[static_cast<std::size_t>(BestScaleIndex(otherBest))]);
            EXPECT_NEAR(nrm2deg(map.centreLon), otherLon, 0.01);
            EXPECT_NEAR(nrm2deg(map.centreLat), -32.515, 0.01);
        } else {
            EXPECT_EQ(chartDisplayValues().ScaleIndex, before) << "the scale stays";
        }
        // Own ship moves on (to the other cell, or back to the stored position): the scale stays.
        const int afterFirst = chartDisplayValues().ScaleIndex;
        pty.write(sentence(c.firstFixAway ? atStored : inOtherCell));
        ASSERT_TRUE(tickUntil(form, [&] { return std::fabs(ownShipState().ownLongitude - (c.firstFixAway ? 61.11 : otherLon)) < 1e-4; }));
        for (int i = 0; i < 5; ++i) form.iTimers1Timer1();
        EXPECT_EQ(chartDisplayValues().ScaleIndex, afterFirst) << "a later fix leaves the scale";
        form.ExitExecute();
        window.reset();
        portTable().CloseComPorts();
    }
}

// The chart box shows the composed picture: the display cycle paints the chart into ChartBitmap, the
// composition draws own ship over it into OverlayBitmap, and MapPanel paints from OverlayBitmap; the
// pictures follow the box's size.
TEST_F(MainWindowPhasesTest, TheChartBoxShowsOwnShipComposedOverTheChart) {
    importCells({"AA500011", "AA500012"});
    auto window = startAtStoredPosition("[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1& form = *window;
    ASSERT_FALSE(form.ChartBitmap.isNull());
    EXPECT_EQ(form.ChartBitmap.size(), form.MapPanel->size());
    EXPECT_EQ(form.OverviewBitmap.size(), form.MiniPanel->size());
    EXPECT_EQ(overlayContext().OverlayBitmap, &form.OverlayBitmap);
    ASSERT_NE(overlayContext().SymbolBitmap, nullptr);

    // The main view draws; its new picture runs the view-change step with the display cycle.
    waitForSettledPicture(form);
    if (HasFatalFailure()) return;
    EXPECT_GT(chartDisplayValues().PixelsPerNm, 0.0f);
    EXPECT_EQ(chartDisplayValues().ScaleIndex, LadderIndexOfDisplayScale(chartDisplayValues().DisplayScale));
    MapView& map = *form.g_map();

    // Own ship in the middle of the box, its source selected.
    const QPoint ship(form.MapPanel->width() / 2, form.MapPanel->height() / 2);
    GeoPoint position;
    ASSERT_TRUE(map.ScreenToGeoPoint(ship, &position));
    MainWindowState& w = mainWindowState();
    w.PositionValid = true;
    w.own.OwnShipPos = position;
    w.own.ShipRefPos = position;
    w.own.PrimaryPosSource = 0;
    w.own.OwnShipScreenPoint = PixelPoint{ship.x(), ship.y()};
    form.RefreshChartView();
    form.RefreshDisplay(true);
    // The chart picture is in ChartBitmap; own ship's rings (own-ship colour) only in OverlayBitmap.
    const QRgb own = QColor::fromRgb(static_cast<QRgb>(paletteColours().SHIPS)).rgb() & 0xFFFFFF;
    int ownPixels = 0, chartOwnPixels = 0;
    for (int y = ship.y() - 14; y <= ship.y() + 14; ++y)
        for (int x = ship.x() - 14; x <= ship.x() + 14; ++x) {
            if (!form.OverlayBitmap.rect().contains(x, y)) continue;
            if ((form.OverlayBitmap.pixel(x, y) & 0xFFFFFF) == own) ++ownPixels;
            if ((form.ChartBitmap.pixel(x, y) & 0xFFFFFF) == own) ++chartOwnPixels;
        }
    EXPECT_GT(ownPixels, 20);
    EXPECT_LT(chartOwnPixels, ownPixels / 4);
    // What the panel shows is the composed picture.
    const QImage shown = form.MapPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), form.OverlayBitmap.size());
    EXPECT_EQ(shown.pixel(ship), form.OverlayBitmap.pixel(ship));
    EXPECT_EQ(shown.pixel(5, 5), form.OverlayBitmap.pixel(5, 5));

    // A bigger window: the pictures take the box's new size.
    form.resize(1400, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ChartBitmap.size(), form.MapPanel->size());
    EXPECT_EQ(form.OverlayBitmap.size(), form.MapPanel->size());
    form.ExitExecute();
    // Taking the window down leaves the overlays nothing of it.
    window.reset();
    EXPECT_EQ(overlayContext().OverlayBitmap, nullptr);
    EXPECT_EQ(overlayContext().g_mini, nullptr);
}

// A tracked radar target (TTM) on the port of radar targets 1 is placed from own ship's radar antenna
// and drawn into the composed picture, at its reported range and bearing from own ship.
TEST_F(MainWindowPhasesTest, ATrackedRadarTargetOnTheRadarPortIsDrawnAtItsRangeAndBearing) {
    testing::PtyPair pty;
    serial::setDevicePath(1, pty.slavePath());
    importCells({"AA500011", "AA500012"});
    // Position (GGA) and radar targets 1 (TTM) on COM1.
    auto window = startAtStoredPosition("[NmeaPort]\r\nport_alarm=255\r\nport_active_1=1\r\nsensor_port_1=1\r\n"
                                        "sensor_id_1=1\r\nsensor_port_8=1\r\nsensor_id_8=9\r\n"
                                        "[SelectedChartDBs]\r\nTestENC=1\r\n");
    TForm1& form = *window;
    ASSERT_TRUE(portTable().IsOpen(0));

    // Own ship at the stored position (32 30.9 S, 61 06.6 E): the own-ship step derives its antennas.
    MainWindowState& w = mainWindowState();
    pty.write(sentence("$GPGGA,100000,3230.900,S,06106.600,E,1,08,0.9,10.0,M,0.0,M,,"));
    ASSERT_TRUE(tickUntil(form, [&] { return w.PositionValid && w.own.Radar1Pos.y != 0; }, true));
    // The first fix places the chart on own ship; wait until the settled picture shows it.
    bool shipInBox = false;
    for (int i = 0; i < 50 && !shipInBox; ++i) {
        form.iTimers1Timer1();
        waitForSettledPicture(form);
        if (HasFatalFailure()) return;
        QPoint p;
        shipInBox = form.g_map()->GeoToScreenPoint(w.own.OwnShipPos, &p) && form.OverlayBitmap.rect().contains(p);
    }
    ASSERT_TRUE(shipInBox) << "own ship on the chart box";
    const float pixelsPerNm = chartDisplayValues().PixelsPerNm;
    ASSERT_GT(pixelsPerNm, 0.0f);

    // A target 150 pixels east of own ship.
    const double rangeNm = 150.0 / pixelsPerNm;
    char ttm[96];
    std::snprintf(ttm, sizeof ttm, "$RATTM,07,%.4f,090.0,T,0.0,000.0,T,,,N,TGT7,T,,100000.00,A", rangeNm);
    pty.write(sentence(ttm));
    int slot = -1;
    ASSERT_TRUE(tickUntil(form, [&] {
        for (int k = 0; k < kTargetSlotCount && slot < 0; ++k)
            if (targetTable()[k].id == 1007) slot = k;
        return slot >= 0;
    }));
    const Arpa_typ& t = targetTable()[slot];
    EXPECT_EQ(t.kind, kTargetRadar);
    EXPECT_NEAR(t.distance, rangeNm, rangeNm * 0.05);
    EXPECT_NEAR(t.bearing, 90.0, 1.0);

    waitForSettledPicture(form);
    if (HasFatalFailure()) return;
    form.RefreshChartView();
    form.RefreshDisplay(true);
    QPoint at;
    ASSERT_TRUE(form.g_map()->GeoToScreenPoint(t.pos, &at));
    QPoint ship;
    ASSERT_TRUE(form.g_map()->GeoToScreenPoint(w.own.OwnShipPos, &ship));
    EXPECT_NEAR(at.x() - ship.x(), 150, 10);
    EXPECT_NEAR(at.y() - ship.y(), 0, 10);
    // The target's symbol is in the composed picture over the chart.
    const auto drawnAt = [&form](QPoint p) {
        int n = 0;
        for (int y = p.y() - 10; y <= p.y() + 10; ++y)
            for (int x = p.x() - 10; x <= p.x() + 10; ++x) {
                if (!form.OverlayBitmap.rect().contains(x, y)) continue;
                if ((form.OverlayBitmap.pixel(x, y) & 0xFFFFFF) != (form.ChartBitmap.pixel(x, y) & 0xFFFFFF)) ++n;
            }
        return n;
    };
    EXPECT_GT(drawnAt(at), 10);
    // Its radar's button on the tool bar gates it: up, the target is gone from the picture; down, back.
    ASSERT_NE(form.targetWindows(), nullptr);
    form.targetWindows()->Arpa1Btn->setChecked(false);
    form.RefreshChartView();
    form.RefreshDisplay(true);
    EXPECT_EQ(drawnAt(at), 0);
    form.targetWindows()->Arpa1Btn->setChecked(true);
    form.RefreshChartView();
    form.RefreshDisplay(true);
    EXPECT_GT(drawnAt(at), 10);
    form.ExitExecute();
}

// A first start without any position: while own ship is still at 0/0 (the position valid, as after a
// position sentence without a fix, but none taken yet) a TTM is held back, not placed from 0/0. Once the
// fix has come the next report places it at its range and bearing from own ship.
TEST_F(MainWindowPhasesTest, ATrackedRadarTargetBeforeTheFirstFixWaitsForIt) {
    testing::PtyPair pty;
    serial::setDevicePath(1, pty.slavePath());
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog +
                                     "[NmeaPort]\r\nport_alarm=255\r\nport_active_1=1\r\nsensor_port_1=1\r\n"
                                     "sensor_id_1=1\r\nsensor_port_8=1\r\nsensor_id_8=9\r\n");
    auto window = std::make_unique<TForm1>();
    TForm1& form = *window;
    form.resize(1200, 800);
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(0));
    MainWindowState& w = mainWindowState();
    const auto findTarget = [] {
        for (int k = 0; k < kTargetSlotCount; ++k)
            if (targetTable()[k].id == 1007) return k;
        return -1;
    };
    const char* ttm = "$RATTM,07,1.0000,090.0,T,0.0,000.0,T,,,N,TGT7,T,,100000.00,A";
    pty.write(sentence(ttm));
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(5ms);
        form.iTimers1Timer1();
    }
    EXPECT_LT(findTarget(), 0) << "no radar target before the position is valid";
    w.PositionValid = true;
    ASSERT_EQ(w.own.OwnShipPos, GeoPoint{});
    for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0) pty.write(sentence(ttm));
        std::this_thread::sleep_for(5ms);
        form.iTimers1Timer1();
    }
    EXPECT_LT(findTarget(), 0) << "no radar target placed from 0/0";

    pty.write(sentence("$GPGGA,100000,3230.900,S,06106.600,E,1,08,0.9,10.0,M,0.0,M,,"));
    ASSERT_TRUE(tickUntil(form, [&] { return w.own.Radar1Pos.y != 0; }));
    ASSERT_NE(w.own.OwnShipPos, GeoPoint{});
    int slot = -1;
    int ticks = 0;
    pty.write(sentence(ttm));
    ASSERT_TRUE(tickUntil(form, [&] {
        slot = findTarget();
        if (slot < 0 && ++ticks % 50 == 0) pty.write(sentence(ttm));
        return slot >= 0;
    }));
    const Arpa_typ& t = targetTable()[slot];
    EXPECT_NEAR(t.distance, 1.0, 0.05);
    EXPECT_NEAR(t.bearing, 90.0, 1.0);
    EXPECT_NEAR(nrm2deg(t.pos.y), -32.515, 0.01);
    form.ExitExecute();
}

TEST_F(MainWindowPhasesTest, EachFatalCaseStopsEveryTimer) {
    struct Case {
        const char* what;
        bool engine;
        std::string symbols;   // "" missing
        const char* message;
        bool sessionStep;
    };
    const std::string bmp = MakeSymbolBitmap();
    std::string wrongDepth = bmp;
    wrongDepth[28] = 24;   // claims 24 bits per pixel: unreadable as the 8-bit bitmap
    const Case cases[] = {
        {"no chart engine", false, bmp, "The chart engine is not installed.", false},
        {"no symbol bitmap", true, "", "Symbol pictures missing.", true},
        {"garbage symbol bitmap", true, "not a bitmap", "Symbol pictures missing.", true},
        {"symbol bitmap of another kind", true, wrongDepth, "Symbol pictures missing.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetProgramState();
        boxes.clear();
        testing::TempProgramFolder folder;
        folder.writeFile("english.lng", "[C-Map]\r\n101=The chart engine is not installed.\r\n[Load bmp]\r\n1=Symbol pictures missing.\r\n");
        folder.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog);
        if (c.engine) installTestCharts();
        std::filesystem::remove(folder.path() / "symbols4.bmp");
        if (!c.symbols.empty()) folder.writeFile("symbols4.bmp", c.symbols);
        TForm1 form;
        bool sessionStep = false;
        form.applyStoredSettingsForTesting = [&] { sessionStep = true; };
        form.show();
        FormsCreated = true;
        form.iTimers1Timer3();
        EXPECT_TRUE(boxWith(c.message));
        EXPECT_EQ(sessionStep, c.sessionStep);
        EXPECT_EQ(form.startup().phase(), StartupPhase::Stopped);
        EXPECT_FALSE(mainWindowState().SystemReady);
        for (int n = 1; n <= 5; ++n) EXPECT_FALSE(form.iTimers1->enabled(n)) << n;
        for (int n = 1; n <= 2; ++n) EXPECT_FALSE(form.iThreadTimers1->enabled(n)) << n;
        // The program ends; the computer stays on.
        EXPECT_TRUE(form.shuttingDown());
        form.iTimers1Timer3();   // nothing more happens
        EXPECT_EQ(form.startup().phase(), StartupPhase::Stopped);
    }
}

TEST_F(MainWindowPhasesTest, ChartSetListHeightAndTheSafetyContour) {
    auto& registry = os::Registry::machine();
    std::string selected;
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "Extra" + std::to_string(i);
        (void)chartengine::RegisterChartDatabase(registry, name, "Charts\\" + name, "Empty test database");
        selected += name + "=1\r\n";
    }
    for (const bool pcSound : {false, true}) {
        SCOPED_TRACE(pcSound);
        resetProgramState();
        // Safety 3 m, draught 7.5 m (tenths in the file with draught_set_to_desi).
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[MenuSetup]\r\nsafety=3\r\n" +
                                         "[Setup]\r\nmonitor_alarm=0\r\ndraught_set_to_desi=1\r\ndraught_max=75\r\n" +
                                         "[Options]\r\nalarm_sound_pc=" + (pcSound ? "1" : "0") +
                                         "\r\nalarm_sound_monitor=1\r\n[SelectedChartDBs]\r\nTestENC=1\r\n" + selected);
        TForm1 form;
        form.show();
        startUp(form);
        ASSERT_EQ(form.cklDataSet->count(), 6);
        EXPECT_TRUE(form.cklDataSet->isVisibleTo(&form));
        EXPECT_EQ(form.cklDataSet->height(), pcSound ? 56 : 88);
        EXPECT_EQ(settingsImage().get(SettingsFields::draught), 75);
        EXPECT_EQ(settingsImage().get(SettingsFields::safety), 8);
        EXPECT_EQ(mainWindowState().SafetyIndex, 3);
        form.ExitExecute();
    }
}

// Reads the sentences of a recorded log (comment lines left out).
std::vector<std::string> logLines(const std::string& name) {
    std::ifstream in(testing::testDataFolder() / "nmea" / name);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && (line[0] == '$' || line[0] == '!')) out.push_back(line);
    }
    return out;
}

std::string field(const std::string& sentence, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) start = sentence.find(',', start) + 1;
    return sentence.substr(start, sentence.find_first_of(",*", start) - start);
}

TEST_F(MainWindowPhasesTest, RecordedSensorLogsThroughAPseudoTerminalReachThePanels) {
    testing::PtyPair pty;
    serial::setDevicePath(1, pty.slavePath());
    // Position (GGA), course and speed (VTG), heading (HDT) and depth (DBT) on COM1.
    home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + kNoWatchdog +
                                     "[NmeaPort]\r\nport_alarm=255\r\nport_active_1=1\r\nsensor_port_1=1\r\nsensor_id_1=1\r\n"
                                     "sensor_port_3=1\r\nsensor_id_3=10\r\nsensor_port_5=1\r\nsensor_id_5=20\r\n"
                                     "sensor_port_13=1\r\nsensor_id_13=31\r\n");
    TForm1 form;
    form.show();
    startUp(form);
    ASSERT_TRUE(portTable().IsOpen(0));

    const auto saab = logLines("saab-r4.log");
    const auto sounder = logLines("sounder.log");
    std::string lastVtg, lastHdt, lastDbt;
    std::string feed;
    for (std::size_t i = 0; i < saab.size(); ++i) {
        feed += saab[i] + "\r\n";
        if (saab[i].compare(3, 3, "VTG") == 0) lastVtg = saab[i];
        if (saab[i].compare(3, 3, "HDT") == 0) lastHdt = saab[i];
    }
    for (std::size_t i = 0; i < 20; ++i) {
        feed += sounder[i] + "\r\n";
        if (sounder[i].compare(3, 3, "DBT") == 0) lastDbt = sounder[i];
    }
    pty.write(feed);
    const DataPanels& p = dataPanels();
    EXPECT_TRUE(tickUntil(form, [&] {
        form.iTimers1Timer2();
        return !p.txDpt.text.empty() && p.txGPS.text == "DGPS" && !p.txHDT.text.empty();
    }));
    EXPECT_EQ(p.txGPS.text, "DGPS");
    EXPECT_EQ(p.txLat.text.substr(0, 9), " 50\xB0 12.7");
    EXPECT_EQ(p.txLat.text.back(), 'N');
    EXPECT_EQ(p.txLon.text.substr(0, 8), "008\xB0 06.");
    EXPECT_EQ(p.txLon.text.back(), 'W');
    EXPECT_EQ(p.txLon.offsetX, 7);   // a western longitude's text moves right
    char text[32];
    std::snprintf(text, sizeof text, "%05.1f \xB0", std::stod(field(lastVtg, 1)));
    EXPECT_EQ(p.txCOG.text, text);
    std::snprintf(text, sizeof text, "%05.1f \xB0", std::stod(field(lastHdt, 1)));
    EXPECT_EQ(p.txHDT.text, text);
    ASSERT_FALSE(p.txDpt.text.empty());
    EXPECT_NEAR(std::stod(p.txDpt.text), std::stod(field(lastDbt, 3)), 0.05);
    // The window shows the same texts.
    form.iTimers1Timer1();
    ASSERT_NE(form.dataPanelWidget->label("txGPS"), nullptr);
    EXPECT_EQ(form.dataPanelWidget->label("txGPS")->text(), QString("DGPS"));
    EXPECT_EQ(form.dataPanelWidget->label("txDpt")->text().toStdString(), p.txDpt.text);
    form.ExitExecute();
}

}  // namespace
}  // namespace orveld
