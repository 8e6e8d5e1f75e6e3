/*
 * Exercises the radar sentence parsers for TTM, TTD, TLB and OSD by calling them directly on a
 * World, which holds the target table, the per-radar data and the connector with its TTD mode and
 * labels. A target is stored under the base passed to the parser plus the number in the sentence,
 * so base 1000 and number 5 give 1005. The return value tells whether targets changed, and the
 * table is then searched by identifier. TTD sentences are accepted only after the connector has
 * been put into TTD mode. Most tests take a new World where a target left by an earlier step would
 * hide a failure.
 */
#include "chartprogram/sensors/RadarTargetSentences.h"

#include "TargetTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

using testsupport::BitWriter;
using testsupport::World;

// Packs one target record. The widths add up to 90 bits, which is 15 characters of 6 bits, so a
// record needs no fill bits and records can simply be strung together. Bearing, speed, course and
// heading are in tenths, distance in hundredths: 900 is 90.0 degrees and 150 is 1.50.
std::string TtdRecord(int number, int bearing10, int speed10, int course10, int heading10, int status,
                      int distance100, int corr = 0, int speedMode = 0) {
    BitWriter b;
    b.u(0, 2).u(number, 10).u(bearing10, 12).u(speed10, 12).u(course10, 12).u(heading10, 12).u(status, 3)
        .u(0, 1).u(distance100, 14).u(speedMode, 1).u(0, 1).u(0, 2).u(corr, 8);
    return b.armour();
}

// The fields are strings and not numbers, so that a test can also build malformed ones such as a
// lower-case total or a wrong fill count.
std::string Ttd(const std::string& total, const std::string& number, const std::string& seq,
                const std::string& payload, const std::string& fill = "0") {
    return "!RATTD," + total + "," + number + "," + seq + "," + payload + "," + fill;
}

TEST(RadarTargetSentences, TtmFieldsDecideWhetherTheTargetIsStored) {
    // The refused lines differ from an accepted line in the respect named beside them. An empty
    // time is fine, as the line with the surplus field shows, while an hour of 24 is not.
    const struct { const char* line; bool stored; } cases[] = {
        {"$RATTM,05,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,SHIP,T,,123456.00,A", true},
        {"$RATTM,100,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,SHIP,T,,,A", false},     // number 100
        {"$RATTM,05,2.5,,,10.0,90.0,T,0.5,3.0,N,SHIP,T,,,A", false},           // distance, no bearing
        {"$RATTM,05,,,,,,,,,,SHIP,T,,,", false},                                // tracked without position
        {"$RATTM,05,2.5,360.0,T,10.0,90.0,T,0.5,3.0,N,SHIP,T,,,A", false},     // bearing 360
        {"$RATTM,05,2.5,45.0,X,10.0,90.0,T,0.5,3.0,N,SHIP,T,,,A", false},      // bearing reference
        {"$RATTM,05,2.5,45.0,T,10.0,90.0,T,0.5,3.0,,SHIP,T,,,A", false},       // units missing
        {"$RATTM,05,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,SHIP,T,,246000,A", false},// hour 24
        {"$RATTM,05,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,SHIP,T,,,A,EXTRA", true}, // surplus field ignored
        {"$RATTM,05,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,SHIP,T,,", false},        // 14 fields
        {"$RATTM,05,2.5,45.0,T,-1.0,90.0,T,0.5,3.0,N,SHIP,T,,,A", false},      // negative speed
        {"$RATTM,05,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,SH*P,T,,,A", false},      // reserved character
    };
    for (const auto& c : cases) {
        // A new World for each case, since target 1005 stored by one line would still be found
        // after a refused one.
        World w;
        const int mask = w.radar.ParseTTM(0, 1000, c.line);
        EXPECT_EQ(mask != 0, c.stored) << c.line;
        EXPECT_EQ(w.FindId(1005) != -1, c.stored) << c.line;
    }
    // A lost report without position reaches the store, which ages the known target.
    World w;
    ASSERT_EQ(w.radar.ParseTTM(0, 1000, cases[0].line), kParseTargetsChanged);
    // Apart from the status letter this is the line refused above as tracked without position. L
    // instead of T makes the empty fields acceptable.
    EXPECT_EQ(w.radar.ParseTTM(0, 1000, "$RATTM,05,,,,,,,,,,SHIP,L,,,"), kParseTargetsChanged);
    EXPECT_EQ(w.table[w.FindId(1005)].age, 61);
}

TEST(RadarTargetSentences, TtmUnitsAndIdentifiers) {
    World w;
    // The K makes the distances kilometres, which are stored as nautical miles: 10 km becomes
    // about 5.39957 and the closest approach of 0.5 km about 0.26998. Base 4000 and number 07 give
    // 4007.
    ASSERT_EQ(w.radar.ParseTTM(1, 4000, "$RATTM,07,10,45.0,T,10.0,90.0,T,0.5,3.0,K,SHIP,T,,,A"), kParseTargetsChanged);
    const int slot = w.FindId(4007);
    ASSERT_GE(slot, 0);
    EXPECT_NEAR(w.table[slot].distance, 5.3995680809021, 1e-3);
    EXPECT_NEAR(w.table[slot].cpa, 0.5 * 0.53995680809021, 1e-6);
    EXPECT_EQ(w.radars[1].ttm_age, 10);
    EXPECT_STREQ(w.table[slot].name, "SHIP");
    EXPECT_EQ(w.table[slot].acquisition, 'A');
}

TEST(RadarTargetSentences, TtmInTtdModeMapsLabelsToIdentifiers) {
    World w;
    w.connector.ttd_mode = true;
    // In TTD mode the 12 is a label and not a target number. With no target assigned to it the
    // sentence is dropped, even though its fields are in order.
    EXPECT_EQ(w.radar.ParseTTM(0, 1000, "$RATTM,12,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,,T,,,A"), 0);
    // The identifier comes before the label here, and it is the full one with the base already
    // added. The next TTM therefore updates 1033 and not 1012.
    w.connector.SetLabelTarget(0, 1033, 12);
    EXPECT_EQ(w.radar.ParseTTM(0, 1000, "$RATTM,12,2.5,45.0,T,10.0,90.0,T,0.5,3.0,N,,T,,,A"), kParseTargetsChanged);
    EXPECT_GE(w.FindId(1033), 0);
}

TEST(RadarTargetSentences, TtdSentenceFieldsAreChecked) {
    // This record is 15 characters long. Adding 46 gives 61, one more than the 60 that four
    // records fill, and cutting it to 14 before adding the x keeps the length right, so only the
    // character itself is at fault.
    const std::string rec = TtdRecord(5, 900, 100, 450, 4095, 4, 150);
    const struct { std::string line; bool stored; } cases[] = {
        {Ttd("01", "01", "", rec), true},
        {Ttd("02", "03", "1", rec), false},      // number above total
        {Ttd("0a", "01", "", rec), false},       // lower-case hex
        {Ttd("01", "01", "", rec + std::string(46, '0')), false},   // 61 characters
        {Ttd("01", "01", "", rec, "6"), false},  // fill bits
        {Ttd("01", "01", "3", rec), false},      // sequential id with a single sentence
        {Ttd("01", "01", "", rec.substr(0, 14) + "x"), false},      // outside the armour
        {"$RATTD,01,01,," + rec + ",0", true},   // any address
    };
    for (const auto& c : cases) {
        World w;
        w.connector.ttd_mode = true;
        EXPECT_EQ(w.radar.ParseTTD(0, 1000, c.line) != 0, c.stored) << c.line;
    }
    // This World keeps the connector's default mode, so the very sentence that was accepted above
    // must now give 0.
    World off;
    EXPECT_EQ(off.radar.ParseTTD(0, 1000, cases[0].line), 0);   // not in TTD mode
}

TEST(RadarTargetSentences, TtdRecordFieldsGiveTheTargetReport) {
    World w;
    w.connector.ttd_mode = true;
    // Three records in one payload show that each is judged by itself. The first is a normal
    // report. The second has its measured fields at their largest values, 4095 for 12 bits and
    // 16383 for 14, with the lost status 2.
    const std::string payload = TtdRecord(5, 900, 100, 450, 1800, 6, 150, 9) + TtdRecord(6, 4095, 4095, 4095, 4095, 2, 16383) +
                                TtdRecord(7, 900, 0, 0, 4095, 5, 100);   // status 5 ignored
    ASSERT_EQ(w.radar.ParseTTD(0, 1000, Ttd("01", "01", "", payload)), kParseTargetsChanged);
    const int slot = w.FindId(1005);
    ASSERT_GE(slot, 0);
    const Arpa_typ& t = w.table[slot];
    EXPECT_NEAR(t.distance, 1.5, 0.01);
    EXPECT_NEAR(t.bearing, 90.0, 0.1);
    EXPECT_FLOAT_EQ(t.speed, 10.0f);
    EXPECT_EQ(t.heading10, 1800);
    EXPECT_EQ(t.channel, 9);
    EXPECT_EQ(t.state, 'T');
    // The acknowledged bit is part of the mask but not of the expected value, so status 6 must set
    // the alarm and leave it unacknowledged.
    EXPECT_EQ(t.radar_flags & (kRadarFromTtd | kRadarCpaAlarm | kRadarCpaAlarmAcknowledged),
              kRadarFromTtd | kRadarCpaAlarm);
    EXPECT_EQ(w.radars[0].ttd_age, 10);
    EXPECT_EQ(w.FindId(1006), -1);   // lost report of an unknown target
    EXPECT_EQ(w.FindId(1007), -1);
}

TEST(RadarTargetSentences, TtdGroupsAreJoinedInOrderAndNeverAcrossMessages) {
    const std::string a = TtdRecord(5, 900, 100, 450, 4095, 4, 150);
    const std::string b = TtdRecord(6, 1800, 100, 450, 4095, 4, 250);
    World w;
    w.connector.ttd_mode = true;
    // Fragment 2 before fragment 1: joined in number order.
    EXPECT_EQ(w.radar.ParseTTD(0, 1000, Ttd("02", "02", "3", b)), 0);
    // The call that completes the group is the one that reports a change. Both targets must exist
    // afterwards, although fragment 2 came first.
    EXPECT_EQ(w.radar.ParseTTD(0, 1000, Ttd("02", "01", "3", a)), kParseTargetsChanged);
    EXPECT_GE(w.FindId(1005), 0);
    EXPECT_GE(w.FindId(1006), 0);
    EXPECT_TRUE(w.radar.Collector(1000).fragments.empty());   // nothing left behind

    // A repeated fragment 1 does not complete a group of two.
    World r;
    r.connector.ttd_mode = true;
    // Counting arrivals alone would reach two with this repeat and decode a group that lacks
    // fragment 2.
    EXPECT_EQ(r.radar.ParseTTD(0, 1000, Ttd("02", "01", "4", a)), 0);
    EXPECT_EQ(r.radar.ParseTTD(0, 1000, Ttd("02", "01", "4", a)), 0);
    EXPECT_EQ(r.FindId(1005), -1);

    // A decoded group is not completed again by one later fragment with the same id and total.
    World l;
    l.connector.ttd_mode = true;
    ASSERT_EQ(l.radar.ParseTTD(0, 1000, Ttd("02", "01", "5", a)), 0);
    ASSERT_EQ(l.radar.ParseTTD(0, 1000, Ttd("02", "02", "5", b)), kParseTargetsChanged);
    // Target 1005 came from fragment 1. Releasing it makes a second decoding visible: if the old
    // fragment were still held, the repeated fragment 2 would bring 1005 back.
    l.table.Release(l.FindId(1005));
    EXPECT_EQ(l.radar.ParseTTD(0, 1000, Ttd("02", "02", "5", b)), 0);
    EXPECT_EQ(l.FindId(1005), -1);

    // Another input's fragments (other base) are collected apart.
    World p;
    p.connector.ttd_mode = true;
    // Radar index, sequential id and total are the same in both calls. Only the bases 1000 and
    // 2000 keep the halves apart.
    EXPECT_EQ(p.radar.ParseTTD(0, 1000, Ttd("02", "01", "6", a)), 0);
    EXPECT_EQ(p.radar.ParseTTD(0, 2000, Ttd("02", "02", "6", b)), 0);
    EXPECT_EQ(p.FindId(1005), -1);
    EXPECT_EQ(p.FindId(2006), -1);
}

TEST(RadarTargetSentences, TlbLabelsAMarksAndRemoves) {
    World w;
    w.connector.ttd_mode = true;
    // The target must exist first, because the MMSI and the name are checked in its table entry.
    ASSERT_EQ(w.radar.ParseTTD(0, 1000, Ttd("01", "01", "", TtdRecord(5, 900, 100, 450, 1800, 4, 150))),
              kParseTargetsChanged);
    const int slot = w.FindId(1005);
    // ParseTLB returns 0 here even though it changes the target, so the effects are checked in the
    // table and the connector and not through the return value.
    EXPECT_EQ(w.radar.ParseTLB(0, 1000, "$RATLB,5,MMSI=123456789"), 0);
    EXPECT_EQ(w.table[slot].static_data.sd_mmsi, 123456789);
    EXPECT_EQ(w.radar.ParseTLB(0, 1000, "$RATLB,5,PILOT BOAT"), 0);
    EXPECT_STREQ(w.table[slot].name, "PILOT BOAT");
    // Number and label come in pairs: 5 gets 12 and 6 gets 34. The second mapping is kept although
    // no target 1006 has been reported.
    EXPECT_EQ(w.radar.ParseTLB(0, 1000, "$RATLB,5,12,6,34"), 0);
    EXPECT_EQ(w.connector.LabelTarget(0, 12), 1005);
    EXPECT_EQ(w.connector.LabelTarget(0, 34), 1006);
    // An empty label takes back both the MMSI and the numeric label 12 given to target 5.
    EXPECT_EQ(w.radar.ParseTLB(0, 1000, "$RATLB,5,"), 0);
    EXPECT_EQ(w.table[slot].static_data.sd_mmsi, 0);
    EXPECT_EQ(w.connector.LabelTarget(0, 12), -1);
    // An odd field count or a bad number changes nothing.
    EXPECT_EQ(w.radar.ParseTLB(0, 1000, "$RATLB,5,MMSI=111111111,6"), 0);
    // The first pair was complete, yet the dangling 6 makes the whole sentence void. The MMSI was
    // cleared just before, so a partly applied sentence would show.
    EXPECT_EQ(w.table[slot].static_data.sd_mmsi, 0);
    EXPECT_EQ(w.radar.ParseTLB(0, 1000, "$RATLB,X5,MMSI=111111111"), 0);
    EXPECT_EQ(w.table[slot].static_data.sd_mmsi, 0);
}

TEST(RadarTargetSentences, OsdFillsTheRadarOwnShipDataAndExpires) {
    World w;
    EXPECT_EQ(w.radar.ParseOSD(1, "$RAOSD,35.0,A,36.0,W,,,,,N"), 1);
    // A reference into the radar data, so the checks after the countdown see the changed values.
    const RadarOwnShipData& r = w.radars[1];
    EXPECT_EQ(r.osd_heading_valid, 1);
    EXPECT_FLOAT_EQ(r.osd_heading, 35.0f);
    EXPECT_EQ(r.osd_course_ref, 'W');
    EXPECT_EQ(r.osd_speed_ref, 'N');   // no speed
    EXPECT_EQ(r.osd_set_drift_valid, 0);
    EXPECT_EQ(w.radar.ParseOSD(1, "$RAOSD,35.0,A,36.0,W,10.0,P,,,"), 0);   // speed without units
    // Index 2 is refused although the sentence is the accepted kind, so the index is checked as
    // well as the text.
    EXPECT_EQ(w.radar.ParseOSD(2, "$RAOSD,35.0,A,36.0,W,,,,,N"), 0);
    // The data has no explicit end. It ages with each call, and five calls are enough to make the
    // heading invalid and put the course reference back to N.
    for (int s = 0; s < 5; ++s) CountDownRadarOwnShipData(w.radars);
    EXPECT_EQ(r.osd_heading_valid, 0);
    EXPECT_EQ(r.osd_course_ref, 'N');
}

TEST(RadarTargetSentences, Validators) {
    EXPECT_FALSE(IsBadDecimal("12.5", false));
    EXPECT_TRUE(IsBadDecimal("-1", false));
    EXPECT_FALSE(IsBadDecimal("-1", true));
    EXPECT_TRUE(IsBadDecimal("1.2.3", false));
    EXPECT_TRUE(IsBadDecimal(".", false));
    // The upper limit of the decimal check is excluded, so 360 is bad while values just below it
    // pass. The integer check below accepts its lower limit of -5.
    EXPECT_TRUE(IsBadDecimalInRange("360", 0.0, 360.0));
    EXPECT_FALSE(IsBadIntegerInRange("-5", -5, 5));
    EXPECT_TRUE(IsBadHex("0a"));
    // A caret is allowed only as the start of an escape with two upper-case hex digits. 2C passes,
    // 2c has the wrong case and a lone 2 is cut short.
    EXPECT_FALSE(HasReservedCharacters("A^2CB"));
    EXPECT_TRUE(HasReservedCharacters("A^2cB"));
    EXPECT_TRUE(HasReservedCharacters("A^2"));
    EXPECT_TRUE(HasReservedCharacters("A~B"));
    EXPECT_TRUE(IsBadSixBitText(""));
    // The six-bit alphabet has a gap after W, so X is not a valid character although it is an
    // upper-case letter.
    EXPECT_TRUE(IsBadSixBitText("0X"));
}

}  // namespace
}  // namespace orveld
