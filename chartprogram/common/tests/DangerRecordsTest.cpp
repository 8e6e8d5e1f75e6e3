// The shared anti-grounding records: the 20-byte object reference in byte arrays, the excluded data sets, the
// special-condition classes, the value text and validity flags of an object, and the clearance test.
#include "chartprogram/common/DangerRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace orveld {
namespace {

// Attributes as the engine would answer: code -> value (nullopt: present but unreadable).
DangerAttributeLookup attributes(std::map<std::int32_t, std::optional<double>> values)
{
    return [values = std::move(values)](std::int32_t code) {
        const auto it = values.find(code);
        return it == values.end() ? DangerAttribute{} : DangerAttribute{true, it->second};
    };
}

TEST(ChartObjectRef, TwentyBytesEachInByteArraysAndBack)
{
    ChartObjectId a{}, b{};
    for (std::size_t i = 0; i < 16; ++i) {
        a[i] = static_cast<std::uint8_t>(i + 1);
        b[i] = static_cast<std::uint8_t>(0xF0 + i);
    }
    const std::vector<ChartObjectRef> refs = {{0x01020304u, a}, {0, kRouteCheckFailureId}, {7, b}};
    const com::ByteArray bytes = ChartObjectRefsToBytes(refs);
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(bytes.uint32At(0), 0x01020304u);   // the handle first, little-endian
    EXPECT_EQ(bytes.uint8At(4), 1);                // then the identifier
    EXPECT_EQ(bytes.uint8At(24), 9);
    EXPECT_EQ(ChartObjectRefsFromBytes(bytes), refs);
    // A trailing part of an element is no element.
    com::ByteArray cut = bytes;
    cut.resize(59);
    EXPECT_EQ(ChartObjectRefsFromBytes(cut).size(), 2u);
    EXPECT_TRUE(ChartObjectRefsFromBytes(com::ByteArray()).empty());
    EXPECT_TRUE(IsNullObjectId(nullptr));
    EXPECT_TRUE(IsNullObjectId(&refs[1].ObjectId) == false);
    const ChartObjectId zero{};
    EXPECT_TRUE(IsNullObjectId(&zero));
}

TEST(SpecialConditionClasses, TheRouteCheckCountsTerritorialSeasApart)
{
    EXPECT_TRUE(IsSpecialConditionClass(112));            // RESARE
    EXPECT_TRUE(IsSpecialConditionClass(135));            // TESARE in the whole set
    EXPECT_FALSE(IsSpecialConditionClass(135, false));    // not in the route check's collection
    EXPECT_FALSE(IsSpecialConditionClass(kClassFerryRoute));
    EXPECT_FALSE(IsSpecialConditionClass(153));           // UWTROC is a danger
    EXPECT_EQ(SpecialConditionClasses.size(), 31u);
}

TEST(IsExcludedDataSet, TheBaseChartLayouts)
{
    const auto block = [](std::int32_t at16, std::int32_t at44, std::int32_t at48, std::int32_t at56, std::int32_t at572) {
        com::ByteArray b(576);
        b.setInt32(16, at16);
        b.setInt32(44, at44);
        b.setInt32(48, at48);
        b.setInt32(56, at56);
        b.setInt32(572, at572);
        return b;
    };
    struct Case {
        const char* what;
        com::ByteArray b;
        bool excluded;
    };
    const Case cases[] = {
        {"kind 189", block(50000, 1, 3000, 189, 0), true},
        {"1:3 000 000, usage 8", block(3000000, 1, 3000, 0, 8), true},
        {"1:20 000 000, usage 7", block(20000000, 1, 3000, 0, 7), true},
        {"1:3 000 000, usage 7", block(3000000, 1, 3000, 0, 7), false},
        {"official (44 = 0)", block(20000000, 0, 3000, 189, 7), false},
        {"another producer", block(20000000, 1, 550, 189, 7), false},
        {"a short block", com::ByteArray(60), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsExcludedDataSet(c.b), c.excluded) << c.what;
}

TEST(DangerValueText, FirstAttributePresentDecides)
{
    struct Case {
        const char* what;
        std::map<std::int32_t, std::optional<double>> attrs;
        const char* text;
    };
    const Case cases[] = {
        {"VALSOU before DRVAL1", {{179, 3.2}, {87, 5.0}}, "3.2"},
        {"VALDCO", {{174, 10.0}}, "10"},
        {"DRVAL1 and DRVAL2", {{87, 5.0}, {88, 10.0}}, "5 to 10"},
        {"DRVAL1 alone", {{87, -1.8}}, "-1.8"},
        {"an unreadable DRVAL1 counts as 0", {{87, std::nullopt}, {88, 2.0}}, "0 to 2"},
        {"a clearance is negative", {{181, 12.5}}, "-12.5"},
        {"VERCSA first of the clearances", {{184, 30.0}, {181, 12.5}}, "-30"},
        {"an unreadable VALSOU gives no text", {{179, std::nullopt}, {87, 5.0}}, ""},
        {"three significant digits", {{179, 1234.5}}, "1.23e+03"},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DangerValueText(attributes(c.attrs)), c.text) << c.what;
    EXPECT_EQ(DangerValueText(nullptr), "");
}

// Found by users: a negative depth (a rock or an area that dries) was taken for a clearance, so with the
// ship's height left at 0 it "passed under the ship" and the danger was dropped from the lists.
TEST(DangerValueText, TellsAClearanceFromADryingDepth)
{
    struct Case {
        const char* what;
        std::map<std::int32_t, std::optional<double>> attrs;
        bool clearance;
    };
    const Case cases[] = {
        {"a drying rock", {{179, -1.8}}, false},
        {"a drying area", {{87, -2.0}, {88, 0.0}}, false},
        {"a clearance", {{181, 12.5}}, true},
        {"an unreadable clearance", {{183, std::nullopt}}, true},
        {"a depth before a clearance", {{179, 4.0}, {181, 12.5}}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        bool clearance = !c.clearance;
        (void)DangerValueText(attributes(c.attrs), &clearance);
        EXPECT_EQ(clearance, c.clearance) << c.what;
    }
    bool clearance = true;
    (void)DangerValueText(nullptr, &clearance);
    EXPECT_FALSE(clearance);
}

// A sounding's depths are the third coordinates of its points: the shallowest one is its depth.
TEST(SoundingDepthText, TheShallowestDepth)
{
    struct Case {
        const char* what;
        std::vector<float> depths;
        const char* text;
    };
    const Case cases[] = {
        {"one sounding", {7.5f}, "7.5"},
        {"the shallowest of several", {12.0f, 3.25f, 8.0f}, "3.25"},
        {"a drying sounding", {2.0f, -0.8f}, "-0.8"},
        {"a whole number", {10.0f}, "10"},
        {"a value that is no number is left out", {std::nanf(""), 6.0f}, "6"},
        {"no depth", {}, ""},
        {"no finite depth", {std::numeric_limits<float>::infinity()}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SoundingDepthText(c.depths), c.text) << c.what;
}

TEST(DangerValidity, StartAndEndDates)
{
    const double now = 46000.5;
    struct Case {
        const char* what;
        std::map<std::int32_t, std::optional<double>> attrs;
        int notYetValid;
        int excluded;
    };
    const Case cases[] = {
        {"DATEND passed", {{85, now - 1}}, 0, 1},
        {"DATSTA tomorrow", {{86, now + 1}}, 1, 0},
        {"PERSTA when DATSTA is absent", {{119, now + 1}}, 1, 0},
        {"DATSTA wins over PERSTA", {{86, now - 1}, {119, now + 1}}, 0, 0},
        {"PEREND when DATEND is absent", {{118, now - 0.5}}, 0, 1},
        {"an unreadable date", {{85, std::nullopt}, {86, std::nullopt}}, 0, 0},
        {"valid now", {{86, now - 1}, {85, now + 1}}, 0, 0},
    };
    for (const auto& c : cases) {
        std::uint8_t notYet = 9, excluded = 9;
        DangerValidity(attributes(c.attrs), now, &notYet, &excluded);
        EXPECT_EQ(notYet, c.notYetValid) << c.what;
        EXPECT_EQ(excluded, c.excluded) << c.what;
    }
}

TEST(PassesUnderShip, OnlyAClearanceAboveTheShipsHeight)
{
    struct Case {
        const char* text;
        std::int32_t height;
        bool under;
    };
    const Case cases[] = {{"-12", 10, true}, {"-12", 15, false}, {"-12", 12, false}, {"5", 0, false}, {"-", 0, false},
                          {"", -1, true},    {"", 0, false},     {"abc", -5, false}, {"-1e999", 10, false}};
    for (const auto& c : cases) EXPECT_EQ(PassesUnderShip(c.text, c.height), c.under) << c.text << " " << c.height;
}

// Only a clearance passes over the ship: a drying depth stays a danger at any height, the empty ship height of
// a fresh installation included.
TEST(PassesUnderShip, ADescribedObjectOnlyByItsClearance)
{
    struct Case {
        const char* what;
        const char* text;
        bool clearance;
        std::int32_t height;
        bool under;
    };
    const Case cases[] = {
        {"a bridge above the ship", "-12", true, 10, true},
        {"a bridge too low", "-12", true, 15, false},
        {"a drying rock, no height set", "-1.8", false, 0, false},
        {"a drying area", "-2 to 0", false, 0, false},
        {"a drying sounding", "-0.8", false, 0, false},
        {"a depth", "5", false, 0, false},
        {"no value", "", false, -1, false},
    };
    for (const auto& c : cases) {
        TDangerObject d;
        d.ValueText = c.text;
        d.ValueIsClearance = c.clearance ? 1 : 0;
        EXPECT_EQ(PassesUnderShip(d, c.height), c.under) << c.what;
    }
}

}  // namespace
}  // namespace orveld
