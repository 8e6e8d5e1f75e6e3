// The routing window in a temporary program folder with a recording main-window host, and results
// loaded into its manager's slots.
#pragma once

#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/routing/tests/RoutingTestSupport.h"
#include "testing/TempProgramFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orveld::routingtest {

// Plays the main window for the routing window: calls leave counters, copies and flags in public
// fields, and questions are answered from fields a test can set beforehand. No real window or file
// dialog is opened.
class FakeWindowHost : public RoutingWindowHost {
public:
    struct Info {
        std::string line1, line2;
        int seconds = 0;
    };
    struct Mark {
        bool shown = false;
        GeoPoint pos;
        int sets = 0;
    };
    bool MainWindowExists() const override { return true; }
    void ShowInfoPanel(const std::string& a, const std::string& b, int s) override { infos.push_back({a, b, s}); }
    void LayoutPanels() override { ++layouts; }
    void RequestChartRedraw() override { ++redraws; }
    // Counts full refreshes only, so a partial one leaves the counter where it was.
    void RefreshDisplay(bool full) override { refreshes += full ? 1 : 0; }
    // The mask keeps the index within the four entries whatever number is passed: buffer 5 reads
    // entry 1.
    bool RouteLoaded(int buffer) const override { return loaded[std::size_t(buffer & 3)]; }
    void SetRoutingMark(int slot, bool shown, const GeoPoint& p) override
    {
        Mark& m = marks[std::size_t(slot & 3)];
        m.shown = shown;
        // Hiding a mark keeps its last position, so a test can still see where it stood; sets
        // counts both showing and hiding.
        if (shown) m.pos = p;
        ++m.sets;
    }
    bool WeatherWindowVisible() const override { return weatherVisible; }
    void CloseWeatherWindow() override
    {
        weatherVisible = false;
        ++weatherClosed;
    }
    void SetRoutingButtonDown(bool d) override { buttonDown = d; }
    const R_typ* CurrentRoute() const override { return &route; }
    double Now() const override { return now; }
    bool VideoSwitched() const override { return videoSwitched; }
    void RestoreMonitorVideoInput() override { ++videoRestored; }
    std::optional<std::filesystem::path> ChooseSaveFile(const RoutingSaveDialog& d) override
    {
        dialogs.push_back(d);
        return chosen;
    }

    std::vector<Info> infos;
    int layouts = 0, redraws = 0, refreshes = 0, weatherClosed = 0, videoRestored = 0;
    std::array<bool, 4> loaded{};
    std::array<Mark, 4> marks{};
    bool weatherVisible = false;
    bool buttonDown = false;
    bool videoSwitched = false;
    R_typ route{};
    double now = 45000.5;
    std::vector<RoutingSaveDialog> dialogs;
    std::optional<std::filesystem::path> chosen;
};

class RoutingWindowFixture : public ::testing::Test {
protected:
    // The manager is shared by the whole process, so one left behind by an earlier test must go
    // before this one starts.
    void SetUp() override { DestroyRoutingManager(); }
    void TearDown() override
    {
        // The window holds a pointer to the host and works with the manager, so it is destroyed
        // before both.
        dlg.reset();
        DestroyRoutingManager();
    }
    TSWRoutingDlg& window()
    {
        // Built on first use, so a test can set up the host or write files into the folder before
        // the constructor runs.
        if (!dlg) dlg = std::make_unique<TSWRoutingDlg>(&host);
        return *dlg;
    }
    // Loads a result into slot 1 or 2 of the window's manager.
    void load(int slot, const std::vector<Wp>& wps, const char* name = "Test route")
    {
        // SetUp removed the manager, and it is dereferenced below, so the window has to be created
        // first.
        window();
        // Each slot has its own ticket, hence its own pair of files, and loading slot 2 does not
        // overwrite the files of slot 1.
        const std::string ticket = slot == 1 ? "00000000-0000-0000-0000-000000000001" : "00000000-0000-0000-0000-000000000002";
        auto q = request();
        q->SetBasicLoadingCondition(SWRouting::TheSWRoutingAcceptor.Factory()->CreateBasicLoadingCondition());
        const auto rsp = writePair(home.path() / "Routing", *response(wps, 3, 1, name), q.get(), ticket);
        // A failed ASSERT leaves only this helper, not the test that called it. After a success
        // the view is set to slot 1, whichever slot was filled.
        ASSERT_TRUE(routingManager()->LoadResponseFile(rsp, slot)) << routingManager()->GetLastError();
        (void)routingManager()->SetCurrentRouteSlot(1);
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the host and
    // the window.
    testing::TempProgramFolder home;
    FakeWindowHost host;
    std::unique_ptr<TSWRoutingDlg> dlg;
};

}  // namespace orveld::routingtest
