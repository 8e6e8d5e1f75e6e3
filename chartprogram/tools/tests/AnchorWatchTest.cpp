/*
 * Tests the anchor watch through its public calls: slider changes, bow positions and plot images.
 * The fixture starts on the 10 m range with a recording alert sink, and each test sets a mode to
 * drop the anchor before it moves the bow. Plot distance r is metres x 94 / range, which gives the
 * expected values below.
 */
#include "chartprogram/tools/AnchorWatch.h"

#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "testing/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld {
namespace {

namespace F = SettingsFields;

// Writes raises and clears into one list, so tests can check their order as well as their content.
struct Alerts final : AnchorAlertSink {
    std::vector<std::string> log;
    void RaiseAlert(int source, int alert, const std::string& text) override
    {
        log.push_back("raise " + std::to_string(source) + " " + std::to_string(alert) + " " + text);
    }
    void ClearAlert(int source, int alert) override { log.push_back("clear " + std::to_string(source) + " " + std::to_string(alert)); }
};

class AnchorWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings are shared by the whole process; resetting them before and after keeps one
        // test's mode and range out of the next.
        resetSettingsImageForTesting();
        watch.RangeChanged(11);   // 10 m
    }
    void TearDown() override { resetSettingsImageForTesting(); }
    // The bow `metres` from the anchor on `bearingDeg`.
    GeoPoint bow(double metres, double bearingDeg = 0) const
    {
        // Measured from the current anchor, so the anchor must be dropped first. Dividing by 1852
        // turns metres into nautical miles.
        GeoPoint b = AnchorWatch::AnchorPosition();
        (void)RL_DirPosComputation(AnchorWatch::AnchorPosition(), &b, deg2rad(bearingDeg), metres / 1852.0);
        return b;
    }
    testing::TempProgramFolder home;
    Alerts alerts;
    // Declared after alerts, whose address it takes, so the sink outlives the watch.
    AnchorWatch watch{&alerts};
    const GeoPoint anchor{deg2nrm(10.0), deg2nrm(59.0)};
};

TEST_F(AnchorWatchTest, OffToViewDropsTheAnchorAtTheBowWarnToAlarmKeepsIt)
{
    // Slider positions run opposite to modes: 3 Off, 2 View, 1 Warn and 0 Alarm give modes 0, 1, 2
    // and 3.
    watch.ModeChangedByUser(2, anchor);   // View
    EXPECT_EQ(AnchorWatch::Mode(), 1);
    EXPECT_EQ(AnchorWatch::AnchorPosition(), anchor);
    EXPECT_FALSE(settingsImage().get(F::anchor_up));
    // The bow is away from the anchor here, so a fresh drop would show as a changed position.
    watch.ModeChangedByUser(1, bow(50));  // Warn
    EXPECT_EQ(AnchorWatch::AnchorPosition(), anchor);
    watch.ModeChangedByUser(0, bow(80));  // Alarm
    EXPECT_EQ(AnchorWatch::Mode(), 3);
    EXPECT_EQ(AnchorWatch::AnchorPosition(), anchor) << "the anchor stays";
    alerts.log.clear();
    watch.ModeChangedByUser(3, bow(80));  // Off
    EXPECT_EQ(AnchorWatch::Mode(), 0);
    EXPECT_TRUE(settingsImage().get(F::anchor_up));
    // Off clears both the warning and the alarm, although only Alarm was set last.
    EXPECT_EQ(alerts.log, (std::vector<std::string>{"clear 1551 551", "clear 1283 283"}));
    EXPECT_EQ(watch.driftMetres, 0.0);
}

TEST_F(AnchorWatchTest, OutsideTheCircleRaisesTheModesAlert)
{
    struct Case {
        int position;   // slider: 0 Alarm, 1 Warn, 2 View
        double metres;
        const char* expected;
    };
    const Case cases[] = {
        {1, 10.0, "raise 1551 551 Anchor guard warning"},   // r = 94
        {0, 10.0, "raise 1283 283 Anchor guard alarm"},
        {2, 10.0, ""},                                      // View raises nothing
        {1, 92.99 * 10.0 / 94.0, "clear"},                  // r just inside 93
    };
    for (const Case& c : cases) {
        // Passing through Off makes the next mode drop the anchor afresh, so cases don't depend on
        // each other.
        watch.ModeChangedByUser(3, anchor);
        watch.ModeChangedByUser(c.position, anchor);
        // Drops what the mode changes logged, leaving only the update's alerts.
        alerts.log.clear();
        (void)watch.UpdateAnchorWatch(bow(c.metres));
        const std::string first = alerts.log.empty() ? "" : alerts.log.front();
        // Compares only the start of the first entry, so "clear" fits any alert. An empty
        // expectation would match anything, hence the separate check that the log is empty.
        EXPECT_EQ(first.substr(0, std::string(c.expected).size()), c.expected) << c.position << " " << c.metres;
        if (std::string(c.expected).empty()) EXPECT_TRUE(alerts.log.empty());
    }
    EXPECT_NEAR(watch.driftMetres, 92.99 * 10.0 / 94.0, 0.01);   // within the engine unit (about 1 cm)
}

TEST_F(AnchorWatchTest, TheDotFollowsTheBowAndHidesOutsideThePlot)
{
    watch.ModeChangedByUser(2, anchor);
    // The extra millimetre in the next call puts r just past 50 instead of on the edge. Bearing 90
    // puts the dot straight to the right.
    watch.RangeChanged(9);   // 30 m: r 50 at 30 x 50 / 94 m
    (void)watch.UpdateAnchorWatch(bow(30.0 * 50.0 / 94.0 + 0.001, 90));
    EXPECT_EQ(watch.lastDot, QPoint(50, 0));
    EXPECT_EQ(watch.PlotBow.pixel(kAnchorPlotCentre + 50, kAnchorPlotCentre), qRgb(255, 0, 0));
    EXPECT_EQ(watch.PlotBow2.pixel(kAnchorPlotCentre + 50, kAnchorPlotCentre), qRgb(255, 255, 0)) << "the trail";
    watch.RangeChanged(11);
    (void)watch.UpdateAnchorWatch(bow(12.1));
    // 12.1 m on the 10 m range gives r of about 113.7.
    EXPECT_GT(watch.lastR, 113);
    EXPECT_TRUE(watch.dotHidden);
}

TEST_F(AnchorWatchTest, ViewSwitchesItselfOffFarFromTheAnchor)
{
    watch.ModeChangedByUser(2, anchor);
    EXPECT_FALSE(watch.UpdateAnchorWatch(bow(500)));
    // True reports that View has just switched itself off.
    EXPECT_TRUE(watch.UpdateAnchorWatch(bow(1100)));
    EXPECT_EQ(AnchorWatch::Mode(), 0);
    // Warn does not switch itself off.
    watch.ModeChangedByUser(3, anchor);
    watch.ModeChangedByUser(1, anchor);
    EXPECT_FALSE(watch.UpdateAnchorWatch(bow(1100)));
    EXPECT_EQ(AnchorWatch::Mode(), 2);
}

TEST_F(AnchorWatchTest, RangesAndThePlotPicture)
{
    watch.RangeChanged(0);
    EXPECT_EQ(watch.rangeMetres, 1000);
    EXPECT_NEAR(watch.radiusNm, 1000 / 1852.0, 1e-12);
    EXPECT_EQ(settingsImage().get(F::anchor_range), 0);
    // 99 is past the last position, so the range of position 11 applies.
    watch.RangeChanged(99);
    EXPECT_EQ(watch.rangeMetres, 10) << "held to the slider";
    // A missing Anchor.bmp leaves the plot as it was; one in the folder is loaded by Clear.
    QImage picture(kAnchorPlotSize, kAnchorPlotSize, QImage::Format_RGB32);
    // BMP stores the colour without loss, so the pixel can be compared exactly after loading.
    picture.fill(qRgb(0, 40, 80));
    ASSERT_TRUE(picture.save(QString::fromStdString((home.path() / "Anchor.bmp").string())));
    watch.Clear();
    EXPECT_EQ(watch.PlotBow.pixel(5, 5), qRgb(0, 40, 80));
    EXPECT_EQ(watch.lastDot.x(), -115);
}

}  // namespace
}  // namespace orveld
