#include "platform/chartengine/Symbology.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace orveld::chartengine {

namespace {

using CT = ColourToken;
namespace c = s57class;
namespace a = s57attr;

std::optional<double> number(const GeoObject& o, std::int32_t code)
{
    const auto v = o.attribute(code);
    if (!v) return std::nullopt;
    const auto d = v->toDouble();
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

std::optional<int> integer(const GeoObject& o, std::int32_t code)
{
    const auto d = number(o, code);
    if (!d || *d < -1e9 || *d > 1e9) return std::nullopt;
    return static_cast<int>(*d);
}

// An S-57 list attribute ("1,3") as numbers; items that are no number are left out.
std::vector<int> list(const GeoObject& o, std::int32_t code)
{
    std::vector<int> out;
    const std::string text = o.attributeText(code);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(',', pos);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(pos, end - pos);
        char* stop = nullptr;
        const long v = std::strtol(item.c_str(), &stop, 10);
        if (stop != item.c_str() && v > -1000000 && v < 1000000) out.push_back(static_cast<int>(v));
        pos = end + 1;
    }
    return out;
}

// S-57 COLOUR code to the chart colour token of a mark.
CT markColour(int colour)
{
    switch (colour) {
    case 1: return CT::CHWHT;
    case 2: return CT::CHBLK;
    case 3: return CT::CHRED;
    case 4: return CT::CHGRN;
    case 5: return CT::RESBL;
    case 6: return CT::CHYLW;
    case 7: return CT::CHGRD;
    case 8: return CT::CHBRN;
    case 11: return CT::CHYLW;   // orange
    case 12: return CT::CHMGD;
    default: return CT::CHMGD;
    }
}

std::pair<CT, CT> markColours(const GeoObject& o)
{
    const auto cols = list(o, a::COLOUR);
    if (cols.empty()) return {CT::CHMGD, CT::CHMGD};
    const CT first = markColour(cols[0]);
    return {first, cols.size() > 1 ? markColour(cols[1]) : first};
}

Symbolisation make(int priority, DisplayBase cat, bool overRadar, std::vector<Instruction> ins)
{
    Symbolisation s;
    s.displayPriority = priority;
    s.category = cat;
    s.overRadar = overRadar;
    s.instructions = std::move(ins);
    return s;
}

void addName(std::vector<Instruction>& ins, const GeoObject& o, const SymbolContext& ctx, TextAnchor anchor, CT colour = CT::CHBLK)
{
    if (!ctx.mariner.showText) return;
    const std::string name = o.attributeText(a::OBJNAM);
    if (!name.empty()) ins.push_back(Text{name, colour, anchor, 3, 0});
}

std::string depthText(double d)
{
    char buf[32];
    if (std::fabs(d) < 31.0 && std::fabs(d - std::trunc(d)) >= 0.1) std::snprintf(buf, sizeof buf, "%.1f", d);
    else std::snprintf(buf, sizeof buf, "%.0f", std::trunc(d));
    return buf;
}

// The point-symbol of a buoy: the paper-chart shape (BOYSHP) or the simplified mark of its kind.
Symbol buoySymbol(const GeoObject& o, SymbolSet set)
{
    const auto [c1, c2] = markColours(o);
    Symbol s{PointSymbol::BuoyGeneric, c1, c2, 0};
    if (set == SymbolSet::Simpsym) {
        switch (o.classCode) {
        case c::BOYLAT: {
            const int cat = integer(o, a::CATLAM).value_or(0);
            s.symbol = cat == 2 ? PointSymbol::BuoyStarboardSimplified : PointSymbol::BuoyPortSimplified;
            if (cat != 1 && cat != 2) s.symbol = c1 == CT::CHGRN ? PointSymbol::BuoyStarboardSimplified : PointSymbol::BuoyPortSimplified;
            break;
        }
        case c::BOYCAR:
            s.symbol = PointSymbol::BuoyCardinalSimplified;
            s.rotationDeg = (integer(o, a::CATCAM).value_or(1) - 1) * 90.0;   // N, E, S, W
            s.colour = CT::CHYLW;
            s.colour2 = CT::CHBLK;
            break;
        case c::BOYSAW: s.symbol = PointSymbol::BuoySafeWaterSimplified; break;
        case c::BOYISD: s.symbol = PointSymbol::BuoyIsolatedDangerSimplified; break;
        default: s.symbol = PointSymbol::BuoySpecialSimplified; break;
        }
        return s;
    }
    switch (integer(o, a::BOYSHP).value_or(0)) {
    case 1: s.symbol = PointSymbol::BuoyConical; break;
    case 2: s.symbol = PointSymbol::BuoyCan; break;
    case 3: s.symbol = PointSymbol::BuoySpherical; break;
    case 4: s.symbol = PointSymbol::BuoyPillar; break;
    case 5: s.symbol = PointSymbol::BuoySpar; break;
    case 6: s.symbol = PointSymbol::BuoyBarrel; break;
    case 7: s.symbol = PointSymbol::BuoySuper; break;
    default: s.symbol = PointSymbol::BuoyGeneric; break;
    }
    return s;
}

Symbol beaconSymbol(const GeoObject& o, SymbolSet set)
{
    const auto [c1, c2] = markColours(o);
    if (set == SymbolSet::Simpsym) return Symbol{PointSymbol::BeaconSimplified, c1, c2, 0};
    switch (integer(o, a::BCNSHP).value_or(0)) {
    case 1: case 2: case 5: return Symbol{PointSymbol::BeaconStake, c1, c2, 0};
    case 3: case 4: return Symbol{PointSymbol::BeaconTower, c1, c2, 0};
    default: return Symbol{PointSymbol::BeaconGeneric, c1, c2, 0};
    }
}

// Value of sounding of a danger: VALSOU, else nullopt (the S-52 default depth then applies).
std::optional<double> dangerDepth(const GeoObject& o) { return number(o, a::VALSOU); }

// UDWHAZ: an obstruction at or shallower than the safety contour becomes an isolated danger.
bool UDWHAZ(std::optional<double> depth, const SymbolContext& ctx)
{
    return depth && *depth <= ctx.mariner.safetyContourM;
}

}  // namespace

std::string_view symbolSetName(SymbolSet set) { return set == SymbolSet::Simpsym ? "Simpsym" : "Fullsym"; }

std::optional<double> chooseSafetyContour(const std::vector<double>& contourDepthsM, double marinerSafetyContourM)
{
    std::optional<double> best;
    for (double d : contourDepthsM)
        if (std::isfinite(d) && d >= marinerSafetyContourM && (!best || d < *best)) best = d;
    return best;
}

std::string lightDescription(const GeoObject& light)
{
    static const char* kChar[] = {"",    "F",  "Fl",   "LFl",  "Q",     "VQ",     "UQ",  "Iso",   "Oc",    "IQ",
                                  "IVQ", "IUQ", "Mo",  "FFl",  "Fl+LFl", "OcFl", "FLFl", "Al.Oc", "Al.LFl", "Al.Fl",
                                  "Al.Gr", "", "", "", "", "Q+LFl", "VQ+LFl", "UQ+LFl", "Al", "Al.FFl"};
    std::string out;
    const int ch = integer(light, a::LITCHR).value_or(0);
    if (ch > 0 && ch < static_cast<int>(std::size(kChar))) out = kChar[ch];
    std::string grp = light.attributeText(a::SIGGRP);
    if (grp.size() > 2 && grp != "()") out += grp.substr(0, 16);
    static const char* kCol[] = {"", "W", "", "R", "G", "Bu", "Y", "", "", "", "", "Or", "Vi"};
    for (int col : list(light, a::COLOUR))
        if (col > 0 && col < static_cast<int>(std::size(kCol))) out += kCol[col];
    if (const auto per = number(light, a::SIGPER); per && *per > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, std::fabs(*per - std::round(*per)) < 0.05 ? ".%.0fs" : ".%.1fs", *per);
        out += buf;
    }
    if (const auto r = number(light, a::VALNMR); r && *r > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0fM", *r);
        out += buf;
    }
    return out;
}

namespace csp {

std::vector<Instruction> SEABED(double drval1, double drval2, const MarinerSettings& m)
{
    CT colour = CT::DEPIT;
    bool shallow = true;
    if (drval1 >= 0 && drval2 > 0) colour = CT::DEPVS;
    if (m.twoShades) {
        if (drval1 >= m.safetyContourM && drval2 > m.safetyContourM) {
            colour = CT::DEPDW;
            shallow = false;
        }
    } else {
        if (drval1 >= m.shallowContourM && drval2 > m.shallowContourM) colour = CT::DEPMS;
        if (drval1 >= m.safetyContourM && drval2 > m.safetyContourM) {
            colour = CT::DEPMD;
            shallow = false;
        }
        if (drval1 >= m.deepContourM && drval2 > m.deepContourM) colour = CT::DEPDW;
    }
    std::vector<Instruction> out{AreaFill{colour, 0}};
    if (m.shallowPattern && shallow) out.push_back(AreaHatch{AreaPattern::Diamond, CT::DEPSC});
    return out;
}

std::vector<Instruction> DEPARE(const GeoObject& o, const SymbolContext& ctx)
{
    const double drval1 = number(o, a::DRVAL1).value_or(-1.0);
    const double drval2 = number(o, a::DRVAL2).value_or(drval1 + 0.01);
    if (o.primitive != Primitive::Area) {
        // A depth-area edge drawn as a line: the safety contour where it runs at the chosen depth.
        if (std::fabs(drval1 - ctx.cellSafetyContourM) < 1e-6) return {LineStyle{LinePattern::Solid, 2, CT::DEPSC}};
        return {};
    }
    auto out = SEABED(drval1, drval2, ctx.mariner);
    if (o.classCode == c::DRGARE) {
        out.push_back(AreaHatch{AreaPattern::Hatch, CT::CHGRF});
        out.push_back(LineStyle{LinePattern::Dashed, 1, CT::CHGRF});
    }
    return out;
}

std::vector<Instruction> DEPCNT(const GeoObject& o, const SymbolContext& ctx, bool& isSafetyContour)
{
    const auto valdco = number(o, a::VALDCO);
    isSafetyContour = valdco && std::fabs(*valdco - ctx.cellSafetyContourM) < 1e-6;
    const int quasou = integer(o, a::QUASOU).value_or(0);
    // Contours of approximate position are dashed.
    const LinePattern pattern = (quasou == 4 || quasou == 5) ? LinePattern::Dashed : LinePattern::Solid;
    std::vector<Instruction> out;
    if (isSafetyContour) out.push_back(LineStyle{pattern, 2, CT::DEPSC});
    else out.push_back(LineStyle{pattern, 1, CT::DEPCN});
    if (valdco && ctx.mariner.showText) out.push_back(Text{depthText(*valdco), CT::DEPCN, TextAnchor::Centre, 0, 0});
    return out;
}

std::vector<Instruction> SOUNDG(const GeoObject& o, const SymbolContext& ctx)
{
    std::vector<Instruction> out;
    const auto& depths = o.geometry.depths;
    const bool lowAccuracy = false;
    (void)lowAccuracy;
    for (std::size_t i = 0; i < depths.size(); ++i) {
        const double d = depths[i];
        if (!std::isfinite(d)) continue;
        // S-52: soundings at or shallower than the safety depth in SNDG2 (black by day), deeper in SNDG1 (grey).
        out.push_back(Sounding{d, d <= ctx.mariner.safetyDepthM ? CT::SNDG2 : CT::SNDG1, static_cast<std::int32_t>(i)});
    }
    if (depths.empty())
        if (const auto v = number(o, a::VALSOU))
            out.push_back(Sounding{*v, *v <= ctx.mariner.safetyDepthM ? CT::SNDG2 : CT::SNDG1, -1});
    return out;
}

std::vector<Instruction> LIGHTS(const GeoObject& o, const SymbolContext& ctx)
{
    const auto cols = list(o, a::COLOUR);
    CT colour = CT::CHMGD;
    const auto has = [&](int c) { return std::find(cols.begin(), cols.end(), c) != cols.end(); };
    if (has(3) && !has(4)) colour = CT::LITRD;
    else if (has(4) && !has(3)) colour = CT::LITGN;
    else if (has(1) || has(6) || has(11)) colour = CT::LITYW;
    std::vector<Instruction> out;
    const auto s1 = number(o, a::SECTR1);
    const auto s2 = number(o, a::SECTR2);
    if (s1 && s2) {
        LightSector sector;
        sector.sector1Deg = *s1;
        sector.sector2Deg = *s2;
        sector.colour = colour;
        const double range = number(o, a::VALNMR).value_or(9.0);
        if (ctx.mariner.fullLengthSectors) {
            sector.legLengthMm = 0;
            sector.legRangeNm = range;
        }
        // All-round lights given as a 0..360 sector draw as a plain flare.
        if (std::fabs(std::fmod(*s2 - *s1 + 720.0, 360.0)) > 0.5) {
            out.push_back(sector);
            if (ctx.mariner.showText) out.push_back(Text{lightDescription(o), CT::CHBLK, TextAnchor::Right, 4, -2});
            return out;
        }
    }
    // Flare: red to port (135 deg), green and others to starboard (45 deg) so that close lights stay apart.
    const double rotation = colour == CT::LITRD ? 135.0 : 45.0;
    out.push_back(Symbol{PointSymbol::LightFlare, colour, colour, rotation});
    if (ctx.mariner.showText) out.push_back(Text{lightDescription(o), CT::CHBLK, TextAnchor::Right, 4, -2});
    return out;
}

std::vector<Instruction> OBSTRN(const GeoObject& o, const SymbolContext& ctx, bool& isolatedDanger)
{
    const auto depth = dangerDepth(o);
    const int watlev = integer(o, a::WATLEV).value_or(0);
    isolatedDanger = UDWHAZ(depth, ctx) && o.primitive != Primitive::Area;
    std::vector<Instruction> out;
    if (o.primitive == Primitive::Area) {
        if (watlev == 1 || watlev == 2) out.push_back(AreaFill{CT::CHBRN, 0});
        else if (watlev == 4 || watlev == 5) out.push_back(AreaFill{CT::DEPIT, 0});
        else out.push_back(AreaFill{CT::DEPVS, 0});
        out.push_back(LineStyle{LinePattern::Dotted, 2, CT::CHBLK});
        if (depth) out.push_back(Sounding{*depth, *depth <= ctx.mariner.safetyDepthM ? CT::SNDG2 : CT::SNDG1, -1});
        return out;
    }
    if (o.primitive == Primitive::Line) return {LineStyle{LinePattern::Dotted, 2, CT::CHBLK}};
    if (isolatedDanger) {
        out.push_back(Symbol{PointSymbol::IsolatedDanger, CT::ISDNG, CT::ISDNG, 0});
        return out;
    }
    if (o.classCode == c::UWTROC) {
        if (watlev == 4) out.push_back(Symbol{PointSymbol::RockCoversUncovers, CT::CHBLK, CT::CHBLK, 0});
        else if (watlev == 5) out.push_back(Symbol{PointSymbol::RockAwash, CT::CHBLK, CT::CHBLK, 0});
        else out.push_back(Symbol{PointSymbol::RockUnderwater, CT::CHBLK, CT::CHBLK, 0});
    } else if (depth) {
        out.push_back(Symbol{PointSymbol::DangerDottedCircle, CT::CHBLK, CT::CHBLK, 0});
    } else {
        out.push_back(Symbol{PointSymbol::Obstruction, CT::CHBLK, CT::CHBLK, 0});
    }
    if (depth) out.push_back(Sounding{*depth, *depth <= ctx.mariner.safetyDepthM ? CT::SNDG2 : CT::SNDG1, -1});
    return out;
}

std::vector<Instruction> WRECKS(const GeoObject& o, const SymbolContext& ctx, bool& isolatedDanger)
{
    const auto depth = dangerDepth(o);
    const int catwrk = integer(o, a::CATWRK).value_or(0);
    const int watlev = integer(o, a::WATLEV).value_or(0);
    isolatedDanger = UDWHAZ(depth, ctx) && o.primitive != Primitive::Area;
    std::vector<Instruction> out;
    if (o.primitive == Primitive::Area) {
        out.push_back(AreaFill{watlev == 1 || watlev == 2 ? CT::CHBRN : CT::DEPVS, 0});
        out.push_back(LineStyle{LinePattern::Dotted, 2, CT::CSTLN});
        return out;
    }
    if (isolatedDanger) return {Symbol{PointSymbol::IsolatedDanger, CT::ISDNG, CT::ISDNG, 0}};
    if (catwrk == 4 || catwrk == 5 || watlev == 1 || watlev == 2 || watlev == 5) {
        out.push_back(Symbol{PointSymbol::WreckShowingHull, CT::CHBLK, CT::CHBLK, 0});
    } else if (depth) {
        out.push_back(Symbol{PointSymbol::DangerDottedCircle, CT::CHBLK, CT::CHBLK, 0});
        out.push_back(Sounding{*depth, *depth <= ctx.mariner.safetyDepthM ? CT::SNDG2 : CT::SNDG1, -1});
    } else if (catwrk == 1) {
        out.push_back(Symbol{PointSymbol::WreckNonDangerous, CT::CHBLK, CT::CHBLK, 0});
    } else {
        out.push_back(Symbol{PointSymbol::WreckDangerous, CT::CHBLK, CT::CHBLK, 0});
    }
    return out;
}

std::vector<Instruction> RESARE(const GeoObject& o, const SymbolContext&)
{
    const auto restrn = list(o, a::RESTRN);
    const auto has = [&](std::initializer_list<int> codes) {
        return std::any_of(restrn.begin(), restrn.end(), [&](int r) { return std::find(codes.begin(), codes.end(), r) != codes.end(); });
    };
    std::vector<Instruction> out{LineStyle{LinePattern::Dashed, 2, CT::CHMGD}};
    // Entry prohibited or restricted, anchoring or fishing prohibited: the no-entry mark; otherwise the
    // information mark.
    if (has({7, 8, 14})) out.push_back(Symbol{PointSymbol::Restricted, CT::CHMGD, CT::CHMGD, 0});
    else if (has({1, 2})) out.push_back(Symbol{PointSymbol::Anchor, CT::CHMGD, CT::CHMGD, 0});
    else out.push_back(Symbol{PointSymbol::Caution, CT::CHMGD, CT::CHMGD, 0});
    return out;
}

std::vector<Instruction> TOPMAR(const GeoObject& o, const SymbolContext&)
{
    const auto [c1, c2] = markColours(o);
    return {Symbol{PointSymbol::Topmark, c1, c2, static_cast<double>(integer(o, a::TOPSHP).value_or(0))}};
}

}  // namespace csp

Symbolisation symbolise(const GeoObject& o, const SymbolContext& ctx)
{
    const auto& m = ctx.mariner;
    const bool point = o.primitive == Primitive::Point;
    const bool line = o.primitive == Primitive::Line;
    const bool area = o.primitive == Primitive::Area;
    using B = DisplayBase;
    switch (o.classCode) {
    case c::M_COVR: case c::M_QUAL: case c::MAGVAR:
        return make(0, B::Other, false, {});
    case c::LNDARE:
        if (area) return make(1, B::Base, false, {AreaFill{CT::LANDA, 0}});
        if (line) return make(7, B::Base, false, {LineStyle{LinePattern::Solid, 1, CT::CSTLN}});
        return make(7, B::Base, false, {Symbol{PointSymbol::LandPoint, CT::LANDF, CT::LANDF, 0}});
    case c::DEPARE: case c::DRGARE:
        return make(area ? 1 : 6, B::Base, !area, csp::DEPARE(o, ctx));
    case c::UNSARE:
        return make(1, B::Base, false, {AreaFill{CT::NODTA, 0}, AreaHatch{AreaPattern::NoData, CT::CHGRD}});
    case c::DEPCNT: {
        bool safety = false;
        auto ins = csp::DEPCNT(o, ctx, safety);
        auto s = make(safety ? 6 : 3, safety ? B::Base : B::Standard, safety, std::move(ins));
        return s;
    }
    case c::COALNE: return make(7, B::Base, true, {LineStyle{LinePattern::Solid, 1, CT::CSTLN}});
    case c::SLCONS:
        if (area) return make(7, B::Base, true, {AreaFill{CT::CHGRD, 1}, LineStyle{LinePattern::Solid, 2, CT::CSTLN}});
        return make(7, B::Base, true, {LineStyle{LinePattern::Solid, 2, CT::CSTLN}});
    case c::BUAARE: {
        std::vector<Instruction> ins{AreaFill{CT::CHBRN, 0}};
        addName(ins, o, ctx, TextAnchor::Centre);
        return make(area ? 1 : 5, B::Standard, false, area ? ins : std::vector<Instruction>{Symbol{PointSymbol::BuildingSingle, CT::CHBLK, CT::CHBLK, 0}});
    }
    case c::BUISGL:
        if (area) return make(4, B::Other, false, {AreaFill{CT::CHBRN, 0}, LineStyle{LinePattern::Solid, 1, CT::LANDF}});
        return make(7, B::Other, false, {Symbol{PointSymbol::BuildingSingle, CT::LANDF, CT::LANDF, 0}});
    case c::LAKARE: case c::RIVERS:
        if (area) return make(2, B::Standard, false, {AreaFill{CT::DEPVS, 0}, LineStyle{LinePattern::Solid, 1, CT::CHBLK}});
        return make(2, B::Standard, false, {LineStyle{LinePattern::Solid, 1, CT::CHBLK}});
    case c::PONTON: case c::DYKCON: case c::CAUSWY:
        if (area) return make(4, B::Standard, false, {AreaFill{CT::CHBRN, 0}, LineStyle{LinePattern::Solid, 1, CT::CSTLN}});
        return make(4, B::Standard, false, {LineStyle{LinePattern::Solid, 2, CT::CSTLN}});
    case c::BRIDGE:
        if (area) return make(7, B::Base, false, {AreaFill{CT::CHGRD, 0}});
        return make(7, B::Base, false, {LineStyle{LinePattern::Solid, 4, CT::CHGRD}});
    case c::SEAARE: case c::LNDRGN: case c::LNDELV: {
        std::vector<Instruction> ins;
        addName(ins, o, ctx, TextAnchor::Centre, CT::CHBLK);
        return make(8, B::Other, false, std::move(ins));
    }
    case c::SBDARE: {
        static const char* kNat[] = {"", "M", "Cy", "Si", "S", "St", "G", "P", "Cb", "R", "", "Lv", "", "", "Co", "", "", "Sh", "Bo"};
        std::vector<Instruction> ins;
        const auto nat = list(o, a::NATSUR);
        if (!nat.empty() && nat[0] > 0 && nat[0] < static_cast<int>(std::size(kNat)) && m.showText)
            ins.push_back(Text{kNat[nat[0]], CT::CHGRD, TextAnchor::Centre, 0, 0});
        return make(4, B::Other, false, std::move(ins));
    }
    case c::SOUNDG: return make(6, B::Other, false, csp::SOUNDG(o, ctx));
    case c::LIGHTS: return make(8, B::Standard, true, csp::LIGHTS(o, ctx));
    case c::OBSTRN: case c::UWTROC: {
        bool isolated = false;
        auto s = make(area ? 4 : 8, isolated ? B::Base : B::Other, true, csp::OBSTRN(o, ctx, isolated));
        s.isolatedDanger = isolated;
        s.category = isolated ? B::Base : (o.classCode == c::UWTROC ? B::Standard : B::Other);
        return s;
    }
    case c::WRECKS: {
        bool isolated = false;
        auto s = make(area ? 4 : 8, B::Other, true, csp::WRECKS(o, ctx, isolated));
        s.isolatedDanger = isolated;
        s.category = isolated ? B::Base : B::Other;
        return s;
    }
    case c::BOYLAT: case c::BOYCAR: case c::BOYISD: case c::BOYSAW: case c::BOYSPP: case c::BOYINB: {
        std::vector<Instruction> ins{buoySymbol(o, m.symbolSet)};
        addName(ins, o, ctx, TextAnchor::Right);
        return make(8, B::Standard, true, std::move(ins));
    }
    case c::BCNLAT: case c::BCNCAR: case c::BCNISD: case c::BCNSAW: case c::BCNSPP: {
        std::vector<Instruction> ins{beaconSymbol(o, m.symbolSet)};
        addName(ins, o, ctx, TextAnchor::Right);
        return make(8, B::Standard, true, std::move(ins));
    }
    case c::TOPMAR: case c::DAYMAR:
        return make(8, B::Other, true, csp::TOPMAR(o, ctx));
    case c::LNDMRK: {
        std::vector<Instruction> ins{Symbol{PointSymbol::Landmark, CT::LANDF, CT::LANDF, 0}};
        addName(ins, o, ctx, TextAnchor::Right);
        return make(7, B::Standard, false, std::move(ins));
    }
    case c::FOGSIG: return make(6, B::Standard, false, {Symbol{PointSymbol::FogSignal, CT::CHMGD, CT::CHMGD, 0}});
    case c::PILPNT: return make(5, B::Standard, false, {Symbol{PointSymbol::Pile, CT::CHBLK, CT::CHBLK, 0}});
    case c::MORFAC:
        if (point) return make(5, B::Standard, false, {Symbol{PointSymbol::Mooring, CT::CHBLK, CT::CHBLK, 0}});
        return make(5, B::Standard, false, {LineStyle{LinePattern::Solid, 2, CT::CHBLK}});
    case c::OFSPLF: return make(8, B::Base, true, {Symbol{PointSymbol::Platform, CT::CHBLK, CT::CHBLK, 0}});
    case c::HULKES:
        if (area) return make(4, B::Standard, false, {AreaFill{CT::CHBRN, 0}, LineStyle{LinePattern::Solid, 2, CT::CSTLN}});
        return make(4, B::Standard, false, {Symbol{PointSymbol::WreckShowingHull, CT::CHBLK, CT::CHBLK, 0}});
    case c::RESARE: return make(6, B::Standard, false, csp::RESARE(o, ctx));
    case c::CTNARE:
        return make(6, B::Standard, false, {LineStyle{LinePattern::Dashed, 2, CT::TRFCF}, Symbol{PointSymbol::Caution, CT::CHMGD, CT::CHMGD, 0}});
    case c::MIPARE: case c::PRCARE:
        return make(6, B::Standard, false, {LineStyle{LinePattern::Dashed, 2, CT::CHMGD}, Symbol{PointSymbol::Caution, CT::CHMGD, CT::CHMGD, 0}});
    case c::ACHARE:
        if (point) return make(6, B::Standard, false, {Symbol{PointSymbol::Anchorage, CT::CHMGF, CT::CHMGF, 0}});
        return make(6, B::Standard, false, {LineStyle{LinePattern::Dashed, 2, CT::CHMGF}, Symbol{PointSymbol::Anchorage, CT::CHMGF, CT::CHMGF, 0}});
    case c::ACHBRT: return make(6, B::Standard, false, {Symbol{PointSymbol::Anchor, CT::CHMGF, CT::CHMGF, 0}});
    case c::MARCUL:
        return make(4, B::Standard, false, {LineStyle{LinePattern::Dashed, 1, CT::CHGRD}, AreaHatch{AreaPattern::Hatch, CT::CHGRD}});
    case c::TSEZNE: case c::TSSRON:
        return make(2, B::Base, false, {AreaFill{CT::TRFCF, 3}});
    case c::TSSLPT: case c::TWRTPT: case c::DWRTPT: {
        std::vector<Instruction> ins;
        if (const auto orient = number(o, a::ORIENT)) ins.push_back(Symbol{PointSymbol::TrafficDirection, CT::TRFCD, CT::TRFCD, *orient});
        return make(5, B::Base, false, std::move(ins));
    }
    case c::TSSBND: return make(5, B::Base, false, {LineStyle{LinePattern::Dashed, 4, CT::TRFCF}});
    case c::TSELNE: return make(5, B::Base, false, {LineStyle{LinePattern::Solid, 4, CT::TRFCF}});
    case c::DWRTCL: case c::RECTRC: case c::NAVLNE:
        return make(5, B::Standard, false, {LineStyle{o.classCode == c::NAVLNE ? LinePattern::Dashed : LinePattern::Solid, 1, o.classCode == c::DWRTCL ? CT::TRFCD : CT::CHBLK}});
    case c::FAIRWY: return make(3, B::Standard, false, {LineStyle{LinePattern::Dashed, 1, CT::CHGRD}});
    case c::CBLSUB: case c::CBLOHD: return make(3, B::Other, false, {LineStyle{LinePattern::Dashed, 1, CT::CHMGD}});
    case c::PIPSOL: return make(3, B::Other, false, {LineStyle{LinePattern::Dashed, 2, CT::CHGRD}});
    case c::CBLARE: case c::PIPARE: return make(3, B::Other, false, {LineStyle{LinePattern::Dashed, 1, CT::CHMGD}});
    case c::ROADWY: return make(4, B::Other, false, {LineStyle{LinePattern::Solid, 1, CT::CHGRF}});
    case c::HRBFAC: return make(4, B::Other, false, area ? std::vector<Instruction>{LineStyle{LinePattern::Solid, 1, CT::CHGRF}} : std::vector<Instruction>{});
    default: break;
    }
    // Classes without a look-up entry: a magenta question mark for points, a thin dashed line otherwise.
    if (point) return make(5, B::Other, false, {Symbol{PointSymbol::Unknown, CT::CHMGD, CT::CHMGD, 0}});
    if (line) return make(5, B::Other, false, {LineStyle{LinePattern::Dashed, 1, CT::CHMGD}});
    return make(3, B::Other, false, {});
}

bool isDrawn(const Symbolisation& s, const MarinerSettings& mariner)
{
    if (s.instructions.empty()) return false;
    if (s.isolatedDanger) return true;
    return static_cast<int>(s.category) <= static_cast<int>(mariner.category);
}

}  // namespace orveld::chartengine
