// The main window's side of the AIO notices window: the chart pick opens the window only with the SDK
// present, the AIO layer on and the window there, hides it on a miss; the window's option change arms the
// display-settings re-apply.
#include <gtest/gtest.h>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/mainwindow/AioNoticesWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"

namespace orveld {
namespace {

struct FakeWindow : AioNoticesWindow {
    bool shown = false;
    int hides = 0;
    GeoPoint pick{};
    AioFeatures notices;
    AioFeatureId select;
    void Show() override { shown = true; }
    void Hide() override
    {
        shown = false;
        ++hides;
    }
    bool Shown() const override { return shown; }
    void ShowFeatures(const GeoPoint& p, const AioFeatures& n, AioFeatureId s) override
    {
        pick = p;
        notices = n;
        select = s;
    }
    void ClearDetails() override {}
    void LoadPicture() override {}
    void SetDetailsDown(bool) override {}
    void SetOptionsDown(bool) override {}
    void ButtonDetailsClick() override {}
    void ButtonOptionsClick() override {}
};

struct HitRenderer : AioLayerRenderer {
    AioFeatures rendered, hits;
    com::HRESULT Render(const AioDrawContext*, QPainter*) override { return 0; }
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>&) override { return 0; }
    int SelectFeature(std::int32_t, std::int32_t) override { return 0; }
    int ClearSelection() override { return 0; }
    com::HRESULT GetRenderedFeatures(AioFeatures& out) override
    {
        out = rendered;
        return 0;
    }
    com::HRESULT HitTest(std::int32_t, std::int32_t, AioFeatures& out) override
    {
        out = hits;
        return 0;
    }
};

class AioNoticesWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = DavodoSdkVersion;
        renderer = std::make_shared<HitRenderer>();
        view.aioAreaRenderer = renderer;
        SetMainChartView(&view);
        setAioNoticesWindow(&window);
    }
    void TearDown() override
    {
        setAioNoticesWindow(nullptr);
        SetMainChartView(nullptr);
        DavodoSdkVersion = saved;
        resetMainWindowStateForTesting();
    }
    std::int32_t saved = 0;
    MapView view;
    std::shared_ptr<HitRenderer> renderer;
    FakeWindow window;
};

TEST_F(AioNoticesWiringTest, ChartPickOpensTheWindowOnTheHitNotice)
{
    renderer->rendered = {{4, 0}, {7, 0}};
    renderer->hits = {{7, 0}, {4, 0}};
    int made = 0;
    const auto makeWay = [&] { ++made; };
    const GeoPoint pick{10, 20};
    struct Case {
        std::int32_t sdk;
        bool layerOn;
        bool windowThere;
    };
    // Without the SDK, with the layer off or without the window: not handled, the window left alone.
    for (const Case c : {Case{0, true, true}, Case{154, false, true}, Case{154, true, false}}) {
        DavodoSdkVersion = c.sdk;
        view.aioShown = c.layerOn;
        setAioNoticesWindow(c.windowThere ? &window : nullptr);
        EXPECT_FALSE(ShowAioNoticesAtPick(5, 5, pick, makeWay)) << c.sdk << c.layerOn << c.windowThere;
        EXPECT_EQ(window.hides, 0);
    }
    setAioNoticesWindow(&window);
    DavodoSdkVersion = 154;
    view.aioShown = true;
    // A hit: the info windows make way; the window lists every rendered notice and selects the first hit.
    EXPECT_TRUE(ShowAioNoticesAtPick(5, 5, pick, makeWay));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.pick, pick);
    EXPECT_EQ(window.notices, renderer->rendered);
    EXPECT_EQ(window.select, (AioFeatureId{7, 0}));
    // A miss hides it and leaves the chart-object query to the caller.
    renderer->hits.clear();
    EXPECT_FALSE(ShowAioNoticesAtPick(5, 5, pick, makeWay));
    EXPECT_FALSE(window.shown);
    EXPECT_EQ(made, 1);
    // No notice renderer on the main view: a miss as well.
    view.aioAreaRenderer.reset();
    window.shown = true;
    EXPECT_FALSE(ShowAioNoticesAtPick(5, 5, pick, makeWay));
    EXPECT_FALSE(window.shown);
}

TEST_F(AioNoticesWiringTest, OptionChangeArmsTheDisplaySettingsReapply)
{
    AioNoticesWiring wiring;
    wiring.SetDisplaySettingsCountdown(2);
    EXPECT_EQ(mainWindowState().supervision.SettingsApplyDelay.value(), 2);
}

}  // namespace
}  // namespace orveld
