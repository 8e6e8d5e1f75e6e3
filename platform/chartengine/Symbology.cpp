/*
 * Turns a chart object and the mariner's settings into drawing instructions: symbols, lines,
 * fills, patterns, soundings, light sectors and texts. symbolise drives it: it picks a look-up
 * table from the geometry, fetches the object's entry, expands the entry's templates and hands
 * conditional cases to the procedures in namespace csp, which read further attributes and the
 * context. Nothing is painted here; results name symbols, patterns and complex lines by index into
 * the S52Library in use, so the same library has to be used to resolve them. Afterwards isDrawn,
 * isTextGroupShown and isHiddenByScamin decide from the result, the settings and the scale what is
 * shown.
 */
#include "platform/chartengine/Symbology.h"

#include "platform/chartengine/ManualUpdateStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace orveld::chartengine {

namespace {

using CT = ColourToken;
namespace c = s57class;
namespace a = s57attr;

// Points per text body size unit of S-52 ("15110": 10 pt) and millimetres per point.
constexpr double kMmPerPoint = 0.351;

// Returns a pointer into the object's own attribute list, so it holds only while that list is
// unchanged. If a code occurs twice, the first one counts.
const ObjectAttribute* findAttribute(const GeoObject& o, std::int32_t code)
{
    for (const auto& at : o.attributes)
        if (at.code == code) return &at;
    return nullptr;
}

// Absent, non-numeric, infinite and NaN values all come back as nullopt, so callers need to treat
// just one kind of "unknown" and may compare the result freely.
std::optional<double> number(const GeoObject& o, std::int32_t code)
{
    const ObjectAttribute* at = findAttribute(o, code);
    if (!at) return std::nullopt;
    const auto d = at->value.toDouble();
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

// Fractions are cut towards zero: 2.9 becomes 2.
std::optional<int> integer(const GeoObject& o, std::int32_t code)
{
    const auto d = number(o, code);
    // The limit keeps the cast defined, since converting a double that does not fit an int is
    // undefined behaviour.
    if (!d || *d < -1e9 || *d > 1e9) return std::nullopt;
    return static_cast<int>(*d);
}

// An S-57 list attribute ("1,3", also "(1:3)") as numbers; items that are no number are left out.
std::vector<int> list(const GeoObject& o, std::int32_t code)
{
    std::vector<int> out;
    const ObjectAttribute* at = findAttribute(o, code);
    if (!at) return out;
    // A value stored as an integer is a list of one, with no text to scan.
    if (at->value.vt() == com::VT_I4) {
        if (const auto i = at->value.toInt32()) out.push_back(*i);
        return out;
    }
    const std::string* text = at->value.text();
    if (!text) {
        if (const auto i = at->value.toInt32()) out.push_back(*i);
        return out;
    }
    const char* p = text->c_str();
    const char* end = p + text->size();
    // Whatever is neither a digit nor a minus sign acts as a separator, so "(1:3)" and "1,3" both
    // give 1 and 3. At most 64 items are kept.
    while (p < end && out.size() < 64) {
        while (p < end && !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '-')) ++p;
        if (p >= end) break;
        char* stop = nullptr;
        const long v = std::strtol(p, &stop, 10);
        // A minus sign without digits after it converts nothing; stepping over it keeps the loop
        // from standing still.
        if (stop == p) {
            ++p;
            continue;
        }
        // Numbers of a million or more in size are dropped, but the scan goes on after them.
        // strtol reports overflow as the extreme long values, which fall out here too.
        if (v > -1000000 && v < 1000000) out.push_back(static_cast<int>(v));
        p = stop;
    }
    return out;
}

// True when at least one of the values is in the wanted set; an empty list, as from an absent
// attribute, gives false.
bool contains(const std::vector<int>& values, std::initializer_list<int> any)
{
    return std::any_of(values.begin(), values.end(), [&](int v) { return std::find(any.begin(), any.end(), v) != any.end(); });
}

// May give null when the context has no library and there is no built-in one. symbolise tests for
// that before it runs a procedure; the csp functions that use the library dereference the result
// directly, so they need one to exist.
const S52Library* libraryOf(const SymbolContext& ctx) { return ctx.library ? ctx.library : S52Library::builtIn(); }

// A name the library lacks gives the question mark symbol instead of kNone, so the caller gets an
// index that draws something visible. lc and ap do the same for line styles and patterns.
std::uint16_t sy(const S52Library& lib, std::string_view name)
{
    const std::uint16_t i = lib.symbolIndex(name);
    return i == S52Library::kNone ? lib.questionMarkSymbol() : i;
}
std::uint16_t lc(const S52Library& lib, std::string_view name)
{
    const std::uint16_t i = lib.lineStyleIndex(name);
    return i == S52Library::kNone ? lib.questionMarkLineStyle() : i;
}
std::uint16_t ap(const S52Library& lib, std::string_view name)
{
    const std::uint16_t i = lib.patternIndex(name);
    return i == S52Library::kNone ? lib.questionMarkPattern() : i;
}

// The name goes through sy, so an unknown one yields the question mark with the same rotation and
// colours.
Symbol symbol(const S52Library& lib, std::string_view name, double rotation = 0, ObjectColours colours = {})
{
    return Symbol{sy(lib, name), rotation, colours};
}

ColourToken soundingColour(double depth, const SymbolContext& ctx)
{
    return depth <= ctx.mariner.safetyDepthM ? CT::SNDG2 : CT::SNDG1;
}

std::string trimmedNumber(double v, int decimals)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Zeros are stripped only after a decimal point has been found; without this test "10" printed
    // with no decimals would shrink to "1".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

// Depths are cut, not rounded, so a label does not show more water than charted: 12.37 gives
// "12.3" and 31.8 gives "31". Tenths appear below 31 m only, and only if there is at least a tenth
// to show.
std::string depthText(double d)
{
    if (std::fabs(d) < 31.0 && std::fabs(d - std::trunc(d)) >= 0.1) return trimmedNumber(std::trunc(d * 10.0) / 10.0, 1);
    return trimmedNumber(std::trunc(d), 0);
}

// Nature of seabed as the chart abbreviations ("S.M").
std::string natureOfSeabed(const GeoObject& o)
{
    // Indexed by the NATSUR code; empty strings hold the place of codes without an abbreviation,
    // so an entry must not be removed or the later ones shift.
    static const char* kNat[] = {"", "M", "Cy", "Si", "S", "St", "G", "P", "Cb", "R", "", "Lv", "", "", "Co", "", "", "Sh", "Bo"};
    std::string out;
    for (int n : list(o, a::NATSUR)) {
        // Codes outside the table and those without an abbreviation are skipped, before the dot is
        // added, so no stray dots arise. The list "4,1" gives "S.M".
        if (n <= 0 || n >= static_cast<int>(std::size(kNat)) || !*kNat[n]) continue;
        if (!out.empty()) out += '.';
        out += kNat[n];
    }
    return out;
}

// The attribute as the text a chart shows; nullopt when absent.
std::optional<std::string> attributeText(const GeoObject& o, std::int32_t code)
{
    const ObjectAttribute* at = findAttribute(o, code);
    if (!at) return std::nullopt;
    // NATSUR holds code numbers, which mean nothing to a reader of the chart, so it is translated
    // instead of printed.
    if (code == a::NATSUR) {
        std::string s = natureOfSeabed(o);
        if (s.empty()) return std::nullopt;
        return s;
    }
    std::string s = at->value.toString();
    if (s.empty()) return std::nullopt;
    // Long texts are cut to 60 bytes to keep labels short.
    if (s.size() > 60) s.resize(60);
    return s;
}

// Formats a TE text: the format was checked when the library was read (only %s, %d and %f conversions, as
// many as attributes). nullopt when an attribute is missing.
std::optional<std::string> formatText(const TextTemplate& t, const GeoObject& o)
{
    std::string out;
    std::size_t arg = 0;
    const std::string& f = t.format;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        // A doubled percent sign is a literal one and uses up no attribute.
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < f.size() && f[j] != 's' && f[j] != 'd' && f[j] != 'f') ++j;
        // A conversion without its letter or without an attribute left drops the whole text, so no
        // half-filled label is returned.
        if (j >= f.size() || arg >= t.attributes.size()) return std::nullopt;
        std::string spec = f.substr(i, j - i);
        // The length letter l is taken out because the values passed below are int and double:
        // "%4.1lf" becomes "%4.1f". A leftover l before d would make snprintf read a long where an
        // int was passed.
        spec.erase(std::remove(spec.begin(), spec.end(), 'l'), spec.end());
        // Attributes are used up in the order of the conversions, one for each.
        const std::int32_t code = t.attributes[arg++];
        char buf[96];
        // For %s the text is appended as it is; width and precision in the format have no effect.
        if (f[j] == 's') {
            const auto s = attributeText(o, code);
            if (!s) return std::nullopt;
            out += *s;
        } else if (f[j] == 'd') {
            const auto v = integer(o, code);
            if (!v) return std::nullopt;
            spec += 'd';
            std::snprintf(buf, sizeof buf, spec.c_str(), *v);
            out += buf;
        } else {
            const auto v = number(o, code);
            // The bound stops absurd numbers from filling the label with digits.
            if (!v || std::fabs(*v) > 1e12) return std::nullopt;
            spec += 'f';
            std::snprintf(buf, sizeof buf, spec.c_str(), *v);
            out += buf;
        }
        // Continues behind the conversion letter, since the loop's own increment steps over it.
        i = j;
    }
    // Leading blanks of fixed-width numbers are no part of the chart text.
    const std::size_t first = out.find_first_not_of(' ');
    // Blanks at the very start go, those inside stay: "%5.1lf" with 9.5 gives "9.5", but "clr
    // %4.1lf" gives "clr  9.5" with two blanks. A text of blanks alone becomes empty, which
    // expandText then drops.
    return first == std::string::npos ? std::string() : out.substr(first);
}

// Picks the font index by text group. Contour labels do not pass through here: DEPCNT sets font 2
// itself.
std::uint8_t fontForGroup(std::int32_t group)
{
    if (group == 26) return 0;   // geographic names
    return 1;
}

// Gives nullopt for a text that would be empty or lacks an attribute, so the object is drawn
// without this label and the rest of its instructions remain.
std::optional<Text> expandText(const TextTemplate& t, const GeoObject& o)
{
    std::optional<std::string> s = t.formatted ? formatText(t, o) : attributeText(o, t.attributes.empty() ? -1 : t.attributes[0]);
    if (!s || s->empty()) return std::nullopt;
    // The body size follows the first three characters: "15110" gives 10. A string of three
    // characters or fewer leaves atoi an empty text, which reads as 0 and is raised to 6 by the
    // clamp.
    const int body = std::clamp(std::atoi(t.chars.c_str() + std::min<std::size_t>(3, t.chars.size())), 6, 20);
    // Offsets are given in units of the body size. At body 10 the unit is 3.51 mm, so an offset of
    // 2 becomes 7.02 mm.
    const double unit = body * kMmPerPoint;
    Text text;
    text.text = std::move(*s);
    text.colour = t.colour;
    text.hjust = t.hjust;
    text.vjust = t.vjust;
    text.xOffsetMm = t.xOffset * unit;
    text.yOffsetMm = t.yOffset * unit;
    text.group = t.group;
    text.font = fontForGroup(t.group);
    return text;
}

Symbolisation questionMark(const GeoObject& o, const S52Library& lib)
{
    Symbolisation s;
    s.displayPriority = 5;
    s.category = DisplayBase::Standard;
    s.viewingGroup = 21010;
    s.lookupFound = false;
    switch (o.primitive) {
    case Primitive::Line: s.instructions.push_back(ComplexLine{lib.questionMarkLineStyle()}); break;
    case Primitive::Area:
        s.instructions.push_back(AreaPattern{lib.questionMarkPattern()});
        s.instructions.push_back(LineStyle{LinePattern::Dashed, 1, CT::CHMGD});
        break;
    default: s.instructions.push_back(Symbol{lib.questionMarkSymbol(), 0, {}}); break;
    }
    return s;
}

// Words for the log messages of symbolise; they are part of the keys too, so two tables of one
// class are logged under different keys.
const char* tableName(LookupTable t)
{
    switch (t) {
    case LookupTable::PaperChartPoints: return "paper-chart points";
    case LookupTable::SimplifiedPoints: return "simplified points";
    case LookupTable::Lines: return "lines";
    case LookupTable::PlainAreas: return "plain areas";
    case LookupTable::SymbolizedAreas: return "symbolized areas";
    }
    return "";
}

// The value S-52 takes for a danger without VALSOU: drying or awash dangers count as shallow.
double defaultDangerDepth(const GeoObject& o)
{
    switch (integer(o, a::WATLEV).value_or(0)) {
    case 3: return 0.01;   // always under water, depth unknown
    case 5: return 0.0;    // awash
    default: return -15.0; // dries, covers and uncovers, or unknown
    }
}

// Without QUAPOS the value is 0, which counts as accurate, as do 1 and anything above 9.
bool lowAccuracyPosition(const GeoObject& o)
{
    const int q = integer(o, a::QUAPOS).value_or(0);
    return q >= 2 && q <= 9;
}

}  // namespace

std::string_view symbolSetName(SymbolSet set) { return set == SymbolSet::Simpsym ? "Simpsym" : "Fullsym"; }

ColourToken markColour(std::int32_t colour)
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
    case 9: return CT::CHCOR;    // amber
    case 10: return CT::CHMGD;   // violet
    case 11: return CT::CHCOR;   // orange
    case 12: return CT::CHMGF;   // magenta
    case 13: return CT::CHMGF;   // pink
    default: return CT::CHMGD;   // no colour of the catalogue
    }
}

// Colours keep the order of the COLOUR attribute and stop when the fixed array is full; further
// ones are ignored.
ObjectColours objectColours(const GeoObject& o)
{
    ObjectColours out;
    for (int code : list(o, a::COLOUR)) {
        if (out.count >= out.tokens.size()) break;
        out.tokens[out.count++] = markColour(code);
    }
    const auto pattern = list(o, a::COLPAT);
    // Only the first pattern code is used. 0 stands for none, and codes outside 0 to 6 also become
    // 0.
    out.pattern = pattern.empty() || pattern[0] < 0 || pattern[0] > 6 ? 0 : static_cast<std::uint8_t>(pattern[0]);
    return out;
}

// Finds the shallowest contour that is at least as deep as the mariner asked for: with contours 5,
// 10 and 20 a setting of 8 gives 10, and 30 gives nullopt. The input needs no order, and NaN or
// infinite depths are ignored.
std::optional<double> chooseSafetyContour(const std::vector<double>& contourDepthsM, double marinerSafetyContourM)
{
    std::optional<double> best;
    for (double d : contourDepthsM)
        if (std::isfinite(d) && d >= marinerSafetyContourM && (!best || d < *best)) best = d;
    return best;
}

namespace {

// Indexed by LITCHR, with empty strings for unused codes so the later entries keep their places.
// The result is never null, which lightText relies on when it builds a string from it.
const char* lightCharacter(int ch)
{
    static const char* kChar[] = {"",     "F",     "Fl",    "LFl",   "Q",     "VQ",     "UQ",     "Iso",    "Oc",
                                  "IQ",   "IVQ",   "IUQ",   "Mo",    "FFl",   "Fl+LFl", "OcFl",   "FLFl",   "Al.Oc",
                                  "Al.LFl", "Al.Fl", "Al.Gr", "",    "",      "",       "",       "Q+LFl",  "VQ+LFl",
                                  "UQ+LFl", "Al",   "Al.FFl"};
    return ch > 0 && ch < static_cast<int>(std::size(kChar)) ? kChar[ch] : "";
}

// An empty string means the colour is not written; lightText uses that to leave such codes out.
const char* lightColourLetters(int col)
{
    switch (col) {
    case 1: return "W";
    case 3: return "R";
    case 4: return "G";
    case 5: return "Bu";
    case 6: return "Y";
    case 9: return "Am";
    case 10: return "Vi";
    case 11: return "Or";
    default: return "";
    }
}

// The signal group as written on charts: "(2)", "(2+1)"; "(1)" and "()" are left out.
std::string signalGroup(const GeoObject& light)
{
    std::string grp = light.attributeText(s57attr::SIGGRP);
    if (grp.size() > 16) grp.resize(16);
    if (grp.empty() || grp == "()" || grp == "(1)") return {};
    return grp;
}

// The parts of one line of light description, kept apart until describe writes them so that LIGHTS
// can first join the colours and ranges of several lights. lightText fills colours without
// duplicates and takes only ranges above 0 and below 1000.
struct LightText {
    std::string character;
    std::vector<int> colours;
    std::optional<double> period;
    std::vector<double> ranges;
};

// Joins the parts that are present with single blanks. Character "Fl(2)", colours 1 and 3, period
// 10 and ranges 15 and 11 give "Fl(2) WR 10s 15-11M".
std::string describe(const LightText& t)
{
    std::string out = t.character;
    std::string cols;
    for (int col : t.colours) cols += lightColourLetters(col);
    auto add = [&](const std::string& part) {
        if (part.empty()) return;
        if (!out.empty()) out += ' ';
        out += part;
    };
    add(cols);
    if (t.period && *t.period > 0) add(trimmedNumber(*t.period, 1) + "s");
    if (!t.ranges.empty()) {
        const double hi = *std::max_element(t.ranges.begin(), t.ranges.end());
        const double lo = *std::min_element(t.ranges.begin(), t.ranges.end());
        // The greater range comes first. Ranges that differ by no more than 0.05 are written as
        // one, because they would mostly look alike at one decimal.
        add(hi - lo > 0.05 ? trimmedNumber(hi, 1) + "-" + trimmedNumber(lo, 1) + "M" : trimmedNumber(hi, 1) + "M");
    }
    return out;
}

// The signal group is part of the character, so LIGHTS will not merge "Fl(2)" with "Fl(3)" when it
// compares characters.
LightText lightText(const GeoObject& light)
{
    LightText t;
    t.character = std::string(lightCharacter(integer(light, a::LITCHR).value_or(0))) + signalGroup(light);
    for (int col : list(light, a::COLOUR))
        if (*lightColourLetters(col) && std::find(t.colours.begin(), t.colours.end(), col) == t.colours.end()) t.colours.push_back(col);
    t.period = number(light, a::SIGPER);
    if (const auto r = number(light, a::VALNMR); r && *r > 0 && *r < 1000) t.ranges.push_back(*r);
    return t;
}

// Red and green match exact lists in the order coded, which is why both orders with white are
// named. {1,3} gives LITRD, {1,6} gives LITYW, while {3,4} and an empty list fall through to
// CHMGD.
ColourToken lightColour(const std::vector<int>& cols)
{
    const auto is = [&](std::initializer_list<int> v) { return cols.size() == v.size() && std::equal(cols.begin(), cols.end(), v.begin()); };
    if (is({3}) || is({1, 3}) || is({3, 1})) return CT::LITRD;
    if (is({4}) || is({1, 4}) || is({4, 1})) return CT::LITGN;
    if (!cols.empty() && std::all_of(cols.begin(), cols.end(), [](int c) { return c == 1 || c == 6 || c == 9 || c == 11; })) return CT::LITYW;
    return CT::CHMGD;
}

const char* flareFor(ColourToken colour)
{
    switch (colour) {
    case CT::LITRD: return "LIGHTS11";
    case CT::LITGN: return "LIGHTS12";
    case CT::LITYW: return "LIGHTS13";
    default: return "LITDEF11";
    }
}

// Sectors run clockwise from the first limit to the second and may cross north. For 350 to 20 and
// 10 to 40, the start 10 lies 20 degrees into a span of 30, so they overlap. The end limit is
// outside, so 10 to 40 and 40 to 90 only touch and do not overlap.
bool sectorsOverlap(double a1, double a2, double b1, double b2)
{
    // fmod keeps the sign of its first operand; adding 720 keeps it positive for bearings between
    // 0 and 360.
    const auto span = [](double s1, double s2) { return std::fmod(s2 - s1 + 720.0, 360.0); };
    const auto inside = [&](double x, double s1, double s2) { return std::fmod(x - s1 + 720.0, 360.0) < span(s1, s2); };
    return inside(b1, a1, a2) || inside(a1, b1, b2);
}

// Limits of 0 and 360 leave a span of 0 after fmod, so a full circle counts as an all-round light.
// A true result guarantees that both limits are present; LIGHTS dereferences them on that ground.
bool isSectored(const GeoObject& l)
{
    const auto s1 = number(l, a::SECTR1);
    const auto s2 = number(l, a::SECTR2);
    return s1 && s2 && std::fabs(std::fmod(*s2 - *s1 + 720.0, 360.0)) > 0.5;
}

}  // namespace

// Describes this light alone; lights at the same position are joined only in LIGHTS.
std::string lightDescription(const GeoObject& light) { return describe(lightText(light)); }

namespace csp {

// Picks the depth shade by tests from shallow to deep in which the last match wins, so their order
// matters. With contours 5, 10 and 20, a range of 10 to 20 m passes DEPVS and DEPMS and ends at
// DEPMD; 5 to 10 m ends at DEPMS, and -2 to 0 m stays DEPIT.
std::vector<Instruction> SEABED(double drval1, double drval2, const MarinerSettings& m, const S52Library& lib)
{
    CT colour = CT::DEPIT;
    bool shallow = true;
    if (drval1 >= 0 && drval2 > 0) colour = CT::DEPVS;
    if (m.twoShades) {
        // The lower limit may equal the contour, the upper one has to exceed it. A range of zero
        // width lying exactly on the contour therefore keeps the shallower shade.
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
    // The pattern goes on top of the fill and covers just the shades short of the safety contour,
    // so shallow water can be told apart without relying on colour.
    if (m.shallowPattern && shallow) out.push_back(AreaPattern{ap(lib, "DIAMOND1")});
    return out;
}

std::vector<Instruction> DEPARE(const GeoObject& o, const SymbolContext& ctx)
{
    const S52Library& lib = *libraryOf(ctx);
    // An area without DRVAL1 is taken as drying, which gives it the shallowest shade instead of
    // passing it off as deep.
    const double drval1 = number(o, a::DRVAL1).value_or(-1.0);
    // The extra 0.01 makes the upper limit exceed the lower one, which the strict comparison in
    // SEABED needs: DRVAL1 of 10 alone becomes 10 to 10.01 and counts as deep at a contour of 10.
    const double drval2 = number(o, a::DRVAL2).value_or(drval1 + 0.01);
    if (o.primitive != Primitive::Area) {
        // A depth-area edge drawn as a line: the safety contour where it runs at the chosen depth.
        if (std::fabs(drval1 - ctx.cellSafetyContourM) < 1e-6) return {LineStyle{LinePattern::Solid, 2, CT::DEPSC}};
        return {};
    }
    // SEABED reads the safety contour from the settings, so a copy gets the contour chosen for
    // this cell. The change of shade then falls on the same depth that DEPCNT draws as the safety
    // contour.
    MarinerSettings m = ctx.mariner;
    m.safetyContourM = ctx.cellSafetyContourM;
    auto out = SEABED(drval1, drval2, m, lib);
    if (o.classCode == c::DRGARE) {
        out.push_back(AreaPattern{ap(lib, "DRGARE01")});
        out.push_back(LineStyle{LinePattern::Dashed, 1, CT::CHGRF});
    }
    return out;
}

// isSafetyContour is set on each call; symbolise uses it to raise the line to the base display.
std::vector<Instruction> DEPCNT(const GeoObject& o, const SymbolContext& ctx, bool& isSafetyContour)
{
    const auto valdco = number(o, a::VALDCO);
    // The tolerance absorbs rounding in the stored depths. A contour without VALDCO is never the
    // safety contour.
    isSafetyContour = valdco && std::fabs(*valdco - ctx.cellSafetyContourM) < 1e-6;
    const int quasou = integer(o, a::QUASOU).value_or(0);
    // Contours of approximate depth or position are dashed.
    const LinePattern pattern = (quasou == 4 || quasou == 5 || lowAccuracyPosition(o)) ? LinePattern::Dashed : LinePattern::Solid;
    std::vector<Instruction> out;
    if (isSafetyContour) out.push_back(LineStyle{pattern, 2, CT::DEPSC});
    else out.push_back(LineStyle{pattern, 1, CT::DEPCN});
    // Without a depth the line is still drawn, just unlabelled.
    if (valdco) {
        Text t;
        t.text = depthText(*valdco);
        t.colour = CT::DEPCN;
        t.hjust = 1;
        t.vjust = 2;
        t.group = 33;   // contour labels
        t.font = 2;
        out.push_back(std::move(t));
    }
    return out;
}

// Writes one sounding for each finite depth of the geometry; the swept and low-accuracy marks hold
// for the whole object.
std::vector<Instruction> SOUNDG(const GeoObject& o, const SymbolContext& ctx)
{
    std::vector<Instruction> out;
    const auto tecsou = list(o, a::TECSOU);
    const auto quasou = list(o, a::QUASOU);
    const bool swept = contains(tecsou, {6});
    const bool lowAccuracy = contains(quasou, {3, 4, 5, 8, 9}) || lowAccuracyPosition(o);
    const auto& depths = o.geometry.depths;
    out.reserve(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) {
        const double d = depths[i];
        if (!std::isfinite(d)) continue;
        // The index is the place in the depth list, not in the output, so it still points to the
        // right depth after non-finite ones have been skipped.
        out.push_back(Sounding{d, soundingColour(d, ctx), static_cast<std::int32_t>(i), swept, lowAccuracy});
    }
    if (depths.empty())
        if (const auto v = number(o, a::VALSOU)) out.push_back(Sounding{*v, soundingColour(*v, ctx), -1, swept, lowAccuracy});
    return out;
}

// Draws the light itself as a sector, a directional leg with flare, or a plain flare. The light
// that comes first at its position also writes the descriptions for its neighbours, so the order
// of lightsHere has to be the same for all lights at one place.
std::vector<Instruction> LIGHTS(const GeoObject& o, const SymbolContext& ctx)
{
    const S52Library& lib = *libraryOf(ctx);
    const auto cols = list(o, a::COLOUR);
    const auto catlit = list(o, a::CATLIT);
    std::vector<Instruction> out;
    if (contains(catlit, {8, 11})) return {symbol(lib, "LIGHTS82")};   // flood and spot lights
    if (contains(catlit, {9})) return {symbol(lib, "LIGHTS81")};       // strip lights
    const ColourToken colour = lightColour(cols);
    const std::vector<const GeoObject*> alone{&o};
    const auto& here = ctx.lightsHere ? *ctx.lightsHere : alone;
    const auto self = std::find(here.begin(), here.end(), &o);
    // The light is found by address, so lightsHere must point to the very object passed in. One
    // that is not in the list gets index 0, as a first light would.
    const std::size_t index = self == here.end() ? 0 : static_cast<std::size_t>(self - here.begin());

    const auto s1 = number(o, a::SECTR1);
    const auto s2 = number(o, a::SECTR2);
    // A light without a range is given 9 miles. The value matters only for full-length sector
    // legs.
    const double range = std::clamp(number(o, a::VALNMR).value_or(9.0), 0.0, 100.0);
    // Sector limits take precedence over the directional category, so a sectored light with ORIENT
    // is still drawn as a sector.
    if (isSectored(o)) {
        LightSector sector;
        sector.sector1Deg = *s1;
        sector.sector2Deg = *s2;
        sector.colour = colour;
        // Sectors overlapping a sector drawn before at the same light get the outer radius.
        for (std::size_t k = 0; k < index && k < here.size(); ++k) {
            const GeoObject* other = here[k];
            if (!isSectored(*other)) continue;
            // Only earlier lights are compared, so the first of two overlapping sectors keeps its
            // radius and the later one moves out: 10 to 40 stays, a following 350 to 20 gets 25
            // mm.
            if (sectorsOverlap(*s1, *s2, *number(*other, a::SECTR1), *number(*other, a::SECTR2))) sector.radiusMm = 25.0;
        }
        // With full-length sectors the leg is given by the light's range in nautical miles; the
        // paper length is set to 0 so that the two do not compete.
        if (ctx.mariner.fullLengthSectors) {
            sector.legLengthMm = 0;
            sector.legRangeNm = range;
        }
        out.push_back(sector);
    } else if (contains(catlit, {1}) && number(o, a::ORIENT)) {
        // Directional light: its leg along the orientation, the flare pointing seaward along it.
        const double orient = *number(o, a::ORIENT);
        // Equal limits with the directional flag stand for a single leg instead of an arc.
        LightSector leg;
        leg.directional = true;
        leg.sector1Deg = orient;
        leg.sector2Deg = orient;
        leg.colour = colour;
        if (ctx.mariner.fullLengthSectors) {
            leg.legLengthMm = 0;
            leg.legRangeNm = range;
        }
        out.push_back(leg);
        // The flare is turned by half a circle from the leg: an orientation of 30 gives 210, and
        // 270 gives 90.
        Symbol flare = symbol(lib, flareFor(colour), std::fmod(orient + 180.0, 360.0));
        flare.trueBearing = true;
        out.push_back(flare);
    } else {
        // The flare points to 135 degrees; a white light beside coloured lights at the same place turns to
        // 45 degrees so that both show.
        double rotation = 135.0;
        if (colour == CT::LITYW)
            for (const GeoObject* other : here)
                if (other != &o && !isSectored(*other)) {
                    const ColourToken oc = lightColour(list(*other, a::COLOUR));
                    if (oc == CT::LITRD || oc == CT::LITGN) rotation = 45.0;
                }
        out.push_back(symbol(lib, flareFor(colour), rotation));
    }

    // One light description per position: the first light writes the lines of all lights there, lights of
    // one character (as the sectors of a sector light) on one line with their colours and ranges joined.
    if (index == 0) {
        std::vector<LightText> lines;
        for (const GeoObject* l : here) {
            if (contains(list(*l, a::CATLIT), {8, 9, 11})) continue;
            LightText t = lightText(*l);
            // Lights share a line when character and period agree. Checking first that both or
            // neither have a period guards the dereferences after it.
            const auto same = std::find_if(lines.begin(), lines.end(), [&](const LightText& x) {
                return x.character == t.character && x.period.has_value() == t.period.has_value() &&
                       (!x.period || std::fabs(*x.period - *t.period) < 1e-6);
            });
            if (same == lines.end()) {
                lines.push_back(std::move(t));
                continue;
            }
            for (int col : t.colours)
                if (std::find(same->colours.begin(), same->colours.end(), col) == same->colours.end()) same->colours.push_back(col);
            same->ranges.insert(same->ranges.end(), t.ranges.begin(), t.ranges.end());
        }
        // At most six lines are written. The line number sets the height, 0.4 mm for the first,
        // 4.0 for the second and 7.6 for the third; an empty description still takes up its place.
        for (std::size_t i = 0; i < lines.size() && i < 6; ++i) {
            // Colours in the chart's order: white, red, green, then the others.
            auto& cl = lines[i].colours;
            // A stable sort leaves colours of equal rank in the order in which the lights brought
            // them.
            std::stable_sort(cl.begin(), cl.end(), [](int x, int y) {
                const auto rank = [](int v) { return v == 1 ? 0 : v == 3 ? 1 : v == 4 ? 2 : 3; };
                return rank(x) < rank(y);
            });
            Text t;
            t.text = describe(lines[i]);
            if (t.text.empty()) continue;
            t.colour = CT::CHBLK;
            t.hjust = 3;
            t.vjust = 2;
            t.xOffsetMm = 3.5;
            t.yOffsetMm = 0.4 + 3.6 * static_cast<double>(i);
            t.group = 23;
            t.font = 1;
            out.push_back(std::move(t));
        }
    }
    return out;
}

// Tells whether a danger is isolated: no deeper than the safety contour while the water around it
// is at least that deep. With a contour of 10, a danger at 4 m in 15 m of water is one; in 5 m of
// water it is not, because the whole area is shallow already. Unknown surroundings give false.
bool UDWHAZ(std::optional<double> depthM, const GeoObject& o, const SymbolContext& ctx)
{
    if (!depthM || *depthM > ctx.cellSafetyContourM) return false;
    const int watlev = integer(o, a::WATLEV).value_or(0);
    if (watlev == 1 || watlev == 2) return false;   // above water: charted as such
    return ctx.surroundingDepthM && *ctx.surroundingDepthM >= ctx.cellSafetyContourM;
}

// Serves obstructions and underwater rocks alike. isolatedDanger is set before the first return,
// so the caller can rely on it for all geometries.
std::vector<Instruction> OBSTRN(const GeoObject& o, const SymbolContext& ctx, bool& isolatedDanger)
{
    const S52Library& lib = *libraryOf(ctx);
    const auto valsou = number(o, a::VALSOU);
    // depth is used for comparisons only; the printed sounding below comes from valsou, so the
    // assumed depths never appear as figures on the chart.
    const double depth = valsou.value_or(defaultDangerDepth(o));
    const int watlev = integer(o, a::WATLEV).value_or(0);
    const auto catobs = list(o, a::CATOBS);
    isolatedDanger = UDWHAZ(depth, o, ctx);
    std::vector<Instruction> out;
    // For areas the first matching case sets fill and boundary: above water, then foul ground,
    // then covering and uncovering, then by depth.
    if (o.primitive == Primitive::Area) {
        if (watlev == 1 || watlev == 2) {
            out.push_back(AreaFill{CT::CHBRN, 0});
            out.push_back(LineStyle{LinePattern::Solid, 2, CT::CSTLN});
        } else if (contains(catobs, {6})) {
            out.push_back(AreaPattern{ap(lib, "FOULAR01")});
            out.push_back(LineStyle{LinePattern::Dotted, 2, CT::CHGRD});
        } else if (watlev == 4) {
            out.push_back(AreaFill{CT::DEPIT, 0});
            out.push_back(LineStyle{LinePattern::Dashed, 2, CT::CSTLN});
        } else {
            // A deeper area gets its boundary but no fill, so the depth shade below it remains
            // visible.
            if (depth <= ctx.cellSafetyContourM) out.push_back(AreaFill{CT::DEPVS, 0});
            out.push_back(LineStyle{LinePattern::Dotted, 2, CT::CHBLK});
        }
        // The danger symbol takes the place of the sounding, so the two do not overlap at the
        // centre.
        if (isolatedDanger) out.push_back(symbol(lib, "ISODGR01"));
        else if (valsou) out.push_back(Sounding{*valsou, soundingColour(*valsou, ctx), -1, false, false});
        return out;
    }
    if (o.primitive == Primitive::Line) {
        out.push_back(LineStyle{depth <= ctx.cellSafetyContourM ? LinePattern::Dotted : LinePattern::Dashed, 2, CT::CHBLK});
        if (isolatedDanger) out.push_back(symbol(lib, "ISODGR01"));
        return out;
    }
    // For a point the isolated danger symbol replaces all other symbols and the sounding, so this
    // test has to come before those by class and category.
    if (isolatedDanger) return {symbol(lib, "ISODGR01")};
    if (o.classCode == c::UWTROC) {
        if (valsou) {
            // The symbol tells whether the known depth is within the safety contour: with 10 m, a
            // rock at 10 gets DANGER01 and one at 12 gets DANGER02.
            out.push_back(symbol(lib, *valsou <= ctx.cellSafetyContourM ? "DANGER01" : "DANGER02"));
            out.push_back(Sounding{*valsou, soundingColour(*valsou, ctx), -1, false, false});
        } else if (watlev == 3) {
            out.push_back(symbol(lib, "UWTROC03"));
        } else {
            out.push_back(symbol(lib, "UWTROC04"));   // covers and uncovers, awash, or unknown
        }
        return out;
    }
    if (contains(catobs, {6})) return {symbol(lib, "FOULGND1")};
    if (valsou) {
        out.push_back(symbol(lib, *valsou <= ctx.cellSafetyContourM ? "DANGER01" : "DANGER02"));
        out.push_back(Sounding{*valsou, soundingColour(*valsou, ctx), -1, false, false});
    } else if (watlev == 1 || watlev == 2) {
        out.push_back(symbol(lib, "OBSTRN11"));
    } else if (watlev == 4 || watlev == 5) {
        out.push_back(symbol(lib, "OBSTRN03"));
    } else {
        out.push_back(symbol(lib, "OBSTRN01"));
    }
    return out;
}

// Follows the pattern of OBSTRN, but ranks the point symbols by wreck category and water level
// first.
std::vector<Instruction> WRECKS(const GeoObject& o, const SymbolContext& ctx, bool& isolatedDanger)
{
    const S52Library& lib = *libraryOf(ctx);
    const auto valsou = number(o, a::VALSOU);
    const double depth = valsou.value_or(defaultDangerDepth(o));
    const int catwrk = integer(o, a::CATWRK).value_or(0);
    const int watlev = integer(o, a::WATLEV).value_or(0);
    isolatedDanger = UDWHAZ(depth, o, ctx);
    std::vector<Instruction> out;
    if (o.primitive == Primitive::Area) {
        if (watlev == 1 || watlev == 2) {
            out.push_back(AreaFill{CT::CHBRN, 0});
            out.push_back(LineStyle{LinePattern::Solid, 2, CT::CSTLN});
        } else if (watlev == 4) {
            out.push_back(AreaFill{CT::DEPIT, 0});
            out.push_back(LineStyle{LinePattern::Dashed, 2, CT::CSTLN});
        } else {
            if (depth <= ctx.cellSafetyContourM) out.push_back(AreaFill{CT::DEPVS, 0});
            out.push_back(LineStyle{LinePattern::Dotted, 2, CT::CSTLN});
        }
        if (isolatedDanger) out.push_back(symbol(lib, "ISODGR01"));
        else if (valsou) out.push_back(Sounding{*valsou, soundingColour(*valsou, ctx), -1, false, false});
        return out;
    }
    if (isolatedDanger) return {symbol(lib, "ISODGR01")};
    // This case comes before the sounding, so such a wreck keeps its own symbol even if VALSOU is
    // given, and its depth is not printed.
    if (catwrk == 4 || catwrk == 5 || watlev == 1 || watlev == 2 || watlev == 5) {
        out.push_back(symbol(lib, "WRECKS01"));
    } else if (valsou) {
        out.push_back(symbol(lib, *valsou <= ctx.cellSafetyContourM ? "DANGER01" : "DANGER02"));
        out.push_back(Sounding{*valsou, soundingColour(*valsou, ctx), -1, false, false});
    } else if (catwrk == 1) {
        out.push_back(symbol(lib, "WRECKS04"));
    } else if (catwrk == 3) {
        out.push_back(symbol(lib, "FOULGND1"));
    } else {
        out.push_back(symbol(lib, "WRECKS05"));
    }
    return out;
}

namespace {
// The restrictions of an area reduced to the four kinds that have their own symbols; several may
// be set at once.
struct Restrictions {
    bool entry = false, anchoring = false, fishing = false, other = false;
};
// A code outside the three named kinds sets other, unknown ones included. "7,1" sets both entry
// and anchoring; without RESTRN all flags stay false.
Restrictions restrictionsOf(const GeoObject& o)
{
    Restrictions r;
    for (int v : list(o, a::RESTRN)) {
        if (v == 7 || v == 8 || v == 14) r.entry = true;
        else if (v == 1 || v == 2) r.anchoring = true;
        else if (v >= 3 && v <= 6) r.fishing = true;
        else r.other = true;
    }
    return r;
}
}  // namespace

// The gravest restriction chooses symbol and boundary: entry, then anchoring, fishing, others.
// CATREA counts only if there is no restriction at all.
std::vector<Instruction> RESARE(const GeoObject& o, const SymbolContext& ctx)
{
    const S52Library& lib = *libraryOf(ctx);
    const Restrictions r = restrictionsOf(o);
    const bool symbolized = ctx.mariner.symbolizedBoundaries;
    const char* sym = "RSRDEF51";
    const char* line = "RESARE51";
    if (r.entry) {
        // ENTRES61 shows that further restrictions apply besides entry, since just one symbol is
        // drawn: "7" alone gives ENTRES51, "7,1" gives ENTRES61.
        sym = (r.anchoring || r.fishing || r.other) ? "ENTRES61" : "ENTRES51";
        line = "ENTRES51";
    } else if (r.anchoring) {
        sym = "ACHRES51";
        line = "ACHRES51";
    } else if (r.fishing) {
        sym = "FSHRES51";
        line = "FSHRES51";
    } else if (r.other) {
        sym = "INFARE51";
    } else if (!list(o, a::CATREA).empty()) {
        sym = "CTYARE51";
        line = "CTYARE51";
    }
    std::vector<Instruction> out;
    // The symbolized line style is used only if the mariner chose symbolized boundaries; otherwise
    // the kind of restriction shows in the symbol alone.
    if (symbolized) out.push_back(ComplexLine{lc(lib, line)});
    else out.push_back(LineStyle{LinePattern::Dashed, 2, CT::CHMGD});
    out.push_back(symbol(lib, sym));
    return out;
}

// Uses the same order of precedence as RESARE but adds no boundary, and gives nothing when there
// is no restriction. A change to the order belongs in both.
std::vector<Instruction> RESTRN(const GeoObject& o, const SymbolContext& ctx)
{
    const S52Library& lib = *libraryOf(ctx);
    const Restrictions r = restrictionsOf(o);
    if (r.entry) return {symbol(lib, (r.anchoring || r.fishing || r.other) ? "ENTRES61" : "ENTRES51")};
    if (r.anchoring) return {symbol(lib, "ACHRES51")};
    if (r.fishing) return {symbol(lib, "FSHRES51")};
    if (r.other) return {symbol(lib, "INFARE51")};
    return {};
}

std::vector<Instruction> TOPMAR(const GeoObject& o, const SymbolContext& ctx)
{
    const S52Library& lib = *libraryOf(ctx);
    // TOPSHP 1..33: the topmark on a buoy (leaning, above the buoy) and on a fixed structure.
    static const char* kFloating[34] = {"TMARDEF2", "TOPMAR02", "TOPMAR04", "TOPMAR10", "TOPMAR12", "TOPMAR13", "TOPMAR14",
                                        "TOPMAR65", "TOPMAR17", "TOPMAR16", "TOPMAR08", "TOPMAR07", "TOPMAR19", "TOPMAR05",
                                        "TOPMAR06", "TMARDEF2", "TMARDEF2", "TMARDEF2", "TOPMAR10", "TOPMAR13", "TOPMAR14",
                                        "TOPMAR13", "TOPMAR14", "TOPMAR14", "TOPMAR02", "TOPMAR04", "TOPMAR10", "TOPMAR17",
                                        "TOPMAR18", "TOPMAR02", "TOPMAR17", "TOPMAR14", "TOPMAR10", "TMARDEF2"};
    // Both tables need all 34 entries: a shorter initialiser would leave null pointers at the end,
    // and these could not be turned into names.
    static const char* kRigid[34] = {"TMARDEF1", "TOPMAR22", "TOPMAR24", "TOPMAR30", "TOPMAR32", "TOPMAR33", "TOPMAR34",
                                     "TOPMAR85", "TOPMAR86", "TOPMAR36", "TOPMAR28", "TOPMAR27", "TOPMAR35", "TOPMAR25",
                                     "TOPMAR26", "TOPMAR87", "TOPMAR88", "TMARDEF1", "TOPMAR30", "TOPMAR33", "TOPMAR34",
                                     "TOPMAR33", "TOPMAR34", "TOPMAR34", "TOPMAR22", "TOPMAR24", "TOPMAR30", "TOPMAR86",
                                     "TOPMAR89", "TOPMAR22", "TOPMAR86", "TOPMAR34", "TOPMAR30", "TMARDEF1"};
    const int topshp = integer(o, a::TOPSHP).value_or(0);
    // A missing or unknown shape takes entry 0, the default topmark. Shape 1 gives TOPMAR02 on a
    // buoy and TOPMAR22 on a fixed structure.
    const std::size_t index = topshp >= 1 && topshp <= 33 ? static_cast<std::size_t>(topshp) : 0;
    ObjectColours colours = objectColours(o);
    return {symbol(lib, ctx.onFloatingStructure ? kFloating[index] : kRigid[index], 0, colours)};
}

std::vector<Instruction> DATCVR(const GeoObject& o, const SymbolContext& ctx)
{
    // The overscale indication over the coverage of a cell shown larger than compiled while better data
    // share the picture.
    if (o.classCode != c::M_COVR || o.primitive != Primitive::Area || integer(o, a::CATCOV).value_or(0) != 1) return {};
    if (!ctx.overscaled) return {};
    return {AreaPattern{ap(*libraryOf(ctx), "OVERSC01")}};
}

// Drawn only while the mariner has data quality switched on. CATZOC picks the pattern directly; a
// missing or unknown value is shown as unassessed, with the same pattern as 6.
std::vector<Instruction> DQUALA(const GeoObject& o, const SymbolContext& ctx)
{
    if (!ctx.mariner.dataQuality || o.primitive != Primitive::Area) return {};
    const S52Library& lib = *libraryOf(ctx);
    static const char* kZoc[] = {"DQUALU01", "DQUALA11", "DQUALA21", "DQUALB01", "DQUALC01", "DQUALD01", "DQUALU01"};
    const int zoc = integer(o, a::CATZOC).value_or(0);
    const char* pattern = zoc >= 1 && zoc <= 6 ? kZoc[zoc] : kZoc[0];
    return {AreaPattern{ap(lib, pattern)}, LineStyle{LinePattern::Dashed, 2, CT::CHGRD}};
}

std::vector<Instruction> SLCONS(const GeoObject& o, const SymbolContext& ctx)
{
    const S52Library& lib = *libraryOf(ctx);
    // Points are done here, because the fill and the line styles below have nothing to apply to.
    if (o.primitive == Primitive::Point || o.primitive == Primitive::PointSet) return {symbol(lib, "MORFAC03")};
    const int watlev = integer(o, a::WATLEV).value_or(0);
    const auto condtn = list(o, a::CONDTN);
    const auto catslc = list(o, a::CATSLC);
    std::vector<Instruction> out;
    // Structures that are always under water or cover and uncover are not filled as land.
    if (o.primitive == Primitive::Area && watlev != 3 && watlev != 4) out.push_back(AreaFill{CT::LANDA, 0});
    // Just one boundary is drawn, by the first test that holds, so a poorly known position hides
    // the marks for condition, water level and category.
    if (lowAccuracyPosition(o)) out.push_back(ComplexLine{lc(lib, "LOWACC21")});
    else if (contains(condtn, {1, 2})) out.push_back(LineStyle{LinePattern::Dashed, 1, CT::CSTLN});
    else if (watlev == 3 || watlev == 4) out.push_back(LineStyle{LinePattern::Dashed, 2, CT::CSTLN});
    else if (contains(catslc, {6, 15, 16})) out.push_back(LineStyle{LinePattern::Solid, 4, CT::CSTLN});
    else out.push_back(LineStyle{LinePattern::Solid, 2, CT::CSTLN});
    return out;
}

// A coastline of uncertain position gets the low-accuracy line style instead of the solid line.
std::vector<Instruction> QUAPOS(const GeoObject& o, const SymbolContext& ctx)
{
    if (lowAccuracyPosition(o)) return {ComplexLine{lc(*libraryOf(ctx), "LOWACC21")}};
    return {LineStyle{LinePattern::Solid, 1, CT::CSTLN}};
}

}  // namespace csp

// Point sets take the point tables too, by way of the default case. The settings choose between
// the two tables for points and the two for areas; lines have just one.
LookupTable lookupTableFor(const GeoObject& o, const MarinerSettings& m)
{
    switch (o.primitive) {
    case Primitive::Line: return LookupTable::Lines;
    case Primitive::Area: return m.symbolizedBoundaries ? LookupTable::SymbolizedAreas : LookupTable::PlainAreas;
    default: return m.symbolSet == SymbolSet::Simpsym ? LookupTable::SimplifiedPoints : LookupTable::PaperChartPoints;
    }
}

// Starts from the values of the look-up entry and lets the procedures raise them. An object
// without a look-up still yields a question mark; only a missing library or missing geometry
// yields a result without instructions, which isDrawn rejects.
Symbolisation symbolise(const GeoObject& o, const SymbolContext& ctx)
{
    const S52Library* lib = libraryOf(ctx);
    Symbolisation s;
    if (!lib || o.primitive == Primitive::None) return s;
    const LookupTable table = lookupTableFor(o, ctx.mariner);
    const LookupEntry* entry = lib->lookup(table, o);
    if (!entry) {
        // A class of the catalogue coded with a primitive its look-ups do not foresee (cells do hold lines
        // as areas and the like): draw it by the class's look-up of another primitive; the painter applies
        // what fits the geometry (a line's symbols on an area's centre, an area's boundary on a line).
        const LookupTable points = ctx.mariner.symbolSet == SymbolSet::Simpsym ? LookupTable::SimplifiedPoints : LookupTable::PaperChartPoints;
        const LookupTable areas = ctx.mariner.symbolizedBoundaries ? LookupTable::SymbolizedAreas : LookupTable::PlainAreas;
        std::vector<LookupTable> others;
        switch (o.primitive) {
        case Primitive::Area: others = {LookupTable::Lines, points}; break;
        case Primitive::Line: others = {areas, points}; break;
        default: others = {areas, LookupTable::Lines}; break;
        }
        // The order of the list is the order of preference; the first table with an entry wins,
        // and entry stays null if none has one.
        for (LookupTable other : others)
            if ((entry = lib->lookup(other, o))) break;
        if (entry)
            logPresentationIssue("primitive " + std::to_string(o.classCode) + " " + tableName(table),
                                 "object class " + std::to_string(o.classCode) + " has no look-up in the " + tableName(table) +
                                     " table: drawn by its " + tableName(entry->table) + " look-up");
    }
    if (!entry) {
        logPresentationIssue("lookup " + std::to_string(o.classCode) + " " + tableName(table),
                             "no look-up for object class " + std::to_string(o.classCode) + " in the " + tableName(table) +
                                 " table: drawn as '?'");
        return questionMark(o, *lib);
    }
    s.displayPriority = entry->displayPriority;
    s.category = entry->category;
    // With tides and currents switched on these classes move to the base category, so a reduced
    // display still shows them.
    if (ctx.mariner.tidesAndCurrents && isTideOrStreamClass(o.classCode)) s.category = DisplayBase::Base;
    s.overRadar = entry->overRadar;
    s.viewingGroup = entry->viewingGroup;
    s.instructions.reserve(entry->instructions.size() + 2);
    for (const LookupInstruction& ins : entry->instructions) {
        if (const auto* t = std::get_if<SymbolTemplate>(&ins)) {
            double rotation = t->rotationDeg;
            bool trueBearing = false;
            // A negative attribute code means a fixed rotation. If the attribute is named but the
            // object lacks it, the template's angle is kept and is not marked as a true bearing.
            if (t->rotationAttribute >= 0)
                if (const auto r = number(o, t->rotationAttribute)) {
                    rotation = *r;
                    trueBearing = true;
                }
            // The index equals the question mark when the symbol was not found, so the gap is
            // logged once more with the class it affects.
            if (t->symbol == lib->questionMarkSymbol())
                logPresentationIssue("symbol " + std::to_string(o.classCode), "a symbol of object class " + std::to_string(o.classCode) +
                                                                                  " is missing from the library: drawn as '?'");
            s.instructions.push_back(Symbol{t->symbol, rotation, objectColours(o), trueBearing});
        } else if (const auto* l = std::get_if<LineTemplate>(&ins)) {
            s.instructions.push_back(LineStyle{l->pattern, l->width, l->colour});
        } else if (const auto* cl = std::get_if<ComplexLineTemplate>(&ins)) {
            s.instructions.push_back(ComplexLine{cl->style});
        } else if (const auto* f = std::get_if<FillTemplate>(&ins)) {
            s.instructions.push_back(AreaFill{f->colour, f->transparency});
        } else if (const auto* p = std::get_if<PatternTemplate>(&ins)) {
            s.instructions.push_back(AreaPattern{p->pattern});
        } else if (const auto* tx = std::get_if<TextTemplate>(&ins)) {
            // A text that cannot be completed is left out without a message, since objects often
            // lack optional attributes.
            if (auto text = expandText(*tx, o)) s.instructions.push_back(std::move(*text));
        } else if (const auto* cs = std::get_if<ProcedureTemplate>(&ins)) {
            std::vector<Instruction> more;
            switch (cs->procedure) {
            case Procedure::DEPARE: more = csp::DEPARE(o, ctx); break;
            case Procedure::DEPCNT: {
                bool safety = false;
                more = csp::DEPCNT(o, ctx, safety);
                // The look-up holds the values of an ordinary contour. The safety contour needs to
                // stay visible in a reduced display and above radar, so it overrides them.
                if (safety) {
                    s.category = DisplayBase::Base;
                    s.viewingGroup = 13010;
                    s.displayPriority = 8;
                    s.overRadar = true;
                }
                break;
            }
            case Procedure::SOUNDG: more = csp::SOUNDG(o, ctx); break;
            case Procedure::LIGHTS: more = csp::LIGHTS(o, ctx); break;
            case Procedure::OBSTRN:
            case Procedure::WRECKS: {
                bool isolated = false;
                // Both procedures report an isolated danger in the same way, so the values are
                // raised in one place for the two.
                more = cs->procedure == Procedure::OBSTRN ? csp::OBSTRN(o, ctx, isolated) : csp::WRECKS(o, ctx, isolated);
                if (isolated) {
                    s.isolatedDanger = true;
                    s.category = DisplayBase::Base;
                    s.viewingGroup = 14010;
                    s.displayPriority = 8;
                    s.overRadar = true;
                }
                break;
            }
            case Procedure::RESARE: more = csp::RESARE(o, ctx); break;
            case Procedure::RESTRN: more = csp::RESTRN(o, ctx); break;
            case Procedure::TOPMAR: more = csp::TOPMAR(o, ctx); break;
            case Procedure::DATCVR:
                more = csp::DATCVR(o, ctx);
                // The priority is raised only if the overscale pattern is really drawn, and never
                // lowered if the look-up already has more than 3.
                if (!more.empty()) s.displayPriority = std::max(s.displayPriority, 3);
                break;
            case Procedure::DQUALA: more = csp::DQUALA(o, ctx); break;
            case Procedure::SLCONS: more = csp::SLCONS(o, ctx); break;
            case Procedure::QUAPOS: more = csp::QUAPOS(o, ctx); break;
            }
            // Procedure results go in at the place of the procedure in the entry, so the order of
            // instructions stays that of the look-up.
            for (auto& m : more) s.instructions.push_back(std::move(m));
        }
    }
    // Manual chart corrections are marked as S-52 marks them: CHCRID01 on an added, moved or modified object,
    // CHCRDEL1 over a deleted one (which stays drawn).
    if (o.updateFlags & kUpdateManualObject) {
        const bool deleted = (o.updateFlags & kUpdateDeleted) != 0;
        // The deletion mark wins over the others, so an object both modified and deleted carries
        // CHCRDEL1 alone. It is added last, behind the object's own instructions.
        if (deleted || (o.updateFlags & (kUpdateAdded | kUpdateMoved | kUpdateModified)))
            s.instructions.push_back(Symbol{sy(*lib, deleted ? "CHCRDEL1" : "CHCRID01"), 0, {}, false});
    }
    return s;
}

bool isTideOrStreamClass(std::int32_t classCode)
{
    constexpr std::int32_t kClasses[] = {136, 137, 138, 139, 140, 141, 142, 160};
    return std::find(std::begin(kClasses), std::end(kClasses), classCode) != std::end(kClasses);
}

// The order of the tests sets the precedence: a viewing group hidden by the mariner hides even an
// isolated danger, while the chosen category does not.
bool isDrawn(const Symbolisation& s, const MarinerSettings& mariner)
{
    if (s.instructions.empty()) return false;
    if (std::find(mariner.hiddenViewingGroups.begin(), mariner.hiddenViewingGroups.end(), s.viewingGroup) != mariner.hiddenViewingGroups.end())
        return false;
    if (s.isolatedDanger) return true;
    // Relies on the enumerators of DisplayBase being numbered by rising detail; reordering them
    // would change what is shown.
    return static_cast<int>(s.category) <= static_cast<int>(mariner.category);
}

// showText switches off all groups, then single groups can be hidden. Groups 10 to 19 follow
// importantText and the rest otherText, among them light descriptions (23), names (26) and contour
// labels (33).
bool isTextGroupShown(std::int32_t group, const MarinerSettings& mariner)
{
    if (!mariner.showText) return false;
    if (std::find(mariner.hiddenTextGroups.begin(), mariner.hiddenTextGroups.end(), group) != mariner.hiddenTextGroups.end()) return false;
    return group >= 10 && group < 20 ? mariner.importantText : mariner.otherText;
}

// Both values are scale denominators: with SCAMIN 50000 an object is shown at 50000 and hidden at
// 60000. A missing, zero or negative SCAMIN never hides it.
bool isHiddenByScamin(const GeoObject& o, double displayScale)
{
    const auto scamin = number(o, a::SCAMIN);
    return scamin && *scamin > 0 && displayScale > *scamin;
}

// Gives an empty string if there is no library or the index lies outside its table. An index from
// another library may fall inside the table and return a wrong name, so pass the one used for
// symbolising.
std::string symbolName(const Symbol& s, const S52Library* library)
{
    const S52Library* lib = library ? library : S52Library::builtIn();
    return lib && s.symbol < lib->symbols().size() ? lib->symbols()[s.symbol].name : std::string();
}

// Follows the rules of symbolName, for the line styles.
std::string lineStyleName(const ComplexLine& l, const S52Library* library)
{
    const S52Library* lib = library ? library : S52Library::builtIn();
    return lib && l.style < lib->lineStyles().size() ? lib->lineStyles()[l.style].name : std::string();
}

// Follows the rules of symbolName, for the area patterns.
std::string patternName(const AreaPattern& p, const S52Library* library)
{
    const S52Library* lib = library ? library : S52Library::builtIn();
    return lib && p.pattern < lib->patterns().size() ? lib->patterns()[p.pattern].name : std::string();
}

}  // namespace orveld::chartengine
