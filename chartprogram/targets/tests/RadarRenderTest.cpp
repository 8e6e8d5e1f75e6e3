/*
 * Renders stored sweeps over a chart picture and reads back the intensity image and the composed
 * colours. The fixture starts a manager on a view, with a clock the tests control, and hands it a
 * white chart as both the picture under the radar and the finished one. A test then stores a turn
 * of sweeps, calls render and looks at pixels around the view's centre; the order is capture,
 * turn, render. Range code 4 is 1 NM and the view shows 350 pixels a mile, from which the expected
 * positions follow. The end of the file tests SaturationFilter alone, against a plain loop with
 * the same rule.
 */
#include "chartprogram/targets/RadarManager3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include <QtGui/QPainter>

#include "RadarTestSupport.h"
#include "chartprogram/targets/RadarDrawThread.h"
#include "testing/FakeClock.h"
#include "testing/TempProgramFolder.h"

namespace orveld::targets {
namespace {

using test::PictureView;

QImage filled(QSize size, QRgb colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

class RadarRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::resetRadarState();
        os::setClockForTesting(&clock);
        // Created only after the reset and with the test clock in place, so the manager starts
        // from a known state and time.
        m = std::make_unique<RadarManager3>();
        m->Start(&pv.view, "");   // no radar library: only the drawing thread runs (the view's radar switch is off)
        test::capture(*m, white(), white());
    }
    void TearDown() override
    {
        // The manager goes first, while the view it was started on and the clock it reads still
        // exist.
        m.reset();
        test::resetRadarState();
        os::setClockForTesting(nullptr);
    }
    [[nodiscard]] QImage white() const { return filled(pv.window.size, 0xFFFFFFFFu); }
    [[nodiscard]] int cx() const { return (pv.window.size.width() + 1) / 2; }
    [[nodiscard]] int cy() const { return pv.window.size.height() / 2; }
    // Intensity at device point (x, y) (centre origin, y up).
    [[nodiscard]] int intensityAt(int x, int y) const
    {
        // Row 0 is the top of the picture, so y is taken away from cy. Only the index as a whole
        // is checked: -1 means before or after the image, and the caller has to keep x within the
        // row.
        const auto img = m->IntensityImage();
        const int w = pv.window.size.width();
        const std::size_t i = static_cast<std::size_t>((cy() - y) * w + (x + cx()));
        return i < img.size() ? img[i] : -1;
    }
    [[nodiscard]] int maxIntensity() const
    {
        int best = 0;
        for (std::uint8_t v : m->IntensityImage()) best = std::max<int>(best, v);
        return best;
    }
    // Renders in the calling thread, so a test can look at the result as soon as this returns.
    bool render() { return m->RenderImage(pv.view.front.image); }

    testing::TempProgramFolder home;
    testing::FakeClock clock;
    PictureView pv;
    std::unique_ptr<RadarManager3> m;
};

// A sweep of count samples, zero but for the given ones.
std::vector<std::uint8_t> sweepWith(int count, std::initializer_list<std::pair<int, std::uint8_t>> samples)
{
    std::vector<std::uint8_t> s(static_cast<std::size_t>(count), 0);
    for (const auto& [j, v] : samples) s[static_cast<std::size_t>(j)] = v;
    return s;
}

TEST_F(RadarRenderTest, ASampleAtTheLowThresholdIsNotDrawnOneAboveAtDistanceZeroIs)
{
    test::storeTurn(*m, 4, 992, [](int) { return sweepWith(1024, {{0, 134}}); });
    ASSERT_TRUE(render());
    EXPECT_EQ(maxIntensity(), 0);
    test::storeTurn(*m, 4, 992, [](int) { return sweepWith(1024, {{0, 135}}); });
    ASSERT_TRUE(render());
    // Sample 0 of every sweep falls on the antenna, so the whole turn meets in this one pixel.
    EXPECT_EQ(intensityAt(0, 0), 135);
    // Half a cell is taken off each distance, which would put sample 0 behind the antenna; it is
    // held at 0.
    EXPECT_EQ(m->DistanceTable()[0], 0.0);
}

TEST_F(RadarRenderTest, TheLastSampleOfASweepIsDrawnWhenItIsTheOnlyOne)
{
    // Range code 0 (0.125 NM) over 100 samples: sample 99 lies 0.12375 NM out, 43 pixels at 350 pixels a mile.
    test::storeTurn(*m, 0, 100, [](int angle) { return angle == 0 || angle == 2 ? sweepWith(100, {{99, 200}}) : sweepWith(100, {}); });
    ASSERT_TRUE(render());
    const int y = static_cast<int>(std::lround(0.12375 * pv.pixelsPerNm()));
    int best = 0;
    // The table distance is half a cell nearer, 0.000625 NM or about 0.2 pixels; two rows either
    // way cover that and the rounding.
    for (int dy = -2; dy <= 2; ++dy) best = std::max(best, intensityAt(0, y + dy));
    EXPECT_EQ(best, 200);
}

TEST_F(RadarRenderTest, RangeOfTheCodesAndTheCell)
{
    struct Case {
        std::uint16_t code;
        int count;
        std::uint16_t rangeSamples;
        double range;
        double cell;
    };
    // Code 1 has two meanings, told apart by the sample count: 96 NM with 512 samples, 0.25 NM
    // with 500. The last case depends on the one before it, whose 3 NM it must keep.
    const Case cases[] = {
        {1, 512, 496, 96.0, 96.0 / 496},
        {1, 500, 496, 0.25, 0.25 / 496},
        {7, 1024, 0, 3.0, 3.0 / 496},   // no range samples: range / 496
        {7, 1024, 992, 3.0, 3.0 / 992},
        {40, 1024, 992, 3.0, 3.0 / 992},   // a code outside the table keeps the range
    };
    for (const Case& c : cases) {
        test::storeTurn(*m, c.code, c.rangeSamples, [&](int) { return sweepWith(c.count, {{3, 200}}); });
        ASSERT_TRUE(render()) << c.code;
        EXPECT_EQ(m->currentRange, c.range) << c.code << "/" << c.count;
        EXPECT_DOUBLE_EQ(m->sampleLength, c.cell) << c.code << "/" << c.count;
        EXPECT_EQ(m->DistanceTable().size(), static_cast<std::size_t>(c.count));
    }
}

TEST_F(RadarRenderTest, RotationBelowTenDegreesKeepsNorthAndSouthScales)
{
    test::storeTurn(*m, 4, 992, [](int) { return sweepWith(1024, {{3, 200}}); });
    pv.setRotation(9.0);
    ASSERT_TRUE(render());
    auto s = m->Scales();
    EXPECT_NE(s[1], s[2]) << "north and south measured apart";
    // A relative difference above 1e-5 is more than rounding of doubles could produce.
    EXPECT_GT(std::abs(s[1] - s[2]) / s[1], 1e-5);
    EXPECT_NEAR(s[0], pv.pixelsPerNm(), pv.pixelsPerNm() * 0.01);
    // Exactly 10 degrees already belongs to the side with one common scale.
    pv.setRotation(10.0);
    test::storeTurn(*m, 4, 992, [](int) { return sweepWith(1024, {{3, 200}}); });
    ASSERT_TRUE(render());
    s = m->Scales();
    EXPECT_EQ(s[1], s[0]);
    EXPECT_EQ(s[2], s[0]);
}

TEST_F(RadarRenderTest, EchoesAppearInTheirTrueDirectionCorrectedAndRotated)
{
    // One strong sample 0.2 NM out (70 pixels) on the sweeps of angle 0 only.
    const auto north = [](int angle) { return angle == 0 ? sweepWith(1024, {{198, 200}}) : sweepWith(1024, {}); };
    const int d = static_cast<int>(std::lround(0.2 * pv.pixelsPerNm()));
    // Looks 3 pixels around the expected place, which allows for rounding and the line's width but
    // is far less than the 70 pixels between the directions compared.
    const auto near = [&](int x, int y) {
        int best = 0;
        for (int dx = -3; dx <= 3; ++dx)
            for (int dy = -3; dy <= 3; ++dy) best = std::max(best, intensityAt(x + dx, y + dy));
        return best;
    };
    test::storeTurn(*m, 4, 992, north);
    ASSERT_TRUE(render());
    EXPECT_EQ(near(0, d), 200) << "north is up";
    EXPECT_EQ(near(d, 0), 0);

    // 90 degrees are 2048 of the 8192 angle steps, the same amount that is passed as the angle
    // offset further down.
    m->SetCorrection(0, 0.0, 90.0);
    test::storeTurn(*m, 4, 992, north);
    ASSERT_TRUE(render());
    EXPECT_EQ(near(d, 0), 200) << "a heading correction of 90 degrees turns the echo east";
    EXPECT_EQ(near(0, d), 0);

    // The correction of 90 degrees is still set: the echo lies east, and turning the view by 90
    // brings east to the top.
    pv.setRotation(90.0);   // east up
    test::storeTurn(*m, 4, 992, north);
    ASSERT_TRUE(render());
    EXPECT_EQ(near(0, d), 200) << "with east up the echo east of the radar is up";

    // The ship's heading as angle offset does the same as the correction.
    m->SetCorrection(0, 0.0, 0.0);
    // Both settings go back to zero first, so that the offset alone moves the echo.
    pv.setRotation(0.0);
    test::storeTurn(*m, 4, 992, north, 2048);
    ASSERT_TRUE(render());
    EXPECT_EQ(near(d, 0), 200);
}

TEST_F(RadarRenderTest, TheAntennaPositionOutranksTheOwnShipAndTheCentre)
{
    // Only sample 0 is strong, so the brightest column of the middle row is where the manager puts
    // the antenna. The search is limited to 60 pixels each way, enough for the 35 expected.
    const auto origin = [&] {
        test::storeTurn(*m, 4, 992, [](int) { return sweepWith(1024, {{0, 220}}); });
        EXPECT_TRUE(render());
        int best = 0, bx = 0;
        for (int x = -60; x <= 60; ++x)
            if (intensityAt(x, 0) > best) best = intensityAt(x, 0), bx = x;
        return bx;
    };
    EXPECT_EQ(origin(), 0) << "the own ship at the centre";
    GeoPoint antenna;
    (void)DirPosComputation(pv.centre(), &antenna, std::numbers::pi / 2, 0.1);   // 35 pixels east
    m->SetRadarPosition(antenna);
    EXPECT_EQ(m->RadarPosition(), antenna);
    EXPECT_NEAR(origin(), 35, 1);
    // A default GeoPoint withdraws the antenna position, so the next source in line is used.
    m->SetRadarPosition(GeoPoint{});
    pv.view.ownShipValid = false;
    // The antenna point lay due east, so moving the longitude alone puts the view's centre on the
    // same spot, again 35 pixels out.
    pv.view.centreLon = antenna.x;   // no own ship: the view's centre
    EXPECT_NEAR(origin(), 35, 1);
}

TEST_F(RadarRenderTest, RangeCorrectionShiftsEveryEcho)
{
    const auto north = [](int angle) { return angle == 0 ? sweepWith(1024, {{198, 200}}) : sweepWith(1024, {}); };
    m->SetCorrection(0, 185.2, 0.0);   // 0.1 NM further
    test::storeTurn(*m, 4, 992, north);
    ASSERT_TRUE(render());
    const auto table = m->DistanceTable();
    // The correction is added to every entry of the table after the half cell is taken off.
    EXPECT_NEAR(table[198] - (198 * m->sampleLength - m->halfCell), 0.1, 1e-12);
    // 0.2 NM for sample 198 plus the 0.1 NM correction, or 105 pixels.
    const int d = static_cast<int>(std::lround(0.3 * pv.pixelsPerNm()));
    int best = 0;
    for (int dy = -3; dy <= 3; ++dy) best = std::max(best, intensityAt(0, d + dy));
    EXPECT_EQ(best, 200);
    m->SetCorrection(0, -1852.0, 0.0);   // a mile nearer: every sample at distance 0
    test::storeTurn(*m, 4, 992, north);
    ASSERT_TRUE(render());
    // 0.2 - 1.0 would be negative; a distance is held at 0 instead of turning up on the opposite
    // side of the radar.
    EXPECT_EQ(m->DistanceTable()[198], 0.0);
    EXPECT_EQ(intensityAt(0, 0), 200);
}

TEST_F(RadarRenderTest, GeodesicPlacementFollowsThePreviousRendersCount)
{
    // 24 NM (code 13): the samples beyond 10 NM are marked for geodesic placement.
    const auto far = [](int angle) { return angle % 64 == 0 ? sweepWith(1024, {{900, 200}, {100, 200}}) : sweepWith(1024, {}); };
    test::storeTurn(*m, 13, 992, far);
    ASSERT_TRUE(render());
    EXPECT_EQ(m->previousGeodesicCount, 1000000) << "the first render places every segment in the plane";
    const int counted = m->geodesicCount;
    // 8192 / 64 = 128 sweeps carry echoes. Sample 900 lies 900 * 24 / 992 = 21.8 NM out and
    // counts; sample 100 at 2.4 NM does not.
    EXPECT_EQ(counted, 128);   // one far sample on every 32nd slot
    test::storeTurn(*m, 13, 992, far);
    ASSERT_TRUE(render());
    EXPECT_EQ(m->previousGeodesicCount, counted);
    test::storeTurn(*m, 4, 992, [](int) { return sweepWith(1024, {{5, 200}}); });
    ASSERT_TRUE(render());
    EXPECT_EQ(m->geodesicCount, 0);
    // The second near render is needed: only now could the zero counted by the one before it
    // replace the stored 128.
    test::storeTurn(*m, 4, 992, [](int) { return sweepWith(1024, {{5, 200}}); });
    ASSERT_TRUE(render());
    EXPECT_EQ(m->previousGeodesicCount, counted) << "a render without geodesic segments leaves the count";
}

TEST_F(RadarRenderTest, NoTurnForSixteenSecondsShowsNoRadar)
{
    test::storeTurn(*m, 4, 992, [](int) { return test::flatSweep(1024, 250); });
    ASSERT_TRUE(render());
    const QImage withRadar = pv.view.front.image.copy();
    EXPECT_NE(withRadar, white());
    // The first render wrote echoes into this picture, so without a new white one the comparison
    // below could not show that the second render left it alone.
    pv.view.front.image = white();   // the chart was drawn again
    test::capture(*m, white(), white());
    clock.advanceMs(16000);
    EXPECT_FALSE(render());
    EXPECT_EQ(pv.view.front.image, white()) << "the chart picture as the chart engine drew it";
}

TEST_F(RadarRenderTest, CompositionColourAtTheHighThresholdAndChartAboveTheRadar)
{
    QImage under = filled(pv.window.size, qRgb(200, 200, 200));
    QImage finished = under.copy();
    {
        QPainter p(&finished);
        p.fillRect(QRect(cx() + 5, cy() - 40, 10, 10), QColor(255, 0, 0));   // chart text above the radar layer
    }
    // What differs between the two pictures counts as drawn above the radar layer: here the red
    // block.
    test::capture(*m, under, finished);
    test::storeTurn(*m, 4, 992, [](int) {
        auto s = test::flatSweep(1024, 0);
        // Level 246 reaches out to 0.15 NM, about 53 pixels, and level 190 from there to 0.3 NM,
        // about 105 pixels. The red block, 31 to 40 rows above the centre, thus lies wholly within
        // the strong echoes.
        for (int j = 0; j < 300; ++j) s[static_cast<std::size_t>(j)] = j < 150 ? 246 : 190;
        return s;
    });
    ASSERT_TRUE(render());
    const QImage& out = pv.view.front.image;
    // 0.05 NM north: level 246 with opacity 1, the pure colour whatever the chart.
    EXPECT_EQ(out.pixel(cx(), cy() - 17), qRgb(0, 235, 0));
    // Level 190 on grey 200: (100, 217, 100).
    const int y190 = cy() - static_cast<int>(std::lround(0.2 * pv.pixelsPerNm()));
    // Half opacity: 0.5 * 235 + 0.5 * 200 = 217.5, cut to 217, and 100 for red and blue.
    EXPECT_EQ(out.pixel(cx(), y190), qRgb(100, 217, 100));
    // The chart drawn above the radar layer stays on top; outside the echoes the chart is unchanged.
    EXPECT_EQ(out.pixel(cx() + 8, cy() - 35), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(2, 2), qRgb(200, 200, 200));
}

TEST_F(RadarRenderTest, ADrawingThatNeverReachedTheRadarLayerIsAllUnderTheRadar)
{
    // A chart drawing whose draw events stopped short of the radar layer: only the finished chart arrives.
    QImage chart = filled(pv.window.size, qRgb(200, 200, 200));
    {
        QPainter p(&chart);
        p.fillRect(QRect(cx() - 20, cy() - 40, 40, 30), QColor(255, 0, 0));
    }
    const auto layers = m->layerCaptures.load();
    // Called alone, without the layer capture that comes first in a full drawing; layerCaptures
    // staying the same proves that.
    m->CaptureBackground(chart);
    EXPECT_EQ(m->layerCaptures, layers);
    EXPECT_EQ(m->UnderRadarPicture(), chart.convertToFormat(QImage::Format_RGB32)) << "the finished chart is also the chart under the radar";
    test::storeTurn(*m, 4, 992, [](int) { return test::flatSweep(1024, 250); });
    ASSERT_TRUE(render());
    // Nothing of it counts as drawn above the radar: the echoes cover the red block too.
    EXPECT_EQ(pv.view.front.image.pixel(cx(), cy() - 25), qRgb(0, 235, 0));
}

TEST_F(RadarRenderTest, SlotsNeverFilledNeitherDrawNorClearTheOthers)
{
    // Only every fourth slot holds a sweep, as from a radar that sends 1024 sweeps a turn.
    for (int turn = 0; turn < 2; ++turn)
        for (int angle = 0; angle < 8192; angle += 8) {
            const auto s = sweepWith(1024, {{150, 220}});
            m->StoreEchoSweep(static_cast<std::uint16_t>(angle), 0, 4, 992, 1024, s.data());
        }
    ASSERT_TRUE(render());
    // Echoes all round the radar, not only the last sweep's.
    const double r = 150 * (1.0 / 992) * pv.pixelsPerNm();
    int lit = 0;
    for (int deg = 0; deg < 360; deg += 10) {
        const double a = deg * std::numbers::pi / 180.0;
        const int x = static_cast<int>(std::lround(r * std::sin(a)));
        const int y = static_cast<int>(std::lround(r * std::cos(a)));
        int best = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) best = std::max(best, intensityAt(x + dx, y + dy));
        if (best == 220) ++lit;
    }
    // One hit for each bearing in steps of 10 degrees. If empty slots cleared what others had
    // drawn, some bearings would be dark.
    EXPECT_EQ(lit, 36);
}

TEST_F(RadarRenderTest, WidthReferenceBeyondTheSweepAndAZeroSizedWindow)
{
    // Range samples beyond the sample count: the reference distance is the last sample's.
    test::storeTurn(*m, 4, 3000, [](int) { return sweepWith(200, {{10, 200}}); });
    ASSERT_TRUE(render());
    EXPECT_GE(m->BaseWidth(), 1);
    // A window without area has no pictures: nothing is captured or rendered.
    pv.window.size = QSize(0, 0);
    test::capture(*m, filled(QSize(1, 1), 0xFFFFFFFFu), QImage());
    EXPECT_EQ(m->PictureSize(), QSize(0, 0));
    EXPECT_FALSE(render());
}

TEST_F(RadarRenderTest, ASlowRenderShowsTheChartFirst)
{
    test::storeTurn(*m, 4, 992, [](int) { return test::flatSweep(1024, 250); });
    // Longer than the default limit of 1000 ms, so the next capture marks the drawing as slow.
    m->lastRenderMs = 1500;
    test::capture(*m, white(), white());
    EXPECT_TRUE(m->slowFirstDraw);
    pv.view.front.image = white();
    // Read before the render, so that the pass it wakes is sure to be counted as a new one.
    const auto passes = m->DrawThread()->Passes();
    EXPECT_FALSE(render()) << "the chart goes out first";
    EXPECT_FALSE(m->slowFirstDraw);
    EXPECT_TRUE(test::waitUntil([&] { return m->DrawThread()->Passes() > passes; })) << "the drawing thread is woken";
    // The flag was used up by the refused render, so the echoes follow with the next one.
    EXPECT_TRUE(render());

    // A negative limit is a huge one: never slow.
    home.writeFile("radar_adj.ini", "[Radar Adjustments]\r\nmap_first_drawtime_limit=-1\r\n");
    // The adjustments were read when the manager was made; the new file counts only after this
    // call.
    m->LoadRadarAdjustments();
    m->lastRenderMs = 100000;
    test::capture(*m, white(), white());
    EXPECT_FALSE(m->slowFirstDraw);
}

// --- saturation filter ------------------------------------------------------------------------------------------

// The filter exactly as written: every index in order, nine reads each.
void referenceFilter(std::vector<std::uint8_t>& img, int w, int h)
{
    // Runs from pixel (1, 1) to column w - 2 of row h - 3, so the last two rows are never changed.
    // The index passes over the row ends as well: in the first and last column some of the nine
    // reads belong to the adjoining rows. With a height of 2 or less the end lies before the start
    // and nothing is done.
    for (std::int64_t k = w + 1; k <= (static_cast<std::int64_t>(h) - 2) * w - 2; ++k) {
        int n = 0;
        for (std::int64_t i : {k - w - 1, k - w, k - w + 1, k - 1, k, k + 1, k + w - 1, k + w, k + w + 1})
            if (img[static_cast<std::size_t>(i)] == 255) ++n;
        // Written back into the picture being read, so a pixel made 255 counts for the pixels
        // after it. A filter working from a copy, or in another order, would give other pictures.
        if (n > 4) img[static_cast<std::size_t>(k)] = 255;
    }
}

TEST(RadarSaturationFilter, FiveSaturatedNeighboursMakeAPixelSaturated)
{
    const int w = 7, h = 7;
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y * w + x); };
    // Four and five lie on either side of the limit; the middle pixel itself is 10 and adds
    // nothing.
    for (int saturated : {4, 5}) {
        std::vector<std::uint8_t> img(static_cast<std::size_t>(w * h), 10);
        const std::pair<int, int> around[] = {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {4, 3}};
        for (int i = 0; i < saturated; ++i) img[at(around[i].first, around[i].second)] = 255;
        SaturationFilter(img.data(), w, h);
        EXPECT_EQ(img[at(3, 3)], saturated == 5 ? 255 : 10) << saturated;
    }
    // The pixel itself counts: four around and itself make five.
    std::vector<std::uint8_t> img(static_cast<std::size_t>(w * h), 10);
    for (auto [x, y] : {std::pair{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}}) img[at(x, y)] = 255;
    SaturationFilter(img.data(), w, h);
    EXPECT_EQ(img[at(4, 3)], 10) << "(4, 3) sees four: (3, 2), (4, 2), (3, 3) and nothing else";
}

TEST(RadarSaturationFilter, MatchesTheFilterAsWrittenOnRandomPictures)
{
    // A fixed seed gives the same pictures on each run, so a failure can be repeated.
    std::mt19937 random(5);
    // 3 by 4 is the smallest case with work to do: the index runs from 4 to 4, a single pixel.
    for (auto [w, h] : {std::pair{3, 4}, {5, 5}, {17, 9}, {64, 48}, {101, 37}}) {
        for (int density : {10, 40, 70}) {
            std::vector<std::uint8_t> img(static_cast<std::size_t>(w * h));
            // The remainder by 255 is at most 254, so the other pixels are never saturated by
            // chance and the density alone decides how many are.
            for (auto& v : img) v = static_cast<int>(random() % 100) < density ? 255 : static_cast<std::uint8_t>(random() % 255);
            // Copied before either filter runs, as both change their picture in place.
            auto expected = img;
            referenceFilter(expected, w, h);
            SaturationFilter(img.data(), w, h);
            EXPECT_EQ(img, expected) << w << "x" << h << " at " << density << "%";
        }
    }
}

}  // namespace
}  // namespace orveld::targets
