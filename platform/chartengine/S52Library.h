// The S-52 presentation library of the chart engine: the look-up tables (which drawing instructions each
// S-57 object class gets, with display priority, radar flag, display category and viewing group) and the
// symbol library (point symbols, complex line styles and area patterns as vector drawings in 0.01 mm).
// Both are our own data files, platform/chartengine/data/S52Lookups.txt and S52Symbols.txt (the second
// written by tools/make_s52_symbols.py), built into the engine and read once at first use.
//
// A damaged file is refused as a whole with a message naming the file and line (builtIn() then answers
// nullptr and the presentations refuse to be created). A file that only lacks something is not damaged:
// a look-up naming a symbol the symbol file does not define draws S-52's question mark (QUESMRK1), and an
// object class without a look-up is drawn by the symbolisation as a question mark too; both are logged once
// per class through logPresentationIssue.
//
// Thread safety: a parsed library is immutable; builtIn() is safe from any thread.
//
// Example:
//   std::string error;
//   const S52Library* lib = S52Library::builtIn(&error);
//   if (!lib) fail(error);
//   if (const LookupEntry* e = lib->lookup(LookupTable::PaperChartPoints, buoy)) use(e->instructions);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <QPointF>
#include <QRectF>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/ColourTable.h"

namespace orveld::chartengine {

// S-52 display categories, nested: Base < Standard < Other.
enum class DisplayBase : std::int32_t { Base = 0, Standard = 1, Other = 2 };

// The five look-up tables.
enum class LookupTable : std::uint8_t { PaperChartPoints = 0, SimplifiedPoints = 1, Lines = 2, PlainAreas = 3, SymbolizedAreas = 4 };
inline constexpr int kLookupTableCount = 5;

// S-52 simple line patterns (LS).
enum class LinePattern : std::uint8_t { Solid, Dashed, Dotted };

// The conditional symbology procedures the tables may call (CS).
enum class Procedure : std::uint8_t {
    DEPARE, DEPCNT, SOUNDG, LIGHTS, OBSTRN, WRECKS, RESARE, RESTRN, TOPMAR, DATCVR, DQUALA, SLCONS, QUAPOS
};

// ---- vector drawings ----------------------------------------------------------------------------------

// The colour of a drawing item: a colour token, the object's n-th COLOUR value, or the object's colours in
// the bands of its COLPAT (with a token when the object has no colour).
struct PaintColour {
    enum class Kind : std::uint8_t { None, Token, Object, Bands };
    Kind kind = Kind::None;
    ColourToken token = ColourToken::CHBLK;   // Token; the fallback of Bands (None: no fallback)
    bool hasFallback = false;
    std::uint8_t objectIndex = 0;             // Object: 0..3
};

// One item of a drawing; coordinates in 0.01 mm, y down.
struct VectorItem {
    enum class Kind : std::uint8_t { Polygon, Polyline, Circle, Text };
    Kind kind = Kind::Polyline;
    PaintColour fill;              // polygons and circles
    PaintColour stroke;            // edges, lines and text
    float width = 0;               // pen width, 0.01 mm (0: no edge)
    std::uint8_t transparency = 0; // 0 opaque .. 3 (75 % transparent)
    float dashOn = 0;              // dashed edges and lines, 0.01 mm (0: solid)
    float dashOff = 0;
    std::vector<QPointF> points;   // polygon/polyline vertices; circle centre; text centre
    float radius = 0;              // circle radius; text height
    bool bold = false;
    std::string text;
};

struct SymbolDefinition {
    std::string name;
    QSizeF size;     // 0.01 mm
    QPointF pivot;   // the position within the box, 0.01 mm from its top-left corner
    std::vector<VectorItem> items;
};

// x runs along the line, y to its right (positive y is right of the line's direction).
struct LineStyleDefinition {
    std::string name;
    double repeat = 0;   // 0.01 mm
    std::vector<VectorItem> items;
};

struct PatternDefinition {
    std::string name;
    QSizeF spacing;          // 0.01 mm
    bool staggered = false;  // every other row shifted by half the spacing
    std::vector<VectorItem> items;
};

// ---- look-up tables --------------------------------------------------------------------------------

struct AttributeCondition {
    enum class Kind : std::uint8_t { Equals, Absent, Present };
    std::int32_t attribute = 0;
    Kind kind = Kind::Equals;
    std::string text;               // the value as written
    std::vector<std::int32_t> list; // the value as numbers (lists and integers), empty when it is no number
};

struct SymbolTemplate {             // SY
    std::uint16_t symbol = 0;
    double rotationDeg = 0;
    std::int32_t rotationAttribute = -1;   // ORIENT ...; -1: the fixed rotation
};
struct LineTemplate {               // LS; width in units of 0.32 mm
    LinePattern pattern = LinePattern::Solid;
    std::uint8_t width = 1;
    ColourToken colour = ColourToken::CHBLK;
};
struct ComplexLineTemplate {        // LC
    std::uint16_t style = 0;
};
struct FillTemplate {               // AC
    ColourToken colour = ColourToken::NODTA;
    std::uint8_t transparency = 0;
};
struct PatternTemplate {            // AP
    std::uint16_t pattern = 0;
};
struct TextTemplate {               // TX (one attribute, as text) and TE (a format over attributes)
    bool formatted = false;
    std::string format;             // TE: "%s", "%4.1lf" ... checked when read
    std::vector<std::int32_t> attributes;
    std::int8_t hjust = 1;          // 1 centre, 2 right (the text ends at the point), 3 left (begins there)
    std::int8_t vjust = 2;          // 1 bottom, 2 centre, 3 top
    std::int8_t spacing = 2;
    std::string chars;              // '15110': style, weight, width, body size in points
    double xOffset = 0;             // in units of the body size; y positive down
    double yOffset = 0;
    ColourToken colour = ColourToken::CHBLK;
    std::int32_t group = 20;        // S-52 text group
};
struct ProcedureTemplate {          // CS
    Procedure procedure = Procedure::DEPARE;
};
using LookupInstruction =
    std::variant<SymbolTemplate, LineTemplate, ComplexLineTemplate, FillTemplate, PatternTemplate, TextTemplate, ProcedureTemplate>;

struct LookupEntry {
    LookupTable table = LookupTable::PaperChartPoints;
    std::int32_t classCode = 0;
    std::vector<AttributeCondition> conditions;
    std::vector<LookupInstruction> instructions;
    std::int32_t displayPriority = 5;
    bool overRadar = false;
    DisplayBase category = DisplayBase::Standard;
    std::int32_t viewingGroup = 0;
    std::int32_t line = 0;          // line in the look-up file
};

class S52Library {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;

    // Reads the two files' texts. nullopt with a message ("S52Lookups.txt line 12: unknown colour 'CHXYZ'")
    // when either is damaged.
    [[nodiscard]] static std::optional<S52Library> parse(std::string_view lookupText, std::string_view symbolText,
                                                         std::string* error);
    // The library built into the engine, read on first use; nullptr (and the message) when damaged.
    [[nodiscard]] static const S52Library* builtIn(std::string* error = nullptr);
    // The built-in files' texts (for tests and tools).
    [[nodiscard]] static std::string_view builtInLookupText();
    [[nodiscard]] static std::string_view builtInSymbolText();

    // The entry of the table for the object: of the class's entries whose conditions all hold, the one with
    // most conditions (the first written on a tie). nullptr when the class has no entry in the table.
    [[nodiscard]] const LookupEntry* lookup(LookupTable table, const GeoObject& object) const;
    [[nodiscard]] bool hasClass(LookupTable table, std::int32_t classCode) const;
    [[nodiscard]] const std::vector<LookupEntry>& entries() const { return m_entries; }

    [[nodiscard]] const std::vector<SymbolDefinition>& symbols() const { return m_symbols; }
    [[nodiscard]] const std::vector<LineStyleDefinition>& lineStyles() const { return m_lineStyles; }
    [[nodiscard]] const std::vector<PatternDefinition>& patterns() const { return m_patterns; }
    // Index by name; kNone when the library has none of that name.
    [[nodiscard]] std::uint16_t symbolIndex(std::string_view name) const;
    [[nodiscard]] std::uint16_t lineStyleIndex(std::string_view name) const;
    [[nodiscard]] std::uint16_t patternIndex(std::string_view name) const;
    // The question marks drawn for what the library lacks (kNone only in a library without them).
    [[nodiscard]] std::uint16_t questionMarkSymbol() const { return m_questionSymbol; }
    [[nodiscard]] std::uint16_t questionMarkLineStyle() const { return m_questionLine; }
    [[nodiscard]] std::uint16_t questionMarkPattern() const { return m_questionPattern; }
    // Names the look-ups use that the symbol file lacks (each drawn as a question mark).
    [[nodiscard]] const std::vector<std::string>& missingNames() const { return m_missing; }

private:
    std::vector<LookupEntry> m_entries;
    // class code -> entry indexes per table, in file order
    std::unordered_map<std::int32_t, std::array<std::vector<std::uint32_t>, kLookupTableCount>> m_byClass;
    std::vector<SymbolDefinition> m_symbols;
    std::vector<LineStyleDefinition> m_lineStyles;
    std::vector<PatternDefinition> m_patterns;
    std::unordered_map<std::string, std::uint16_t> m_symbolByName;
    std::unordered_map<std::string, std::uint16_t> m_lineByName;
    std::unordered_map<std::string, std::uint16_t> m_patternByName;
    std::uint16_t m_questionSymbol = kNone;
    std::uint16_t m_questionLine = kNone;
    std::uint16_t m_questionPattern = kNone;
    std::vector<std::string> m_missing;

    friend class S52LibraryReader;
};

// Where the presentation's problems go (a class without look-up, a symbol the library lacks, a damaged
// library): one line each, "<S52> ..."; the default handler writes to standard error. Each class's problem
// is reported once per run (resetPresentationIssues forgets what was reported, for tests).
void setPresentationLogHandler(std::function<void(const std::string&)> handler);
void logPresentationIssue(const std::string& key, const std::string& text);
void resetPresentationIssues();

}  // namespace orveld::chartengine
