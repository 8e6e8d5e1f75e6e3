// The met/hydro page: rows from the 50-byte block, the not-available tests, the report's age.
#include "TargetWindowTestSupport.h"

#include "chartprogram/targets/MetHydroReport.h"

namespace orveld {
namespace {

using namespace testsupport;

using Block = std::array<std::uint8_t, kMetHydroBlockSize>;

// Builds met/hydro blocks byte by byte and checks the rows, the age and the station page made from
// them. Tests start from emptyReport(), where every value is absent, and fill in just the fields
// under test, so each expected row can be traced to a changed byte. The page tests store such a
// block under the station's MMSI before showing its slot.
void put16(Block& b, std::size_t at, int v) {
    // The low byte goes first: 2047 (0x7FF) at offset 8 becomes 0xFF, then 0x07.
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Every value "not available".
Block emptyReport() {
    // Zeroed bytes alone would not give an empty report, since zero can be a real reading: a raw
    // dew point of 0 prints as -20.0. Hence the explicit marker for each field.
    Block b{};
    b[0] = 18;
    b[1] = 17;
    b[2] = 5;
    for (std::size_t at : {4u, 6u, 12u, 14u, 16u, 18u, 20u, 22u, 24u, 28u}) put16(b, at, 511);
    put16(b, 8, 2047);
    put16(b, 10, 1023);
    put16(b, 26, 1023);
    for (std::size_t at : {30u, 31u, 32u}) b[at] = 127;
    b[33] = 3;
    for (std::size_t at : {34u, 36u, 37u, 39u, 41u, 43u}) b[at] = 255;
    b[35] = 3;
    b[38] = b[40] = 31;
    b[42] = b[44] = 63;
    b[45] = 15;
    b[46] = 7;
    b[47] = 3;
    return b;
}

TEST(MetHydroReport, OnlyTheDateRowWhenNothingIsAvailable) {
    const std::vector<MetHydroRow> rows = MetHydroRows(emptyReport());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (MetHydroRow{"Date and time UTC", "18. 17:05"}));
}

TEST(MetHydroReport, ValuesInThePagesOrder) {
    Block b = emptyReport();
    put16(b, 10, 0);     // dew point -20.0
    put16(b, 8, 600);    // air temperature 0.0
    b[34] = 255;         // visibility hidden
    b[33] = 1;
    b[35] = 2;
    b[47] = 2;           // ice 2: the row without a text
    // Salinity is held in tenths, so 53 prints as 5.3.
    put16(b, 28, 53);
    b[46] = 6;
    const std::vector<MetHydroRow> rows = MetHydroRows(b);
    // The literals are split before the C because it is a hex digit and would otherwise be read as
    // part of the \xB0 escape.
    const std::vector<MetHydroRow> expected = {
        {"Date and time UTC", "18. 17:05"},
        {"Air temperature", "0.0 \xB0" "C"},
        {"Dewpoint", "-20.0 \xB0" "C"},
        {"Pressure trend", " decreasing"},
        {"Tide trend", "increasing"},
        {"Precipitation", "liq./frozen/freezing"},
        {"Salinity", "5.3 \xB0/oo"},
        {"Ice", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST(MetHydroReport, AgeOfTheReport) {
    // The arguments are the report's day and hour, then the current day and hour: 12 - 4 = 8.
    EXPECT_EQ(MetHydroReportAgeHours(14, 4, 14, 12), 8);
    EXPECT_TRUE(MetHydroReportOutdated(8));
    EXPECT_EQ(MetHydroReportAgeHours(14, 6, 14, 12), 6);
    EXPECT_FALSE(MetHydroReportOutdated(6));
    // A report of the previous day at 23 h seen at 02 h is 3 hours old.
    EXPECT_EQ(MetHydroReportAgeHours(13, 23, 14, 2), 3);
    EXPECT_FALSE(MetHydroReportOutdated(3));
}

class MetHydroPageTest : public TargetWindowFixture {};

TEST_F(MetHydroPageTest, StationPageFromTheInfoSetWithItsAttentionColour) {
    Block b = emptyReport();
    b[0] = 1;
    b[1] = 4;   // 8 hours before the input's 12 h
    b[30] = 14;
    const std::vector<std::uint8_t> bytes(b.begin(), b.end());
    store.WriteInfoRecord(992509977, 0, bytes);
    Arpa_typ& station = put(40, kTargetAisStation, 992509977);
    station.nav_status = 11;
    const TargetWindowView& v = show(40);
    EXPECT_TRUE(v.pnMeto);
    EXPECT_TRUE(v.btnAisVisible);
    EXPECT_EQ(v.page, TargetPage::Meto);
    ASSERT_EQ(v.metRows.size(), 2u);
    EXPECT_EQ(v.metRows[1], (MetHydroRow{"Avg. wind speed", "14 kt"}));
    EXPECT_TRUE(v.metOutdated);
    // At 10 h the same report is 10 - 4 = 6 hours old, no longer outdated; Update() has to run
    // before the view shows it.
    sensorHour = 10;
    model->Update();
    EXPECT_FALSE(model->view().metOutdated);

    // A station without a stored report: an empty grid.
    Arpa_typ& other = put(41, kTargetAisStation, 992509978);
    other.static_data.epfd = 'b';
    const TargetWindowView& e = show(41);
    EXPECT_TRUE(e.pnMeto);
    EXPECT_TRUE(e.metRows.empty());
}

}  // namespace
}  // namespace orveld
