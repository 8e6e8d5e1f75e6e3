#include "platform/chartengine/Symbology.h"

#include <gtest/gtest.h>

namespace orveld::chartengine {
namespace {

using CT = ColourToken;
namespace c = s57class;
namespace a = s57attr;

GeoObject object(std::int32_t classCode, Primitive primitive, std::vector<ObjectAttribute> attributes = {})
{
    GeoObject o;
    o.classCode = classCode;
    o.primitive = primitive;
    o.geometry.primitive = primitive;
    o.geometry.parts = {{GeoPoint{0, 0}}};
    o.attributes = std::move(attributes);
    return o;
}

ObjectAttribute num(std::int32_t code, double v) { return {code, com::Variant::fromDouble(v)}; }
ObjectAttribute text(std::int32_t code, const char* v) { return {code, com::Variant::fromString(v)}; }

template <class T>
std::vector<T> all(const std::vector<Instruction>& ins)
{
    std::vector<T> out;
    for (const auto& i : ins)
        if (const auto* t = std::get_if<T>(&i)) out.push_back(*t);
    return out;
}

CT fillOf(const std::vector<Instruction>& ins)
{
    const auto fills = all<AreaFill>(ins);
    return fills.empty() ? CT::NODTA : fills.front().colour;
}

TEST(Symbology, DepthAreasAreShadedAgainstTheMarinersContours)
{
    MarinerSettings four;   // shallow 5, safety 10, deep 20
    MarinerSettings two = four;
    two.twoShades = true;
    struct Case {
        double drval1, drval2;
        CT fourShades, twoShades;
    } cases[] = {
        {-2, 0, CT::DEPIT, CT::DEPIT},     // drying
        {0, 2, CT::DEPVS, CT::DEPVS},
        {5, 10, CT::DEPMS, CT::DEPVS},     // at the shallow contour
        {10, 20, CT::DEPMD, CT::DEPDW},    // at the safety contour: safe water
        {9.9, 20, CT::DEPMS, CT::DEPVS},   // just shallower than the safety contour: unsafe
        {20, 50, CT::DEPDW, CT::DEPDW},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(fillOf(csp::SEABED(k.drval1, k.drval2, four)), k.fourShades) << k.drval1;
        EXPECT_EQ(fillOf(csp::SEABED(k.drval1, k.drval2, two)), k.twoShades) << k.drval1;
    }
    // The shallow pattern hatches unsafe water only.
    MarinerSettings hatched;
    hatched.shallowPattern = true;
    EXPECT_EQ(all<AreaHatch>(csp::SEABED(0, 5, hatched)).size(), 1u);
    EXPECT_TRUE(all<AreaHatch>(csp::SEABED(10, 20, hatched)).empty());
    // A depth area without DRVAL1 counts as drying.
    EXPECT_EQ(fillOf(symbolise(object(c::DEPARE, Primitive::Area), {}).instructions), CT::DEPIT);
}

TEST(Symbology, SafetyContourIsChosenPerCellAndEmphasised)
{
    struct Case {
        std::vector<double> depths;
        double mariner;
        std::optional<double> chosen;
    } cases[] = {
        {{2, 5, 10, 20}, 10, 10},
        {{2, 5, 15, 30}, 10, 15},   // no 10 m contour: the next deeper one
        {{2, 5}, 10, std::nullopt},
        {{}, 10, std::nullopt},
    };
    for (const auto& k : cases) EXPECT_EQ(chooseSafetyContour(k.depths, k.mariner), k.chosen);

    SymbolContext ctx;
    ctx.cellSafetyContourM = 15;
    bool safety = false;
    const auto at15 = csp::DEPCNT(object(c::DEPCNT, Primitive::Line, {num(a::VALDCO, 15)}), ctx, safety);
    EXPECT_TRUE(safety);
    ASSERT_FALSE(all<LineStyle>(at15).empty());
    EXPECT_EQ(all<LineStyle>(at15).front().colour, CT::DEPSC);
    EXPECT_EQ(all<LineStyle>(at15).front().width, 2);
    const auto at10 = csp::DEPCNT(object(c::DEPCNT, Primitive::Line, {num(a::VALDCO, 10)}), ctx, safety);
    EXPECT_FALSE(safety);
    EXPECT_EQ(all<LineStyle>(at10).front().colour, CT::DEPCN);
    // The safety contour is in the base display, the other contours in the standard display.
    const auto s15 = symbolise(object(c::DEPCNT, Primitive::Line, {num(a::VALDCO, 15)}), ctx);
    const auto s10 = symbolise(object(c::DEPCNT, Primitive::Line, {num(a::VALDCO, 10)}), ctx);
    EXPECT_EQ(s15.category, DisplayBase::Base);
    EXPECT_EQ(s10.category, DisplayBase::Standard);
}

TEST(Symbology, SoundingsShallowerThanTheSafetyDepthAreDrawnInSndg2)
{
    SymbolContext ctx;
    ctx.mariner.safetyDepthM = 10;
    GeoObject soundings = object(c::SOUNDG, Primitive::PointSet);
    soundings.geometry.parts = {{GeoPoint{0, 0}, GeoPoint{1, 1}, GeoPoint{2, 2}}};
    soundings.geometry.depths = {9.9f, 10.0f, 10.5f};
    const auto s = all<Sounding>(csp::SOUNDG(soundings, ctx));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].colour, CT::SNDG2);
    EXPECT_EQ(s[1].colour, CT::SNDG2);   // at the safety depth: still unsafe
    EXPECT_EQ(s[2].colour, CT::SNDG1);
    EXPECT_EQ(s[2].pointIndex, 2);
}

TEST(Symbology, DangersShallowerThanTheSafetyContourBecomeIsolatedDangers)
{
    SymbolContext ctx;   // safety contour 10
    struct Case {
        std::int32_t classCode;
        std::vector<ObjectAttribute> attributes;
        bool isolated;
        PointSymbol symbol;
    } cases[] = {
        {c::OBSTRN, {num(a::VALSOU, 4)}, true, PointSymbol::IsolatedDanger},
        {c::WRECKS, {num(a::VALSOU, 8)}, true, PointSymbol::IsolatedDanger},
        {c::UWTROC, {num(a::VALSOU, 2), num(a::WATLEV, 3)}, true, PointSymbol::IsolatedDanger},
        {c::OBSTRN, {num(a::VALSOU, 25)}, false, PointSymbol::DangerDottedCircle},
        {c::OBSTRN, {}, false, PointSymbol::Obstruction},
        {c::UWTROC, {num(a::WATLEV, 4)}, false, PointSymbol::RockCoversUncovers},
        {c::UWTROC, {num(a::WATLEV, 5)}, false, PointSymbol::RockAwash},
        {c::WRECKS, {num(a::CATWRK, 1)}, false, PointSymbol::WreckNonDangerous},
        {c::WRECKS, {num(a::CATWRK, 2)}, false, PointSymbol::WreckDangerous},
        {c::WRECKS, {num(a::CATWRK, 5)}, false, PointSymbol::WreckShowingHull},
    };
    MarinerSettings baseOnly;
    baseOnly.category = DisplayBase::Base;
    for (const auto& k : cases) {
        const auto s = symbolise(object(k.classCode, Primitive::Point, k.attributes), ctx);
        const auto symbols = all<Symbol>(s.instructions);
        ASSERT_FALSE(symbols.empty()) << k.classCode;
        EXPECT_EQ(symbols.front().symbol, k.symbol) << k.classCode;
        EXPECT_EQ(s.isolatedDanger, k.isolated) << k.classCode;
        // Isolated dangers show even in the base display.
        EXPECT_EQ(isDrawn(s, baseOnly), k.isolated) << k.classCode;
    }
}

TEST(Symbology, LightsGetSectorsOrAFlareInTheirColour)
{
    SymbolContext ctx;
    const auto sectored = csp::LIGHTS(object(c::LIGHTS, Primitive::Point, {text(a::COLOUR, "3"), num(a::SECTR1, 90), num(a::SECTR2, 180)}), ctx);
    const auto sectors = all<LightSector>(sectored);
    ASSERT_EQ(sectors.size(), 1u);
    EXPECT_EQ(sectors[0].colour, CT::LITRD);
    EXPECT_DOUBLE_EQ(sectors[0].sector1Deg, 90);
    EXPECT_GT(sectors[0].legLengthMm, 0);
    // Full-length legs run to the nominal range.
    ctx.mariner.fullLengthSectors = true;
    const auto full = all<LightSector>(csp::LIGHTS(object(c::LIGHTS, Primitive::Point, {text(a::COLOUR, "4"), num(a::SECTR1, 0), num(a::SECTR2, 30), num(a::VALNMR, 12)}), ctx));
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].colour, CT::LITGN);
    EXPECT_DOUBLE_EQ(full[0].legRangeNm, 12);
    EXPECT_DOUBLE_EQ(full[0].legLengthMm, 0);
    // An all-round light (0..360) and a light without sectors draw a flare; white-and-red is a red light
    // (S-52 LIGHTS), an unusual colour magenta.
    struct Case {
        std::vector<ObjectAttribute> attributes;
        CT colour;
    } flares[] = {
        {{text(a::COLOUR, "1"), num(a::SECTR1, 0), num(a::SECTR2, 360)}, CT::LITYW},
        {{text(a::COLOUR, "1,3")}, CT::LITRD},
        {{text(a::COLOUR, "1,4")}, CT::LITGN},
        {{text(a::COLOUR, "5")}, CT::CHMGD},
    };
    for (const auto& k : flares) {
        const auto flare = all<Symbol>(csp::LIGHTS(object(c::LIGHTS, Primitive::Point, k.attributes), ctx));
        ASSERT_EQ(flare.size(), 1u);
        EXPECT_EQ(flare[0].symbol, PointSymbol::LightFlare);
        EXPECT_EQ(flare[0].colour, k.colour);
    }
    EXPECT_EQ(lightDescription(object(c::LIGHTS, Primitive::Point, {num(a::LITCHR, 2), text(a::SIGGRP, "(2)"), text(a::COLOUR, "3"),
                                                                      num(a::SIGPER, 10), num(a::VALNMR, 5)})),
              "Fl(2)R.10s5M");
}

TEST(Symbology, BuoysFollowTheSymbolSet)
{
    SymbolContext full;
    SymbolContext simple;
    simple.mariner.symbolSet = SymbolSet::Simpsym;
    const auto port = object(c::BOYLAT, Primitive::Point, {num(a::CATLAM, 1), num(a::BOYSHP, 2), text(a::COLOUR, "3")});
    const auto starboard = object(c::BOYLAT, Primitive::Point, {num(a::CATLAM, 2), num(a::BOYSHP, 1), text(a::COLOUR, "4")});
    EXPECT_EQ(all<Symbol>(symbolise(port, full).instructions).front().symbol, PointSymbol::BuoyCan);
    EXPECT_EQ(all<Symbol>(symbolise(starboard, full).instructions).front().symbol, PointSymbol::BuoyConical);
    EXPECT_EQ(all<Symbol>(symbolise(port, simple).instructions).front().symbol, PointSymbol::BuoyPortSimplified);
    EXPECT_EQ(all<Symbol>(symbolise(starboard, simple).instructions).front().symbol, PointSymbol::BuoyStarboardSimplified);
    EXPECT_EQ(all<Symbol>(symbolise(port, full).instructions).front().colour, CT::CHRED);
}

TEST(Symbology, DisplayCategoriesNest)
{
    SymbolContext ctx;
    const auto land = symbolise(object(c::LNDARE, Primitive::Area), ctx);            // base
    const auto buoy = symbolise(object(c::BOYSPP, Primitive::Point), ctx);           // standard
    GeoObject snd = object(c::SOUNDG, Primitive::PointSet);
    snd.geometry.depths = {3.0f};
    const auto sounding = symbolise(snd, ctx);                                       // other
    struct Case {
        DisplayBase category;
        bool land, buoy, sounding;
    } cases[] = {{DisplayBase::Base, true, false, false}, {DisplayBase::Standard, true, true, false}, {DisplayBase::Other, true, true, true}};
    for (const auto& k : cases) {
        MarinerSettings m;
        m.category = k.category;
        EXPECT_EQ(isDrawn(land, m), k.land);
        EXPECT_EQ(isDrawn(buoy, m), k.buoy);
        EXPECT_EQ(isDrawn(sounding, m), k.sounding);
    }
    // Meta objects draw nothing.
    EXPECT_FALSE(isDrawn(symbolise(object(c::M_COVR, Primitive::Area), ctx), MarinerSettings{}));
}

}  // namespace
}  // namespace orveld::chartengine
