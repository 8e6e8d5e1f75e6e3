/*
 * Parses the two line-based texts of an S-52 presentation library, one with vector drawings and
 * one with look-up rules, and then picks the rule that fits a given chart object.
 * S52Library::parse() runs one S52LibraryReader over both texts, drawings first, because the rules
 * store indices into the drawing tables instead of names. A syntax error ends the parse and throws
 * the half-filled library away, while a rule naming an undefined drawing only falls back to a
 * question mark and is noted as missing. builtIn() does this once for the compiled-in texts and
 * keeps the result for the whole process. Problems go through a small log, guarded by one mutex,
 * that reports each key once until it is reset.
 */
#include "platform/chartengine/S52Library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/chartengine/S57Dictionary.h"

namespace orveld::chartengine {

// The built-in texts (generated from the data folder at build time).
extern const char* const kBuiltInS52Lookups;
extern const char* const kBuiltInS52Symbols;

namespace {

// Compared with the whole trimmed first line, so a different format number at the end makes the
// text unreadable to this reader.
constexpr std::string_view kLookupHeader = "ORVELD-S52-LOOKUPS 1";
constexpr std::string_view kSymbolHeader = "ORVELD-S52-SYMBOLS 1";
constexpr std::size_t kMaxItemsPerDrawing = 200;
constexpr std::size_t kMaxPointsPerItem = 500;
constexpr double kMaxCoordinate = 20000;   // 200 mm
// Counted over symbols, line styles and patterns together. Drawing indices are stored as 16-bit
// numbers, and this limit keeps the casts from size_t far away from truncating.
constexpr std::size_t kMaxDrawings = 4000;

// Removes blanks, tabs and carriage returns but not newlines. Stripping '\r' here is what lets
// texts with CRLF line ends parse. The result is a view into the argument, so the underlying text
// must outlive it.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Splits on sep outside single quotes.
std::vector<std::string_view> splitOutsideQuotes(std::string_view s, char sep)
{
    // n separators outside quotes give n + 1 parts, empty ones included, so an empty input gives
    // one empty part. The quotes stay in the parts for unquote() to remove: 'a,b',c splits at the
    // second comma only. After an unclosed quote the rest of the text stays in one piece.
    std::vector<std::string_view> out;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\'') quoted = !quoted;
        else if (s[i] == sep && !quoted) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(s.substr(start));
    return out;
}

// Unlike splitOutsideQuotes(), runs of blanks count as one separator and empty parts are dropped,
// so a blank input gives an empty vector.
std::vector<std::string_view> splitWords(std::string_view s)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Accepts a decimal number only if it fills the whole trimmed text and lies in lo..hi, both
// included. Callers use the empty result both as an error and as the sign that a value is not a
// number.
std::optional<long> parseInt(std::string_view s, long lo, long hi)
{
    s = trim(s);
    if (s.empty() || s.size() > 12) return std::nullopt;
    // strtol needs a terminated string, which a view into the middle of a line is not, hence the
    // copy.
    std::string buf(s);
    char* end = nullptr;
    const long v = std::strtol(buf.c_str(), &end, 10);
    // The end pointer must reach the end of the buffer, so "12x" is refused instead of being read
    // as 12. A number too big for long is clamped by strtol and then fails the range test.
    if (end != buf.c_str() + buf.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<double> parseDouble(std::string_view s, double lo, double hi)
{
    s = trim(s);
    if (s.empty() || s.size() > 24) return std::nullopt;
    std::string buf(s);
    char* end = nullptr;
    const double v = std::strtod(buf.c_str(), &end);
    // strtod also reads "nan" and "inf". A NaN would pass both range comparisons, since each of
    // them is false for it, so isfinite() has to reject it first.
    if (end != buf.c_str() + buf.size() || !std::isfinite(v) || v < lo || v > hi) return std::nullopt;
    return v;
}

// Tells a quoted empty text, which gives an empty view, from a text without quotes, which gives no
// value. The size test stops a single quote character from serving as both the opening and the
// closing one.
std::optional<std::string_view> unquote(std::string_view s)
{
    s = trim(s);
    if (s.size() < 2 || s.front() != '\'' || s.back() != '\'') return std::nullopt;
    return s.substr(1, s.size() - 2);
}

// A printf conversion the text instructions may use: %s, %d, %[flags][width][.precision]lf/f.
bool checkFormat(std::string_view format, std::size_t attributeCount)
{
    // Walks the format once and counts its conversions, which must equal the number of attributes
    // so that each conversion has a value to print. "%04.1lf" passes as one conversion: flag 0,
    // width 4, precision 1, then "lf".
    std::size_t conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        // "%%" prints a percent sign and takes no attribute, so both characters are skipped
        // without counting.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && (format[j] == '0' || format[j] == '-' || format[j] == '+' || format[j] == ' ')) ++j;
        std::size_t digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j, ++digits;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j, ++digits;
        }
        // Digits of width and precision are added up, which bounds the size of the printed field:
        // "%10.2f" has three and passes, "%10.25f" has four and fails.
        if (digits > 3 || j >= format.size()) return false;
        if (format[j] == 'l') ++j;
        if (j >= format.size() || (format[j] != 's' && format[j] != 'd' && format[j] != 'f')) return false;
        ++conversions;
        i = j;
    }
    return conversions == attributeCount && format.size() <= 64;
}

// Maps a procedure name to its enum value by the first six letters. The two version digits must be
// there but are otherwise ignored, so DEPARE02 and DEPARE03 give the same procedure.
std::optional<Procedure> procedureByName(std::string_view name)
{
    static const std::pair<std::string_view, Procedure> kNames[] = {
        {"DEPARE", Procedure::DEPARE}, {"DEPCNT", Procedure::DEPCNT}, {"SOUNDG", Procedure::SOUNDG},
        {"LIGHTS", Procedure::LIGHTS}, {"OBSTRN", Procedure::OBSTRN}, {"WRECKS", Procedure::WRECKS},
        {"RESARE", Procedure::RESARE}, {"RESTRN", Procedure::RESTRN}, {"TOPMAR", Procedure::TOPMAR},
        {"DATCVR", Procedure::DATCVR}, {"DQUALA", Procedure::DQUALA}, {"SLCONS", Procedure::SLCONS},
        {"QUAPOS", Procedure::QUAPOS},
    };
    // S-52 procedure names carry a two-digit version ("DEPARE02").
    if (name.size() != 8 || !std::isdigit(static_cast<unsigned char>(name[6])) || !std::isdigit(static_cast<unsigned char>(name[7])))
        return std::nullopt;
    for (const auto& [n, p] : kNames)
        if (name.substr(0, 6) == n) return p;
    return std::nullopt;
}

// Drawing names have 1 to 8 capitals or digits. Both readers apply the same rule, so a name that
// can be used in an instruction can also be defined.
bool validName(std::string_view name)
{
    if (name.empty() || name.size() > 8) return false;
    // The cast is needed because the character tests of the C library are undefined for negative
    // char values, which bytes above 127 can be.
    return std::all_of(name.begin(), name.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)); });
}

// A function-local static is built on first use, so logging also works while other static objects
// are still being initialised. Hold logMutex() when reading or replacing the handler.
std::function<void(const std::string&)>& logHandler()
{
    static std::function<void(const std::string&)> handler = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    return handler;
}
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}
// Keys already reported since the last reset. Access it only with logMutex() held.
std::set<std::string>& reported()
{
    static std::set<std::string> keys;
    return keys;
}

}  // namespace

void setPresentationLogHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard lock(logMutex());
    // An empty handler restores the output to stderr, so the stored function can always be called
    // without a test.
    logHandler() = handler ? std::move(handler) : [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
}

// Reports an issue the first time its key is seen and drops later ones with the same key, even if
// their text differs. This keeps a problem that recurs on each draw from flooding the log.
void logPresentationIssue(const std::string& key, const std::string& text)
{
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard lock(logMutex());
        if (!reported().insert(key).second) return;
        // The handler is copied under the lock and called after it is released. The mutex is not
        // recursive, so calling it inside the block would deadlock a handler that itself logs or
        // installs another handler.
        handler = logHandler();
    }
    handler("<S52> " + text);
}

// Forgets the reported keys, so each issue can be logged once more. The handler stays installed.
void resetPresentationIssues()
{
    std::lock_guard lock(logMutex());
    reported().clear();
}

// Reads the two files into a library; collects the first error.
class S52LibraryReader {
public:
    // Keeps a reference only, so the library must outlive the reader. It writes straight into the
    // library's tables, and after a failed read those are partly filled and must be discarded.
    explicit S52LibraryReader(S52Library& lib) : m_lib(lib) {}

    // Must run before readLookups(), which turns drawing names into the indices assigned here.
    bool readSymbols(std::string_view text);
    bool readLookups(std::string_view text);
    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    bool fail(std::string_view file, std::size_t line, const std::string& why)
    {
        // Only the first error is kept, as it is the one nearest the cause. The result is false in
        // each case, so callers can report and leave in a single return statement.
        if (m_error.empty()) m_error = std::string(file) + " line " + std::to_string(line) + ": " + why;
        return false;
    }
    // Empty result means the text is no colour at all, while "-" is a legal entry that gives a
    // default PaintColour.
    std::optional<PaintColour> colour(std::string_view s, bool allowBands);
    bool readItem(std::string_view line, std::size_t lineNo, VectorItem& out);
    bool readInstruction(std::string_view text, std::size_t lineNo, LookupEntry& entry);
    // Finds the index of a drawing by name. An unknown name is no parse error: it is noted for the
    // log and the fallback is returned.
    std::uint16_t resolve(std::string_view name, const std::unordered_map<std::string, std::uint16_t>& byName, std::uint16_t fallback,
                          const char* what);

    S52Library& m_lib;
    std::string m_error;
};

std::optional<PaintColour> S52LibraryReader::colour(std::string_view s, bool allowBands)
{
    PaintColour c;
    if (s == "-") return c;
    if (s.size() == 4 && s.substr(0, 3) == "obj" && s[3] >= '1' && s[3] <= '4') {
        c.kind = PaintColour::Kind::Object;
        // The text counts from 1 and the index from 0, so "obj3" is stored as 2.
        c.objectIndex = static_cast<std::uint8_t>(s[3] - '1');
        return c;
    }
    // "bands" may stand alone or name a fallback colour after a slash, as in "bands/" followed by
    // a colour token. The flag is set for fills only, so a band colour given for an edge ends up
    // as an unknown token and fails.
    if (allowBands && s.substr(0, 5) == "bands") {
        c.kind = PaintColour::Kind::Bands;
        if (s.size() == 5) return c;
        if (s[5] != '/') return std::nullopt;
        const auto t = colourTokenFromName(s.substr(6));
        if (!t) return std::nullopt;
        c.token = *t;
        c.hasFallback = true;
        return c;
    }
    const auto t = colourTokenFromName(s);
    if (!t) return std::nullopt;
    c.kind = PaintColour::Kind::Token;
    c.token = *t;
    return c;
}

// Reads one line of the form "letter options : body", such as "L c=CHBLK w=30 : 0,0 100,0". The
// item must be freshly constructed, because points are appended to it and options that are not
// given keep their defaults.
bool S52LibraryReader::readItem(std::string_view line, std::size_t lineNo, VectorItem& item)
{
    constexpr std::string_view file = "S52Symbols.txt";
    // The blanks around the colon are part of the separator. As the caller has trimmed the line,
    // an item with nothing after the colon has lost its last blank and fails here too.
    const std::size_t colon = line.find(" : ");
    if (colon == std::string_view::npos) return fail(file, lineNo, "item without ' : '");
    const auto head = splitWords(line.substr(0, colon));
    const std::string_view body = trim(line.substr(colon + 3));
    if (head.empty() || head[0].size() != 1) return fail(file, lineNo, "unknown item");
    switch (head[0][0]) {
    case 'P': item.kind = VectorItem::Kind::Polygon; break;
    case 'L': item.kind = VectorItem::Kind::Polyline; break;
    case 'C': item.kind = VectorItem::Kind::Circle; break;
    case 'T': item.kind = VectorItem::Kind::Text; break;
    default: return fail(file, lineNo, "unknown item '" + std::string(head[0]) + "'");
    }
    for (std::size_t i = 1; i < head.size(); ++i) {
        const std::string_view w = head[i];
        if (w == "bold") {
            item.bold = true;
            continue;
        }
        const std::size_t eq = w.find('=');
        if (eq == std::string_view::npos) return fail(file, lineNo, "bad option '" + std::string(w) + "'");
        const std::string_view key = w.substr(0, eq);
        const std::string_view value = w.substr(eq + 1);
        if (key == "fill" || key == "edge" || key == "c") {
            // "edge" and "c" both set the stroke; they are two spellings of one field. Only "fill"
            // may use depth bands.
            const auto c = colour(value, key == "fill");
            if (!c) return fail(file, lineNo, "unknown colour '" + std::string(value) + "'");
            (key == "fill" ? item.fill : item.stroke) = *c;
        } else if (key == "w") {
            const auto v = parseInt(value, 0, 1000);
            if (!v) return fail(file, lineNo, "bad width");
            item.width = static_cast<float>(*v);
        } else if (key == "a") {
            const auto v = parseInt(value, 0, 3);
            if (!v) return fail(file, lineNo, "bad transparency");
            item.transparency = static_cast<std::uint8_t>(*v);
        } else if (key == "h") {
            const auto v = parseInt(value, 50, 2000);
            if (!v) return fail(file, lineNo, "bad text height");
            // Text items keep their height in the radius field, which circles use for their real
            // radius. For a circle the value read from its body later overwrites this one.
            item.radius = static_cast<float>(*v);
        } else if (key == "dash") {
            const std::size_t comma = value.find(',');
            // Both lengths are required: without a comma neither is parsed, and the check below
            // fails. "dash=60,30" gives 60 on and 30 off.
            const auto on = comma == std::string_view::npos ? std::nullopt : parseInt(value.substr(0, comma), 5, 2000);
            const auto off = comma == std::string_view::npos ? std::nullopt : parseInt(value.substr(comma + 1), 5, 2000);
            if (!on || !off) return fail(file, lineNo, "bad dash");
            item.dashOn = static_cast<float>(*on);
            item.dashOff = static_cast<float>(*off);
        } else {
            return fail(file, lineNo, "unknown option '" + std::string(key) + "'");
        }
    }
    auto point = [&](std::string_view s) -> std::optional<QPointF> {
        const std::size_t comma = s.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        const auto x = parseDouble(s.substr(0, comma), -kMaxCoordinate, kMaxCoordinate);
        const auto y = parseDouble(s.substr(comma + 1), -kMaxCoordinate, kMaxCoordinate);
        if (!x || !y) return std::nullopt;
        return QPointF(*x, *y);
    };
    if (item.kind == VectorItem::Kind::Text) {
        // Splits at the first blank only, so the text after the position may contain blanks
        // itself.
        const std::size_t blank = body.find(' ');
        if (blank == std::string_view::npos) return fail(file, lineNo, "text without position and text");
        const auto at = point(body.substr(0, blank));
        const std::string_view text = trim(body.substr(blank + 1));
        if (!at || text.empty() || text.size() > 16) return fail(file, lineNo, "bad text item");
        // The h option accepts nothing below 50, so a radius that is not positive here means that
        // no height was given.
        if (item.radius <= 0) return fail(file, lineNo, "text without height");
        item.points = {*at};
        item.text = std::string(text);
        return true;
    }
    const auto words = splitWords(body);
    if (item.kind == VectorItem::Kind::Circle) {
        if (words.size() != 2) return fail(file, lineNo, "a circle needs a centre and a radius");
        const auto c = point(words[0]);
        const auto r = parseDouble(words[1], 1, kMaxCoordinate);
        if (!c || !r) return fail(file, lineNo, "bad circle");
        item.points = {*c};
        item.radius = static_cast<float>(*r);
        return true;
    }
    if (words.size() > kMaxPointsPerItem) return fail(file, lineNo, "too many points");
    for (std::string_view w : words) {
        const auto p = point(w);
        if (!p) return fail(file, lineNo, "bad point '" + std::string(w) + "'");
        item.points.push_back(*p);
    }
    // A polygon needs three points to enclose an area and a polyline two to have a length. An
    // empty body has already failed above.
    if (item.points.size() < (item.kind == VectorItem::Kind::Polygon ? 3u : 2u)) return fail(file, lineNo, "too few points");
    return true;
}

// Reads the drawings as a two-state machine: outside a block it expects a SYMBOL, LINESTYLE or
// PATTERN line, inside one it takes items until END. Blank lines and lines starting with '#' are
// skipped in both states.
bool S52LibraryReader::readSymbols(std::string_view text)
{
    constexpr std::string_view file = "S52Symbols.txt";
    const auto lines = splitLines(text);
    if (lines.empty() || trim(lines[0]) != kSymbolHeader) return fail(file, 1, "not a symbol library (header missing)");
    enum class Block { None, Symbol, Line, Pattern } block = Block::None;
    // Points to the item list of the open drawing and is null between drawings. The table vectors
    // grow only while no block is open, so the pointer cannot be left dangling by a reallocation.
    std::vector<VectorItem>* items = nullptr;
    std::string current;
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string_view line = trim(lines[n]);
        // Lines are indexed from 0 but reported from 1, as an editor shows them.
        const std::size_t lineNo = n + 1;
        if (line.empty() || line.front() == '#') continue;
        const auto words = splitWords(line);
        if (block == Block::None) {
            if (m_lib.m_symbols.size() + m_lib.m_lineStyles.size() + m_lib.m_patterns.size() >= kMaxDrawings)
                return fail(file, lineNo, "too many drawings");
            if (words.size() < 2 || !validName(words[1])) return fail(file, lineNo, "expected SYMBOL, LINESTYLE or PATTERN with a name");
            current = std::string(words[1]);
            if (words[0] == "SYMBOL") {
                // SYMBOL name size w h pivot x y
                if (words.size() != 8 || words[2] != "size" || words[5] != "pivot") return fail(file, lineNo, "bad SYMBOL line");
                const auto w = parseDouble(words[3], 1, kMaxCoordinate), h = parseDouble(words[4], 1, kMaxCoordinate);
                const auto px = parseDouble(words[6], -kMaxCoordinate, kMaxCoordinate), py = parseDouble(words[7], -kMaxCoordinate, kMaxCoordinate);
                if (!w || !h || !px || !py) return fail(file, lineNo, "bad symbol size or pivot");
                // Names must be unique within one kind only. The three kinds have separate maps,
                // which is what allows QUESMRK1 to exist as a symbol, a line style and a pattern.
                if (m_lib.m_symbolByName.count(current)) return fail(file, lineNo, "symbol " + current + " defined twice");
                SymbolDefinition d;
                d.name = current;
                d.size = QSizeF(*w, *h);
                d.pivot = QPointF(*px, *py);
                // The size before push_back is the index the new drawing will get, so the map
                // entry has to be written before the vector grows.
                m_lib.m_symbolByName[current] = static_cast<std::uint16_t>(m_lib.m_symbols.size());
                m_lib.m_symbols.push_back(std::move(d));
                items = &m_lib.m_symbols.back().items;
                block = Block::Symbol;
            } else if (words[0] == "LINESTYLE") {
                if (words.size() != 4 || words[2] != "repeat") return fail(file, lineNo, "bad LINESTYLE line");
                const auto r = parseDouble(words[3], 20, kMaxCoordinate);
                if (!r) return fail(file, lineNo, "bad repeat length");
                if (m_lib.m_lineByName.count(current)) return fail(file, lineNo, "line style " + current + " defined twice");
                LineStyleDefinition d;
                d.name = current;
                d.repeat = *r;
                m_lib.m_lineByName[current] = static_cast<std::uint16_t>(m_lib.m_lineStyles.size());
                m_lib.m_lineStyles.push_back(std::move(d));
                items = &m_lib.m_lineStyles.back().items;
                block = Block::Line;
            } else if (words[0] == "PATTERN") {
                if ((words.size() != 5 && words.size() != 6) || words[2] != "spacing") return fail(file, lineNo, "bad PATTERN line");
                const auto sx = parseDouble(words[3], 50, kMaxCoordinate), sy = parseDouble(words[4], 50, kMaxCoordinate);
                if (!sx || !sy) return fail(file, lineNo, "bad pattern spacing");
                if (words.size() == 6 && words[5] != "stagger") return fail(file, lineNo, "bad pattern option");
                if (m_lib.m_patternByName.count(current)) return fail(file, lineNo, "pattern " + current + " defined twice");
                PatternDefinition d;
                d.name = current;
                d.spacing = QSizeF(*sx, *sy);
                // Six words are enough to decide this, because a sixth word other than "stagger"
                // was refused above.
                d.staggered = words.size() == 6;
                m_lib.m_patternByName[current] = static_cast<std::uint16_t>(m_lib.m_patterns.size());
                m_lib.m_patterns.push_back(std::move(d));
                items = &m_lib.m_patterns.back().items;
                block = Block::Pattern;
            } else {
                return fail(file, lineNo, "expected SYMBOL, LINESTYLE or PATTERN");
            }
            continue;
        }
        if (line == "END") {
            // Reached only with a block open, so items is not null. A drawing without items is
            // refused because it would show nothing on the chart and hide the mistake.
            if (items->empty()) return fail(file, lineNo, current + " has no drawing");
            block = Block::None;
            items = nullptr;
            continue;
        }
        if (items->size() >= kMaxItemsPerDrawing) return fail(file, lineNo, current + " has too many items");
        VectorItem item;
        if (!readItem(line, lineNo, item)) return false;
        items->push_back(std::move(item));
    }
    // A text cut off in the middle of a drawing ends here instead of giving a half-read drawing.
    // The number of lines serves as the line number, as the fault shows only at the end.
    if (block != Block::None) return fail(file, lines.size(), current + " is not closed with END");
    // The question marks are the fallbacks that resolve() hands out, so they must be known before
    // the look-up table is read. If one is absent the field keeps its initial value, and parse()
    // rejects the library afterwards.
    if (const auto it = m_lib.m_symbolByName.find("QUESMRK1"); it != m_lib.m_symbolByName.end()) m_lib.m_questionSymbol = it->second;
    if (const auto it = m_lib.m_lineByName.find("QUESMRK1"); it != m_lib.m_lineByName.end()) m_lib.m_questionLine = it->second;
    if (const auto it = m_lib.m_patternByName.find("QUESMRK1"); it != m_lib.m_patternByName.end()) m_lib.m_questionPattern = it->second;
    return true;
}

std::uint16_t S52LibraryReader::resolve(std::string_view name, const std::unordered_map<std::string, std::uint16_t>& byName,
                                        std::uint16_t fallback, const char* what)
{
    const auto it = byName.find(std::string(name));
    if (it != byName.end()) return it->second;
    const std::string missing = std::string(what) + " " + std::string(name);
    // The name is noted together with its kind and only once, however many rules use it, so the
    // caller gets one message per missing drawing.
    if (std::find(m_lib.m_missing.begin(), m_lib.m_missing.end(), missing) == m_lib.m_missing.end()) m_lib.m_missing.push_back(missing);
    return fallback;
}

// Parses one instruction such as "SY(BOYCAR01)" and appends it to the entry. Order is kept, since
// instructions are added in the order they are read.
bool S52LibraryReader::readInstruction(std::string_view text, std::size_t lineNo, LookupEntry& entry)
{
    constexpr std::string_view file = "S52Lookups.txt";
    text = trim(text);
    const std::size_t open = text.find('(');
    // The order of the tests matters: an empty text has no '(' and leaves before back() is called,
    // which is undefined on an empty view. Together they guarantee at least four characters.
    if (open != 2 || text.back() != ')') return fail(file, lineNo, "bad instruction '" + std::string(text) + "'");
    const std::string_view op = text.substr(0, 2);
    // Drops the two letters, the opening and the closing bracket: "LC(ABC)" has 7 characters, so 3
    // are taken from position 3. Commas inside quotes do not split, which the quoted attribute
    // list of TE relies on.
    const auto args = splitOutsideQuotes(text.substr(3, text.size() - 4), ',');
    const auto& dict = S57Dictionary::instance();
    auto attributeCode = [&](std::string_view acr) -> std::int32_t { return dict.attributeCode(trim(acr)); };
    auto token = [&](std::string_view s) { return colourTokenFromName(trim(s)); };
    if (op == "SY") {
        if (args.empty() || args.size() > 2 || !validName(trim(args[0]))) return fail(file, lineNo, "bad SY");
        SymbolTemplate t;
        t.symbol = resolve(trim(args[0]), m_lib.m_symbolByName, m_lib.m_questionSymbol, "symbol");
        if (args.size() == 2) {
            // The second argument is either a fixed angle in degrees or the attribute that holds
            // the angle. A number is tried first; what is not one, or lies outside -360 to 360, is
            // looked up as an attribute and fails if the dictionary does not know it.
            if (const auto deg = parseDouble(args[1], -360, 360)) t.rotationDeg = *deg;
            else if ((t.rotationAttribute = attributeCode(args[1])) < 0) return fail(file, lineNo, "bad SY rotation");
        }
        entry.instructions.emplace_back(t);
    } else if (op == "LS") {
        if (args.size() != 3) return fail(file, lineNo, "bad LS");
        LineTemplate t;
        const std::string_view p = trim(args[0]);
        if (p == "SOLD") t.pattern = LinePattern::Solid;
        else if (p == "DASH") t.pattern = LinePattern::Dashed;
        else if (p == "DOTT") t.pattern = LinePattern::Dotted;
        else return fail(file, lineNo, "bad LS pattern");
        const auto w = parseInt(args[1], 1, 9);
        const auto c = token(args[2]);
        if (!w || !c) return fail(file, lineNo, "bad LS width or colour");
        t.width = static_cast<std::uint8_t>(*w);
        t.colour = *c;
        entry.instructions.emplace_back(t);
    } else if (op == "LC") {
        if (args.size() != 1 || !validName(trim(args[0]))) return fail(file, lineNo, "bad LC");
        entry.instructions.emplace_back(ComplexLineTemplate{resolve(trim(args[0]), m_lib.m_lineByName, m_lib.m_questionLine, "line style")});
    } else if (op == "AC") {
        if (args.empty() || args.size() > 2) return fail(file, lineNo, "bad AC");
        FillTemplate t;
        const auto c = token(args[0]);
        if (!c) return fail(file, lineNo, "bad AC colour");
        t.colour = *c;
        if (args.size() == 2) {
            const auto tr = parseInt(args[1], 0, 3);
            if (!tr) return fail(file, lineNo, "bad AC transparency");
            t.transparency = static_cast<std::uint8_t>(*tr);
        }
        entry.instructions.emplace_back(t);
    } else if (op == "AP") {
        if (args.empty() || args.size() > 2 || !validName(trim(args[0]))) return fail(file, lineNo, "bad AP");
        entry.instructions.emplace_back(PatternTemplate{resolve(trim(args[0]), m_lib.m_patternByName, m_lib.m_questionPattern, "pattern")});
    } else if (op == "TX" || op == "TE") {
        TextTemplate t;
        t.formatted = op == "TE";
        // TX starts with one attribute, TE with a format and an attribute list. The eight
        // arguments after that are the same for both, so they are read relative to this position:
        // TX has 9 arguments in all, TE has 10.
        const std::size_t first = t.formatted ? 2 : 1;
        if (args.size() != first + 8) return fail(file, lineNo, "bad " + std::string(op) + " (argument count)");
        if (t.formatted) {
            const auto fmt = unquote(args[0]);
            const auto attrs = unquote(args[1]);
            if (!fmt || !attrs) return fail(file, lineNo, "bad TE format or attributes");
            t.format = std::string(*fmt);
            for (std::string_view a : splitOutsideQuotes(*attrs, ',')) {
                const std::int32_t code = attributeCode(a);
                if (code < 0) return fail(file, lineNo, "unknown attribute '" + std::string(a) + "'");
                t.attributes.push_back(code);
            }
            // Checked while loading, with the attributes already collected, so that a format which
            // does not fit them is reported with its line and not met while drawing.
            if (!checkFormat(t.format, t.attributes.size())) return fail(file, lineNo, "bad TE format '" + t.format + "'");
        } else {
            const std::int32_t code = attributeCode(args[0]);
            if (code < 0) return fail(file, lineNo, "unknown attribute '" + std::string(trim(args[0])) + "'");
            t.attributes.push_back(code);
        }
        const auto hj = parseInt(args[first], 1, 3), vj = parseInt(args[first + 1], 1, 3), sp = parseInt(args[first + 2], 1, 3);
        const auto chars = unquote(args[first + 3]);
        const auto xo = parseDouble(args[first + 4], -20, 20), yo = parseDouble(args[first + 5], -20, 20);
        const auto c = token(args[first + 6]);
        const auto g = parseInt(args[first + 7], 1, 99);
        // All values are parsed first and tested together, so one message covers them. The null
        // tests come before chars is dereferenced.
        if (!hj || !vj || !sp || !chars || chars->size() != 5 || !xo || !yo || !c || !g)
            return fail(file, lineNo, "bad " + std::string(op) + " arguments");
        t.hjust = static_cast<std::int8_t>(*hj);
        t.vjust = static_cast<std::int8_t>(*vj);
        t.spacing = static_cast<std::int8_t>(*sp);
        t.chars = std::string(*chars);
        t.xOffset = *xo;
        t.yOffset = *yo;
        t.colour = *c;
        t.group = static_cast<std::int32_t>(*g);
        entry.instructions.emplace_back(std::move(t));
    } else if (op == "CS") {
        const auto p = args.size() == 1 ? procedureByName(trim(args[0])) : std::nullopt;
        if (!p) return fail(file, lineNo, "unknown procedure in '" + std::string(text) + "'");
        entry.instructions.emplace_back(ProcedureTemplate{*p});
    } else {
        return fail(file, lineNo, "unknown instruction '" + std::string(op) + "'");
    }
    return true;
}

// Reads one rule per line from eight fields: table letters, object class, conditions,
// instructions, priority, radar flag, category and viewing group. The symbols must have been read
// before.
bool S52LibraryReader::readLookups(std::string_view text)
{
    constexpr std::string_view file = "S52Lookups.txt";
    const auto lines = splitLines(text);
    if (lines.empty() || trim(lines[0]) != kLookupHeader) return fail(file, 1, "not a look-up table (header missing)");
    const auto& dict = S57Dictionary::instance();
    // Class and attribute names can only be turned into codes with the catalogue. Without this
    // test the first rule would be blamed for an unknown class.
    if (!dict.ok()) return fail(file, 1, "the S-57 object catalogue is missing: " + dict.error());
    for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::string_view line = trim(lines[n]);
        const std::size_t lineNo = n + 1;
        if (line.empty() || line.front() == '#') continue;
        const auto f = splitOutsideQuotes(line, '|');
        if (f.size() != 8) return fail(file, lineNo, "expected 8 fields separated by '|'");
        const std::string_view tables = trim(f[0]);
        if (tables.empty() || tables.size() > 5) return fail(file, lineNo, "bad table letters");
        LookupEntry entry;
        entry.line = static_cast<std::int32_t>(lineNo);
        entry.classCode = dict.classCode(trim(f[1]));
        if (entry.classCode < 0) return fail(file, lineNo, "unknown object class '" + std::string(trim(f[1])) + "'");
        // A condition is a six-letter attribute name directly followed by '?' for absent, '*' for
        // present, or a value: "COLOUR1,3" asks for COLOUR equal to the list 1, 3. Words are split
        // at blanks, so a value cannot contain one.
        for (std::string_view c : splitWords(f[2])) {
            AttributeCondition cond;
            std::size_t end = 0;
            while (end < c.size() && end < 6) ++end;
            cond.attribute = dict.attributeCode(c.substr(0, end));
            // The length test also protects the substr(6) below, which would throw for a shorter
            // word.
            if (end < 6 || cond.attribute < 0) return fail(file, lineNo, "unknown attribute in condition '" + std::string(c) + "'");
            const std::string_view value = c.substr(6);
            if (value == "?") cond.kind = AttributeCondition::Kind::Absent;
            else if (value == "*") cond.kind = AttributeCondition::Kind::Present;
            else if (value.empty()) return fail(file, lineNo, "condition without value '" + std::string(c) + "'");
            else {
                // The text is kept even when it is numeric, because valueMatches() needs it for
                // real numbers such as "2.5" that do not fit the integer list.
                cond.text = std::string(value);
                bool numeric = true;
                for (std::string_view v : splitOutsideQuotes(value, ',')) {
                    const auto i = parseInt(v, -1000000, 1000000);
                    if (!i) numeric = false;
                    else cond.list.push_back(static_cast<std::int32_t>(*i));
                }
                // One part that is no integer turns the whole value into text. Without clearing,
                // "1,x" would leave the list [1] and match an attribute value of 1.
                if (!numeric) cond.list.clear();
            }
            entry.conditions.push_back(std::move(cond));
        }
        const std::string_view ins = trim(f[3]);
        // An empty field is legal and leaves the entry without instructions. A trailing ';' is
        // not, because the empty part after it is passed on and fails as a bad instruction.
        if (!ins.empty())
            for (std::string_view i : splitOutsideQuotes(ins, ';'))
                if (!readInstruction(i, lineNo, entry)) return false;
        const auto prio = parseInt(f[4], 0, 9);
        const std::string_view radar = trim(f[5]), cat = trim(f[6]);
        const auto group = parseInt(f[7], 0, 99999);
        if (!prio || (radar != "O" && radar != "S") || (cat != "D" && cat != "S" && cat != "O") || !group)
            return fail(file, lineNo, "bad priority, radar flag, category or viewing group");
        entry.displayPriority = static_cast<std::int32_t>(*prio);
        entry.overRadar = radar == "O";
        entry.category = cat == "D" ? DisplayBase::Base : cat == "S" ? DisplayBase::Standard : DisplayBase::Other;
        entry.viewingGroup = static_cast<std::int32_t>(*group);
        // One line can serve several tables: "PS" stores two copies that differ only in their
        // table. The numbers here must agree with the order of LookupTable, as they are cast to it
        // and also index the per-class lists.
        for (char t : tables) {
            int table = -1;
            switch (t) {
            case 'P': table = 0; break;
            case 'S': table = 1; break;
            case 'L': table = 2; break;
            case 'A': table = 3; break;
            case 'B': table = 4; break;
            default: return fail(file, lineNo, "unknown table letter '" + std::string(1, t) + "'");
            }
            LookupEntry e = entry;
            e.table = static_cast<LookupTable>(table);
            // Takes the size before push_back as the index of the coming entry. Each list keeps
            // the order of the file, and lookup() depends on that to settle ties.
            m_lib.m_byClass[e.classCode][static_cast<std::size_t>(table)].push_back(static_cast<std::uint32_t>(m_lib.m_entries.size()));
            m_lib.m_entries.push_back(std::move(e));
        }
    }
    // A header followed only by comments and blank lines is an error, since such a table could not
    // draw any object.
    if (m_lib.m_entries.empty()) return fail(file, lines.size(), "no look-up entries");
    return true;
}

// Builds a library from the two texts or returns nothing. The error pointer may be null, and it is
// written only on failure.
std::optional<S52Library> S52Library::parse(std::string_view lookupText, std::string_view symbolText, std::string* error)
{
    S52Library lib;
    S52LibraryReader reader(lib);
    if (!reader.readSymbols(symbolText) || !reader.readLookups(lookupText)) {
        if (error) *error = "the S-52 presentation library is damaged: " + reader.error();
        return std::nullopt;
    }
    // Rules may already hold one of these fallbacks as their index. If one is still kNone, such a
    // rule would point at no drawing, so the library is refused as a whole.
    if (lib.m_questionSymbol == kNone || lib.m_questionLine == kNone || lib.m_questionPattern == kNone) {
        if (error) *error = "the S-52 presentation library is damaged: S52Symbols.txt lacks the question marks (QUESMRK1)";
        return std::nullopt;
    }
    return lib;
}

std::string_view S52Library::builtInLookupText() { return kBuiltInS52Lookups; }
std::string_view S52Library::builtInSymbolText() { return kBuiltInS52Symbols; }

// Returns the shared library, or null if the built-in texts do not parse. The pointer stays valid
// until static objects are destroyed at program exit, and callers must not delete it.
const S52Library* S52Library::builtIn(std::string* error)
{
    // Declared before lib because the initialiser below writes to it. It stays set, so later calls
    // after a failure get the same message without parsing again.
    static std::string failure;
    // The language runs this initialiser once, even if several threads arrive together. It logs
    // while it runs, so a log handler must not call builtIn(): entering the initialisation again
    // on the same thread is undefined.
    static const std::optional<S52Library> lib = [] {
        auto l = parse(builtInLookupText(), builtInSymbolText(), &failure);
        if (!l) logPresentationIssue("library", failure);
        else
            for (const auto& m : l->missingNames()) logPresentationIssue("missing " + m, "the symbol library has no " + m + ": drawn as '?'");
        return l;
    }();
    if (!lib && error) *error = failure;
    return lib ? &*lib : nullptr;
}

namespace {

// Returns the first attribute with this code, or null. If a code occurs twice, the later one has
// no effect on the choice of a rule.
const ObjectAttribute* findAttribute(const GeoObject& o, std::int32_t code)
{
    for (const auto& a : o.attributes)
        if (a.code == code) return &a;
    return nullptr;
}

// Whether an attribute value equals a condition value: numbers and lists by value ("3" = 3, "1,3" = [1,3]),
// texts by text.
bool valueMatches(const com::Variant& v, const AttributeCondition& c)
{
    // An integer matches only a condition with exactly one number; a list such as "1,3" is never
    // equal to a single value.
    if (const auto i = v.toInt32(); i && v.vt() == com::VT_I4) return c.list.size() == 1 && c.list[0] == *i;
    if (v.vt() == com::VT_R8 || v.vt() == com::VT_R4) {
        const auto d = v.toDouble();
        if (!d) return false;
        // Real numbers are compared with a tolerance, as a value that went through arithmetic or a
        // float conversion may not be exactly equal.
        if (c.list.size() == 1) return std::fabs(*d - c.list[0]) < 1e-9;
        char* end = nullptr;
        const double cv = std::strtod(c.text.c_str(), &end);
        // Reached for a value that is not one integer, such as "2.5". strtod must consume the
        // whole text, so "1,3" stops at the comma and does not match.
        return end && *end == '\0' && std::fabs(*d - cv) < 1e-9;
    }
    const std::string* s = v.text();
    if (!s) return false;
    if (!c.list.empty()) {
        // A list attribute as S-57 text ("1,3"); blanks and parentheses are not part of the values.
        std::size_t k = 0;
        // Reads the numbers one by one and compares each with the condition at the same place, so
        // order counts: "(1,3)" equals [1,3], but "3,1" does not.
        std::size_t pos = 0;
        const std::string& t = *s;
        while (pos < t.size()) {
            while (pos < t.size() && (t[pos] == ' ' || t[pos] == '(' || t[pos] == ')')) ++pos;
            if (pos >= t.size()) break;
            char* end = nullptr;
            const long n = std::strtol(t.c_str() + pos, &end, 10);
            if (end == t.c_str() + pos) return false;
            if (k >= c.list.size() || n != c.list[k]) return false;
            ++k;
            pos = static_cast<std::size_t>(end - t.c_str());
            while (pos < t.size() && (t[pos] == ' ' || t[pos] == ')')) ++pos;
            if (pos < t.size() && (t[pos] == ',' || t[pos] == ':')) ++pos;
        }
        // Every number read so far was equal, so only the count is left to check: "1" against
        // [1,3] stops after one match and fails.
        return k == c.list.size();
    }
    return *s == c.text;
}

}  // namespace

// Picks, among the entries of the object's class in this table, the matching one with the most
// conditions. Returns null if the class has no entries or none matches. The pointer refers to the
// library's own entry, so it must not be used after the library is gone.
const LookupEntry* S52Library::lookup(LookupTable table, const GeoObject& object) const
{
    const auto it = m_byClass.find(object.classCode);
    if (it == m_byClass.end()) return nullptr;
    const LookupEntry* best = nullptr;
    std::size_t bestCount = 0;
    for (std::uint32_t index : it->second[static_cast<std::size_t>(table)]) {
        const LookupEntry& e = m_entries[index];
        // Skips entries that could not win even if they matched. As equal counts are skipped too,
        // the first in file order wins: with matching entries of 0, 2 and 2 conditions, the second
        // is chosen.
        if (best && e.conditions.size() <= bestCount) continue;
        // Stays true for an entry without conditions, which therefore matches any object of its
        // class and acts as the default.
        bool all = true;
        for (const auto& c : e.conditions) {
            const ObjectAttribute* a = findAttribute(object, c.attribute);
            switch (c.kind) {
            case AttributeCondition::Kind::Absent: all = a == nullptr; break;
            case AttributeCondition::Kind::Present: all = a != nullptr; break;
            case AttributeCondition::Kind::Equals: all = a && valueMatches(a->value, c); break;
            }
            if (!all) break;
        }
        if (all) {
            best = &e;
            bestCount = e.conditions.size();
        }
    }
    return best;
}

// Tells whether a table has rules for a class at all. That differs from lookup() returning null,
// which also happens when rules exist but their conditions do not hold.
bool S52Library::hasClass(LookupTable table, std::int32_t classCode) const
{
    const auto it = m_byClass.find(classCode);
    // The class may be listed only because another table uses it, so its list for this table must
    // be tested as well.
    return it != m_byClass.end() && !it->second[static_cast<std::size_t>(table)].empty();
}

// Gives kNone for an unknown name, unlike resolve(), which substitutes the question mark and notes
// the name. Callers have to test for kNone before using the result as an index.
std::uint16_t S52Library::symbolIndex(std::string_view name) const
{
    const auto it = m_symbolByName.find(std::string(name));
    return it == m_symbolByName.end() ? kNone : it->second;
}
std::uint16_t S52Library::lineStyleIndex(std::string_view name) const
{
    const auto it = m_lineByName.find(std::string(name));
    return it == m_lineByName.end() ? kNone : it->second;
}
std::uint16_t S52Library::patternIndex(std::string_view name) const
{
    const auto it = m_patternByName.find(std::string(name));
    return it == m_patternByName.end() ? kNone : it->second;
}

}  // namespace orveld::chartengine
