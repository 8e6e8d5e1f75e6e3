// The texts of the target window: captions, value texts and their not-available forms, type and cargo
// mapping, aid-to-navigation and radar texts.
#include "chartprogram/targets/TargetTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace orveld {
namespace {

// One byte, the degree sign in Latin-1. These functions return byte strings, so the two-byte UTF-8
// form would not compare equal.
const std::string kDeg = " \xB0";

// The default heading10 of 4095 stands for no heading, which is what separates a plain radar
// target from one that also has AIS data. Other headings are tenths of a degree.
Arpa_typ record(std::int8_t kind, std::int32_t id, std::uint16_t heading10 = 4095, std::uint8_t repeat = 0) {
    Arpa_typ r;
    r.kind = kind;
    r.id = id;
    r.heading10 = heading10;
    r.repeat = repeat;
    return r;
}

// For radar targets the id chooses the band: 1500 is X-band, 3000 and 4999 are S-band, while 999
// and 5000 lie outside both ranges. The "(AIS)" ending depends on the heading alone: 4094 still
// gets it, 4095 does not. Vessels and aids to navigation word their repeats differently from two
// upwards.
TEST(TargetTexts, CaptionsByKindRadarAndRepeat) {
    struct Case {
        std::int8_t kind;
        std::int32_t id;
        std::uint16_t heading;
        std::uint8_t repeat;
        const char* caption;
    };
    const Case cases[] = {
        {kTargetRadar, 1500, 1800, 0, "X-band target (AIS)"},
        {kTargetRadar, 1500, 4095, 0, "X-band target"},
        {kTargetRadar, 4999, 4094, 0, "S-band target (AIS)"},
        {kTargetRadar, 3000, 4095, 0, "S-band target"},
        {kTargetRadar, 999, 4095, 0, "Radar target"},
        {kTargetRadar, 999, 100, 0, "Radar target (AIS)"},
        {kTargetRadar, 5000, 4095, 0, "Radar target"},
        {kTargetSimulated, 3, 4095, 0, "Simulated target"},
        {kTargetAisVessel, 257000001, 900, 0, "AIS target"},
        {kTargetAisVessel, 257000001, 900, 1, "AIS target (Repeated)"},
        {kTargetAisVessel, 257000001, 900, 2, "AIS target (Repeated 2 times)"},
        {kTargetAisVessel, 257000001, 900, 3, "AIS target (Repeated 3 times)"},
        {kTargetMessageSource, 257000000, 900, 0, "Own ship AIS data"},
        {kTargetAisStation, 992576001, 4094, 0, "AIS Aid to Navigation"},
        {kTargetAisStation, 992576001, 4094, 1, "AIS Aid to Navigation (Repeated)"},
        {kTargetAisStation, 992576001, 4094, 3, "AIS Aid to Navigation (Repeat 3)"},
        {kTargetProprietary, 9001, 4095, 0, "Seismic streamer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(TargetCaption(record(c.kind, c.id, c.heading, c.repeat), "X-band", "S-band"), c.caption);
    }
}

TEST(TargetTexts, RateOfTurn) {
    struct Case {
        std::int8_t rot;
        const char* text;
    };
    // -128 means not available, and 127 either way means faster than the scale can tell. The rest
    // are computed: 126 / 4.7333 is 26.62, squared 708.6. A value of 1 gives 0.04 and shows as
    // 0.0, while a true zero is a bare 0.
    const Case cases[] = {{-128, "---.-"}, {0, "0"}, {127, "stbd >10"}, {-127, "port >10"}, {4, "0.7"},
                          {-4, "-0.7"},    {126, "708.6"}, {1, "0.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rot);
        EXPECT_EQ(RateOfTurnText(c.rot), c.text);
    }
    // (v / 4.7333)^2 with the sign of v, before the formatting.
    EXPECT_NEAR(RateOfTurnDegreesPerMinute(4), 0.714, 0.0005);
    // Squaring loses the sign, so it has to be put back for a turn to port.
    EXPECT_NEAR(RateOfTurnDegreesPerMinute(-4), -0.714, 0.0005);
}

TEST(TargetTexts, ValueTextsAndTheirNotAvailableForms) {
    // 45.25 is exact in binary and so a true tie at one decimal; the expected text ends in the
    // even digit, 2. The same holds for the TCPA of -3.25 below.
    EXPECT_EQ(CourseText(45.25f), "045.2" + kDeg);
    EXPECT_EQ(CourseText(1023.0f), "---.-" + kDeg);
    // Values above 1023 count as not available too, so a test for equality with 1023 would not be
    // enough.
    EXPECT_EQ(CourseText(2000.0f), "---.-" + kDeg);
    EXPECT_EQ(SpeedText(12.34f), "12.3");
    EXPECT_EQ(SpeedText(1023.0f), "-.-");
    EXPECT_EQ(CpaText(0.456f), "0.46");
    EXPECT_EQ(CpaText(1023.0f), "-.--");
    EXPECT_EQ(TcpaText(-3.25f), "-3.2");
    EXPECT_EQ(TcpaText(1023.0f), "-.-");
    // Headings are whole tenths of a degree: 3599 is the last valid one, and from 3600 the dashes
    // appear.
    EXPECT_EQ(HeadingText(3599), "359.9" + kDeg);
    EXPECT_EQ(HeadingText(3600), "---.-" + kDeg);
    EXPECT_EQ(HeadingText(4094), "---.-" + kDeg);
    EXPECT_EQ(HeadingText(5), "000.5" + kDeg);
    EXPECT_EQ(BearingText(7.0f), "007.0" + kDeg);
}

TEST(TargetTexts, ShipTypeAndCargo) {
    struct Case {
        int type;
        const char* typeText;
        const char* cargoText;
    };
    // Most types fall back to their group of ten, with the second digit choosing the cargo: 73
    // becomes type 70 with cargo entry 3, category Z. Types such as 36, 52 and 58 have a text of
    // their own and no cargo. 19, 38, 56 and 57 have no entry at all, and 255 gives the same pair
    // as 95.
    const Case cases[] = {
        {36, "36  Sailing", "---"},
        {56, "---", "---"},
        {73, "70  Cargo ship", "Hazard or pollutant cat. Z"},
        {95, "90  Other type of ship", "None"},
        {20, "20  Wing-In-Ground", "---"},
        {24, "20  Wing-In-Ground", "Hazard or pollutant cat. OS"},
        {41, "40  High speed craft", "Hazard or pollutant cat. X"},
        {52, "52  Tug", "---"},
        {58, "58  Medical transport", "---"},
        {59, "59  Resolution 18 ship", "---"},
        {62, "60  Passenger ship", "Hazard or pollutant cat. Y"},
        {80, "80  Tanker", "---"},
        {19, "---", "---"},
        {38, "---", "---"},
        {57, "---", "---"},
        // Second digits 7 to 9: no cargo entry; shown and preset as not applicable.
        {79, "70  Cargo ship", "---"},
        {255, "90  Other type of ship", "None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ShipTypeEntries e = ShipTypeEntriesOf(c.type);
        // The type index is used on the table without a check, so kTypeNone must remain a valid
        // index whose text is "---"; type 56 goes through here with it.
        EXPECT_STREQ(kShipTypeTexts[static_cast<std::size_t>(e.typeIndex)], c.typeText);
        EXPECT_EQ(CargoText(e.cargoIndex), c.cargoText);
    }
    EXPECT_EQ(ShipTypeEntriesOf(36).typeIndex, 7);
    EXPECT_EQ(ShipTypeEntriesOf(36).cargoIndex, kCargoNotApplicable);
    EXPECT_EQ(ShipTypeEntriesOf(73).cargoIndex, 3);
    EXPECT_EQ(ShipTypeEntriesOf(56).typeIndex, kTypeNone);
    EXPECT_EQ(ShipTypeEntriesOf(79).cargoIndex, kCargoNotApplicable);
}

TEST(TargetTexts, EtaAndSize) {
    // The arguments run month, day, hour, minute, but the text puts the day first. Month 0, day 0,
    // hour 24 and minute 60 each blank their own part.
    EXPECT_EQ(EtaText(0, 5, 24, 60), "05/-- --:--");
    // Hour 0 and minute 0 are valid by themselves; it is all four being zero that gives the single
    // "---".
    EXPECT_EQ(EtaText(0, 0, 0, 0), "---");
    EXPECT_EQ(EtaText(3, 21, 12, 34), "21/03 12:34");
    EXPECT_EQ(EtaText(12, 0, 23, 0), "--/12 23:00");
    EXPECT_EQ(ShipSizeText(0, 0, 0, 0, 0), "---");
    // Length and beam are sums of two distances each, 100 + 20 and 5 + 6, and the draught is in
    // tenths of a metre. A draught of 0 is left out, but a known draught alone still brings out
    // the zero length and beam.
    EXPECT_EQ(ShipSizeText(100, 20, 5, 6, 122), "L:120   B:11   D:12.2 m");
    EXPECT_EQ(ShipSizeText(100, 20, 5, 6, 0), "L:120   B:11 m");
    EXPECT_EQ(ShipSizeText(0, 0, 0, 0, 45), "L:0   B:0   D:4.5 m");
    EXPECT_EQ(AtonSizeText(0, 0, 0, 0), "---");
    EXPECT_EQ(AtonSizeText(3, 4, 1, 1), "L:7   B:2");
}

TEST(TargetTexts, AidToNavigationStatusBits) {
    EXPECT_EQ(AtonStatusText(0), "In position");
    // The two lowest bits are read together as one position state, so 3 is "Missing" and not
    // virtual plus off position. Bits 4 and 8 add their own texts: 6 is 2 + 4, and 15 is 3 + 4 +
    // 8. The trailing spaces belong to the texts.
    EXPECT_EQ(AtonStatusText(3), "Missing ");
    EXPECT_EQ(AtonStatusText(1), "Virtual ");
    EXPECT_EQ(AtonStatusText(2), "Off Posn ");
    EXPECT_EQ(AtonStatusText(6), "Off Posn Unlit ");
    EXPECT_EQ(AtonStatusText(8), "In positionRacon err");
    EXPECT_EQ(AtonStatusText(15), "Missing Unlit Racon err");
    EXPECT_STREQ(kAtonTypeTexts[0], "Not specified");
    EXPECT_STREQ(kAtonTypeTexts[31], "Light Vessel/LANBY/Rigs");
}

TEST(TargetTexts, RadarPage) {
    // One record is changed step by step through this test, so the state and heading set in one
    // block still apply in the next.
    Arpa_typ r = record(kTargetRadar, 1001);
    r.state = 'Q';
    EXPECT_EQ(RadarStatusText(r), "Acquiring target");
    r.state = 'T';
    EXPECT_EQ(RadarStatusText(r), "Established tracking");
    r.state = 'X';
    EXPECT_EQ(RadarStatusText(r), "Lost target");
    r.state = 'T';
    // Once the record has a heading, the tracking letter no longer decides the status: still 'T',
    // it now reads as activated, or as sleeping when flag 0x80 is set.
    r.heading10 = 900;
    EXPECT_EQ(RadarStatusText(r), "Activated on radar");
    r.radar_flags = 0x80;
    EXPECT_EQ(RadarStatusText(r), "Sleeping on radar");

    r.radar_flags = 0;
    EXPECT_EQ(RadarTypeText(r), "AIS");
    // 0x03 is reference (0x01) and test target (0x02) together, listed after "AIS". Without a
    // heading the "AIS" part goes, and with no part left the text falls back to "Radar tracked
    // target".
    r.radar_flags = 0x03;
    EXPECT_EQ(RadarTypeText(r), "AIS, Reference, Test target");
    r.heading10 = 4095;
    r.radar_flags = 0x01;
    EXPECT_EQ(RadarTypeText(r), "Reference");
    r.radar_flags = 0;
    EXPECT_EQ(RadarTypeText(r), "Radar tracked target");

    r.radar_flags = 0x20;
    EXPECT_EQ(RadarAlertText(r), "CPA alarm");
    // 0x60 is the alarm bit 0x20 with the acknowledged bit 0x40.
    r.radar_flags = 0x60;
    EXPECT_EQ(RadarAlertText(r), "CPA alarm (acknowledged)");
    r.radar_flags = 0x10;
    EXPECT_EQ(RadarAlertText(r), "No alert");
    r.radar_flags = 0;
    EXPECT_EQ(RadarAlertText(r), "---");

    EXPECT_EQ(AcquisitionText('A'), "Automatic");
    EXPECT_EQ(AcquisitionText('M'), "Manual");
    EXPECT_EQ(AcquisitionText('R'), "Reported");
    EXPECT_EQ(AcquisitionText('N'), "---");
    // A call sign of four characters gets two leading spaces, one of six gets none.
    EXPECT_EQ(CallSignLabel("LAXX"), "  LAXX");
    EXPECT_EQ(CallSignLabel("3FOF8A"), "3FOF8A");
}

}  // namespace
}  // namespace orveld
