// The public AIS sample log (gpsd's sample.aivdm, real traffic) decoded by the program's AIS input into
// a target table and the object database, then shown: the AIS target list lists its vessels, the
// target window a vessel's static data and an aid to navigation's texts, and a met/hydro station's
// page its values (gpsd's decode in sample.aivdm.js.chk gives the expected values).
#include "TargetWindowTestSupport.h"

#include "chartprogram/sensors/AisAssembler.h"
#include "chartprogram/targets/AisTargetList.h"
#include "testing/TestData.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

namespace orveld {
namespace {

using namespace testsupport;

class SampleLogTest : public TargetWindowFixture {
protected:
    void SetUp() override {
        TargetWindowFixture::SetUp();
        // The log carries no position report of the ships whose static data it carries: the vessel
        // EVER DIADEM reports its position once before the log is read, so its record exists when its
        // static data (message 5 of the log) arrives.
        ASSERT_EQ(w.Vdm(PositionReport(kEverDiadem, 10.2, 59.1)), kParseTargetsChanged);
        std::ifstream in(testing::testDataFolder() / "ais" / "sample.aivdm");
        ASSERT_TRUE(in.good());
        AisAssembler assembler;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] != '!') continue;
            AisFragment f;
            if (!ParseAisFragment(line.substr(0, line.find('*')), f)) continue;
            if (auto done = assembler.Add(0, f))
                (void)w.decoder.DecodeAisMessage(AisSentenceKind::Vdm, done->channel, done->payload, done->fillBits);
        }
    }
    int find(std::int32_t mmsi, std::int8_t kind) const {
        for (int i = 0; i < kTargetSlotCount; ++i)
            if (w.table[i].id != -1 && w.table[i].kind == kind && w.table[i].ais_mmsi == mmsi) return i;
        return -1;
    }
    static constexpr std::int32_t kEverDiadem = 351759000;
};

TEST_F(SampleLogTest, TheListShowsTheLogsVessels) {
    AisTargetListContext c;
    c.table = &w.table;
    c.env = &w.env;
    c.host = &host;
    AisTargetListModel list(c);
    list.RebuildList();
    std::set<std::int32_t> vessels;
    for (int i = 0; i < kTargetSlotCount; ++i)
        if (w.table[i].id != -1 && w.table[i].kind == kTargetAisVessel) vessels.insert(w.table[i].ais_mmsi);
    ASSERT_GE(vessels.size(), 5u);
    std::set<std::int32_t> listed;
    for (const AisListEntry& e : list.Entries) listed.insert(e.record.ais_mmsi);
    EXPECT_EQ(listed, vessels);
    // Ordered by distance, each row with its texts.
    for (std::size_t i = 1; i < list.Entries.size(); ++i)
        EXPECT_LE(list.Entries[i - 1].record.distance, list.Entries[i].record.distance);
    for (const auto& row : list.Rows) {
        EXPECT_FALSE(row[0].empty());
        EXPECT_NE(row[1].find(" Nm"), std::string::npos);
    }
}

TEST_F(SampleLogTest, TheTargetWindowShowsAVesselsStaticData) {
    const int slot = find(kEverDiadem, kTargetAisVessel);
    ASSERT_GE(slot, 0);
    const TargetWindowView& v = show(slot);
    EXPECT_EQ(v.caption, "AIS target");
    EXPECT_EQ(v.edArpaId, "EVER DIADEM");
    EXPECT_EQ(v.txId, "  3FOF8");
    EXPECT_EQ(v.aisCallSign, "3FOF8");
    EXPECT_EQ(v.aisImo, "009134270");
    EXPECT_EQ(v.aisMmsi, "351759000");
    EXPECT_EQ(v.aisType, "70  Cargo ship");
    EXPECT_EQ(v.aisCargo, "---");
    EXPECT_EQ(v.aisDestination, "NEW YORK");
    EXPECT_EQ(v.aisEta, "15/05 14:00");
    EXPECT_EQ(v.aisSize, "L:295   B:32   D:12.2 m");
    EXPECT_EQ(v.page, TargetPage::Ais);
}

TEST_F(SampleLogTest, TheTargetWindowShowsAnAidToNavigationsTexts) {
    const int slot = find(4000003, kTargetAisStation);
    ASSERT_GE(slot, 0);
    const TargetWindowView& v = show(slot);
    EXPECT_EQ(v.caption, "AIS Aid to Navigation");
    EXPECT_EQ(v.edArpaId, "IBC G BUOY");
    EXPECT_EQ(v.atonMmsi, "4000003");
    EXPECT_EQ(v.atonType, "Special Mark");
    EXPECT_EQ(v.atonStatus, "In position");
    EXPECT_EQ(v.atonSize, "L:4   B:4");
    EXPECT_EQ(v.posQual, "HQ");
    EXPECT_EQ(v.lat, " 37\xB0 24.868' N");
}

TEST_F(SampleLogTest, TheMetHydroStationsPagesShowTheirLastReports) {
    // Station 992509977 sent two reports; its last (17:45) has every value not available.
    const int dublin = find(992509977, kTargetAisStation);
    ASSERT_GE(dublin, 0);
    const TargetWindowView& d = show(dublin);
    EXPECT_TRUE(d.pnMeto);
    EXPECT_EQ(d.page, TargetPage::Meto);
    EXPECT_EQ(d.edArpaId, "METO/HYDRO");
    ASSERT_EQ(d.metRows.size(), 1u);
    EXPECT_EQ(d.metRows[0], (MetHydroRow{"Date and time UTC", "18. 17:45"}));

    // Station 2766080 (a base-station MMSI, keyed with its position) at 58.8667 N 23.0467 E.
    int station = -1;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        const Arpa_typ& r = w.table[i];
        if (r.id != -1 && r.kind == kTargetAisStation && std::abs(r.lat - 35320020) < 100) station = i;
    }
    ASSERT_GE(station, 0);
    shipDay = 20;
    sensorHour = 18;
    const TargetWindowView& v = show(station);
    auto value = [&v](const std::string& label) -> std::string {
        for (const MetHydroRow& r : v.metRows)
            if (r.label == label) return r.value;
        return "(none)";
    };
    // gpsd: 20T18:30Z, wspeed 0, wgust 0, wdir 0, humidity 0, airtemp -60.0, dewpoint -20.0, pressure 800,
    // steady, visibility 0.0, waterlevel -10.0, steady, cspeed 25.5 (not available), waveperiod 3,
    // seastate 0, watertemp -9.9, precipitation 0, salinity 0.0, ice 0.
    EXPECT_EQ(v.metRows.front().value, "20. 18:30");
    EXPECT_EQ(value("Avg. wind speed"), "0 kt");
    EXPECT_EQ(value("Wind gust"), "0 kt");
    EXPECT_EQ(value("Wind direction"), "0 \xB0");
    EXPECT_EQ(value("Air temperature"), "-60.0 \xB0" "C");
    EXPECT_EQ(value("Rel. humidity"), "0 %");
    EXPECT_EQ(value("Dewpoint"), "-20.0 \xB0" "C");
    EXPECT_EQ(value("Air pressure"), "800 hPa");
    EXPECT_EQ(value("Pressure trend"), " steday");
    EXPECT_EQ(value("Visibility"), "0.0 NM");
    EXPECT_EQ(value("Water level"), "-10.0 m");
    EXPECT_EQ(value("Tide trend"), "steday");
    EXPECT_EQ(value("Current"), "(none)");
    EXPECT_EQ(value("Wave periode"), "3 sec");
    EXPECT_EQ(value("Sea state"), "0 B");
    EXPECT_EQ(value("Water temp."), "-9.9 \xB0" "C");
    EXPECT_EQ(value("Precipitation"), "liquid");
    EXPECT_EQ(value("Salinity"), "0.0 \xB0/oo");
    EXPECT_EQ(value("Ice"), "No");
    EXPECT_FALSE(v.metOutdated);
}

}  // namespace
}  // namespace orveld
