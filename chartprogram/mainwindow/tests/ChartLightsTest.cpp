/*
 * Tests the chart's light table through ChartLights: sector bearings, character texts, picking,
 * flashing and the light shown for a camera. Tests put records into the global table from
 * chartLightTables(), run one ChartLights step and read the marks, slots or counters it leaves
 * there. The fixture's hooks stand in for the main window, so a test steers the code by changing
 * items, reference or a hook. Since the tables are global, SetUp resets them before the first
 * record goes in.
 */
#include "chartprogram/mainwindow/ChartLights.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/overlays/Canvas.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace orveld {
namespace {

// Geographic coordinates are the pixel times 1000, which the fixture's GeoToScreen divides out
// again: light(400, 400, ...) is stored at 400000 and comes back as pixel 400. Sector limits are
// tenths of a degree. With 255 for period and group, neither appears in the character text.
TChartLightEntry light(int x, int y, int s1, int s2, int colour = 4, int rhythm = 9, int mask = 0)
{
    TChartLightEntry l;
    l.screenX = x;
    l.screenY = y;
    l.x = x * 1000;
    l.y = y * 1000;
    l.sectorLimit1 = s1;
    l.sectorLimit2 = s2;
    l.colourClass = static_cast<std::uint8_t>(colour);
    l.rhythmClass = static_cast<std::uint8_t>(rhythm);
    l.flashPattern = static_cast<std::uint8_t>(mask);
    l.periodSeconds = 255;
    l.groupCode = 255;
    return l;
}

class ChartLightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetChartLightTablesForTesting();
        resetPaletteColoursForTesting();
        resetChartDisplayValuesForTesting();
        // Reads the member at call time, so a test can tick an item after ChartLights is built.
        // Valid indexes are 0 to 20.
        hooks.ItemChecked = [this](int i) { return items[static_cast<std::size_t>(i)]; };
        hooks.ChartRotation = [] { return 0.0; };
        hooks.ChartBoxRect = [] { return QRect(0, 0, 800, 600); };
        hooks.ScreenReferencePoint = [this] { return reference; };
        hooks.TestPosition = [] { return GeoPoint{1, 1}; };
        // GeoPoint{1, 1} is a marker for the movable reference point. Records made by light() have
        // multiples of 1000 as coordinates, so they cannot be mistaken for it.
        hooks.GeoToScreen = [this](GeoPoint p, QPoint* out) {
            *out = p == GeoPoint{1, 1} ? reference : QPoint(p.x / 1000, p.y / 1000);
            return true;
        };
        hooks.RequestOverlayRedraw = [this] { ++redraws; };
        // Must stay below 13, from where PickLight refuses every pick.
        hooks.BandScaleIndex = [] { return 10; };
        hooks.ChartBitmap = [this] { return &chart; };
    }
    void add(const TChartLightEntry& l)
    {
        auto& t = chartLightTables();
        // The old count is the index, so records are numbered in the order they are added, and the
        // tests rely on those numbers.
        t.LightRecords[static_cast<std::size_t>(t.LightCount++)] = l;
    }
    std::array<bool, 21> items{};
    QPoint reference{400, 300};
    int redraws = 0;
    QImage chart{800, 600, QImage::Format_RGB32};
    ChartLightsHooks hooks;
};

TEST_F(ChartLightsTest, SectorThroughNorthHoldsItsBearingsUpToButNotIncludingTheEnd)
{
    // The observer stands at the bearing from the light: light (400, 300 + dy) below the observer is bearing 0.
    struct Case {
        int a;
        bool in;
    };
    // The sector wraps past 3599, so a plain start <= a < end test would fail here. 3500 is the
    // first bearing inside, 299 the last, and 300 is already out.
    const Case cases[] = {{3500, true}, {3599, true}, {0, true}, {299, true}, {300, false}, {3499, false}, {1800, false}};
    for (const Case& c : cases) EXPECT_EQ(BearingInSector(c.a, 3500, 300), c.in) << c.a;
    EXPECT_TRUE(BearingInSector(100, 0, 900));
    EXPECT_FALSE(BearingInSector(900, 0, 900));
}

TEST_F(ChartLightsTest, SectorVisibilityFollowsTheBearingFromTheLight)
{
    // Light 100 px south of the observer: bearing from the light to the observer is 000.0 (a white sector
    // 350..010, narrow enough to react to the reference point).
    add(light(400, 400, 3500, 100));
    // Light 100 px west: bearing 090.0, outside 350..030.
    add(light(300, 300, 3500, 300));
    // All-round light never counts as in sector.
    add(light(410, 400, kAllRoundSector, kAllRoundSector));
    ChartLights lights(hooks);
    lights.UpdateLightSectorVisibility();
    const auto& r = chartLightTables().LightRecords;
    EXPECT_EQ(r[0].mark1, 1);
    EXPECT_EQ(r[1].mark1, 0);
    EXPECT_EQ(r[2].mark1, 0);
    // A narrow white sector that changes while item 13 is checked asks for a redraw.
    items[13] = true;
    reference = QPoint(400, 290);   // still bearing 000
    lights.UpdateLightSectorVisibility();
    EXPECT_EQ(chartLightTables().LightRecords[0].mark1, 1);
    // Covers two passes: the first set the mark while item 13 was off, and the second left it at
    // 1, so neither asks for a redraw.
    EXPECT_EQ(redraws, 0);
    reference = QPoint(300, 300);   // on the second light's own screen point: that one is left as it is
    // Set by hand because the mark was 0: only a 1 that survives shows that the light was skipped
    // rather than worked out as out of sector.
    chartLightTables().LightRecords[1].mark1 = 1;
    lights.UpdateLightSectorVisibility();
    EXPECT_EQ(chartLightTables().LightRecords[1].mark1, 1);
    // From (400, 400) the reference (300, 300) bears 315, outside 350..010, so the mark drops and
    // the first redraw is requested.
    EXPECT_EQ(chartLightTables().LightRecords[0].mark1, 0);
    EXPECT_EQ(redraws, 1);
    reference = QPoint(400, 290);
    lights.UpdateLightSectorVisibility();
    EXPECT_EQ(redraws, 2);
    reference = QPoint(500, 300);   // bearing 045 from the first light: out
    lights.UpdateLightSectorVisibility();
    EXPECT_EQ(chartLightTables().LightRecords[0].mark1, 0);
    EXPECT_EQ(redraws, 3);
}

TEST_F(ChartLightsTest, CharacterTextsOfTheTable)
{
    struct Case {
        int character, group, colour, period;
        const char* text;
    };
    // The colour letter carries a blank on both sides, hence the trailing blank in "F R " when no
    // period follows. Colour 0 adds nothing. For character 12 with group 0 the period decides: 255
    // gives (U), 5 gives (A). Character 25 drops the colour even though it is 4.
    const Case cases[] = {
        {2, 3, 4, 10, "Fl(3) W 10s"},  {2, 195, 0, 255, "Fl(?)"},  {1, 255, 1, 255, "F R "},   {8, 2, 3, 6, "Oc(2) G 6s"},
        {12, 165, 4, 8, "Mo(A) W 8s"}, {12, 0, 0, 255, "Mo(U)"},    {12, 0, 0, 5, "Mo(A)5s"},  {25, 6, 4, 15, "Q(6)15s"},
        {14, 255, 4, 255, " W "}, {99, 255, 4, 255, ""},
    };
    for (const Case& c : cases) {
        TChartLightEntry l;
        l.characterCode = static_cast<std::uint8_t>(c.character);
        l.groupCode = static_cast<std::uint8_t>(c.group);
        l.colourClass = static_cast<std::uint8_t>(c.colour);
        l.periodSeconds = static_cast<std::uint8_t>(c.period);
        EXPECT_EQ(LightCharacterTextOf(l), c.text) << c.character << "/" << c.group;
    }
    ChartLights lights(hooks);
    EXPECT_EQ(lights.LightCharacterText(0), "");   // out of range
}

TEST_F(ChartLightsTest, PicksSelectReleaseSwitchButtonAndPushOutTheOldest)
{
    for (int i = 0; i < 4; ++i) add(light(100 + 100 * i, 100, 0, 900));
    ChartLights lights(hooks);
    auto& s = chartLightTables().SelectedLights;
    EXPECT_FALSE(lights.PickLight(0, QPoint(700, 500)));
    // Each click is 5 pixels off in both directions, so the pick has to tolerate a near miss. The
    // newest pick lands in slot 2 and older ones move towards slot 0.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(lights.PickLight(0, QPoint(105 + 100 * i, 95)));
    EXPECT_EQ(s[2].position, (GeoPoint{300000, 100000}));
    EXPECT_EQ(s[0].position, (GeoPoint{100000, 100000}));
    // A fourth pushes the oldest out.
    ASSERT_TRUE(lights.PickLight(0, QPoint(400, 100)));
    EXPECT_EQ(s[0].position, (GeoPoint{200000, 100000}));
    EXPECT_EQ(s[2].position, (GeoPoint{400000, 100000}));
    EXPECT_TRUE(s[0].inUse && s[1].inUse && s[2].inUse);
    // The other button only changes the slot's button; the same button again releases it.
    ASSERT_TRUE(lights.PickLight(1, QPoint(400, 100)));
    EXPECT_TRUE(s[2].inUse);
    EXPECT_EQ(s[2].button, 1);
    ASSERT_TRUE(lights.PickLight(1, QPoint(400, 100)));
    // Releasing the newest moves the others up a slot: 200, 300, 400 becomes free, 200, 300.
    EXPECT_EQ(s[2].position, (GeoPoint{300000, 100000}));
    EXPECT_FALSE(s[0].inUse);
    // From the band's ladder index 13 on nothing is picked.
    hooks.BandScaleIndex = [] { return 13; };
    // Built after the hook is replaced. The click is exactly on a light that is no longer
    // selected, so only the band index can refuse it.
    ChartLights far(hooks);
    EXPECT_FALSE(far.PickLight(0, QPoint(100, 100)));
}

TEST_F(ChartLightsTest, FlashFollowsTheRhythmOrShowsSteadyWithoutIt)
{
    // Row 0 (2 s), mask 8: lit at steps 1 (0x08), 3 (0x8E), 5 (0xCB) ...
    add(light(100, 100, kAllRoundSector, kAllRoundSector, 4, 0, 0x08));
    add(light(200, 100, 3500, 300, 4, 0, 0x08));   // a sector light out of sector: never drawn
    ChartLights lights(hooks);
    CanvasState state;
    QImage box(800, 600, QImage::Format_RGB32);
    // The canvas works on box and state, so both are declared first and outlive it.
    Canvas canvas(&box, state);
    items[12] = true;
    auto& t = chartLightTables();
    t.PhaseCounters[0] = 0;
    lights.FlashLights(canvas, QPoint());
    EXPECT_EQ(t.LightRecords[0].mark2, 0);
    t.PhaseCounters[0] = 1;
    lights.FlashLights(canvas, QPoint());
    EXPECT_EQ(t.LightRecords[0].mark2, 1);
    EXPECT_EQ(t.LightRecords[1].mark2, 0);
    EXPECT_TRUE(t.LightBlink);
    t.PhaseCounters[0] = 2;
    lights.FlashLights(canvas, QPoint());
    EXPECT_EQ(t.LightRecords[0].mark2, 0);
    // Item 12 off: steady.
    items[12] = false;
    // Phases 0 and 2 were dark with item 12 on; being lit now shows that the phase no longer
    // counts.
    for (int phase : {0, 2, 4}) {
        t.PhaseCounters[0] = phase;
        lights.FlashLights(canvas, QPoint());
        EXPECT_EQ(t.LightRecords[0].mark2, 1);
    }
}

TEST_F(ChartLightsTest, CameraPrefersTheNarrowestSectorHoldingTheReference)
{
    add(light(100, 100, kAllRoundSector, kAllRoundSector));
    add(light(102, 100, 0, 900));
    add(light(104, 100, 100, 300));
    auto& t = chartLightTables();
    // The marks are set by hand because UpdateLightSectorVisibility is not run here.
    t.LightRecords[1].mark1 = t.LightRecords[2].mark1 = 1;
    t.LightRecords[1].characterCode = 2;
    t.LightRecords[2].characterCode = 8;
    std::string text1, text2;
    hooks.CameraPresent = [] { return true; };
    hooks.CameraTarget = [] { return -1; };
    hooks.CameraTargetScreen = [] { return QPoint(100, 100); };
    hooks.SetCameraTexts = [&](const std::string& a, const std::string& b) {
        text1 = a;
        text2 = b;
    };
    ChartLights lights(hooks);
    ASSERT_TRUE(lights.UpdateCameraLight());
    // Light 2 is the farthest from the camera's point, 4 pixels away, yet wins because its sector
    // spans 20 degrees against 90 for light 1, which supplies the second text.
    EXPECT_EQ(t.CameraLight, 2);
    EXPECT_EQ(text1, "Oc W ");
    EXPECT_EQ(text2, "Fl W ");
    // The camera following a target: the texts are the target's.
    hooks.CameraTarget = [] { return 5; };
    // A sentinel: if it is unchanged after the call, SetCameraTexts did not overwrite the target's
    // text.
    text1 = "target";
    ChartLights following(hooks);
    EXPECT_FALSE(following.UpdateCameraLight());
    EXPECT_EQ(t.CameraLight, -1);
    EXPECT_EQ(text1, "target");
}

}  // namespace
}  // namespace orveld
