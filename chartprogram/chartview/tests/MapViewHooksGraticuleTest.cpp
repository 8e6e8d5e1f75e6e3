// The radar, display-time and information-overlay hooks of a view, and the latitude and longitude graticule
// drawn through the main chart view.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "ChartViewTestSupport.h"
#include "chartprogram/chartview/Graticule.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

using namespace chartviewtest;

// Drives a MapView through its radar, display-time and information-overlay calls, then draws the
// graticule into an image and reads back its pixels. The fake radar manager and renderers count
// calls and keep what they are given, so a test can see what the view passed on. The radar
// manager, the layer factory and the main chart view are registered globally, outside any one
// view. The layer factory has to be registered before Init. The graticule drawing takes no view
// argument and works through the registered main view, so that view must be initialised and
// registered first.
struct Radar : RadarOverlayManager {
    int echoColours = 0;
    int paints = 0;
    void ApplyEchoColour() override { ++echoColours; }
    void PaintOverlay(QPainter*) override { ++paints; }
};

// One class serves as both the area and the text renderer. Its results are plain fields, so a test
// can change what the view gets back between two calls.
struct Renderer : AioLayerRenderer {
    AioFeatures rendered{{1, 2}, {3, 4}};
    AioFeatures hits;
    com::HRESULT verify = com::S_OK;
    AioFeatureId selected;
    int renders = 0;
    AioDrawContext lastCanvas;
    std::array<std::uint8_t, 7> switches{};
    com::HRESULT Render(const AioDrawContext* canvas, QPainter*) override
    {
        ++renders;
        // The record is copied so that the test can still read it after the drawing call has
        // returned.
        if (canvas) lastCanvas = *canvas;
        return com::S_OK;
    }
    int SetDisplaySwitches(const std::array<std::uint8_t, 7>& s) override
    {
        switches = s;
        return 0;
    }
    int SelectFeature(std::int32_t a, std::int32_t b) override
    {
        selected = {a, b};
        return 0;
    }
    int ClearSelection() override
    {
        selected = {};
        return 0;
    }
    com::HRESULT GetRenderedFeatures(AioFeatures& out) override
    {
        out = rendered;
        return com::S_OK;
    }
    com::HRESULT HitTest(std::int32_t, std::int32_t, AioFeatures& out) override
    {
        out = hits;
        return com::S_OK;
    }
    com::HRESULT GetDatasetCatalogEntries(AioVerifyData& out) override
    {
        // The list is empty whether the call succeeds or fails, so the view's loaded state can
        // depend on the status alone.
        out.clear();
        return verify;
    }
};

// Hands out the same renderers it keeps, which lets a test compare them with the view's pointers
// or swap one before the next attach.
struct Layers : AioLayerManager {
    std::shared_ptr<Renderer> area = std::make_shared<Renderer>();
    std::shared_ptr<Renderer> text = std::make_shared<Renderer>();
    com::HRESULT result = com::S_OK;
    com::HRESULT CreateRenderers(std::shared_ptr<AioLayerRenderer>& a, std::shared_ptr<AioLayerRenderer>& t) override
    {
        // Both renderers are handed over before the status is returned, even when that status is a
        // failure. The end of the overlay test relies on this.
        a = area;
        t = text;
        return result;
    }
};

class HooksTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }
};

TEST_F(HooksTest, TheRadarIsAskedOnlyWhileItsOverlayIsOn)
{
    Radar radar;
    // The manager is registered by address. It is declared before the view, so it is destroyed
    // after it.
    SetRadarManager3(&radar);
    FakeWindow window;
    MapView v;
    ASSERT_EQ(v.Init(&window, 27), 1);
    // With the overlay off the call still returns S_OK; the manager is simply not asked to paint.
    EXPECT_EQ(v.PaintRadarOverlay(nullptr, 5100), com::S_OK);
    EXPECT_EQ(radar.paints, 0);
    // Switching on applies the echo colour once, before any painting. Switching off below must
    // leave that count at 1.
    v.SetRadarOverlay(1);
    EXPECT_EQ(radar.echoColours, 1);
    EXPECT_EQ(v.PaintRadarOverlay(nullptr, 5100), com::S_OK);
    EXPECT_EQ(radar.paints, 1);
    v.SetRadarOverlay(0);
    EXPECT_EQ(radar.echoColours, 1);
    v.UnInit();
}

TEST_F(HooksTest, DisplayTimeGoesToTheEngineAsTwoPropertiesToTheMillisecond)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const double from = 45000.123456789, to = 45001.5;
    // The update count must be back at this value after the call, so an update opened inside
    // SetDisplayTime has to be closed there too.
    const int depth = v.updateCount;
    v.SetDisplayTime(from, to);
    EXPECT_EQ(v.updateCount, depth);
    // Rounding to the nearest millisecond moves a time by half a millisecond at most, which is 0.5
    // / 86400000 of a day.
    EXPECT_NEAR(v.displayTime[0], from, 0.5 / 86400000.0);
    EXPECT_EQ(v.displayTime[0], std::round(from * 86400000.0) / 86400000.0);
    // 45001.5 is noon, a whole number of milliseconds and exact in binary, so rounding must return
    // it unchanged.
    EXPECT_EQ(v.displayTime[1], to);
    com::Variant p13, p63;
    // Property 13 holds the start and property 63 the end. Both must give the rounded values, not
    // the ones passed in.
    ASSERT_EQ(v.GetViewProperty(13, &p13), com::S_OK);
    ASSERT_EQ(v.GetViewProperty(63, &p63), com::S_OK);
    EXPECT_EQ(p13.vt(), com::VT_R8);
    EXPECT_EQ(p13.toDouble(), v.displayTime[0]);
    EXPECT_EQ(p63.toDouble(), to);
}

TEST_F(HooksTest, InformationOverlayRenderersOnlyForTheMainViewAndTheirOperations)
{
    auto layers = std::make_shared<Layers>();
    // The factory is registered before Init because the main view fetches its renderers during
    // that call.
    SetAioLayerManagerFactory([layers] { return layers; });
    DavodoSdkVersion = 150;
    FakeWindow window;
    MapView overview, main;
    // Initialised with 28 instead of 27, this view gets no renderer although the same factory is
    // registered.
    ASSERT_EQ(overview.Init(&window, 28), 1);
    EXPECT_FALSE(overview.aioLoaded);
    EXPECT_FALSE(overview.aioAreaRenderer);
    ASSERT_EQ(main.Init(&window, 27), 1);
    EXPECT_TRUE(main.aioLoaded);
    EXPECT_EQ(main.aioAreaRenderer, layers->area);

    // Outside a drawing pass nothing is rendered.
    main.DrawAioLayer(nullptr, 0);
    EXPECT_EQ(layers->area->renders, 0);
    TMapDrawContext ctx;
    ctx.rect = {-400, 300, 400, -300};
    ctx.projection = main.canvasProjection;
    // The pass is simulated by pointing bkContext at a local record. It is cleared again below,
    // because the record is destroyed before the view.
    main.bkContext = &ctx;
    main.DrawAioLayer(nullptr, 0);
    main.DrawAioLayer(nullptr, 1);
    // Three calls with the values 0, 1 and 2 give one rendering per renderer, so one of the values
    // renders nothing.
    main.DrawAioLayer(nullptr, 2);
    EXPECT_EQ(layers->area->renders, 1);
    EXPECT_EQ(layers->text->renders, 1);
    // The renderer reads the pass's drawing record.
    EXPECT_EQ(layers->area->lastCanvas.left, -400);
    EXPECT_EQ(layers->area->lastCanvas.bottom, -300);
    EXPECT_EQ(layers->area->lastCanvas.projection, main.canvasProjection.get());
    main.bkContext = nullptr;

    AioFeatures features;
    // Starts with a non-default id to show that a hit test without a result resets it. The feature
    // list is still filled, with everything rendered.
    AioFeatureId id{7, 7};
    EXPECT_EQ(main.GetAioFeaturesAt({10, 10}, &features, &id), 1);
    EXPECT_EQ(features, layers->area->rendered);
    EXPECT_EQ(id, AioFeatureId{});
    layers->area->hits = {{3, 4}};
    EXPECT_EQ(main.GetAioFeaturesAt({10, 10}, &features, &id), 1);
    EXPECT_EQ(id, (AioFeatureId{3, 4}));
    // A view without renderers returns 0 and also empties the list that the earlier calls had
    // filled.
    EXPECT_EQ(overview.GetAioFeaturesAt({10, 10}, &features, &id), 0);
    EXPECT_TRUE(features.empty());

    EXPECT_EQ(main.SetAioDisplaySwitches({1, 0, 1, 0, 1, 0, 1}), 1);
    EXPECT_EQ(layers->area->switches, (std::array<std::uint8_t, 7>{1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(overview.SetAioDisplaySwitches({}), 0);
    main.SelectAioFeature({3, 4});
    EXPECT_EQ(layers->area->selected, (AioFeatureId{3, 4}));
    main.ClearAioSelection();
    EXPECT_EQ(layers->area->selected, AioFeatureId{});

    // Set by hand so that the check below proves ClearVerifyData resets the shown flag together
    // with the loaded one.
    main.aioShown = true;
    main.ClearVerifyData();
    EXPECT_FALSE(main.aioLoaded);
    EXPECT_FALSE(main.aioShown);
    // The renderer refuses the verification data: loaded no more.
    layers->area->verify = com::E_FAIL;
    main.AttachAIOLayers();
    EXPECT_FALSE(main.aioLoaded);

    // Without an openable store both renderers are kept, the layers stay hidden.
    layers->area->verify = com::S_OK;
    // A new area renderer shows that attaching again replaces the pointer the view already holds.
    // With verify back at S_OK, the manager's status is the only failure left.
    layers->area = std::make_shared<Renderer>();
    layers->result = static_cast<com::HRESULT>(0x80000011u);
    main.aioShown = true;
    main.AttachAIOLayers();
    EXPECT_FALSE(main.aioLoaded);
    EXPECT_FALSE(main.aioShown);
    EXPECT_EQ(main.aioAreaRenderer, layers->area);
    EXPECT_EQ(main.aioTextRenderer, layers->text);
    main.UnInit();
    overview.UnInit();
}

// --- graticule ----------------------------------------------------------------------------------------------------

TEST(Graticule, LabelsAndIntervals)
{
    // Values are in units of 18000 to the degree, or 300 to the minute. For example, 54 * 18000 +
    // 20 * 300 reads 54 20', and 17970 / 300 gives the 59.9 minutes.
    struct Case {
        std::int32_t value;
        std::int32_t format;
        const char* text;
    };
    // The sign is dropped from the label. The values at 82 and 181 degrees and the unknown format
    // 7 give an empty text, and 3 units, a hundredth of a minute, show as 00.0.
    const Case cases[] = {
        {54 * 18000 + 20 * 300, 1, "54 20'"},   {-(54 * 18000 + 20 * 300), 1, "54 20'"},   {81 * 18000 + 17970, 2, "81 59.9'"},
        {82 * 18000, 0, ""},                    {-82 * 18000, 1, ""},                      {10 * 18000, 0, "10"},
        {10 * 18000, 7, ""},                    {3, 2, "0 00.0'"},                         {181 * 18000, 0, ""},
    };
    // Starts non-empty, and the one string is reused, so a blank label has to overwrite the text
    // left from the case before.
    std::string text = "old";
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGraticuleLabel(c.value, &text, c.format), 0);
        EXPECT_EQ(text, c.text) << c.value;
    }
    // A latitude span of 0.9 degrees: 20' with 4' minor steps and whole minutes; 2 degrees of longitude: 30'.
    EXPECT_EQ(GraticuleIntervalIndex(16200.0 / 3, 24), 14);
    EXPECT_EQ(GraticuleLabelFormat(14), 1);
    // 36000 / 4 is 9000 units, exactly 30', and that interval is taken. Above, 5400 units went up
    // to 20', which is 6000.
    EXPECT_EQ(GraticuleIntervalIndex(36000.0 / 4, 25), 15);
    // A span too large for the table stops at the index given as the second argument.
    EXPECT_EQ(GraticuleIntervalIndex(1e9, 24), 24);
    EXPECT_EQ(GraticuleIntervalIndex(1e9, 25), 25);
    // Format 2 shows tenths of a minute for a fine interval, and format 0 whole degrees for a
    // coarse one.
    EXPECT_EQ(GraticuleLabelFormat(7), 2);
    EXPECT_EQ(GraticuleLabelFormat(16), 0);
}

class GraticuleDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetChartState();
        ASSERT_EQ(view.Init(&window, 27), 1);
        SetMainChartView(&view);
    }
    void TearDown() override
    {
        // The view is unregistered before UnInit, so the global pointer does not refer to a closed
        // view.
        SetMainChartView(nullptr);
        view.UnInit();
        resetChartState();
    }
    void centre(double lon, double lat, std::uint32_t scale)
    {
        view.centreLon = deg2nrm(lon);
        view.centreLat = deg2nrm(lat);
        view.scale = scale;
        // The fields are written directly, so the limits must be applied before the visible area
        // is read.
        view.ApplyViewLimits(true);
    }
    // Reads the visible area from the view, so it has to be called again after each centre().
    GraticuleInputs inputs()
    {
        GraticuleInputs in;
        chartengine::GeoRect r;
        EXPECT_TRUE(view.GetVisibleGeoRect(&r));
        in.visibleArea = {r.lon1, r.lat1, r.lon2, r.lat2};
        in.chartArea = {0, 0, 1920, 1080};
        in.graticule = QColor(10, 20, 30);
        in.gridItemChecked = true;
        return in;
    }
    // Pixels of the colour.
    static int count(const QImage& image, const QColor& c)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (c.rgb() & 0xFFFFFF);
        // The mask drops the alpha byte. Only exact colour matches count, so a blended pixel is
        // left out.
        return n;
    }
    static QImage draw(const GraticuleInputs& in)
    {
        QImage image(1920, 1080, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        DrawGraticule(in, p);
        return image;
    }
    FakeWindow window;
    MapView view;
};

TEST_F(GraticuleDrawing, GridLinesScaleBarAndFrame)
{
    centre(10.5, 59.0, 100000);
    GraticuleInputs in = inputs();
    const QImage grid = draw(in);
    // The frame's outer line and the full lines of the grid.
    EXPECT_EQ(grid.pixel(500, 0) & 0xFFFFFF, in.graticule.rgb() & 0xFFFFFF);
    const int withGrid = count(grid, in.graticule);
    in.gridItemChecked = false;
    const QImage bar = draw(in);
    const int barOnly = count(bar, in.graticule);
    // 5000 pixels are fewer than three full-width lines of 1920, so a grid with a few lines passes
    // easily.
    EXPECT_GT(withGrid, barOnly + 5000);
    // The bar's two vertical lines at x = 7 and 13.
    EXPECT_EQ(bar.pixel(7, 500) & 0xFFFFFF, in.graticule.rgb() & 0xFFFFFF);
    EXPECT_EQ(bar.pixel(13, 500) & 0xFFFFFF, in.graticule.rgb() & 0xFFFFFF);
    // The base category and another chart orientation switch the grid off as well.
    in.gridItemChecked = true;
    // The grid item is checked again, so only the base category can bring the count back to that
    // of the bar alone.
    in.baseCategory = true;
    EXPECT_EQ(count(draw(in), in.graticule), barOnly);
}

TEST_F(GraticuleDrawing, ScaleBarSegmentsByScaleIndex)
{
    centre(10.5, 59.0, 3000000);
    GraticuleInputs in = inputs();
    in.gridItemChecked = false;
    // The index is set by hand to go with the scale given to centre(); inputs() does not fill it.
    in.scaleIndex = 15;   // 60' segments in blue
    EXPECT_GT(count(draw(in), in.blue), 0);
    EXPECT_EQ(count(draw(in), in.yellow), 0);
    centre(10.5, 59.0, 7500);
    in = inputs();
    in.gridItemChecked = false;
    in.scaleIndex = 3;   // 0.1' segments in yellow
    const QImage image = draw(in);
    EXPECT_GT(count(image, in.yellow), 0);
    EXPECT_EQ(count(image, in.blue), 0);
}

TEST_F(GraticuleDrawing, NothingForSpansOf180DegreesOrWithoutTheMainView)
{
    centre(10.5, 59.0, 100000);
    GraticuleInputs in = inputs();
    // Longitude spans 340 degrees and latitude 180.5, from -89 to 91.5. The image must stay
    // entirely white, without even a frame.
    in.visibleArea = {deg2nrm(-170), deg2nrm(-89), deg2nrm(170), deg2nrm(91.5)};
    EXPECT_EQ(count(draw(in), Qt::white), 1920 * 1080);
    in = inputs();
    SetMainChartView(nullptr);
    EXPECT_EQ(count(draw(in), Qt::white), 1920 * 1080);
    SetMainChartView(&view);
}

TEST_F(GraticuleDrawing, AcrossTheAntimeridianAndWithFractionalMinorSteps)
{
    // 179 E to 179 W: the walk runs on past 180 degrees and wraps.
    centre(180.0, 0.0, 400000);
    GraticuleInputs in = inputs();
    // The western edge being greater than the eastern one proves that the window really crosses
    // 180 degrees.
    ASSERT_GT(in.visibleArea[0], in.visibleArea[2]);
    const QImage wrapped = draw(in);
    int columns = 0;
    // Starting at x = 20 keeps the scale bar's lines at 7 and 13 out of the count.
    for (int x = 20; x < 1900; ++x) columns += (wrapped.pixel(x, 540) & 0xFFFFFF) == (in.graticule.rgb() & 0xFFFFFF) ? 1 : 0;
    EXPECT_GE(columns, 3);
    // A window a few metres across: the smallest interval (0.6") with its 0.12-unit minor steps ends.
    centre(10.5, 59.0, 25);
    in = inputs();
    // A step of 0.12 units would become 0 as a whole number and the walk would never advance, so
    // this call returning at all is part of the test.
    const QImage tiny = draw(in);
    EXPECT_GT(count(tiny, in.graticule), 1000);
}

}  // namespace
}  // namespace orveld
