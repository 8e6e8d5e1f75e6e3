// S-52 symbolisation of chart objects: the look-up of the object's class in the presentation library's
// tables (S52Library.h: points paper-chart or simplified, lines, areas with plain or symbolized boundaries)
// and the conditional symbology procedures the look-ups call, one C++ function per procedure named as in
// S-52 (DEPARE, DEPCNT, SOUNDG, LIGHTS, OBSTRN, WRECKS, RESARE, RESTRN, TOPMAR, DATCVR, DQUALA, SLCONS,
// QUAPOS). The result is a list of typed drawing instructions with S-52 colour tokens and the library's
// symbol, line-style and pattern indexes, which the renderer paints.
//
// Units: depths in metres (positive down), angles in degrees true, sizes in millimetres on screen.
//
// Attribute values outside the object catalogue (TOPSHP 99, COLOUR codes without a colour, an unknown LITCHR)
// fall back to the presentation library's default symbols and magenta; nothing is used as a table index
// unchecked.
//
// Thread safety: pure functions over immutable objects and the immutable library.
//
// Example:
//   MarinerSettings m; m.safetyContourM = 10;
//   SymbolContext ctx{m, 10.0};
//   Symbolisation s = symbolise(object, ctx);
//   if (isDrawn(s, m)) paint(s.instructions);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/S52Library.h"

namespace orveld::chartengine {

// Point-symbol sets: "Fullsym" (paper-chart symbols) and "Simpsym" (simplified symbols).
enum class SymbolSet : std::int32_t { Fullsym = 0, Simpsym = 1 };
[[nodiscard]] std::string_view symbolSetName(SymbolSet set);

// S-57 object class codes the symbolisation knows by name.
namespace s57class {
inline constexpr std::int32_t ACHARE = 4, ACHBRT = 3, BCNCAR = 5, BCNISD = 6, BCNLAT = 7, BCNSAW = 8, BCNSPP = 9,
                              BOYCAR = 14, BOYINB = 15, BOYISD = 16, BOYLAT = 17, BOYSAW = 18, BOYSPP = 19,
                              BRIDGE = 11, BUAARE = 13, BUISGL = 12, CAUSWY = 26, CBLARE = 20, CBLOHD = 21,
                              CBLSUB = 22, COALNE = 30, CTNARE = 27, DAYMAR = 39, DEPARE = 42, DEPCNT = 43,
                              DRGARE = 46, DWRTCL = 40, DWRTPT = 41, DYKCON = 49, FAIRWY = 51, FOGSIG = 58,
                              HRBFAC = 64, HULKES = 65, LAKARE = 69, LIGHTS = 75, LITFLT = 76, LITVES = 77,
                              LNDARE = 71, LNDELV = 72, LNDMRK = 74, LNDRGN = 73, MAGVAR = 81, MARCUL = 82,
                              MIPARE = 83, MORFAC = 84, NAVLNE = 85, OBSTRN = 86, OFSPLF = 87, PILPNT = 90,
                              PIPARE = 92, PIPSOL = 94, PONTON = 95, PRCARE = 96, RECTRC = 109, RESARE = 112,
                              RIVERS = 114, ROADWY = 116, SBDARE = 121, SEAARE = 119, SLCONS = 122, SOUNDG = 129,
                              TOPMAR = 144, TSELNE = 145, TSSBND = 146, TSSLPT = 148, TSSRON = 149, TSEZNE = 150,
                              TWRTPT = 152, UNSARE = 154, UWTROC = 153, WRECKS = 159, M_COVR = 302, M_QUAL = 308;
}  // namespace s57class

// S-57 attribute codes read by the procedures.
namespace s57attr {
inline constexpr std::int32_t BCNSHP = 2, BOYSHP = 4, CATCAM = 13, CATCOV = 18, CATLAM = 36, CATLIT = 37, CATOBS = 42,
                              CATREA = 56, CATSLC = 61, CATWRK = 71, CATZOC = 72, COLOUR = 75, COLPAT = 76,
                              CONDTN = 81, DRVAL1 = 87, DRVAL2 = 88, EXPSOU = 93, HEIGHT = 95, LITCHR = 107,
                              NATSUR = 113, OBJNAM = 116, ORIENT = 117, QUASOU = 125, RESTRN = 131, SCAMIN = 133,
                              SECTR1 = 136, SECTR2 = 137, SIGGRP = 141, SIGPER = 142, TECSOU = 156, TOPSHP = 171,
                              VALDCO = 174, VALNMR = 178, VALSOU = 179, WATLEV = 187, QUAPOS = 402;
}  // namespace s57attr

// The mariner's settings that the look-up and the procedures read.
struct MarinerSettings {
    double shallowContourM = 5.0;
    double safetyContourM = 10.0;
    double deepContourM = 20.0;
    double safetyDepthM = 10.0;
    bool twoShades = false;             // two depth shades instead of four
    bool shallowPattern = false;        // hatch the water shallower than the safety contour
    bool showText = true;               // all chart text (soundings are no text)
    bool importantText = true;          // text groups 10..19
    bool otherText = true;              // text groups 20..99
    std::vector<std::int32_t> hiddenTextGroups;      // single S-52 text groups switched off
    std::vector<std::int32_t> hiddenViewingGroups;   // S-52 viewing groups switched off
    bool fullLengthSectors = false;     // sector legs to the light's nominal range
    bool symbolizedBoundaries = true;   // area boundaries with symbols (else plain lines)
    bool dataQuality = false;           // zones of confidence (M_QUAL CATZOC patterns)
    bool tidesAndCurrents = false;      // the tide and tidal stream stations drawn in every display category
    SymbolSet symbolSet = SymbolSet::Fullsym;
    DisplayBase category = DisplayBase::Standard;
};

// What the procedures need beyond the object: the mariner, the cell's chosen safety contour (the shallowest
// contour of the cell at or deeper than the mariner's safety contour; the mariner's value when the cell has
// none) and what the player knows of the object's surroundings.
struct SymbolContext {
    MarinerSettings mariner;
    double cellSafetyContourM = 10.0;
    // Least DRVAL1 of the depth areas under a danger; nullopt when none was found.
    std::optional<double> surroundingDepthM;
    // A topmark sits on a floating aid (a buoy, light float or light vessel at its position), else on a
    // fixed structure (beacon, landmark, pile).
    bool onFloatingStructure = false;
    // LIGHTS: the lights at the same position, this one included, in drawing order; nullptr when alone.
    const std::vector<const GeoObject*>* lightsHere = nullptr;
    // DATCVR: the cell is shown at a larger scale than compiled while better data are in the picture.
    bool overscaled = false;
    const S52Library* library = nullptr;   // nullptr: the built-in library
};

// ---- drawing instructions -----------------------------------------------------------------------------
// The object's colours (COLOUR as colour tokens, in order) and their pattern (COLPAT: 1 horizontal,
// 2 vertical bands ...), for symbols drawn in the object's colours.
struct ObjectColours {
    std::array<ColourToken, 4> tokens{ColourToken::CHMGD, ColourToken::CHMGD, ColourToken::CHMGD, ColourToken::CHMGD};
    std::uint8_t count = 0;
    std::uint8_t pattern = 0;
    friend bool operator==(const ObjectColours&, const ObjectColours&) = default;
};

struct AreaFill {        // AC
    ColourToken colour = ColourToken::NODTA;
    std::uint8_t transparency = 0;   // 0 opaque .. 3 (75 % transparent)
};
struct AreaPattern {     // AP
    std::uint16_t pattern = S52Library::kNone;
};
struct LineStyle {       // LS; width in S-52 units of 0.32 mm
    LinePattern pattern = LinePattern::Solid;
    std::uint8_t width = 1;
    ColourToken colour = ColourToken::CHBLK;
};
struct ComplexLine {     // LC
    std::uint16_t style = S52Library::kNone;
};
struct Symbol {          // SY; drawn at a point, or at the centre of an area
    std::uint16_t symbol = S52Library::kNone;
    // The direction the symbol's up points to: clockwise from the top of the screen, or a true bearing
    // (turning with the chart) when it comes from an attribute such as ORIENT.
    double rotationDeg = 0;
    ObjectColours colours;
    bool trueBearing = false;
};
struct Text {            // TX / TE
    std::string text;
    ColourToken colour = ColourToken::CHBLK;
    std::int8_t hjust = 3;     // 1 centre, 2 right (ends at the point), 3 left (begins at the point)
    std::int8_t vjust = 2;     // 1 bottom, 2 centre, 3 top
    double xOffsetMm = 0;      // y positive down
    double yOffsetMm = 0;
    std::int32_t group = 20;   // S-52 text group
    std::uint8_t font = 1;     // the presentation's fonts: 0 large, 1 medium, 2 small
};
struct Sounding {        // SOUNDG digits, one per point of a point set (or the object's point)
    double depthM = 0;
    ColourToken colour = ColourToken::SNDG2;
    std::int32_t pointIndex = -1;   // -1 = the object's own point
    bool swept = false;             // swept by wire drag (TECSOU 6)
    bool lowAccuracy = false;       // QUASOU of doubtful or unreliable depth
};
struct LightSector {     // sector of a sectored light, angles as bearings from seaward towards the light
    double sector1Deg = 0;
    double sector2Deg = 0;
    ColourToken colour = ColourToken::LITYW;
    double radiusMm = 20.0;
    double legLengthMm = 25.0;   // 0 when the legs run to the nominal range
    double legRangeNm = 0;       // nominal range for full-length legs
    bool directional = false;    // a directional light: one leg along sector1, no arc
};
using Instruction = std::variant<AreaFill, AreaPattern, LineStyle, ComplexLine, Symbol, Text, Sounding, LightSector>;

struct Symbolisation {
    std::int32_t displayPriority = 5;   // S-52 0..9
    DisplayBase category = DisplayBase::Standard;
    bool overRadar = false;
    bool isolatedDanger = false;        // an isolated danger in safe water: drawn in every category
    std::int32_t viewingGroup = 0;
    bool lookupFound = true;            // false: the class has no look-up; drawn as a question mark
    std::vector<Instruction> instructions;
};

// The look-up and the procedures for one object.
[[nodiscard]] Symbolisation symbolise(const GeoObject& object, const SymbolContext& context);
// The table an object is looked up in under the mariner's settings.
[[nodiscard]] LookupTable lookupTableFor(const GeoObject& object, const MarinerSettings& mariner);
// Whether the symbolisation belongs to the mariner's display category and viewing groups.
[[nodiscard]] bool isDrawn(const Symbolisation& s, const MarinerSettings& mariner);
// The tide and tidal stream station classes (T_HMON, T_NHMN, T_TIMS, TS_PRH, TS_PNH, TS_PAD, TS_TIS, TS_FEB),
// which S-52 puts in the Other category; MarinerSettings::tidesAndCurrents shows them in every category.
[[nodiscard]] bool isTideOrStreamClass(std::int32_t classCode);
// Whether a text group is shown under the mariner's text switches.
[[nodiscard]] bool isTextGroupShown(std::int32_t group, const MarinerSettings& mariner);
// SCAMIN: an object with SCAMIN s is hidden at display scales smaller than 1:s (denominator above s).
[[nodiscard]] bool isHiddenByScamin(const GeoObject& object, double displayScale);
// The safety contour chosen for a set of contour depths (DEPCNT VALDCO and DEPARE DRVAL1 values of a cell):
// the shallowest at or deeper than the mariner's value; nullopt when none.
[[nodiscard]] std::optional<double> chooseSafetyContour(const std::vector<double>& contourDepthsM, double marinerSafetyContourM);

// S-52 light description text, such as "Fl(2) R 10s 5M": character with its group (no "(1)"), colours,
// period, nominal range.
[[nodiscard]] std::string lightDescription(const GeoObject& light);
// The colour token of an S-57 COLOUR code on a mark (CHMGD for codes without a colour).
[[nodiscard]] ColourToken markColour(std::int32_t colourCode);
// The object's COLOUR and COLPAT as colours for symbols.
[[nodiscard]] ObjectColours objectColours(const GeoObject& object);

// The name of an instruction's symbol, line style or pattern in the library (tests and the draw list).
[[nodiscard]] std::string symbolName(const Symbol& s, const S52Library* library = nullptr);
[[nodiscard]] std::string lineStyleName(const ComplexLine& l, const S52Library* library = nullptr);
[[nodiscard]] std::string patternName(const AreaPattern& p, const S52Library* library = nullptr);

// The conditional symbology procedures.
namespace csp {
[[nodiscard]] std::vector<Instruction> SEABED(double drval1, double drval2, const MarinerSettings& m, const S52Library& lib);
[[nodiscard]] std::vector<Instruction> DEPARE(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> DEPCNT(const GeoObject& o, const SymbolContext& c, bool& isSafetyContour);
[[nodiscard]] std::vector<Instruction> SOUNDG(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> LIGHTS(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> OBSTRN(const GeoObject& o, const SymbolContext& c, bool& isolatedDanger);
[[nodiscard]] std::vector<Instruction> WRECKS(const GeoObject& o, const SymbolContext& c, bool& isolatedDanger);
[[nodiscard]] std::vector<Instruction> RESARE(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> RESTRN(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> TOPMAR(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> DATCVR(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> DQUALA(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> SLCONS(const GeoObject& o, const SymbolContext& c);
[[nodiscard]] std::vector<Instruction> QUAPOS(const GeoObject& o, const SymbolContext& c);
// UDWHAZ: whether a danger of the given depth lies as an isolated danger in safe water.
[[nodiscard]] bool UDWHAZ(std::optional<double> depthM, const GeoObject& o, const SymbolContext& c);
}  // namespace csp

}  // namespace orveld::chartengine
