/*
 * Runs whole AIS messages through the decoder and checks the target table, the recorded message
 * texts, the dialog calls and the returned change mask. Each test builds its own World, composes a
 * payload with BitWriter or a ready-made report, and decodes it as the own ship's VDO or as a
 * received VDM. Fields are appended in transmission order, so the widths given to BitWriter must
 * add up to the message layout. Some tests decode twice in the same World, because the second
 * result depends on the state the first one left.
 */
#include "chartprogram/sensors/AisDecoder.h"

#include "TargetTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testsupport::BitWriter;
using testsupport::PositionReport;
using testsupport::StaticVoyage;
using testsupport::World;

// Stands in for the own-ship sensors: it keeps a copy of each report and answers with primary,
// which the tests leave at true.
class FakeOwnVdo : public OwnVdoFeed {
public:
    bool TakeOwnVdoReport(const OwnVdoReport& r) override {
        reports.push_back(r);
        return primary;
    }
    std::vector<OwnVdoReport> reports;
    bool primary = true;
};

// The sender 211000000 is not the own ship's 257000000, yet its position is taken from a VDO. It
// goes to the own AIS slot only, and the ordinary target slots stay empty with id -1.
TEST(AisDecoder, VdoPositionFillsTheOwnAisSlotWhateverItsMmsi) {
    World w;
    FakeOwnVdo feed;
    w.env.ownVdo = &feed;
    const int mask = w.decoder.DecodeAisMessage(AisSentenceKind::Vdo, 'B',
                                                PositionReport(211000000, 10.5, 59.5, 55, 1234), 0);
    EXPECT_EQ(mask, kParseNewPosition);
    const Arpa_typ& own = w.table[kOwnAisSlot];
    EXPECT_EQ(own.ais_mmsi, 211000000);
    EXPECT_EQ(own.sog10, 55);
    EXPECT_EQ(own.cog10, 1234);
    EXPECT_EQ(own.channel, 'B');
    ASSERT_EQ(feed.reports.size(), 1u);
    EXPECT_NEAR(feed.reports[0].latitudeDeg, 59.5, 1e-6);
    for (int i = 0; i < kTargetSlotCount; ++i) ASSERT_EQ(w.table[i].id, -1);

    // With track control available the own-ship sensors do not take the VDO.
    w.env.settings.tc_ap_type = 2;
    // The count of reports stays at 1, so the feed is not even called in this state; the mask of 0
    // alone would not show that.
    EXPECT_EQ(w.decoder.DecodeAisMessage(AisSentenceKind::Vdo, 'A', PositionReport(1, 10.5, 59.5), 0), 0);
    EXPECT_EQ(feed.reports.size(), 1u);
}

// 181 and 91 degrees are the AIS values for no position. The feed still gets a report, but with
// latitude 1023.0 and a default GeoPoint, so a receiver has to test for that marker before using
// the coordinate.
TEST(AisDecoder, VdoWithoutPositionNeverFeedsACoordinate) {
    World w;
    FakeOwnVdo feed;
    w.env.ownVdo = &feed;
    EXPECT_EQ(w.decoder.DecodeAisMessage(AisSentenceKind::Vdo, 'A', PositionReport(1, 181.0, 91.0), 0), 0);
    ASSERT_EQ(feed.reports.size(), 1u);
    EXPECT_EQ(feed.reports[0].latitudeDeg, 1023.0);
    EXPECT_EQ(feed.reports[0].position, GeoPoint{});
}

// Unlike the position, static data is filtered by MMSI. The dialog shows the own slot throughout,
// and its single refresh belongs to the accepted message, so the foreign one caused none.
TEST(AisDecoder, VdoStaticDataOnlyFromTheOwnMmsi) {
    World w;
    w.dialog.shown = kOwnAisSlot;
    w.decoder.DecodeAisMessage(AisSentenceKind::Vdo, 'A', StaticVoyage(211000000, "FOREIGN"), 0);
    EXPECT_STREQ(w.table[kOwnAisSlot].name, "");
    w.decoder.DecodeAisMessage(AisSentenceKind::Vdo, 'A', StaticVoyage(257000000, "OWN SHIP"), 0);
    EXPECT_STREQ(w.table[kOwnAisSlot].name, "OWN SHIP");
    EXPECT_STREQ(w.table[kOwnAisSlot].static_data.call_sign, "CALL1");
    EXPECT_EQ(w.dialog.showCalls, 1);
}

TEST(AisDecoder, MetHydroStationIsRecordedAndShownOnce) {
    World w;
    // Base-station MMSI below 100000000: the key adds the raw position fields.
    // Message layout: latitude (56, 24) then longitude (80, 25) in 1/1000 minute.
    BitWriter b;
    b.u(8, 6).u(0, 2).u(2300061, 30).u(0, 2).u(1, 10).u(11, 6).s(59 * 60000 + 3000, 24).s(10 * 60000, 25);
    for (int i = 0; i < 248; ++i) b.u(0, 1);
    const std::string payload = b.armour();
    ASSERT_EQ(w.Vdm(payload, b.fillBits()), kParseTargetsChanged);
    // Worked out: 2300061 + 3543000 + 600000 = 6443061. The key has to be computed from the raw
    // 1/1000-minute fields, since the table is searched by it.
    const std::int32_t key = 2300061 + (59 * 60000 + 3000) + (10 * 60000);
    const int slot = w.FindId(key);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(w.table[slot].kind, kTargetAisStation);
    EXPECT_STREQ(w.table[slot].name, "METO/HYDRO");
    EXPECT_EQ(w.table[slot].nav_status, 11);
    EXPECT_EQ(w.aisInfo.info.count({key, 0}), 1u);
    EXPECT_EQ(w.aisInfo.info.at({key, 0}).size(), 50u);
    // Again: only the record and the station's epfd change.
    w.table[slot].age = 40;
    // The changed age and the mask of 0 together show that a repeated report is not handled as a
    // new target: an update of the slot would have replaced the 40.
    EXPECT_EQ(w.Vdm(payload, b.fillBits()), 0);
    EXPECT_EQ(w.table[slot].static_data.epfd, 98);
    EXPECT_EQ(w.table[slot].age, 40);
}

// The function number is 31 here instead of the 11 used above, and that alone must keep the
// message from being recorded.
TEST(AisDecoder, MetHydroOfAnotherFunctionIsIgnored) {
    World w;
    BitWriter b;
    b.u(8, 6).u(0, 2).u(992509977, 30).u(0, 2).u(1, 10).u(31, 6);
    for (int i = 0; i < 300; ++i) b.u(0, 1);
    EXPECT_EQ(w.Vdm(b.armour(), b.fillBits()), 0);
    EXPECT_TRUE(w.aisInfo.info.empty());
}

// Builds a safety broadcast: a 40-bit header followed by six-bit text. It returns the writer
// rather than the payload because callers need the armoured text and its fill bits.
BitWriter Text14(std::int32_t mmsi, const std::string& text) {
    BitWriter b;
    b.u(14, 6).u(0, 2).u(mmsi, 30).u(0, 2).text(text, static_cast<int>(text.size()));
    return b;
}

// Renaming and showing are separate steps. The name is set in both states, but the message reaches
// the dialog, and the vessel becomes the selected target, only with navigation status 14.
TEST(AisDecoder, SartBroadcastRenamesTheVesselAndIsShownOnlyWhenActive) {
    World w;
    const std::int32_t sart = 970123456;
    ASSERT_EQ(w.Vdm(PositionReport(sart, 10.0, 59.1, 0, 0, 0, 15)), kParseTargetsChanged);
    const BitWriter msg = Text14(sart, "SART ACTIVE");
    EXPECT_EQ(w.Vdm(msg.armour(), msg.fillBits()), 0);
    EXPECT_STREQ(w.table[w.FindId(sart)].name, "SART ACTIVE");
    EXPECT_TRUE(w.dialog.messages.empty());   // status 15 (test): not shown
    w.table[w.FindId(sart)].nav_status = 14;
    EXPECT_EQ(w.Vdm(msg.armour(), msg.fillBits()), 0);
    ASSERT_EQ(w.dialog.messages.size(), 1u);
    EXPECT_NE(w.dialog.messages[0].find("  970123456  Bd.Safe|SART ACTIVE|safety"), std::string::npos);
    EXPECT_EQ(w.table.SelectedTarget, w.FindId(sart));
}

// The same message is sent to two destinations, and only the one for 257000000 leaves a trace.
TEST(AisDecoder, AddressedMessageOnlyForTheOwnShip) {
    World w;
    auto addressed = [](std::int32_t dest) {
        BitWriter b;
        b.u(12, 6).u(0, 2).u(351853000, 30).u(0, 2).u(dest, 30).u(0, 1).u(0, 1).text("GOOD", 4);
        return b;
    };
    BitWriter other = addressed(316123456);
    EXPECT_EQ(w.Vdm(other.armour(), other.fillBits()), 0);
    EXPECT_TRUE(w.dialog.messages.empty());
    EXPECT_TRUE(w.aisInfo.info.empty());
    BitWriter mine = addressed(257000000);
    EXPECT_EQ(w.Vdm(mine.armour(), mine.fillBits()), 0);
    ASSERT_EQ(w.dialog.messages.size(), 1u);
    EXPECT_NE(w.dialog.messages[0].find("Ad.Safe|GOOD"), std::string::npos);
    EXPECT_EQ(w.table.SelectedTarget, kOwnAisSlot);   // sender not in the table
    // With no slot of its own for the sender, the message is tied to the own AIS slot, which is
    // marked as a message source so that it can be selected.
    EXPECT_EQ(w.table[kOwnAisSlot].kind, kTargetMessageSource);
    ASSERT_EQ(w.aisInfo.info.size(), 1u);
    // The record is keyed by 1700000000 and not by the sender's MMSI 351853000.
    EXPECT_EQ(w.aisInfo.info.begin()->first.first, 1700000000);
}

// For an aid to navigation some table fields change their role: ship_type holds the type of aid,
// 20 here, and channel holds flag bits instead of a radio channel letter.
TEST(AisDecoder, AidToNavigationIsAStationWithItsFlags) {
    World w;
    BitWriter b;
    b.u(21, 6).u(0, 2).u(992571234, 30).u(20, 5).text("NORTH BUOY", 20).u(1, 1)
        .s(static_cast<std::int64_t>(10.01 * 600000), 28).s(static_cast<std::int64_t>(59.01 * 600000), 27)
        .u(5, 9).u(5, 9).u(2, 6).u(2, 6).u(1, 4).u(50, 6).u(1, 1).u(0xE6, 8).u(0, 1).u(1, 1).u(0, 2);
    ASSERT_EQ(w.Vdm(b.armour(), b.fillBits()), kParseTargetsChanged);
    const Arpa_typ& t = w.table[w.FindId(992571234)];
    EXPECT_EQ(t.kind, kTargetAisStation);
    EXPECT_STREQ(t.name, "NORTH BUOY");
    EXPECT_EQ(t.static_data.ship_type, 20);
    EXPECT_EQ(t.channel, 0x01 | 0x02 | 0x04);
    EXPECT_EQ(t.nav_status, 10);
}

}  // namespace
}  // namespace orveld
