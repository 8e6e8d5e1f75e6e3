/*
 * Checks what the chart legend and the tide calculation answer for known input. Legend values come
 * from cells of a database shared by the tests, so a test that reads them stops if that database
 * is absent, then finds a cell by name and hands its id to Set before calling the getters. Answers
 * arrive through reference arguments, while the HRESULT tells a value (S_OK) from an empty one
 * (S_FALSE), a refused argument or a call made too early. The tide part needs no database and
 * builds its objects in memory.
 */
#include "platform/chartengine/GeoLegend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ChartTestSupport.h"

namespace orveld::chartengine {
namespace {

TEST(ChartLegend, AnswersTheCellsLegendValues)
{
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    const auto cell = shared.db->CellByName("AA400002");
    ASSERT_TRUE(cell.has_value());
    ChartLegend legend;
    std::string text;
    EXPECT_EQ(legend.GetDataSetName(text), com::E_UNEXPECTED);   // nothing set yet
    GeoProjection projection;
    // A null database and a cell id that is not in the database are both refused as bad arguments,
    // before the one valid call that the getters below depend on.
    EXPECT_EQ(legend.Set(nullptr, cell->id, projection, 60, -32), com::E_INVALIDARG);
    EXPECT_EQ(legend.Set(shared.db, -7, projection, 60, -32), com::E_INVALIDARG);
    ASSERT_EQ(legend.Set(shared.db, cell->id, projection, 60, -32), com::S_OK);

    EXPECT_EQ(legend.GetDataSetName(text), com::S_OK);
    EXPECT_EQ(text, "AA400002");
    std::int32_t n = 0;
    EXPECT_EQ(legend.GetEditionNumber(n), com::S_OK);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(legend.GetCompilationScale(n), com::S_OK);
    EXPECT_EQ(n, cell->compilationScale);
    double date = 0;
    EXPECT_EQ(legend.GetEditionDate(date), com::S_OK);
    // The date is a day number counted from 30 December 1899: 1 January 2018 is 43101, and 28
    // March comes 86 days later.
    EXPECT_DOUBLE_EQ(date, 43187.0);   // 2018-03-28
    EXPECT_EQ(legend.GetProducer(text), com::S_OK);
    EXPECT_EQ(text, "1810");
    EXPECT_EQ(legend.GetHorizontalDatum(text), com::S_OK);
    EXPECT_EQ(text, "WGS 84");
    // The cell's M_QUAL areas carry no CATZOC: no quality text.
    EXPECT_EQ(legend.GetQuality(text), com::S_FALSE);
    double variation = 0;
    EXPECT_EQ(legend.GetMagneticVariation(variation), com::S_OK);
    // Either value passes, so the test does not fix which of the two the legend picks for this
    // position.
    EXPECT_TRUE(variation == 1.2 || variation == 2.3) << variation;
}

// The datums and units come from the cell's data-set parameters (DSPM); empty ones answer S_FALSE.
TEST(ChartLegend, AnswersTheCellsDatumsAndUnits)
{
    const auto& shared = testsupport::sharedDatabase();
    ASSERT_TRUE(shared.db);
    using Getter = com::HRESULT (ChartLegend::*)(std::string&) const;
    // One getter with its expected answer; the member pointer lets a single loop call different
    // getters, and what names the getter in a failure message.
    struct Expected {
        Getter get;
        const char* what;
        com::HRESULT result;
        const char* text;
    };
    struct Case {
        const char* cell;
        std::vector<Expected> values;
    } cases[] = {
        {"AA500003",   // DSPM SDAT 12, VDAT 16, DUNI 1, HUNI 1
         {{&ChartLegend::GetSoundingDatum, "sounding", com::S_OK, "Mean lower low water"},
          {&ChartLegend::GetVerticalDatum, "vertical", com::S_OK, "Mean high water"},
          {&ChartLegend::GetDepthUnits, "depth", com::S_OK, "Metres"},
          {&ChartLegend::GetHeightUnits, "height", com::S_OK, "Metres"}}},
        {"AA400002",   // SDAT 10, VDAT 17
         {{&ChartLegend::GetSoundingDatum, "sounding", com::S_OK, "Approximate lowest astronomical tide"},
          {&ChartLegend::GetVerticalDatum, "vertical", com::S_OK, "Mean high water springs"}}},
        {"AA400003",   // SDAT and VDAT empty, DUNI 3, HUNI 2
         {{&ChartLegend::GetSoundingDatum, "sounding", com::S_FALSE, ""},
          {&ChartLegend::GetVerticalDatum, "vertical", com::S_FALSE, ""},
          {&ChartLegend::GetDepthUnits, "depth", com::S_OK, "Feet"},
          {&ChartLegend::GetHeightUnits, "height", com::S_OK, "Feet"}}},
    };
    GeoProjection projection;
    for (const auto& c : cases) {
        const auto cell = shared.db->CellByName(c.cell);
        ASSERT_TRUE(cell) << c.cell;
        // A fresh legend for each cell keeps values of the previous cell from passing as this
        // one's.
        ChartLegend legend;
        ASSERT_EQ(legend.Set(shared.db, cell->id, projection, 0, 0), com::S_OK);
        for (const auto& e : c.values) {
            // The text starts filled so that a getter answering S_FALSE must also empty it: for
            // AA400003 an untouched "stale" would fail against the expected "".
            std::string text = "stale";
            EXPECT_EQ((legend.*e.get)(text), e.result) << c.cell << " " << e.what;
            EXPECT_EQ(text, e.text) << c.cell << " " << e.what;
        }
    }
}

TEST(ChartLegend, NamesTheCodedValuesOfDatumsAndUnits)
{
    // Values without a name come back as their number in text, such as 99 for the vertical datum.
    // The attribute matters as well as the value: 2 is fathoms and feet for depths but feet for
    // heights.
    struct Case {
        std::int32_t attribute, value;
        const char* text;
    } cases[] = {
        {kAttrVerticalDatum, 1, "Mean low water springs"},   {kAttrVerticalDatum, 12, "Mean lower low water"},
        {kAttrVerticalDatum, 23, "Lowest astronomical tide"}, {kAttrVerticalDatum, 99, "99"},
        {kAttrDepthUnits, 1, "Metres"},                        {kAttrDepthUnits, 2, "Fathoms and feet"},
        {kAttrDepthUnits, 3, "Feet"},                          {kAttrDepthUnits, 4, "Fathoms and fractions"},
        {kAttrHeightUnits, 1, "Metres"},                       {kAttrHeightUnits, 2, "Feet"},
        {kAttrHeightUnits, 3, "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(s57ValueMeaning(c.attribute, c.value), c.text) << c.attribute << "/" << c.value;
}

// Reads four bytes of the result as a float. The bits are copied with memcpy because reading an
// integer through a float pointer would break the aliasing rules.
float floatAt(const com::ByteArray& b, std::size_t offset)
{
    const std::uint32_t bits = b.uint32At(offset);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(TidalHlw, ReadsHighAndLowWaterOfATideStation)
{
    TidalHlw hlw;
    com::ByteArray result;
    EXPECT_EQ(hlw.GetResult(result), com::E_UNEXPECTED);
    EXPECT_EQ(hlw.SetMode(0, 1), com::S_OK);
    EXPECT_EQ(hlw.SetMode(1, 1), com::S_OK);
    EXPECT_EQ(hlw.SetMode(2, 1), com::E_INVALIDARG);
    // 29 February passes in the leap year 2024 and fails in 2023; 31 April, hour 24 and month 13
    // lie just past their ranges.
    struct DateCase {
        int y, m, d, h;
        com::HRESULT expected;
    } dates[] = {{2024, 2, 29, 12, com::S_OK}, {2023, 2, 29, 12, com::E_INVALIDARG}, {2024, 4, 31, 0, com::E_INVALIDARG},
                 {2024, 1, 1, 24, com::E_INVALIDARG}, {2024, 13, 1, 0, com::E_INVALIDARG}};
    for (const auto& d : dates) EXPECT_EQ(hlw.SetDate(d.y, d.m, d.d, d.h), d.expected) << d.y << "-" << d.m << "-" << d.d;

    GeoObject port;
    port.classCode = kClassTidePort;
    port.attributes = {{kAttrHighLowWater, com::Variant::fromString("4.2,0.8")}};
    ASSERT_EQ(hlw.SetPort(port), com::S_OK);
    ASSERT_EQ(hlw.GetResult(result), com::S_OK);
    // Two 32-bit floats make eight bytes: high water at offset 0 and low water at offset 4, in the
    // order of the attribute text.
    ASSERT_EQ(result.size(), 8u);
    EXPECT_FLOAT_EQ(floatAt(result, 0), 4.2f);
    EXPECT_FLOAT_EQ(floatAt(result, 4), 0.8f);

    // Objects that are no tide station, or without readable heights, are refused and clear the result.
    struct PortCase {
        // Each row breaks one condition: a class that is no tide station, no text, a missing
        // second height, a first height that is no number, and 1e300, which is beyond the float
        // range of about 3.4e38.
        std::int32_t classCode;
        const char* hwlw;
    } refused[] = {{75, "4.2,0.8"}, {kClassTidePort, ""}, {kClassTidePort, "4.2"}, {kClassTideHarmonic, "x,0.8"}, {kClassTideNonHarmonic, "1e300,1"}};
    for (const auto& k : refused) {
        GeoObject o;
        o.classCode = k.classCode;
        o.attributes = {{kAttrHighLowWater, com::Variant::fromString(k.hwlw)}};
        EXPECT_EQ(hlw.SetPort(o), com::E_INVALIDARG) << k.hwlw;
        // The first pass is the one that proves the clearing, since the result of the accepted
        // port is still held when its SetPort is refused.
        EXPECT_EQ(hlw.GetResult(result), com::E_UNEXPECTED);
    }
}

}  // namespace
}  // namespace orveld::chartengine
