// The AIS data set and the info records of the AIS input, through real files.
#include "UserObjectsTestSupport.h"

#include "chartprogram/sensors/tests/TargetTestSupport.h"
#include "chartprogram/userobjects/AisInfoStore.h"

namespace orveld {
namespace {

using namespace testsupport;

constexpr std::int32_t kShip = 244123456;

// Runs the store on the fixture's object database, so a write can be checked both through the
// store and directly in the isam files.
class AisInfoStoreTest : public UserObjectsFixture {
protected:
    AisInfoStore store{objectDatabase()};
};

// Sends a position report and then a static report through the AIS input with the store attached.
// Fields whose values the test does not choose itself are compared with the table slot, not with
// literals.
TEST_F(AisInfoStoreTest, RecordWrittenByTheAisInputReadsBackFieldByField) {
    World w;
    w.env.aisInfo = &store;
    ASSERT_EQ(w.Vdm(PositionReport(kShip, 10.0, 59.1, 120, 900, 0, 5)), kParseTargetsChanged);
    EXPECT_EQ(w.Vdm(StaticVoyage(kShip, "EVER DIADEM", "3FOF8", "NEW YORK")), 0);
    const Arpa_typ& t = w.table[w.FindId(kShip)];

    const std::optional<AisInfoRecord> r = store.ReadAisInfo(kShip);
    ASSERT_TRUE(r.has_value());
    const AisStaticData& s = r->static_block;
    EXPECT_EQ(r->mmsi, kShip);
    EXPECT_EQ(s.sd_mmsi, kShip);
    EXPECT_EQ(s.imo, t.static_data.imo);
    EXPECT_STREQ(s.call_sign, "3FOF8");
    EXPECT_STREQ(s.ship_name, "EVER DIADEM");
    EXPECT_STREQ(s.destination, "NEW YORK");
    EXPECT_EQ(s.ship_type, t.static_data.ship_type);
    EXPECT_EQ(s.eta_month, t.static_data.eta_month);
    EXPECT_EQ(s.eta_day, t.static_data.eta_day);
    EXPECT_EQ(s.eta_hour, t.static_data.eta_hour);
    EXPECT_EQ(s.eta_minute, t.static_data.eta_minute);
    EXPECT_EQ(s.dim_bow, t.static_data.dim_bow);
    EXPECT_EQ(s.dim_stern, t.static_data.dim_stern);
    EXPECT_EQ(s.dim_port, t.static_data.dim_port);
    EXPECT_EQ(s.dim_starboard, t.static_data.dim_starboard);
    EXPECT_EQ(s.draught, t.static_data.draught);
    EXPECT_EQ(s.epfd, 99);                    // the stored-by-the-input marker
    EXPECT_EQ(s.seen_time, 1700000000);
    EXPECT_EQ(r->dte, t.dte);
    EXPECT_EQ(r->nav_status, 5);
    EXPECT_EQ(r->imo, t.static_data.imo);

    // A new slot for the same ship takes its static data from the stored record.
    World again;
    // This table starts empty and gets no static report, so the name can only come from the store.
    again.env.aisInfo = &store;
    ASSERT_EQ(again.Vdm(PositionReport(kShip, 10.0, 59.1)), kParseTargetsChanged);
    EXPECT_STREQ(again.table[again.FindId(kShip)].name, "EVER DIADEM");
}

// Pins the byte positions of the encoded record. Multi-byte values are given unequal bytes so that
// a swapped order shows: dim_bow 0x0102 must appear as 0x02 at 66 and 0x01 at 67.
TEST_F(AisInfoStoreTest, RecordLayoutHasTheFieldsAtTheirOffsets) {
    AisInfoRecord r;
    r.mmsi = 0x01020304;
    r.static_block.imo = 9134270;
    CopyText(r.static_block.call_sign, "ABCDEFGH");
    CopyText(r.static_block.ship_name, "NAME");
    CopyText(r.static_block.destination, "DEST");
    r.static_block.ship_type = 70;
    r.static_block.dim_bow = 0x0102;
    r.static_block.draught = 122;
    r.static_block.epfd = 98;
    r.static_block.seen_time = 0x11223344;
    r.dte = 1;
    r.nav_status = 7;
    r.imo = 9134270;
    const auto b = EncodeAisInfoRecord(r);
    // The MMSI starts at offset 2, low byte first, behind two zero bytes.
    EXPECT_EQ(b[0] | b[1], 0);
    EXPECT_EQ(b[2], 0x04);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 10), 7), "ABCDEFG");   // the record keeps 7 + zero
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 18), 4), "NAME");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 39), 4), "DEST");
    EXPECT_EQ(b[60], 70);
    EXPECT_EQ(b[66], 0x02);
    EXPECT_EQ(b[67], 0x01);
    EXPECT_EQ(b[72], 122);
    EXPECT_EQ(b[73], 98);
    EXPECT_EQ(b[74], 0x44);
    EXPECT_EQ(b[78], 1);
    EXPECT_EQ(b[80], 7);
    // Only the low 16 bits are compared here: 9134270 & 0xFFFF is 24766. The decoded record below
    // must still give the whole number.
    EXPECT_EQ(b[82] | b[83] << 8, 9134270 & 0xFFFF);
    const AisInfoRecord back = DecodeAisInfoRecord(b);
    EXPECT_EQ(back.imo, 9134270);
    EXPECT_EQ(back.static_block.seen_time, 0x11223344);
}

TEST_F(AisInfoStoreTest, SecondWriteOfAnMmsiReplacesItsRecord) {
    AisInfoRecord r;
    r.mmsi = kShip;
    CopyText(r.static_block.ship_name, "FIRST");
    store.WriteAisInfo(r);
    CopyText(r.static_block.ship_name, "SECOND");
    store.WriteAisInfo(r);
    // A count of one shows that the second write replaced the record instead of adding another
    // with the same MMSI.
    EXPECT_EQ(isam::IsamActiveRecords(kAisFile), 1);
    EXPECT_STREQ(store.ReadAisInfo(kShip)->static_block.ship_name, "SECOND");
    EXPECT_FALSE(store.ReadAisInfo(kShip + 1).has_value());
    // The name index finds it whatever the letter case.
    std::array<std::uint8_t, 16> key{};
    // The lower-case name is padded with zeros to the 16 key bytes and goes through IsamMakeKey
    // before the same buffer is used for the search.
    std::memcpy(key.data(), "second", 6);
    ASSERT_EQ(isam::IsamMakeKey(kAisNameIndex, key), 0);
    std::array<std::uint8_t, 84> found{};
    EXPECT_EQ(isam::IsamReadByKey(kAisNameIndex, key, found), 0);
}

// Covers two outcomes of writing to an occupied key: the second report under the ship's MMSI takes
// the place of the first, while the second text under 1767268800 (01.01.2026 12:00 UTC) is stored
// one second later, under 1767268801.
TEST_F(AisInfoStoreTest, MetHydroReportReplacesAndMessagesInOneSecondAreBothKept) {
    store.WriteInfoRecord(kShip, 0, std::vector<std::uint8_t>(50, 1));
    store.WriteInfoRecord(kShip, 0, std::vector<std::uint8_t>(50, 2));
    const std::string text = "01.01.2026  12:00  244123456  Bd.Safe\nFIRST";
    store.WriteInfoRecord(1767268800, 0, std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string second = "01.01.2026  12:00  244123456  Bd.Safe\nSECOND";
    store.WriteInfoRecord(1767268800, 0, std::vector<std::uint8_t>(second.begin(), second.end()));
    // One report is left of the two, plus both messages.
    EXPECT_EQ(isam::IsamActiveRecords(kInfoFile), 3);
    std::string read;
    ASSERT_TRUE(objectDatabase().ReadInfo(1767268800, 0, read));
    EXPECT_EQ(read, text);
    ASSERT_TRUE(objectDatabase().ReadInfo(1767268801, 0, read));
    EXPECT_EQ(read, second);
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    // The keyed read comes first because the two calls after it name only the file and work on the
    // record just read. Its variable part is 8 bytes followed by the 50 data bytes, so block[8] is
    // the first data byte, and a 2 there means the second report was kept.
    ASSERT_EQ(isam::IsamReadByKey(kInfoIndex, InfoKey(kShip, 0), fixed), 0);
    EXPECT_EQ(isam::IsamVarLength(kInfoFile), 8 + 50);
    std::array<std::uint8_t, 58> block{};
    ASSERT_EQ(isam::IsamRereadVar(kInfoFile, block), 0);
    EXPECT_EQ(block[8], 2);
}

}  // namespace
}  // namespace orveld
