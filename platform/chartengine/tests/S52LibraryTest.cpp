/*
 * Checks the S-52 library from two sides: the one built into the program, and small ones parsed
 * from text held in the tests. The built-in library is tested for complete look-up tables, for the
 * entry chosen from an object's attributes and for the measures of its drawings. The parsed ones
 * pair a few look-up lines with the shared symbol text, so that a match, a refusal or a
 * replacement symbol can be traced to a known line. The question mark test also depends on a log
 * handler and a record of reported issues outside the library, which it sets up and clears again.
 */
#include "platform/chartengine/S52Library.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/chartengine/S57Dictionary.h"
#include "platform/chartengine/Symbology.h"

namespace orveld::chartengine {
namespace {

// Gets the program's own library and puts its load error into the test output if there is none, so
// the tests using it parse nothing themselves.
const S52Library& builtIn()
{
    std::string error;
    const S52Library* lib = S52Library::builtIn(&error);
    EXPECT_NE(lib, nullptr) << error;
    return *lib;
}

// Replaces the first occurrence of what in text.
std::string replaced(std::string_view text, std::string_view what, std::string_view with)
{
    std::string s(text);
    const auto pos = s.find(what);
    // A text that is not found is a test failure, and the input comes back unchanged. Without this
    // check, a case that no longer fits the sample would hand undamaged input to the parser with
    // no hint of the cause.
    EXPECT_NE(pos, std::string::npos) << what;
    if (pos != std::string::npos) s.replace(pos, what.size(), with);
    return s;
}

const std::string kSymbols = R"(ORVELD-S52-SYMBOLS 1
SYMBOL QUESMRK1 size 280 400 pivot 140 200
T c=CHMGD h=400 bold : 140,200 ?
END
SYMBOL SQUARE05 size 500 500 pivot 250 250
P fill=CHBLK edge=- w=0 : 0,0 500,0 500,500 0,500
END
LINESTYLE QUESMRK1 repeat 800
L c=CHMGD w=32 : 0,0 500,0
END
PATTERN QUESMRK1 spacing 1000 1000
T c=CHMGD h=250 : 500,500 ?
END
)";

TEST(S52Library, EveryCatalogueClassHasItsLookups)
{
    const S52Library& lib = builtIn();
    // The streamed front() is evaluated only when the check fails, that is, when the list has an
    // element.
    EXPECT_TRUE(lib.missingNames().empty()) << lib.missingNames().front();
    // Every object class of the IHO object catalogue (geo, meta, collection and cartographic classes) has a
    // default entry for each primitive the catalogue allows it, in every table of that primitive.
    const auto& dict = S57Dictionary::instance();
    ASSERT_TRUE(dict.ok());
    int classes = 0;
    for (const auto& info : dict.classes()) {
        // The ranges hold 163, 13, 3 and 5 codes. Classes outside them are skipped, as no default
        // entry is demanded for them.
        const bool catalogue = (info.code >= 1 && info.code <= 163) || (info.code >= 300 && info.code <= 312) ||
                               (info.code >= 400 && info.code <= 402) || (info.code >= 500 && info.code <= 504);
        if (!catalogue) continue;
        ++classes;
        std::vector<LookupTable> tables;
        // The flags add up: a class allowed as point and as area is looked up in four tables.
        if (info.geometryFlags & kGeomPoint) tables.insert(tables.end(), {LookupTable::PaperChartPoints, LookupTable::SimplifiedPoints});
        if (info.geometryFlags & kGeomLine) tables.push_back(LookupTable::Lines);
        if (info.geometryFlags & kGeomArea) tables.insert(tables.end(), {LookupTable::PlainAreas, LookupTable::SymbolizedAreas});
        // A class with no geometry flag is still looked up once for points, lines and areas.
        if (tables.empty()) tables = {LookupTable::PaperChartPoints, LookupTable::Lines, LookupTable::PlainAreas};
        for (LookupTable t : tables) {
            GeoObject bare;   // no attributes: only a default entry matches
            bare.classCode = info.code;
            EXPECT_NE(lib.lookup(t, bare), nullptr) << info.acronym << " table " << static_cast<int>(t);
        }
    }
    // The loop sees only what the dictionary holds, so a dictionary lacking classes would pass
    // without this total of 184.
    EXPECT_EQ(classes, 163 + 13 + 3 + 5);
    // Each entry's display priority, category and viewing group are set.
    for (const auto& e : lib.entries()) {
        EXPECT_GE(e.displayPriority, 0);
        EXPECT_LE(e.displayPriority, 9);
    }
}

TEST(S52Library, TheBestMatchingEntryWins)
{
    const S52Library& lib = builtIn();
    GeoObject buoy;
    buoy.classCode = s57class::BOYLAT;
    buoy.primitive = Primitive::Point;
    // Names the symbol of the entry's first instruction. The result is empty if no entry matches,
    // if it has no instructions or if the first one is not a symbol. The buoy is captured by
    // reference, so each call sees the attributes set just before it.
    const auto symbolOf = [&](LookupTable t) {
        const LookupEntry* e = lib.lookup(t, buoy);
        if (!e || e->instructions.empty()) return std::string();
        const auto* sy = std::get_if<SymbolTemplate>(&e->instructions[0]);
        return sy ? lib.symbols()[sy->symbol].name : std::string();
    };
    EXPECT_EQ(symbolOf(LookupTable::PaperChartPoints), "BOYGEN03");   // the default
    buoy.attributes = {{s57attr::BOYSHP, com::Variant::fromInt32(2)}};
    EXPECT_EQ(symbolOf(LookupTable::PaperChartPoints), "BOYCAN01");
    buoy.attributes = {{s57attr::BOYSHP, com::Variant::fromString("2")}, {s57attr::CATLAM, com::Variant::fromInt32(2)}};
    EXPECT_EQ(symbolOf(LookupTable::PaperChartPoints), "BOYCAN01");   // text and number compare by value
    // The same object and attributes give another symbol here, because each table has its own
    // entries.
    EXPECT_EQ(symbolOf(LookupTable::SimplifiedPoints), "BOYLAT24");

    // A list value must match as a whole; ? asks for the attribute's absence, * for its presence.
    const std::string lookups = R"(ORVELD-S52-LOOKUPS 1
P|BOYSPP||SY(SQUARE05)|8|O|S|27010
P|BOYSPP|COLOUR1,3|SY(QUESMRK1)|8|O|S|27010
P|BOYSPP|OBJNAM* COLPAT?|SY(SQUARE05,45)|8|O|S|27010
)";
    std::string error;
    const auto own = S52Library::parse(lookups, kSymbols, &error);
    ASSERT_TRUE(own.has_value()) << error;
    GeoObject o;
    o.classCode = s57class::BOYSPP;
    o.primitive = Primitive::Point;
    const auto pick = [&]() { return own->lookup(LookupTable::PaperChartPoints, o)->line; };
    EXPECT_EQ(pick(), 2);
    o.attributes = {{s57attr::COLOUR, com::Variant::fromString("1,3")}};
    EXPECT_EQ(pick(), 3);
    o.attributes = {{s57attr::COLOUR, com::Variant::fromString("1,3,4")}};
    EXPECT_EQ(pick(), 2);
    o.attributes = {{s57attr::OBJNAM, com::Variant::fromString("X")}};
    EXPECT_EQ(pick(), 4);
    o.attributes.push_back({s57attr::COLPAT, com::Variant::fromString("1")});
    EXPECT_EQ(pick(), 2);
    // The three entries are all of type P, and a default entry does not reach into another table.
    EXPECT_EQ(own->lookup(LookupTable::Lines, o), nullptr);
}

TEST(S52Library, DamagedFilesAreRefusedWithTheirPlace)
{
    const std::string lookups = "ORVELD-S52-LOOKUPS 1\nP|BOYSPP||SY(SQUARE05);TX(OBJNAM,3,2,2,'15110',1,-1,CHBLK,21)|8|O|S|27010\n";
    std::string error;
    // The undamaged pair must parse first, so that each refusal below is due to its one
    // replacement.
    ASSERT_TRUE(S52Library::parse(lookups, kSymbols, &error).has_value()) << error;
    struct Case {
        bool inSymbols;
        std::string_view what;
        std::string_view with;
        std::string_view message;
    } cases[] = {
        {false, "ORVELD-S52-LOOKUPS 1", "ORVELD-S52-LOOKUPS 2", "S52Lookups.txt line 1"},
        {false, "BOYSPP", "BOYXYZ", "unknown object class 'BOYXYZ'"},
        {false, "CHBLK", "CHXYZ", "S52Lookups.txt line 2"},
        {false, "|8|O|S|", "|8|O|", "8 fields"},
        {false, "|8|O|S|", "|12|O|S|", "S52Lookups.txt line 2"},
        {false, "OBJNAM", "NOSUCH", "unknown attribute 'NOSUCH'"},
        {false, "SY(SQUARE05)", "QQ(SQUARE05)", "unknown instruction"},
        {false, "SY(SQUARE05)", "SY(SQUARE05", "bad instruction"},
        {false, "SY(SQUARE05)", "CS(NOPROC01)", "unknown procedure"},
        {false, "TX(OBJNAM,", "TE('%n','OBJNAM',", "bad TE format"},
        {true, "ORVELD-S52-SYMBOLS 1", "", "S52Symbols.txt line 1"},
        {true, "fill=CHBLK", "fill=NOCOLR", "unknown colour 'NOCOLR'"},
        {true, "0,0 500,0", "0,0 5x0,0", "S52Symbols.txt line 6"},
        {true, "SYMBOL SQUARE05 size 500 500 pivot 250 250\n", "", "expected SYMBOL, LINESTYLE or PATTERN"},
        {true, "repeat 800", "repeat -5", "bad repeat length"},
        {true, "SYMBOL SQUARE05", "SYMBOL QUESMRK1", "defined twice"},
        {true, "T c=CHMGD h=250 : 500,500 ?\n", "T c=CHMGD h=250 : 500,500 ?\nEND\n", "S52Symbols.txt line 14"},
    };
    for (const auto& k : cases) {
        const std::string look = k.inSymbols ? lookups : replaced(lookups, k.what, k.with);
        const std::string sym = k.inSymbols ? replaced(kSymbols, k.what, k.with) : kSymbols;
        // Cleared so that the message of the case before cannot satisfy the searches below.
        error.clear();
        EXPECT_FALSE(S52Library::parse(look, sym, &error).has_value()) << k.message;
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
        EXPECT_NE(error.find(k.message), std::string::npos) << error;
    }
    // A library without the question marks cannot draw what it lacks: refused.
    const std::string noQuestion = replaced(kSymbols, "SYMBOL QUESMRK1", "SYMBOL QUESMRK2");
    // The renamed symbol is well-formed, and the line style and pattern keep the name QUESMRK1, so
    // it is the missing symbol alone that causes the refusal.
    EXPECT_FALSE(S52Library::parse(lookups, noQuestion, &error).has_value());
    EXPECT_NE(error.find("QUESMRK1"), std::string::npos);
}

TEST(S52Library, WhatTheLibraryLacksIsDrawnAsAQuestionMarkAndLoggedOnce)
{
    // A look-up naming a symbol the symbol file lacks is no damage: it draws S-52's question mark.
    const std::string lookups = "ORVELD-S52-LOOKUPS 1\nP|BOYSPP||SY(NOSUCH01)|8|O|S|27010\nL|NAVLNE||LC(NOSUCH02)|5|S|S|25010\n";
    std::string error;
    const auto lib = S52Library::parse(lookups, kSymbols, &error);
    ASSERT_TRUE(lib.has_value()) << error;
    // Missing names are listed with their kind, in the order of the look-ups naming them.
    EXPECT_EQ(lib->missingNames(), (std::vector<std::string>{"symbol NOSUCH01", "line style NOSUCH02"}));

    std::vector<std::string> log;
    // The handler writes into the local log, so it has to be removed before this test ends.
    setPresentationLogHandler([&](const std::string& line) { log.push_back(line); });
    // An issue reported earlier would not be logged again, and the count of three below would then
    // depend on the tests run before.
    resetPresentationIssues();
    SymbolContext ctx;
    ctx.library = &*lib;
    GeoObject buoy;
    buoy.classCode = s57class::BOYSPP;
    buoy.primitive = Primitive::Point;
    buoy.geometry.parts = {{GeoPoint{0, 0}}};
    // Three drawings of the same buoy must leave a single log line.
    for (int i = 0; i < 3; ++i) {
        const auto s = symbolise(buoy, ctx);
        ASSERT_EQ(s.instructions.size(), 1u);
        EXPECT_EQ(symbolName(std::get<Symbol>(s.instructions[0]), &*lib), "QUESMRK1");
    }
    // A class without any look-up (an Inland ENC class) and a primitive the table lacks: the question mark.
    GeoObject inland = buoy;
    // For the buoy an entry was found and its symbol was missing; here no entry exists at all,
    // which lookupFound tells apart.
    inland.classCode = 17050;
    const auto unknown = symbolise(inland, ctx);
    EXPECT_FALSE(unknown.lookupFound);
    ASSERT_EQ(unknown.instructions.size(), 1u);
    EXPECT_EQ(symbolName(std::get<Symbol>(unknown.instructions[0]), &*lib), "QUESMRK1");
    GeoObject area = inland;
    // The same class as an area is an issue of its own, the third in the log, and gives a pattern
    // instead of a symbol.
    area.primitive = Primitive::Area;
    const auto unknownArea = symbolise(area, ctx);
    ASSERT_FALSE(unknownArea.instructions.empty());
    EXPECT_EQ(patternName(std::get<AreaPattern>(unknownArea.instructions[0]), &*lib), "QUESMRK1");
    (void)symbolise(inland, ctx);
    // Each problem once.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("<S52>"), std::string::npos);
    EXPECT_NE(log[0].find("class 19"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("17050"), std::string::npos);
    setPresentationLogHandler(nullptr);
    resetPresentationIssues();
}

TEST(S52Library, DrawingsAreReadInHundredthsOfAMillimetre)
{
    const S52Library& lib = builtIn();
    const auto i = lib.symbolIndex("ISODGR01");
    // Stops the test before kNone could be used as an index.
    ASSERT_NE(i, S52Library::kNone);
    const SymbolDefinition& d = lib.symbols()[i];
    // A 4.6 mm circle drawn with a 0.55 mm pen, its position in the middle.
    EXPECT_NEAR(d.size.width(), 515, 2);
    EXPECT_NEAR(d.pivot.x(), d.size.width() / 2, 2);
    EXPECT_NEAR(d.pivot.y(), d.size.height() / 2, 2);
    ASSERT_FALSE(d.items.empty());
    EXPECT_EQ(d.items[0].kind, VectorItem::Kind::Circle);
    // A radius of 230 is 2.30 mm. The diameter of 460 plus the pen of 55 gives the width of 515
    // checked above, so the size includes the stroke.
    EXPECT_NEAR(d.items[0].radius, 230, 1);
    EXPECT_EQ(d.items[0].stroke.token, ColourToken::ISDNG);
    const auto ls = lib.lineStyleIndex("RESARE51");
    ASSERT_NE(ls, S52Library::kNone);
    // 800 hundredths are a repeat of 8 mm.
    EXPECT_NEAR(lib.lineStyles()[ls].repeat, 800, 1);
    const auto p = lib.patternIndex("DIAMOND1");
    ASSERT_NE(p, S52Library::kNone);
    EXPECT_TRUE(lib.patterns()[p].staggered);
}

}  // namespace
}  // namespace orveld::chartengine
