/*
 * Feeds the target store armoured AIS messages, ready-made radar reports and raw TTM sentences,
 * then reads back the slot table, the fake info database and the recorded alerts. A World supplies
 * the store with settings, own-ship view, radars and fakes, and most tests set these up before the
 * first report, since the store consults them as a report comes in. A result of
 * kParseTargetsChanged means a target was placed, updated or aged; 0 means the picture did not
 * change, which covers refused reports and also static data that was stored. Slots are looked up
 * by id, and -1 stands for both "not found" and a free slot.
 */
#include "chartprogram/sensors/AisTargetStore.h"

#include "TargetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orveld {
namespace {

using testsupport::AlertCall;
using testsupport::BitWriter;
using testsupport::PositionReport;
using testsupport::StaticVoyage;
using testsupport::World;

// Differs from 257000000, which the refusal cases use as own ship's MMSI, so reports under this
// number can be stored.
constexpr std::int32_t kShip = 235000001;

// The raw arguments are in tenths: 123 becomes 12.3 knots and 2245 becomes 224.5 degrees. In an
// empty table the first target must land in slot 0.
TEST(AisTargetStore, PositionReportTakesASlotWithDistanceAndBearing) {
    World w;
    EXPECT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1, 123, 2245)), kParseTargetsChanged);
    const int slot = w.FindId(kShip);
    ASSERT_EQ(slot, 0);
    const Arpa_typ& t = w.table[slot];
    EXPECT_EQ(t.kind, kTargetAisVessel);
    EXPECT_EQ(t.state, 'T');
    EXPECT_EQ(t.ais_mmsi, kShip);
    EXPECT_FLOAT_EQ(t.speed, 12.3f);
    EXPECT_FLOAT_EQ(t.course, 224.5f);
    EXPECT_NEAR(t.distance, 6.0, 0.05);   // 0.1 degree of latitude north
    EXPECT_NEAR(t.bearing, 0.0, 0.01);
    EXPECT_EQ(t.static_data.epfd, 99);    // not in the info database yet
    EXPECT_EQ(t.activated, 1);            // activation distance "no limit"
    EXPECT_STREQ(t.name, "");
}

TEST(AisTargetStore, ReportsThatAreNotStored) {
    const struct { const char* what; std::string payload; bool positionSeen; } cases[] = {
        {"own MMSI", PositionReport(257000000, 10.0, 59.1), true},
        {"no own position yet", PositionReport(kShip, 10.0, 59.1), false},
        {"beyond 50 NM and the AIS range", PositionReport(kShip, 10.0, 60.0), true},
        {"longitude not available (181)", PositionReport(kShip, 181.0, 59.1), true},
        {"latitude not available (91)", PositionReport(kShip, 10.0, 91.0), true},
        {"MMSI 0", PositionReport(0, 10.0, 59.1), true},
    };
    for (const auto& c : cases) {
        // A fresh World per case keeps a slot taken in one case from showing up in the next.
        World w;
        w.env.settings.ais_active = 6;   // 20 NM: the range limit is 50 NM
        w.env.view.ownPositionSeen = c.positionSeen;
        EXPECT_EQ(w.Vdm(c.payload), 0) << c.what;
        EXPECT_EQ(w.FindId(kShip), -1) << c.what;
        // The search for kShip would miss a report stored under another id, such as MMSI 0 or own
        // ship's number, so the whole table is scanned for a used slot.
        for (int i = 0; i < kTargetSlotCount; ++i) ASSERT_EQ(w.table[i].id, -1) << c.what;
    }
}

// The same report at 60 NM is refused and then accepted, with the activation setting as the
// deciding difference. At 6 the limit is the larger of 50 NM and the AIS range, here 50 against
// 40; at 7 the distance no longer matters.
TEST(AisTargetStore, RangeLimitFollowsTheActivationDistance) {
    World w;
    w.env.view.aisRangeNm = 40.0;
    w.env.settings.ais_active = 6;   // 20 NM: the limit stays 50 NM
    EXPECT_EQ(w.Vdm(PositionReport(kShip, 10.0, 60.0)), 0);   // 60 NM away
    w.env.settings.ais_active = 7;   // no limit
    w.env.view.aisRangeNm = 40.0;
    EXPECT_EQ(w.Vdm(PositionReport(kShip, 10.0, 60.0)), kParseTargetsChanged);
}

// A static message carries no position, so it cannot take a slot by itself and its data is
// dropped. After a position report has created the target, the next static message fills in name,
// call sign, destination and dimensions, and still returns 0 because nothing moved.
TEST(AisTargetStore, StaticDataBeforeAnyPositionCreatesNothingThenFillsOnce) {
    World w;
    EXPECT_EQ(w.Vdm(StaticVoyage(kShip, "EVER DIADEM")), 0);
    EXPECT_EQ(w.FindId(kShip), -1);
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    EXPECT_EQ(w.Vdm(StaticVoyage(kShip, "EVER DIADEM", "3FOF8", "NEW YORK")), 0);
    // An exact repeat, sent to prove that it does not cause a second database write.
    EXPECT_EQ(w.Vdm(StaticVoyage(kShip, "EVER DIADEM", "3FOF8", "NEW YORK")), 0);
    const Arpa_typ& t = w.table[w.FindId(kShip)];
    EXPECT_STREQ(t.name, "EVER DIADEM");
    EXPECT_STREQ(t.static_data.call_sign, "3FOF8");
    EXPECT_STREQ(t.static_data.destination, "NEW YORK");
    EXPECT_EQ(t.static_data.dim_bow, 100);
    EXPECT_EQ(t.dte, 1);
    EXPECT_EQ(w.aisInfo.writes, 1);   // written once per taking of the slot
    // Uses at(), which throws when the record is missing, so a write under a wrong key fails here
    // instead of being compared with an empty record.
    const AisInfoRecord& r = w.aisInfo.records.at(kShip);
    EXPECT_EQ(r.static_block.epfd, 99);
    EXPECT_EQ(r.static_block.seen_time, 1700000000);
    EXPECT_STREQ(r.static_block.ship_name, "EVER DIADEM");
}

// The record is in the database before the ship is first heard. Taking the slot reads it, so the
// name shows after a single position report, without a static message.
TEST(AisTargetStore, KnownShipShowsItsStoredNameWithoutRateOfTurn) {
    World w;
    AisInfoRecord r;
    r.mmsi = kShip;
    CopyText(r.static_block.ship_name, "STORED NAME");
    r.static_block.epfd = 99;   // as the store itself writes records
    w.aisInfo.records[kShip] = r;
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    const Arpa_typ& t = w.table[w.FindId(kShip)];
    EXPECT_STREQ(t.name, "STORED NAME");
    // AIS uses -128 for turn information that is not available.
    EXPECT_EQ(t.rot, -128);
    EXPECT_EQ(t.utc_second, 0);
}

// Walks a class B ship through message 18 and then both halves of message 24. Position, name and
// call sign come in separate messages, so each step also has to leave intact what the earlier ones
// stored.
TEST(AisTargetStore, ClassBReportsGetTheClassBDestinationAndMessage24Parts) {
    World w;
    BitWriter b;
    // Lays out the 168 bits of message 18 in order: type, repeat, MMSI, 8 spare bits, speed 5.1,
    // accuracy, longitude, latitude, course 34.9, heading, second and the remaining 29 bits.
    // Positions count 1/10000 minute, so 10 degrees is 6000000. A wrong width would shift the
    // fields after it.
    b.u(18, 6).u(0, 2).u(kShip, 30).u(0, 8).u(51, 10).u(1, 1).s(600000 * 10, 28).s(static_cast<int>(600000 * 59.05), 27)
        .u(349, 12).u(511, 9).u(17, 6).u(0, 29);
    ASSERT_EQ(w.Vdm(b.armour()), kParseTargetsChanged);
    const int slot = w.FindId(kShip);
    ASSERT_GE(slot, 0);
    EXPECT_STREQ(w.table[slot].static_data.destination, "AiS class B");
    // Message 18 has no navigational status field, so the 9 comes from our side and not from the
    // payload.
    EXPECT_EQ(w.table[slot].nav_status, 9);
    // The heading was sent as 511, the AIS code for not available, and shows up in the slot as
    // 4094.
    EXPECT_EQ(w.table[slot].heading10, 4094);

    BitWriter partA;
    // Part number 0 is part A, which carries the name as 20 six-bit characters.
    partA.u(24, 6).u(0, 2).u(kShip, 30).u(0, 2).text("PROGUY", 20);
    EXPECT_EQ(w.Vdm(partA.armour()), 0);
    EXPECT_STREQ(w.table[slot].name, "PROGUY");
    BitWriter partB;
    // Part number 1 is part B: ship type, vendor text, call sign and dimensions, again 168 bits.
    // The vendor text goes in front of the class B text in the destination, and the second 9-bit
    // dimension, 15, is the distance to the stern.
    partB.u(24, 6).u(0, 2).u(kShip, 30).u(1, 2).u(60, 8).text("1D00014", 7).text("TC6163", 7).u(0, 9).u(15, 9)
        .u(0, 6).u(5, 6).u(0, 6);
    EXPECT_EQ(w.Vdm(partB.armour()), 0);
    EXPECT_STREQ(w.table[slot].static_data.call_sign, "TC6163");
    EXPECT_STREQ(w.table[slot].static_data.destination, "1D00014 AiS class B");
    EXPECT_EQ(w.table[slot].static_data.dim_stern, 15);
    EXPECT_EQ(w.table[slot].static_data.draught, 255);
    // Part B has no name field and must not blank the name that part A delivered.
    EXPECT_STREQ(w.table[slot].name, "PROGUY");
}

// The sixth argument is the repeat count. A target held from a direct report (0) refuses a copy
// that was relayed once (1), so an older position sent on by a repeater cannot pull the target
// back.
TEST(AisTargetStore, RelayedReportNeverOverridesAMoreDirectOne) {
    World w;
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1, 120, 900, 0)), kParseTargetsChanged);
    const int slot = w.FindId(kShip);
    // A marker value: age 30 and a distance of 6 NM survive if the relayed report left the slot
    // alone. Had it been taken, latitude 59.2 would give 12 NM.
    w.table[slot].age = 30;
    EXPECT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.2, 120, 900, 1)), 0);
    EXPECT_EQ(w.table[slot].age, 30);
    EXPECT_NEAR(w.table[slot].distance, 6.0, 0.05);
    // Once released, any first report is accepted again.
    w.table.Release(slot);
    EXPECT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.2, 120, 900, 2)), kParseTargetsChanged);
    EXPECT_EQ(w.FindId(kShip), slot);
}

// Releasing a slot keeps its contents, so a ship that returns gets the same slot and its old name
// back.
TEST(AisTargetStore, ReleasedTargetComesBackIntoItsOldSlotWithItsData) {
    World w;
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    ASSERT_EQ(w.Vdm(StaticVoyage(kShip, "RETURNER")), 0);
    ASSERT_EQ(w.Vdm(PositionReport(kShip + 1, 10.0, 59.1)), kParseTargetsChanged);
    const int slot = w.FindId(kShip);
    w.table.Release(slot);
    // The counter is taken after the release. If it has not moved once the ship is back, the name
    // came from the slot itself and not from a new database read.
    const int readsBefore = w.aisInfo.reads;
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    EXPECT_EQ(w.FindId(kShip), slot);
    EXPECT_STREQ(w.table[slot].name, "RETURNER");
    EXPECT_EQ(w.aisInfo.reads, readsBefore);
}

// Fills the table except for slot 1900. The first new ship takes that last slot and raises 1548,
// nearly full; the second finds no room, raises 1549, returns 0 and is not stored.
TEST(AisTargetStore, BufferAlertsNearlyFullAndFull) {
    World w;
    for (int i = 0; i < kTargetSlotCount; ++i) {
        w.table[i].id = 5000 + i;   // radar-like identifiers; the AIS search does not match them
        w.table[i].kind = kTargetRadar;
    }
    w.table[1900].id = -1;
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    EXPECT_EQ(w.FindId(kShip), 1900);
    // back() on an empty vector is undefined, so the test has to stop here when no alert was
    // recorded.
    ASSERT_FALSE(w.alerts.calls.empty());
    EXPECT_EQ(w.alerts.calls.back(), (AlertCall{true, 1548, 548, ""}));
    EXPECT_EQ(w.Vdm(PositionReport(kShip + 1, 10.0, 59.1)), 0);
    EXPECT_EQ(w.alerts.calls.back(), (AlertCall{true, 1549, 549, ""}));
    EXPECT_EQ(w.FindId(kShip + 1), -1);
}

// The MMSI prefix picks the device: 970 gives SART, 972 MOB and 974 EPIRB. The status picks the
// suffix: 14 gives ACTIVE and 15 TEST. 974999999 and 975000000 sit on either side of the upper
// edge, and the second gets no name although its status is 14.
TEST(AisTargetStore, EmergencyTransmittersAreNamedByStatus) {
    const struct { std::int32_t mmsi; int status; const char* name; } cases[] = {
        {970123456, 14, "SART ACTIVE"}, {972000001, 14, "MOB ACTIVE"}, {974999999, 15, "EPIRB TEST"},
        {970000001, 15, "SART TEST"}, {975000000, 14, ""},
    };
    for (const auto& c : cases) {
        World w;
        ASSERT_EQ(w.Vdm(PositionReport(c.mmsi, 10.0, 59.1, 0, 0, 0, c.status)), kParseTargetsChanged);
        EXPECT_STREQ(w.table[w.FindId(c.mmsi)].name, c.name) << c.mmsi;
    }
}

// The alert follows the latest position report: raised while the watch area is crossed, and
// cleared with an empty text by the next report that does not cross it.
TEST(AisTargetStore, VesselWatchRaisesAndClearsTheAreaAlert) {
    World w;
    w.env.settings.ais_vessel_watch = 1;
    bool crosses = true;
    // Captures the flag by reference, so changing it later alters the answer without installing a
    // new callback.
    w.env.view.crossesWatchArea = [&crosses](GeoPoint, GeoPoint) { return crosses; };
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    ASSERT_EQ(w.Vdm(StaticVoyage(kShip, "WATCHED")), 0);
    // The name was not yet known at the first position, so the text is checked after a report that
    // follows the static data.
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    EXPECT_EQ(w.alerts.calls.back(), (AlertCall{true, 1000, 550, "Ais vessel watch\n WATCHED"}));
    crosses = false;
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    EXPECT_EQ(w.alerts.calls.back(), (AlertCall{false, 1000, 550, ""}));
}

// A bearing marked 'R' is relative to the bow, so the radar's own heading is added: 350 + 20 =
// 370, which wraps to 10 degrees. The name "0" counts as no name and is stored empty.
TEST(AisTargetStore, RadarTargetFromAntennaWithRelativeBearingAndEmptyName) {
    World w;
    w.radars[0].osd_age = 5;
    w.radars[0].osd_heading_valid = 1;
    w.radars[0].osd_heading = 20.0f;
    TargetReport r;
    r.id = 1005;
    r.range = 2.0f;
    r.bearing = 350.0f;
    r.bearing_ref = 'R';
    r.report_state = 'T';
    CopyText(r.report_name, "0");
    AisMessage none;
    none.heading10 = 4095;
    ASSERT_EQ(w.store.StoreAisTarget(kTargetRadar, r, none), kParseTargetsChanged);
    const Arpa_typ& t = w.table[w.FindId(1005)];
    EXPECT_NEAR(t.bearing, 10.0, 0.05);
    EXPECT_NEAR(t.distance, 2.0, 0.01);
    EXPECT_STREQ(t.name, "");
    EXPECT_EQ(t.sog10, 1023);   // speed not available stays not available
    EXPECT_EQ(t.cog10, 4095);
}

// A target tracked through TTD keeps its position while TTM reports for it also arrive. While
// ttd_age is above 0, TTM adds CPA, TCPA, acquisition type and the reference flag; once it is 0,
// TTM takes over position and flags as well.
TEST(AisTargetStore, TtmOnATtdTrackedTargetOnlyAddsCpaAndReference) {
    World w;
    TargetReport ttd;
    ttd.id = 1007;
    ttd.range = 1.0f;
    ttd.bearing = 90.0f;
    ttd.speed = 10.0f;
    ttd.course = 45.0f;
    ttd.from_ttd = true;
    ttd.report_state = 'T';
    AisMessage extra;
    extra.heading10 = 450;
    extra.channel = 3;
    ASSERT_EQ(w.store.StoreAisTarget(kTargetRadar, ttd, extra), kParseTargetsChanged);
    const int slot = w.FindId(1007);
    // Id 1007 falls in the range of the first radar, so the TTD age of radars[0] decides.
    w.radars[0].ttd_age = 10;
    TargetReport ttm;
    ttm.id = 1007;
    // Range and bearing are far from the TTD values of 1 NM at 90 degrees, so a position taken
    // from the wrong report shows up at once.
    ttm.range = 5.0f;
    ttm.bearing = 180.0f;
    ttm.cpa = 0.4f;
    ttm.tcpa = 12.0f;
    ttm.reference = true;
    ttm.acquisition_type = 'M';
    ttm.report_state = 'T';
    AisMessage none;
    ASSERT_EQ(w.store.StoreAisTarget(kTargetRadar, ttm, none), kParseTargetsChanged);
    // Being a reference to the slot, t also shows the changes made by the later full TTM report.
    const Arpa_typ& t = w.table[slot];
    EXPECT_NEAR(t.distance, 1.0, 0.01);   // position stays the TTD one
    EXPECT_FLOAT_EQ(t.cpa, 0.4f);
    EXPECT_FLOAT_EQ(t.tcpa, 12.0f);
    EXPECT_EQ(t.acquisition, 'M');
    EXPECT_NE(t.radar_flags & kRadarReference, 0);
    EXPECT_EQ(t.heading10, 450);
    // Once the TTD data is old, the TTM report is taken in full.
    w.radars[0].ttd_age = 0;
    ASSERT_EQ(w.store.StoreAisTarget(kTargetRadar, ttm, none), kParseTargetsChanged);
    EXPECT_NEAR(t.distance, 5.0, 0.01);
    EXPECT_EQ(t.radar_flags & kRadarFromTtd, 0);
    EXPECT_EQ(t.channel, 0);
}

// State 'L' for an unknown id must not create a target. After a tracked report has made one, state
// 'E' keeps its slot and sets its age to 61, which counts as a change.
TEST(AisTargetStore, LostRadarReportAgesAKnownTargetOnly) {
    World w;
    TargetReport r;
    r.id = 3001;
    r.report_state = 'L';
    AisMessage none;
    EXPECT_EQ(w.store.StoreAisTarget(kTargetRadar, r, none), 0);
    EXPECT_EQ(w.FindId(3001), -1);
    r.report_state = 'T';
    r.range = 1.0f;
    r.bearing = 10.0f;
    ASSERT_EQ(w.store.StoreAisTarget(kTargetRadar, r, none), kParseTargetsChanged);
    r.report_state = 'E';
    EXPECT_EQ(w.store.StoreAisTarget(kTargetRadar, r, none), kParseTargetsChanged);
    EXPECT_EQ(w.table[w.FindId(3001)].age, 61);
}

// In this mode range and bearing go into the slot as reported instead of being worked out from a
// placed position, hence the exact comparison. The antenna is put about 60 NM away so that using
// it would be noticed.
TEST(AisTargetStore, ConningRadarTakesTheReportedRangeAndBearing) {
    World w;
    w.env.settings.conning_radar = true;
    w.env.view.radarAntenna[0] = World::At(11.0, 60.0);   // replaced by the own position
    TargetReport r;
    r.id = 1001;
    r.range = 3.0f;
    r.bearing = 45.0f;
    r.report_state = 'T';
    AisMessage none;
    ASSERT_EQ(w.store.StoreAisTarget(kTargetRadar, r, none), kParseTargetsChanged);
    const Arpa_typ& t = w.table[w.FindId(1001)];
    EXPECT_FLOAT_EQ(t.distance, 3.0f);
    EXPECT_FLOAT_EQ(t.bearing, 45.0f);
    EXPECT_EQ(w.env.view.radarAntenna[0], World::Here());
}

// The main window hands the target code its own position and the antennas of the selected and the
// other radar; TTM targets of each radar are placed from that radar's own antenna, also with radar 2
// selected. Without antennas (the view's zero points) a target would lie thousands of miles away.
TEST(AisTargetStore, TtmTargetsArePlacedFromTheAntennaOfTheirRadar) {
    // The two antennas lie about 0.06 NM north and 0.06 NM east of own ship: far enough apart to
    // tell which one was used, and well inside the 0.2 NM allowed for distances below.
    const GeoPoint antennaA = World::At(10.0, 59.001), antennaB = World::At(10.002, 59.0);
    for (const bool radarOneSelected : {true, false}) {
        SCOPED_TRACE(radarOneSelected ? "radar 1 selected" : "radar 2 selected");
        World w;
        w.env.view = TargetViewState{};
        SetOwnShipView(w.env.view, true, World::Here(), antennaA, antennaB, radarOneSelected);
        EXPECT_TRUE(w.env.view.ownPositionSeen);
        EXPECT_EQ(w.env.view.ownPosition, World::Here());
        // The first antenna passed in belongs to the selected radar, so with radar 2 selected the
        // two swap places.
        const GeoPoint radar1 = radarOneSelected ? antennaA : antennaB;
        const GeoPoint radar2 = radarOneSelected ? antennaB : antennaA;
        // The target number is added to the id base of the radar: 1000 + 01 gives 1001, and 3000 +
        // 02 gives 3002 further down.
        ASSERT_EQ(w.radar.ParseTTM(0, 1000, "$RATTM,01,1.54,33.9,T,15.4,90.0,T,,,N,TGT1,T,,100000.00,A"),
                  kParseTargetsChanged);
        ASSERT_EQ(w.radar.ParseTTM(1, 3000, "$RATTM,02,1.36,117.3,T,9.1,330.0,T,,,N,TGT2,T,,100000.00,A"),
                  kParseTargetsChanged);
        const struct {
            std::int32_t id;
            GeoPoint antenna;
            float range, bearing;
        } cases[] = {{1001, radar1, 1.54f, 33.9f}, {3002, radar2, 1.36f, 117.3f}};
        for (const auto& c : cases) {
            const int slot = w.FindId(c.id);
            ASSERT_GE(slot, 0) << c.id;
            const Arpa_typ& t = w.table[slot];
            GeoPoint expected;
            ASSERT_EQ(DirPosComputation_f(c.antenna, &expected, static_cast<float>(deg2rad(c.bearing)), c.range), 0);
            EXPECT_NEAR(t.pos.x, expected.x, 2) << c.id;
            EXPECT_NEAR(t.pos.y, expected.y, 2) << c.id;
            EXPECT_LT(t.distance, c.range + 0.2f) << c.id;   // from own ship, close to the reported range
            EXPECT_GT(t.distance, c.range - 0.2f) << c.id;
        }
    }
}

// Without an own position (before the first fix) a TTM is held back instead of being placed from 0/0, off
// the coast of Africa; the next one after the fix is placed at its range and bearing from the antenna.
TEST(AisTargetStore, TtmBeforeTheFirstFixIsHeldBackAndPlacedOnceTheFixCame) {
    World w;
    w.env.view = TargetViewState{};
    SetOwnShipView(w.env.view, false, GeoPoint{}, GeoPoint{}, GeoPoint{}, true);
    EXPECT_FALSE(w.env.view.ownPositionSeen);
    // The same sentence is sent before and after the fix, so its content cannot explain the
    // different outcome.
    const char* ttm = "$RATTM,01,1.54,33.9,T,15.4,90.0,T,,,N,TGT1,T,,100000.00,A";
    EXPECT_EQ(w.radar.ParseTTM(0, 1000, ttm), 0);
    EXPECT_LT(w.FindId(1001), 0);
    // An AIS report is measured against own ship: it waits for the fix as well.
    EXPECT_EQ(w.Vdm(testsupport::PositionReport(211000000, 10.01, 59.01)), 0);
    EXPECT_LT(w.FindId(211000000), 0);

    const GeoPoint antenna = World::At(10.0, 59.001);
    SetOwnShipView(w.env.view, true, World::Here(), antenna, antenna, true);
    EXPECT_TRUE(w.env.view.ownPositionSeen);
    ASSERT_EQ(w.radar.ParseTTM(0, 1000, ttm), kParseTargetsChanged);
    const int slot = w.FindId(1001);
    ASSERT_GE(slot, 0);
    GeoPoint expected;
    ASSERT_EQ(DirPosComputation_f(antenna, &expected, static_cast<float>(deg2rad(33.9)), 1.54f), 0);
    EXPECT_NEAR(w.table[slot].pos.x, expected.x, 2);
    EXPECT_NEAR(w.table[slot].pos.y, expected.y, 2);
    EXPECT_NEAR(w.table[slot].distance, 1.54f, 0.2f);
    EXPECT_EQ(w.Vdm(testsupport::PositionReport(211000000, 10.01, 59.01)), kParseTargetsChanged);
}

// Adds own ship's vector, 10 knots due north, to the relative one. 10 knots at 90 gives 10 north
// and 10 east, so 14.14 knots at 45 degrees; 10 knots at 180 cancels to zero; 5 knots at 0 adds up
// to 15.
TEST(AisTargetStore, RelativeToTrueMotion) {
    World w;
    w.own.courseInUse = 0.0;
    w.own.speedInUse = 10.0;
    const struct { float speed, course, trueSpeed, trueCourse; } cases[] = {
        {10.0f, 90.0f, 14.1421f, 45.0f},
        {10.0f, 180.0f, 0.0f, kNotAvailable},   // standing still: no course
        {5.0f, 0.0f, 15.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // The conversion overwrites speed and course in place, so each case needs a new report.
        TargetReport r;
        r.speed = c.speed;
        r.course = c.course;
        w.store.RelativeToTrueMotion(-1, false, false, r);
        EXPECT_NEAR(r.speed, c.trueSpeed, 1e-3) << c.course;
        EXPECT_NEAR(r.course, c.trueCourse, 1e-3) << c.course;
    }
}

}  // namespace
}  // namespace orveld
