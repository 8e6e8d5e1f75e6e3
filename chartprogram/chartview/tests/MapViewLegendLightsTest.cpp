// The legend records of the drawn cells against their DSID/DSPM, the zone-of-confidence texts, and the light
// search against the S-57 attributes of GB5X01NW's lights, with the light entries' rules and the two filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "ChartViewTestSupport.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

using namespace chartviewtest;

// Checks what a chart view reports about the cells and lights it shows. The legend and
// light-search tests open a view on the TestBase database, show a place and wait for the picture
// before they query it. The zone texts, light entries and filters are tested without a view, on
// values made by hand. The last test joins the two: it reads each light's attributes from the
// database, works out the expected entry by the same rules, and looks for it in the result of
// GetLights.
GeoPoint deg(double lon, double lat) { return {deg2nrm(lon), deg2nrm(lat)}; }

const GeoPoint kAA500003Middle = deg(60.9166, -32.5166);

class LegendLightsTest : public ::testing::Test {
protected:
    void SetUp() override { resetChartState(); }
    void TearDown() override { resetChartState(); }
};

// Returns a pointer into the vector, or null if the data set has no record. Refilling the vector
// can invalidate it, so the tests look the record up again after every GetLegendData.
const TMapLegendData* recordOf(const std::vector<TMapLegendData>& all, const std::string& dataSet)
{
    for (const auto& r : all)
        if (r.dataSet == dataSet) return &r;
    return nullptr;
}

TEST(ZoneOfConfidence, TextsByPlace)
{
    EXPECT_EQ(ZoneOfConfidenceText(2, ZocPlace::ViewCentre), "Map centered in zone of confidence A2");
    EXPECT_EQ(ZoneOfConfidenceText(2, ZocPlace::Elsewhere), "Vessel in zone of confidence A2");
    EXPECT_EQ(ZoneOfConfidenceText(3, ZocPlace::InView), "zone of confidence B");
    EXPECT_EQ(ZoneOfConfidenceText(6, ZocPlace::ViewCentre), "Map centered in zone of confidence U (data not assessed)");
    // 0 and 7 lie just outside the S-57 codes 1 to 6 and give an empty text whatever the place.
    EXPECT_EQ(ZoneOfConfidenceText(0, ZocPlace::InView), "");
    EXPECT_EQ(ZoneOfConfidenceText(7, ZocPlace::Elsewhere), "");
}

TEST_F(LegendLightsTest, LegendRecordsOfTheDrawnCells)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    // One default record is put in beforehand, so that a failing call which cleared the vector
    // would be noticed.
    std::vector<TMapLegendData> records{TMapLegendData{}};
    // No picture yet: false, the vector untouched.
    EXPECT_FALSE(v.GetLegendData(&records, nullptr));
    EXPECT_EQ(records.size(), 1u);
    // The legend is only available once a picture has been drawn, so the test waits for it here.
    ASSERT_TRUE(rig.showAndWait(kAA500003Middle, 22000));
    ASSERT_TRUE(v.GetLegendData(&records, nullptr));
    const TMapLegendData* r = recordOf(records, "AA500003");
    ASSERT_NE(r, nullptr);
    // DSID and DSPM of AA500003: edition 1, update 1 of 2018-03-20, 1:22000, sounding datum 12 (mean lower
    // low water), metres, intended usage 65.
    EXPECT_EQ(r->database, "TestBase");
    EXPECT_EQ(r->compilationScale, 22000);
    EXPECT_EQ(r->editionNumber, 1);
    EXPECT_EQ(r->updateNumber, 1);
    // The date is a day count starting at 1899-12-30, in which 2018-03-20 is day 43179.
    EXPECT_DOUBLE_EQ(r->editionDate, 43179.0);   // 2018-03-20
    EXPECT_EQ(r->soundingDatum, "Mean lower low water");
    EXPECT_EQ(r->depthUnits, "Metres");
    EXPECT_EQ(r->horizontalDatum, "WGS 84");
    EXPECT_EQ(r->producer, "1810");
    EXPECT_EQ(r->official, 1);
    EXPECT_EQ(r->band, 5);
    EXPECT_EQ(r->infoValue572, 65);
    EXPECT_EQ(r->editionMarker, 1);
    EXPECT_EQ(r->isTopCell, 1);
    EXPECT_EQ(r->reserved, (std::array<std::int32_t, 2>{-1, -1}));
    EXPECT_NE(r->coverageObjectId, (std::array<std::uint8_t, 16>{}));
    EXPECT_DOUBLE_EQ(r->safetyDepth, 30.0);
    // The cell's M_QUAL area (CATZOC 6) under the view centre.
    EXPECT_EQ(r->quality, "Map centered in zone of confidence U (data not assessed)");

    // Own ship elsewhere in the area, and a position outside the area with the area in view.
    const GeoPoint ownShip = deg(60.917, -32.52);
    // A given position replaces the view centre as the place that is judged, which changes the
    // wording from the map to the vessel.
    ASSERT_TRUE(v.GetLegendData(&records, &ownShip));
    ASSERT_NE(recordOf(records, "AA500003"), nullptr);
    EXPECT_EQ(recordOf(records, "AA500003")->quality, "Vessel in zone of confidence U (data not assessed)");
    const GeoPoint north = deg(60.917, -32.495);   // in GB5X01NW, AA500003's area still in view
    ASSERT_TRUE(v.GetLegendData(&records, &north));
    ASSERT_NE(recordOf(records, "AA500003"), nullptr);
    EXPECT_EQ(recordOf(records, "AA500003")->quality, "zone of confidence U (data not assessed)");
    // The top cell is judged at the given position too. It was 1 at the view centre and is 0 here,
    // where the other cell lies.
    EXPECT_EQ(recordOf(records, "AA500003")->isTopCell, 0);

    // The view's depth unit replaces the legend's.
    ASSERT_EQ(v.SetViewProperty(34, com::Variant::fromInt32(2)), com::S_OK);
    ASSERT_TRUE(v.GetLegendData(&records, nullptr));
    EXPECT_EQ(recordOf(records, "AA500003")->depthUnits, "Fathoms");
}

TEST(LightEntries, RulesOfTheEntryTable)
{
    // Sets just the fields the pattern rules need; the sector limits, range and height keep their
    // defaults.
    const auto light = [](int character, double period, int group, int colour = 3) {
        TMapLightSector l;
        l.character = character;
        l.period = period;
        l.group = group;
        l.colour = colour;
        return l;
    };
    struct Case {
        const char* what;
        TMapLightSector light;
        int pattern, rhythm;
    };
    // A flashing light with an unlisted group, such as Fl(5) or (2+1), gives the same 16 and 9 as
    // one without a period. For IQ the period makes no difference. Each pattern is 0 or a single
    // bit.
    const Case cases[] = {
        {"Fl without a period", light(2, kLightUnknown, kLightUnknownInt), 16, 9},
        {"Fl(2) 6 s", light(2, 6, 2), 32, 4},
        {"Fl(5) 6 s", light(2, 6, 5), 16, 9},
        {"Q(3) without period", light(4, kLightUnknown, 3), 64, 6},
        {"Q(4) 10 s", light(4, 10, 4), 128, 5},
        {"Q 10 s", light(4, 10, 0), 2, 8},
        {"VQ(3) without period", light(5, kLightUnknown, 3), 64, 3},
        {"Iso 8 s", light(7, 8, 0), 1, 5},
        {"Oc(2) 10 s", light(8, 10, 2), 4, 6},
        {"Oc(4) 10 s", light(8, 10, 4), 2, 9},
        {"IQ with and without a period", light(9, 3, 0), 4, 8},
        {"IQ without a period", light(9, kLightUnknown, 0), 4, 8},
        {"Mo(A)", light(12, 8, LightGroupNumber("(A)")), 16, 8},
        {"Mo(U)", light(12, 8, LightGroupNumber("(U)")), 32, 8},
        {"group (2+1)", light(2, 6, LightGroupNumber("(2+1)")), 16, 9},
        {"VQ+LFl", light(26, 10, 0), 128, 6},
        {"F (fixed)", light(1, kLightUnknown, 0), 0, 9},
    };
    for (const auto& c : cases) {
        const TChartLightEntry e = MakeLightEntry(c.light);
        EXPECT_EQ(e.flashPattern, c.pattern) << c.what;
        EXPECT_EQ(e.rhythmClass, c.rhythm) << c.what;
    }
    // A letter group becomes 100 plus its ASCII code: A is 65 and gives 165, U is 85 and gives
    // 185. This keeps letters apart from plain counts such as (3).
    EXPECT_EQ(LightGroupNumber("(A)"), 165);
    EXPECT_EQ(LightGroupNumber("(U)"), 185);
    EXPECT_EQ(LightGroupNumber("(2+1)"), 195);
    EXPECT_EQ(LightGroupNumber("(3)"), 3);
    // Empty brackets count as an unknown group, not as group 0.
    EXPECT_EQ(LightGroupNumber("()"), kLightUnknownInt);

    TMapLightSector sector = light(2, 6, 2, 1);
    sector.sector1 = 45.0;
    sector.sector2 = 135.0;
    TChartLightEntry e = MakeLightEntry(sector);
    // Limits are in tenths of a degree, turned by 180 degrees: 45 * 10 + 1800 = 2250 and 135 * 10
    // + 1800 = 3150. S-57 gives them as seen from seaward, and the turn makes them directions from
    // the light.
    EXPECT_EQ(e.sectorLimit1, 2250);
    EXPECT_EQ(e.sectorLimit2, 3150);
    EXPECT_EQ(e.colourClass, 4);   // white
    EXPECT_EQ(e.periodSeconds, 6);
    // Missing values get fixed replacements rather than zero: 20 for the range here, and 30 for
    // the height, which is not set either.
    EXPECT_EQ(e.rangeTenths, 20);   // unknown range
    EXPECT_EQ(e.heightTenths, 30);
    // 2000 + 1800 = 3800 passes the full circle, so 3600 is taken off and 200 remains.
    sector.sector1 = 200.0;
    EXPECT_EQ(MakeLightEntry(sector).sectorLimit1, 200);
    // 1800 + 1800 is exactly 3600 and stays so; only values above 3600 are wrapped, so this limit
    // does not become 0.
    sector.sector1 = 180.0;
    EXPECT_EQ(MakeLightEntry(sector).sectorLimit1, 3600);
    // Without the first limit the second is dropped as well: sector2 is still 135, yet the result
    // is the bare 1800 and not 3150.
    sector.sector1 = kLightUnknown;
    EXPECT_EQ(MakeLightEntry(sector).sectorLimit2, 1800);
    EXPECT_EQ(MakeLightEntry(light(2, kLightUnknown, 0)).periodSeconds, 255);
    EXPECT_EQ(MakeLightEntry(light(2, 6, 0, kLightUnknownInt)).colourClass, 0);
}

TEST(LightEntries, FloodlightsAndTheLimitOfSevenHundredFifty)
{
    std::vector<TChartLightEntry> entries(kMaxLightEntries);
    // Starts at -1 so that a count of 0 written by the call differs from one never written.
    std::int32_t count = -1;
    TMapLightSector flood;
    // Character 301 marks the floodlight here. It gives no entry, so only the plain light is
    // counted.
    flood.character = 301;
    TMapLightSector plain;
    plain.character = 2;
    plain.inArea = 1;
    BuildLightEntries({flood, plain}, entries.data(), &count);
    EXPECT_EQ(count, 1);
    // Exactly 750 entries: none are given (kept as the display expects it).
    BuildLightEntries(std::vector<TMapLightSector>(750, plain), entries.data(), &count);
    EXPECT_EQ(count, 0);
    BuildLightEntries(std::vector<TMapLightSector>(749, plain), entries.data(), &count);
    EXPECT_EQ(count, 749);
    // With 750 or more kept, only lights in the area count.
    std::vector<TMapLightSector> many(760, plain);
    // 760 lights reach the limit, so the 20 outside the area are left out. The remaining 740 are
    // below it and are given.
    for (std::size_t i = 0; i < 20; ++i) many[i].inArea = 0;
    BuildLightEntries(many, entries.data(), &count);
    EXPECT_EQ(count, 740);
}

TEST(LightFilters, KeepAndDrop)
{
    MapViewLightsFilter lights;
    MapView3DFilter depth;
    // Sets only the class code and the primitive, so these two alone separate the cases.
    const auto object = [](std::int32_t code, chartengine::Primitive p) {
        chartengine::GeoObject o;
        o.classCode = code;
        o.primitive = p;
        return o;
    };
    using P = chartengine::Primitive;
    using D = chartengine::FilterDecision;
    struct Case {
        chartengine::GeoObject o;
        D lights, depth;
    };
    // The primitive matters as well as the class: the depth filter keeps 86 as a point and 159 as
    // a line, but skips both as areas. The light filter keeps just the point of class 75.
    const Case cases[] = {
        {object(75, P::Point), D::Draw, D::Skip},   {object(129, P::PointSet), D::Skip, D::Draw},
        {object(43, P::Line), D::Skip, D::Draw},    {object(30, P::Line), D::Skip, D::Draw},
        {object(153, P::Point), D::Skip, D::Draw},  {object(86, P::Point), D::Skip, D::Draw},
        {object(86, P::Area), D::Skip, D::Skip},    {object(159, P::Line), D::Skip, D::Draw},
        {object(159, P::Area), D::Skip, D::Skip},   {object(42, P::Area), D::Skip, D::Skip},
    };
    for (const auto& c : cases) {
        // Starts at Stop, which no case expects, so a light filter that left the decision unset
        // would fail. A skipped object still returns S_OK, as the decision is passed separately.
        D d = D::Stop;
        EXPECT_EQ(lights.Filter(nullptr, c.o, d), com::S_OK);
        EXPECT_EQ(d, c.lights) << c.o.classCode;
        EXPECT_EQ(depth.Filter(nullptr, c.o, d), com::S_OK);
        EXPECT_EQ(d, c.depth) << c.o.classCode;
    }
}

TEST_F(LegendLightsTest, LightEntriesCarryTheCellsLightAttributes)
{
    ViewRig rig({"TestBase"});
    ASSERT_TRUE(rig.ready);
    MapView& v = *rig.view;
    const auto gb = v.databases[0].drawDatabase->CellByName("GB5X01NW");
    ASSERT_TRUE(gb);
    ASSERT_TRUE(rig.showAndWait({gb->extent.centreLon(), (gb->extent.lat1 + gb->extent.lat2) / 2}, 50000));
    // GetLights receives bare pointers without a length, so both buffers are made for the largest
    // number of entries.
    std::vector<TChartLightEntry> entries(kMaxLightEntries);
    std::vector<GeoPoint> positions(kMaxLightEntries);
    std::vector<std::string> names;
    std::int32_t count = -1, nameCount = -1;
    // Without an entry buffer the call returns false, even though everything else is supplied.
    EXPECT_FALSE(v.GetLights(nullptr, &count, &names, positions.data(), &nameCount, 1.0f));
    ASSERT_TRUE(v.GetLights(entries.data(), &count, &names, positions.data(), &nameCount, 1.0f));
    ASSERT_GT(count, 0);
    EXPECT_LE(count, 28);

    // Every point light of the cell in the window, against its own attributes.
    chartengine::GeoRect visible;
    ASSERT_TRUE(v.GetVisibleGeoRect(&visible));
    chartengine::ObjectSelection sel;
    // Restricts the search to this one cell and to class 75, the lights.
    sel.cells = std::set<std::int64_t>{gb->id};
    sel.classes = std::set<std::int32_t>{75};
    int checked = 0;
    v.databases[0].drawDatabase->ForEachObject(sel, [&](chartengine::GeoObject&& o) {
        const auto p = o.pointGeometry();
        // Lights without a point or outside the visible area are passed over, as no entry is
        // expected for them.
        if (!p || !visible.contains(*p)) return true;
        // Several lights may stand at one place (the sectors of one structure): one entry must carry this
        // light's values.
        const auto period = o.attribute(142);
        const auto character = o.attribute(107);
        const auto sector1 = o.attribute(136);
        const auto range = o.attribute(178);
        int limit1 = 1800;
        // The same turn as in the entry rules, cut to whole tenths: 270 degrees gives 2700 + 1800
        // = 4500, less 3600 = 900. Without a first limit 1800 stays.
        if (sector1) {
            limit1 = static_cast<int>(std::trunc(*sector1->toDouble() * 10)) + 1800;
            if (limit1 > 3600) limit1 -= 3600;
        }
        // The period is cut to whole seconds, so 2.5 becomes 2, and a missing one is 255.
        const int periodSeconds = period ? static_cast<int>(*period->toDouble()) : 255;
        // Only the low byte of the character is compared, and a missing character also gives 255.
        const int characterCode = character ? (*character->toInt32() & 0xFF) : 255;
        const int rangeTenths = range ? static_cast<int>(*range->toDouble() * 10) : 20;
        const auto cats = o.attributeText(37);
        // The category is a comma-separated list and only its first value decides. A list such as
        // 1,8 still needs an entry.
        if (cats == "8" || cats.rfind("8,", 0) == 0) return true;   // a floodlight gives no entry
        const bool found = std::any_of(entries.begin(), entries.begin() + count, [&](const TChartLightEntry& e) {
            return e.x == p->x && e.y == p->y && e.sectorLimit1 == limit1 && e.periodSeconds == periodSeconds &&
                   e.characterCode == characterCode && e.rangeTenths == rangeTenths;
        });
        EXPECT_TRUE(found) << "light " << o.recordId;
        ++checked;
        // The entry's screen position must equal the view's own conversion of the same point, or
        // the light would be placed beside its chart symbol.
        QPoint screen;
        EXPECT_TRUE(v.GeoToScreenPoint(*p, &screen));
        const bool placed = std::any_of(entries.begin(), entries.begin() + count, [&](const TChartLightEntry& e) {
            return e.x == p->x && e.y == p->y && e.screenX == screen.x() && e.screenY == screen.y();
        });
        EXPECT_TRUE(placed) << "light " << o.recordId;
        return true;
    });
    // Every light found accounts for one entry, so an extra entry from another cell or a missing
    // one would make the counts differ.
    EXPECT_EQ(checked, count);
    EXPECT_EQ(static_cast<std::size_t>(nameCount), names.size());
}

}  // namespace
}  // namespace orveld
