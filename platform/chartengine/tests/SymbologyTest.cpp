#include "platform/chartengine/Symbology.h"
#include "platform/chartengine/Presentation.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>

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
ObjectAttribute integer(std::int32_t code, std::int32_t v) { return {code, com::Variant::fromInt32(v)}; }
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

std::vector<std::string> symbolNames(const std::vector<Instruction>& ins)
{
    std::vector<std::string> out;
    for (const auto& s : all<Symbol>(ins)) out.push_back(symbolName(s));
    return out;
}

std::string firstSymbol(const std::vector<Instruction>& ins)
{
    const auto names = symbolNames(ins);
    return names.empty() ? std::string() : names.front();
}

const S52Library& lib()
{
    const S52Library* l = S52Library::builtIn();
    EXPECT_NE(l, nullptr);
    return *l;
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
        EXPECT_EQ(fillOf(csp::SEABED(k.drval1, k.drval2, four, lib())), k.fourShades) << k.drval1;
        EXPECT_EQ(fillOf(csp::SEABED(k.drval1, k.drval2, two, lib())), k.twoShades) << k.drval1;
    }
    // The shallow pattern (S-52 DIAMOND1) hatches unsafe water only.
    MarinerSettings hatched;
    hatched.shallowPattern = true;
    const auto unsafe = all<AreaPattern>(csp::SEABED(0, 5, hatched, lib()));
    ASSERT_EQ(unsafe.size(), 1u);
    EXPECT_EQ(patternName(unsafe[0]), "DIAMOND1");
    EXPECT_TRUE(all<AreaPattern>(csp::SEABED(10, 20, hatched, lib())).empty());
    // A depth area without DRVAL1 counts as drying; a dredged area carries its pattern.
    EXPECT_EQ(fillOf(symbolise(object(c::DEPARE, Primitive::Area), {}).instructions), CT::DEPIT);
    // So does one whose DRVAL1 a chart database row gives as NaN: it is drawn, as drying, never left unfilled.
    EXPECT_EQ(fillOf(symbolise(object(c::DEPARE, Primitive::Area, {num(a::DRVAL1, std::nan(""))}), {}).instructions), CT::DEPIT);
    const auto dredged = symbolise(object(c::DRGARE, Primitive::Area, {num(a::DRVAL1, 12)}), {});
    ASSERT_EQ(all<AreaPattern>(dredged.instructions).size(), 1u);
    EXPECT_EQ(patternName(all<AreaPattern>(dredged.instructions)[0]), "DRGARE01");
    EXPECT_EQ(fillOf(dredged.instructions), CT::DEPMD);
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
    // The safety contour is in the display base; the other contours are "other" information (S-52).
    const auto s15 = symbolise(object(c::DEPCNT, Primitive::Line, {num(a::VALDCO, 15)}), ctx);
    const auto s10 = symbolise(object(c::DEPCNT, Primitive::Line, {num(a::VALDCO, 10)}), ctx);
    EXPECT_EQ(s15.category, DisplayBase::Base);
    EXPECT_EQ(s15.viewingGroup, 13010);
    EXPECT_EQ(s10.category, DisplayBase::Other);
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
    EXPECT_FALSE(s[0].swept);
    // Swept soundings (TECSOU 6) and doubtful ones (QUASOU 4) are marked.
    soundings.attributes = {text(a::TECSOU, "6"), text(a::QUASOU, "4")};
    const auto marked = all<Sounding>(csp::SOUNDG(soundings, ctx));
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_TRUE(marked[0].swept);
    EXPECT_TRUE(marked[0].lowAccuracy);
    // A NaN depth (from a damaged database row) is no sounding: it is not drawn, the others keep their places.
    soundings.geometry.depths = {9.9f, std::nanf(""), 10.5f};
    const auto withNaN = all<Sounding>(csp::SOUNDG(soundings, ctx));
    ASSERT_EQ(withNaN.size(), 2u);
    EXPECT_EQ(withNaN[1].pointIndex, 2);
}

TEST(Symbology, DangersInSafeWaterBecomeIsolatedDangers)
{
    struct Case {
        std::int32_t classCode;
        std::vector<ObjectAttribute> attributes;
        std::optional<double> surrounding;   // least depth of the depth areas under the danger
        bool isolated;
        const char* symbol;
    } cases[] = {
        {c::OBSTRN, {num(a::VALSOU, 4)}, 20.0, true, "ISODGR01"},
        {c::WRECKS, {num(a::VALSOU, 8)}, 12.0, true, "ISODGR01"},
        {c::UWTROC, {num(a::VALSOU, 2), integer(a::WATLEV, 3)}, 30.0, true, "ISODGR01"},
        {c::UWTROC, {integer(a::WATLEV, 3)}, 30.0, true, "ISODGR01"},   // depth unknown in deep water
        {c::OBSTRN, {num(a::VALSOU, 4)}, 5.0, false, "DANGER01"},       // shallow water all round
        {c::OBSTRN, {num(a::VALSOU, 4)}, std::nullopt, false, "DANGER01"},
        {c::OBSTRN, {num(a::VALSOU, 25)}, 30.0, false, "DANGER02"},
        {c::OBSTRN, {}, std::nullopt, false, "OBSTRN01"},
        {c::OBSTRN, {integer(a::WATLEV, 1)}, 30.0, false, "OBSTRN11"},  // above water: its own symbol
        {c::UWTROC, {integer(a::WATLEV, 4)}, std::nullopt, false, "UWTROC04"},
        {c::UWTROC, {integer(a::WATLEV, 3)}, std::nullopt, false, "UWTROC03"},
        {c::WRECKS, {integer(a::CATWRK, 1)}, std::nullopt, false, "WRECKS04"},
        {c::WRECKS, {integer(a::CATWRK, 2)}, std::nullopt, false, "WRECKS05"},
        {c::WRECKS, {integer(a::CATWRK, 5)}, std::nullopt, false, "WRECKS01"},
    };
    MarinerSettings baseOnly;
    baseOnly.category = DisplayBase::Base;
    for (const auto& k : cases) {
        SymbolContext ctx;   // safety contour 10
        ctx.surroundingDepthM = k.surrounding;
        const auto s = symbolise(object(k.classCode, Primitive::Point, k.attributes), ctx);
        EXPECT_EQ(firstSymbol(s.instructions), k.symbol) << k.classCode;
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
    // (S-52 LIGHTS), a colour without a light colour magenta; flood lights have their own symbol.
    struct Case {
        std::vector<ObjectAttribute> attributes;
        const char* flare;
    } flares[] = {
        {{text(a::COLOUR, "1"), num(a::SECTR1, 0), num(a::SECTR2, 360)}, "LIGHTS13"},
        {{text(a::COLOUR, "1,3")}, "LIGHTS11"},
        {{text(a::COLOUR, "1,4")}, "LIGHTS12"},
        {{text(a::COLOUR, "5")}, "LITDEF11"},
        {{text(a::COLOUR, "77,3")}, "LITDEF11"},   // a colour code outside the catalogue
        {{text(a::COLOUR, "1"), text(a::CATLIT, "8")}, "LIGHTS82"},
    };
    for (const auto& k : flares) EXPECT_EQ(symbolNames(csp::LIGHTS(object(c::LIGHTS, Primitive::Point, k.attributes), ctx)), std::vector<std::string>{k.flare});
    // The flare points to 135 degrees; a white light beside a red one at the same place turns to 45.
    const GeoObject white = object(c::LIGHTS, Primitive::Point, {text(a::COLOUR, "1")});
    const GeoObject red = object(c::LIGHTS, Primitive::Point, {text(a::COLOUR, "3")});
    const std::vector<const GeoObject*> here{&red, &white};
    SymbolContext together;
    together.lightsHere = &here;
    EXPECT_DOUBLE_EQ(all<Symbol>(csp::LIGHTS(red, together)).front().rotationDeg, 135);
    EXPECT_DOUBLE_EQ(all<Symbol>(csp::LIGHTS(white, together)).front().rotationDeg, 45);
}

TEST(Symbology, LightDescriptionsFollowTheChartConventions)
{
    struct Case {
        std::vector<ObjectAttribute> attributes;
        const char* text;
    } cases[] = {
        {{num(a::LITCHR, 7), text(a::SIGGRP, "(1)"), text(a::COLOUR, "1"), num(a::SIGPER, 4), num(a::VALNMR, 4)}, "Iso W 4s 4M"},
        {{num(a::LITCHR, 2), text(a::SIGGRP, "(2)"), text(a::COLOUR, "3"), num(a::SIGPER, 10), num(a::VALNMR, 5)}, "Fl(2) R 10s 5M"},
        {{num(a::LITCHR, 2), text(a::SIGGRP, "(2+1)"), text(a::COLOUR, "4"), num(a::SIGPER, 2.5)}, "Fl(2+1) G 2.5s"},
        {{num(a::LITCHR, 1), text(a::SIGGRP, "()"), text(a::COLOUR, "1,3")}, "F WR"},
        {{num(a::LITCHR, 99), text(a::COLOUR, "1"), num(a::SIGPER, 5)}, "W 5s"},   // no such character
        {{num(a::LITCHR, 4), text(a::COLOUR, "1,42")}, "Q W"},                    // no such colour
        {{}, ""},
    };
    for (const auto& k : cases) EXPECT_EQ(lightDescription(object(c::LIGHTS, Primitive::Point, k.attributes)), k.text);
}

TEST(Symbology, TheLightsOfOnePlaceShareOneDescription)
{
    // A three-sector light (white, red and green sectors of one character) and a second light of another
    // character at the same place: the first light writes two lines, the others none.
    auto sector = [](const char* colour, double s1, double s2, double range) {
        return object(c::LIGHTS, Primitive::Point, {num(a::LITCHR, 2), text(a::SIGGRP, "(3)"), text(a::COLOUR, colour),
                                                    num(a::SIGPER, 10), num(a::VALNMR, range), num(a::SECTR1, s1), num(a::SECTR2, s2)});
    };
    GeoObject w = sector("1", 100, 120, 12), r = sector("3", 120, 200, 9), g = sector("4", 60, 100, 9);
    GeoObject fixed = object(c::LIGHTS, Primitive::Point, {num(a::LITCHR, 1), text(a::COLOUR, "3"), num(a::VALNMR, 3)});
    w.id = 1;
    r.id = 2;
    g.id = 3;
    fixed.id = 4;
    const std::vector<const GeoObject*> here{&w, &r, &g, &fixed};
    SymbolContext ctx;
    ctx.lightsHere = &here;
    const auto first = all<Text>(csp::LIGHTS(w, ctx));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, "Fl(3) WRG 10s 12-9M");
    EXPECT_EQ(first[1].text, "F R 3M");
    EXPECT_GT(first[1].yOffsetMm, first[0].yOffsetMm);   // stacked, never on top of each other
    EXPECT_EQ(first[0].group, 23);
    for (const GeoObject* other : {&r, &g, &fixed}) EXPECT_TRUE(all<Text>(csp::LIGHTS(*other, ctx)).empty());
    // Overlapping sectors of different lights get different radii.
    GeoObject outer = object(c::LIGHTS, Primitive::Point, {text(a::COLOUR, "1"), num(a::SECTR1, 110), num(a::SECTR2, 150)});
    const std::vector<const GeoObject*> two{&w, &outer};
    ctx.lightsHere = &two;
    EXPECT_DOUBLE_EQ(all<LightSector>(csp::LIGHTS(w, ctx)).front().radiusMm, 20.0);
    EXPECT_DOUBLE_EQ(all<LightSector>(csp::LIGHTS(outer, ctx)).front().radiusMm, 25.0);
}

TEST(Symbology, BuoysAndBeaconsFollowTheSymbolSetAndCarryTheirColours)
{
    SymbolContext full;
    SymbolContext simple;
    simple.mariner.symbolSet = SymbolSet::Simpsym;
    struct Case {
        std::int32_t classCode;
        std::vector<ObjectAttribute> attributes;
        const char* paper;
        const char* simplified;
    } cases[] = {
        {c::BOYLAT, {integer(a::CATLAM, 1), integer(a::BOYSHP, 2), text(a::COLOUR, "3")}, "BOYCAN01", "BOYLAT23"},
        {c::BOYLAT, {integer(a::CATLAM, 2), integer(a::BOYSHP, 1), text(a::COLOUR, "4")}, "BOYCON01", "BOYLAT24"},
        {c::BOYLAT, {integer(a::CATLAM, 1), integer(a::BOYSHP, 5), text(a::COLOUR, "3")}, "BOYSPR01", "BOYLAT23"},
        {c::BOYCAR, {integer(a::CATCAM, 1), integer(a::BOYSHP, 4), text(a::COLOUR, "2,6")}, "BOYPIL01", "BOYCAR01"},
        {c::BOYCAR, {integer(a::CATCAM, 3), integer(a::BOYSHP, 5)}, "BOYSPR01", "BOYCAR03"},
        {c::BOYISD, {integer(a::BOYSHP, 4)}, "BOYPIL01", "BOYISD12"},
        {c::BOYSAW, {integer(a::BOYSHP, 3)}, "BOYSPH01", "BOYSAW12"},
        {c::BOYSPP, {integer(a::BOYSHP, 99)}, "BOYGEN03", "BOYSPP11"},   // a shape outside the catalogue
        {c::BCNLAT, {integer(a::CATLAM, 2), integer(a::BCNSHP, 1)}, "BCNSTK02", "BCNLAT22"},
        {c::BCNCAR, {integer(a::CATCAM, 4), integer(a::BCNSHP, 3)}, "BCNTOW01", "BCNCAR04"},
        {c::BCNISD, {}, "BCNDEF13", "BCNISD21"},
    };
    for (const auto& k : cases) {
        const auto o = object(k.classCode, Primitive::Point, k.attributes);
        EXPECT_EQ(firstSymbol(symbolise(o, full).instructions), k.paper) << k.classCode;
        EXPECT_EQ(firstSymbol(symbolise(o, simple).instructions), k.simplified) << k.classCode;
    }
    // The symbol carries the object's colours and their pattern.
    const auto cardinal = object(c::BOYCAR, Primitive::Point, {integer(a::BOYSHP, 4), text(a::COLOUR, "2,6,2"), integer(a::COLPAT, 1)});
    const Symbol sy = all<Symbol>(symbolise(cardinal, full).instructions).front();
    ASSERT_EQ(sy.colours.count, 3);
    EXPECT_EQ(sy.colours.tokens[0], CT::CHBLK);
    EXPECT_EQ(sy.colours.tokens[1], CT::CHYLW);
    EXPECT_EQ(sy.colours.pattern, 1);
    // Codes without a colour fall back to magenta; an unbounded list is cut to four colours.
    EXPECT_EQ(markColour(0), CT::CHMGD);
    EXPECT_EQ(markColour(42), CT::CHMGD);
    EXPECT_EQ(objectColours(object(c::BOYSPP, Primitive::Point, {text(a::COLOUR, "1,2,3,4,6,1,2")})).count, 4);
    // The buoy's name is a text of group 21, right of the symbol.
    const auto named = symbolise(object(c::BOYSAW, Primitive::Point, {text(a::OBJNAM, "Fairway")}), full);
    const auto texts = all<Text>(named.instructions);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Fairway");
    EXPECT_EQ(texts[0].group, 21);
    EXPECT_GT(texts[0].xOffsetMm, 0);
}

TEST(Symbology, TopmarksFollowTheirShapeAndWhatTheySitOn)
{
    struct Case {
        int topshp;
        const char* floating;   // on a buoy
        const char* rigid;      // on a beacon
    } cases[] = {
        {1, "TOPMAR02", "TOPMAR22"},    // cone point up: starboard lateral
        {5, "TOPMAR13", "TOPMAR33"},    // cylinder (can): port lateral
        {13, "TOPMAR05", "TOPMAR25"},   // two cones up: north cardinal
        {14, "TOPMAR06", "TOPMAR26"},   // two cones down: south cardinal
        {11, "TOPMAR07", "TOPMAR27"},   // two cones base to base: east cardinal
        {10, "TOPMAR08", "TOPMAR28"},   // two cones point to point: west cardinal
        {4, "TOPMAR12", "TOPMAR32"},    // two spheres: isolated danger
        {3, "TOPMAR10", "TOPMAR30"},    // sphere: safe water
        {7, "TOPMAR65", "TOPMAR85"},    // x-shape: special mark
        {99, "TMARDEF2", "TMARDEF1"},   // a shape outside the catalogue: the default topmark
        {0, "TMARDEF2", "TMARDEF1"},
    };
    std::vector<std::string> seen;
    for (const auto& k : cases) {
        const auto o = object(c::TOPMAR, Primitive::Point, {integer(a::TOPSHP, k.topshp), text(a::COLOUR, "2")});
        SymbolContext ctx;
        ctx.onFloatingStructure = true;
        EXPECT_EQ(firstSymbol(symbolise(o, ctx).instructions), k.floating) << k.topshp;
        ctx.onFloatingStructure = false;
        EXPECT_EQ(firstSymbol(symbolise(o, ctx).instructions), k.rigid) << k.topshp;
        seen.push_back(k.floating);
    }
    // The cardinal marks and the isolated danger are told apart.
    std::sort(seen.begin(), seen.begin() + 7);
    EXPECT_EQ(std::unique(seen.begin(), seen.begin() + 7), seen.begin() + 7);
    // In the simplified symbols the buoy's own symbol carries the mark: no separate topmark.
    SymbolContext simple;
    simple.mariner.symbolSet = SymbolSet::Simpsym;
    EXPECT_TRUE(symbolise(object(c::TOPMAR, Primitive::Point, {integer(a::TOPSHP, 1)}), simple).instructions.empty());
}

TEST(Symbology, RestrictedAreasShowTheirRestriction)
{
    struct Case {
        const char* restrn;
        const char* symbol;
        const char* line;
    } cases[] = {
        {"7", "ENTRES51", "ENTRES51"},
        {"14,1", "ENTRES61", "ENTRES51"},
        {"1", "ACHRES51", "ACHRES51"},
        {"3,4", "FSHRES51", "FSHRES51"},
        {"13", "INFARE51", "RESARE51"},
        {"", "RSRDEF51", "RESARE51"},
    };
    for (const auto& k : cases) {
        const auto o = object(c::RESARE, Primitive::Area, *k.restrn ? std::vector<ObjectAttribute>{text(a::RESTRN, k.restrn)} : std::vector<ObjectAttribute>{});
        SymbolContext ctx;
        const auto s = symbolise(o, ctx);
        EXPECT_EQ(firstSymbol(s.instructions), k.symbol) << k.restrn;
        ASSERT_EQ(all<ComplexLine>(s.instructions).size(), 1u) << k.restrn;
        EXPECT_EQ(lineStyleName(all<ComplexLine>(s.instructions)[0]), k.line);
        // With plain boundaries the line is a simple dashed magenta line.
        ctx.mariner.symbolizedBoundaries = false;
        const auto plain = symbolise(o, ctx);
        EXPECT_TRUE(all<ComplexLine>(plain.instructions).empty());
        ASSERT_EQ(all<LineStyle>(plain.instructions).size(), 1u);
        EXPECT_EQ(all<LineStyle>(plain.instructions)[0].pattern, LinePattern::Dashed);
    }
    // Anchorage areas take the restriction symbols through RESTRN as well.
    const auto anchorage = symbolise(object(c::ACHARE, Primitive::Area, {text(a::RESTRN, "7")}), {});
    EXPECT_EQ(symbolNames(anchorage.instructions), (std::vector<std::string>{"ACHARE02", "ENTRES51"}));
}

TEST(Symbology, DisplayCategoriesAndViewingGroupsNest)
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
    // A viewing group switched off hides its objects (soundings are group 33010, buoys 27010).
    MarinerSettings other;
    other.category = DisplayBase::Other;
    other.hiddenViewingGroups = {33010};
    EXPECT_FALSE(isDrawn(sounding, other));
    EXPECT_TRUE(isDrawn(buoy, other));
    // Meta objects draw nothing.
    EXPECT_FALSE(isDrawn(symbolise(object(c::M_COVR, Primitive::Area), ctx), MarinerSettings{}));
}

// The mariner's "tides and currents" brings the tide and tidal stream stations into every display category
// (S-52 puts them in Other); without it the category decides, as for any object.
TEST(Symbology, TidesAndCurrentsShowTheStationsInEveryCategory)
{
    for (const std::int32_t cls : {140, 141, 142, 136, 139, 160}) {   // T_HMON, T_NHMN, T_TIMS, TS_PRH, TS_TIS, TS_FEB
        SCOPED_TRACE(cls);
        EXPECT_TRUE(isTideOrStreamClass(cls));
        for (const DisplayBase category : {DisplayBase::Base, DisplayBase::Standard, DisplayBase::Other}) {
            SymbolContext ctx;
            ctx.mariner.category = category;
            EXPECT_EQ(isDrawn(symbolise(object(cls, Primitive::Point), ctx), ctx.mariner), category == DisplayBase::Other);
            ctx.mariner.tidesAndCurrents = true;
            EXPECT_TRUE(isDrawn(symbolise(object(cls, Primitive::Point), ctx), ctx.mariner));
        }
    }
    // Other objects keep their category.
    SymbolContext ctx;
    ctx.mariner.category = DisplayBase::Standard;
    ctx.mariner.tidesAndCurrents = true;
    GeoObject snd = object(c::SOUNDG, Primitive::PointSet);
    snd.geometry.depths = {3.0f};
    EXPECT_FALSE(isDrawn(symbolise(snd, ctx), ctx.mariner));
    EXPECT_FALSE(isTideOrStreamClass(c::SOUNDG));
    // The view's property 11 is the switch.
    EXPECT_TRUE(marinerFromProperties({{drawprop::kTidesAndCurrents, com::Variant::fromInt32(1)}}).tidesAndCurrents);
    EXPECT_FALSE(marinerFromProperties({{drawprop::kTidesAndCurrents, com::Variant::fromInt32(0)}}).tidesAndCurrents);
    EXPECT_FALSE(marinerFromProperties({}).tidesAndCurrents);
}

TEST(Symbology, ScaminHidesObjectsAtSmallerScales)
{
    const auto withScamin = object(c::BOYLAT, Primitive::Point, {integer(a::SCAMIN, 40000)});
    struct Case {
        double displayScale;
        bool hidden;
    } cases[] = {{25000, false}, {40000, false}, {40001, true}, {50000, true}};
    for (const auto& k : cases) EXPECT_EQ(isHiddenByScamin(withScamin, k.displayScale), k.hidden) << k.displayScale;
    EXPECT_FALSE(isHiddenByScamin(object(c::BOYLAT, Primitive::Point), 5e6));
    EXPECT_FALSE(isHiddenByScamin(object(c::BOYLAT, Primitive::Point, {integer(a::SCAMIN, 0)}), 5e6));
}

TEST(Symbology, TextGroupsAreSwitchedByTheMariner)
{
    MarinerSettings m;
    EXPECT_TRUE(isTextGroupShown(11, m));
    EXPECT_TRUE(isTextGroupShown(26, m));
    m.importantText = false;
    EXPECT_FALSE(isTextGroupShown(11, m));
    EXPECT_TRUE(isTextGroupShown(23, m));
    m.importantText = true;
    m.otherText = false;
    EXPECT_TRUE(isTextGroupShown(11, m));
    EXPECT_FALSE(isTextGroupShown(23, m));
    m.otherText = true;
    m.hiddenTextGroups = {26};
    EXPECT_FALSE(isTextGroupShown(26, m));
    EXPECT_TRUE(isTextGroupShown(21, m));
    m.showText = false;
    EXPECT_FALSE(isTextGroupShown(11, m));
}

TEST(Symbology, TextInstructionsFormatTheirAttributes)
{
    // TE formats: clearance of a bridge, nature of seabed as chart abbreviations, a name.
    const auto bridge = symbolise(object(c::BRIDGE, Primitive::Line, {num(95, 0), num(181, 12.5)}), {});
    const auto texts = all<Text>(bridge.instructions);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "clr 12.5");
    EXPECT_EQ(texts[0].group, 11);
    SymbolContext ctx;
    const auto seabed = symbolise(object(c::SBDARE, Primitive::Point, {text(a::NATSUR, "4,1")}), ctx);
    ASSERT_EQ(all<Text>(seabed.instructions).size(), 1u);
    EXPECT_EQ(all<Text>(seabed.instructions)[0].text, "S.M");
    // A missing attribute gives no text.
    EXPECT_TRUE(all<Text>(symbolise(object(c::SBDARE, Primitive::Point), ctx).instructions).empty());
}

TEST(Symbology, CoverageAndQualityAreDrawnOnlyWhenAsked)
{
    const auto coverage = object(c::M_COVR, Primitive::Area, {integer(a::CATCOV, 1)});
    SymbolContext ctx;
    EXPECT_TRUE(csp::DATCVR(coverage, ctx).empty());
    ctx.overscaled = true;
    const auto over = all<AreaPattern>(csp::DATCVR(coverage, ctx));
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(patternName(over[0]), "OVERSC01");
    const auto quality = object(c::M_QUAL, Primitive::Area, {integer(a::CATZOC, 4)});
    EXPECT_TRUE(csp::DQUALA(quality, {}).empty());
    SymbolContext zoc;
    zoc.mariner.dataQuality = true;
    ASSERT_EQ(all<AreaPattern>(csp::DQUALA(quality, zoc)).size(), 1u);
    EXPECT_EQ(patternName(all<AreaPattern>(csp::DQUALA(quality, zoc))[0]), "DQUALC01");
    // A zone of confidence outside the catalogue counts as unassessed.
    EXPECT_EQ(patternName(all<AreaPattern>(csp::DQUALA(object(c::M_QUAL, Primitive::Area, {integer(a::CATZOC, 42)}), zoc))[0]), "DQUALU01");
}

}  // namespace
}  // namespace orveld::chartengine
