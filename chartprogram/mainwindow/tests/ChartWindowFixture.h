// The main window over a real chart database (AA500003 and GB5X01NW in "TestENC"): the program-wide state
// reset around each test, the start-up ticks until the main view shows a picture, and waits for a settled
// picture.
#pragma once

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/tests/MainWindowTestSupport.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/MessageBox.h"
#include "testing/TempProgramFolder.h"
#include "testing/TestData.h"
#include "testing/WaitUntil.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

namespace orveld::mainwindowtest {

class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_cwd = std::filesystem::current_path();
        resetProgramState();
        resetEngineEnvironmentForTesting();
        os::setMessageBoxHandler([](const os::MessageBoxRequest&) { return os::MessageResult::Ok; });
        installTestCharts();
        // The test database holds two cells: AA500003 (1:22000) comes first by name.
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        ASSERT_EQ(db->Open(home.path() / "Charts" / "TestENC", "TestENC"), com::S_OK);
        const auto enc = orveld::testing::testDataFolder() / "enc";
        ASSERT_EQ(db->ImportCell(enc / "s58/datasets/AA500003/ENC_ROOT/AA500003.000").result, com::S_OK);
        ASSERT_EQ(db->ImportCell(enc / "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000").result, com::S_OK);
        db->Close();
        home.writeFile("Mirrow.ini", std::string(kConfiguredShip) + "[SelectedChartDBs]\r\nTestENC=1\r\n");
    }
    void TearDown() override {
        os::setMessageBoxHandler(nullptr);
        resetProgramState();
        resetEngineEnvironmentForTesting();
        // The start-up moved into the program folder, which goes with the test.
        std::filesystem::current_path(m_cwd);
    }
    // The start-up ticks until the views' brackets are closed, then until the main view showed a picture.
    bool start(TForm1& form) {
        form.resize(1200, 800);
        form.show();
        FormsCreated = true;
        for (int i = 0; i < 6; ++i) form.iTimers1Timer3();
        return waitFor([&] { return chartViewSignals().mainViewFirstPicture.load(); }, orveld::testing::kPictureWaitMs);
    }
    // The main view over GB5X01NW at the harbour band (index 7), the system ready, Auto up and the start-up's
    // alerts acknowledged (a click that acknowledges does nothing else).
    bool startOnCell(TForm1& form) {
        if (!start(form)) return false;
        mainWindowState().SystemReady = true;
        const auto gb = form.g_map()->databases[0].drawDatabase->CellByName("GB5X01NW");
        if (!gb) return false;
        GeoPoint centre{gb->extent.centreLon(), (gb->extent.lat1 + gb->extent.lat2) / 2};
        form.g_map()->BeginUpdate();
        (void)form.g_map()->SetCenter(&centre);
        form.scaleControl().SelectBand(5);
        form.g_map()->EndUpdate(false);
        mainWindowState().AutoBtnDown = false;
        for (int i = 0; i < 50 && AcknowledgeAlerts(true, false, 0); ++i) {
        }
        return settled(*form.g_map());
    }
    template <class F>
    static bool waitFor(F done, int ms = testing::kWaitMs) {
        return testing::waitUntil(done, ms);
    }
    // Waits until the view's picture shows its current state.
    static bool settled(MapView& v) {
        // The picture drawn for this state (size, centre, scale, rotation and palette), with no pass under way.
        return waitFor([&] { return !v.bkDrawing && v.ShowsCurrentState(); }, orveld::testing::kPictureWaitMs);
    }
    // Waits until the main view's picture shows its current state at the chart box's present size: the window
    // may still be taking its size from the screen after the start, and the box with it.
    bool settledAtBoxSize(TForm1& form) {
        MapView& v = *form.g_map();
        return waitFor([&] {
            const auto lock = v.LockPicture();
            return v.front.image.size() == form.MapPanel->ClientSize();
        }, orveld::testing::kPictureWaitMs) && settled(v);
    }
    // A red event mark (symbol 50, always drawn) stored in the object database at a point of the chart box.
    static UserObjectRecord storeEventMark(MapView& map, QPoint at) {
        GeoPoint pos;
        EXPECT_TRUE(map.ScreenToGeoPoint(at, &pos));
        ObjectDatabase& db = objectDatabase();
        UserObjectRecord r;
        r.setKind(kObjectSymbol);
        r.setId(db.AllocateObjectId(kObjectSymbol));
        r.setType(1);
        r.setSymbolCode(50);
        r.setFirstLatitude(degreesToRecordUnits(nrm2deg(pos.y)));
        r.setFirstLongitude(degreesToRecordUnits(nrm2deg(pos.x)));
        r.setCreationTime(static_cast<std::uint32_t>(std::time(nullptr)));
        EXPECT_EQ(db.AddObjectRecordStepping(r), 0);
        return r;
    }
    // Pixels of a strip that the composition drew in a band's colour over a chart of another colour there
    // (an area pick's rectangle on the overlay picture).
    static int bandedPixels(const TForm1& form, QRect strip, ColourValue c) {
        const QRgb band = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
        int n = 0;
        strip = strip.intersected(form.OverlayBitmap.rect());
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                n += (form.OverlayBitmap.pixel(x, y) | 0xFF000000) == (band | 0xFF000000) &&
                     (form.ChartBitmap.pixel(x, y) | 0xFF000000) != (band | 0xFF000000);
        return n;
    }
    testing::TempProgramFolder home;

private:
    std::filesystem::path m_cwd;
};

}  // namespace orveld::mainwindowtest
