// S-52 symbolisation of chart objects: the look-up of each S-57 object class (display priority, display
// category, over-radar flag, drawing instructions) and the conditional symbology procedures, one C++
// function per procedure named as in S-52 (DEPARE, DEPCNT, SOUNDG, LIGHTS, OBSTRN, WRECKS, RESARE ...).
// Instructions are typed values that the renderer paints; colours are S-52 colour tokens.
//
// Units: depths in metres (positive down), angles in degrees true, symbol sizes in millimetres on screen.
//
// Thread safety: pure functions over immutable objects.
//
// Example:
//   MarinerSettings m; m.safetyContourM = 10;
//   SymbolContext ctx{m, 10.0};
//   Symbolisation s = symbolise(object, ctx);
//   if (isDrawn(s, m)) paint(s.instructions);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/ColourTable.h"

namespace orveld::chartengine {

// Point-symbol sets: "Fullsym" (paper-chart symbols) and "Simpsym" (simplified symbols).
enum class SymbolSet : std::int32_t { Fullsym = 0, Simpsym = 1 };
[[nodiscard]] std::string_view symbolSetName(SymbolSet set);

// S-52 display categories, nested: Base < Standard < Other. Mariner objects use Base.
enum class DisplayBase : std::int32_t { Base = 0, Standard = 1, Other = 2 };

// S-57 object class codes the symbolisation knows by name.
namespace s57class {
inline constexpr std::int32_t ACHARE = 4, ACHBRT = 3, BCNCAR = 5, BCNISD = 6, BCNLAT = 7, BCNSAW = 8, BCNSPP = 9,
                              BOYCAR = 14, BOYINB = 15, BOYISD = 16, BOYLAT = 17, BOYSAW = 18, BOYSPP = 19,
                              BRIDGE = 11, BUAARE = 13, BUISGL = 12, CAUSWY = 26, CBLARE = 20, CBLOHD = 21,
                              CBLSUB = 22, COALNE = 30, CTNARE = 27, DAYMAR = 39, DEPARE = 42, DEPCNT = 43,
                              DRGARE = 46, DWRTCL = 40, DWRTPT = 41, DYKCON = 49, FAIRWY = 51, FOGSIG = 58,
                              HRBFAC = 64, HULKES = 65, LAKARE = 69, LIGHTS = 75, LNDARE = 71, LNDELV = 72,
                              LNDMRK = 74, LNDRGN = 73, MAGVAR = 81, MARCUL = 82, MIPARE = 83, MORFAC = 84,
                              NAVLNE = 85, OBSTRN = 86, OFSPLF = 87, PILPNT = 90, PIPARE = 92, PIPSOL = 94,
                              PONTON = 95, PRCARE = 96, RECTRC = 109, RESARE = 112, RIVERS = 114, ROADWY = 116,
                              SBDARE = 121, SEAARE = 119, SLCONS = 122, SOUNDG = 129, TOPMAR = 144, TSELNE = 145,
                              TSSBND = 146, TSSLPT = 148, TSSRON = 149, TSEZNE = 150, TWRTPT = 152, UNSARE = 154,
                              UWTROC = 153, WRECKS = 159, M_COVR = 302, M_QUAL = 308;
}  // namespace s57class

// S-57 attribute codes read by the procedures.
namespace s57attr {
inline constexpr std::int32_t BCNSHP = 2, BOYSHP = 4, CATCAM = 13, CATLAM = 36, CATLIT = 37, CATOBS = 42,
                              CATWRK = 71, COLOUR = 75, COLPAT = 76, DRVAL1 = 87, DRVAL2 = 88, EXPSOU = 93,
                              HEIGHT = 95, LITCHR = 107, NATSUR = 113, OBJNAM = 116, ORIENT = 117, QUASOU = 125,
                              RESTRN = 131, SECTR1 = 136, SECTR2 = 137, SIGGRP = 141, SIGPER = 142, TOPSHP = 171,
                              VALDCO = 174, VALNMR = 178, VALSOU = 179, WATLEV = 187, CATZOC = 72;
}  // namespace s57attr

// The mariner's settings that the procedures read.
struct MarinerSettings {
    double shallowContourM = 5.0;
    double safetyContourM = 10.0;
    double deepContourM = 20.0;
    double safetyDepthM = 10.0;
    bool twoShades = false;          // two depth shades instead of four
    bool shallowPattern = false;     // hatch the water shallower than the safety contour
    bool showText = true;
    bool fullLengthSectors = false;  // sector legs to the light's nominal range
    SymbolSet symbolSet = SymbolSet::Fullsym;
    DisplayBase category = DisplayBase::Standard;
};

// What the procedures need beyond the object: the mariner and the cell's chosen safety contour (the
// shallowest contour of the cell at or deeper than the mariner's safety contour; the mariner's value when
// the cell has none).
struct SymbolContext {
    MarinerSettings mariner;
    double cellSafetyContourM = 10.0;
};

enum class PointSymbol : std::uint8_t {
    BuoyConical, BuoyCan, BuoySpherical, BuoyPillar, BuoySpar, BuoyBarrel, BuoySuper, BuoyGeneric,
    BuoyPortSimplified, BuoyStarboardSimplified, BuoyCardinalSimplified, BuoySafeWaterSimplified,
    BuoySpecialSimplified, BuoyIsolatedDangerSimplified,
    BeaconStake, BeaconTower, BeaconGeneric, BeaconSimplified,
    LightFlare, IsolatedDanger, RockUnderwater, RockCoversUncovers, RockAwash, Obstruction,
    WreckDangerous, WreckNonDangerous, WreckShowingHull, DangerDottedCircle,
    Landmark, BuildingSingle, Anchorage, Anchor, Restricted, Caution, TrafficDirection, Pile, Mooring,
    Platform, Topmark, FogSignal, LandPoint, Unknown
};

enum class LinePattern : std::uint8_t { Solid, Dashed, Dotted };
enum class AreaPattern : std::uint8_t { Hatch, Diamond, NoData };
enum class TextAnchor : std::uint8_t { Centre, Right, Above, Below };

struct AreaFill {        // AC
    ColourToken colour = ColourToken::NODTA;
    std::uint8_t transparency = 0;   // 0 opaque .. 3 (75 % transparent)
};
struct AreaHatch {       // AP
    AreaPattern pattern = AreaPattern::Hatch;
    ColourToken colour = ColourToken::CHGRF;
};
struct LineStyle {       // LS; width in S-52 units of 0.32 mm
    LinePattern pattern = LinePattern::Solid;
    std::uint8_t width = 1;
    ColourToken colour = ColourToken::CHBLK;
};
struct Symbol {          // SY; drawn at a point, or at the centre of an area
    PointSymbol symbol = PointSymbol::Unknown;
    ColourToken colour = ColourToken::CHBLK;
    ColourToken colour2 = ColourToken::CHBLK;   // second colour of two-coloured marks
    double rotationDeg = 0;                     // true bearing the symbol points to
};
struct Text {            // TX / TE
    std::string text;
    ColourToken colour = ColourToken::CHBLK;
    TextAnchor anchor = TextAnchor::Right;
    std::int8_t dxMm = 0;
    std::int8_t dyMm = 0;
};
struct Sounding {        // SOUNDG digits, one per point of a point set (or the object's point)
    double depthM = 0;
    ColourToken colour = ColourToken::SNDG2;
    std::int32_t pointIndex = -1;   // -1 = the object's own point
};
struct LightSector {     // sector of a sectored light, angles as bearings from seaward towards the light
    double sector1Deg = 0;
    double sector2Deg = 0;
    ColourToken colour = ColourToken::LITYW;
    double radiusMm = 20.0;
    double legLengthMm = 25.0;   // 0 when the legs run to the nominal range
    double legRangeNm = 0;       // nominal range for full-length legs
};
using Instruction = std::variant<AreaFill, AreaHatch, LineStyle, Symbol, Text, Sounding, LightSector>;

struct Symbolisation {
    std::int32_t displayPriority = 5;   // S-52 0..9
    DisplayBase category = DisplayBase::Standard;
    bool overRadar = false;
    bool isolatedDanger = false;        // drawn in every category (S-52 isolated danger in shallow water)
    std::vector<Instruction> instructions;
};

// The look-up and the procedures for one object. Meta classes (M_COVR ...) give no instructions.
[[nodiscard]] Symbolisation symbolise(const GeoObject& object, const SymbolContext& context);
// Whether the symbolisation belongs to the mariner's display category.
[[nodiscard]] bool isDrawn(const Symbolisation& s, const MarinerSettings& mariner);
// The safety contour chosen for a set of contour depths (DEPCNT VALDCO and DEPARE DRVAL1 values of a cell):
// the shallowest at or deeper than the mariner's value; nullopt when none.
[[nodiscard]] std::optional<double> chooseSafetyContour(const std::vector<double>& contourDepthsM, double marinerSafetyContourM);

// S-52 light characteristic text, such as "Fl(2)R.10s".
[[nodiscard]] std::string lightDescription(const GeoObject& light);

// The conditional symbology procedures.
namespace csp {
[[nodiscard]] std::vector<Instruction> SEABED(double drval1, double drval2, const MarinerSettings& m);
[[nodiscard]] std::vector<Instruction> DEPARE(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> DEPCNT(const GeoObject& o, const SymbolContext& c, bool& isSafetyContour);
[[nodiscard]] std::vector<Instruction> SOUNDG(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> LIGHTS(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> OBSTRN(const GeoObject& o, const SymbolContext& c, bool& isolatedDanger);
[[nodiscard]] std::vector<Instruction> WRECKS(const GeoObject& o, const SymbolContext& c, bool& isolatedDanger);
[[nodiscard]] std::vector<Instruction> RESARE(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> TOPMAR(const GeoObject& o, const SymbolContext& c);
}  // namespace csp

}  // namespace orveld::chartengine
