// Set definitions: checks, the text form stored in a data file, file names.
#include "platform/isam/Isam.h"

#include <charconv>
#include <set>
#include <system_error>

namespace orveld::isam {
namespace {

constexpr std::string_view kHeader = "orveld-isam-definition 1";
constexpr int kMaxIndexes = 32;
constexpr int kMaxSegments = 16;

// Succeeds only when the whole of the text is one decimal number within low..high: from_chars
// reports an empty or overflowing value through ec, and ptr short of the end reveals trailing
// characters. out is written on success alone.
bool parseNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out) {
    std::int64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// "name=value" fields separated by single blanks.
bool takeField(std::string_view& line, std::string_view name, std::string_view& value) {
    // The field is cut off the line before its name is checked, so a failed call has used it up
    // too. Callers give up at the first failure and never retry under another name.
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end + 1);
    // The size test comes first so that field[name.size()] exists. "file=" passes with an empty
    // value, which parseNumber and parseSegments both refuse.
    if (field.size() <= name.size() || field.substr(0, name.size()) != name || field[name.size()] != '=') return false;
    value = field.substr(name.size() + 1);
    return true;
}

bool takeNumber(std::string_view& line, std::string_view name, std::int64_t low, std::int64_t high, std::int64_t& out) {
    std::string_view value;
    return takeField(line, name, value) && parseNumber(value, low, high, out);
}

// Reads a comma-separated list of offset/length/mode triples; "0/4/m,4/20/m" gives two segments,
// the second starting at byte 4. Segments read before a failure stay in the vector, so the caller
// must drop it when this returns false.
bool parseSegments(std::string_view text, std::vector<KeySegment>& segments) {
    while (!text.empty()) {
        if (segments.size() >= kMaxSegments) return false;
        const std::size_t comma = text.find(',');
        std::string_view one = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // Without this test the loop would simply end on the emptied text and accept the list.
        if (comma != std::string_view::npos && text.empty()) return false;   // a trailing comma
        const std::size_t a = one.find('/');
        const std::size_t b = a == std::string_view::npos ? a : one.find('/', a + 1);
        if (b == std::string_view::npos) return false;
        std::int64_t offset = 0, length = 0, mode = 0;
        // A third slash stays in the mode's text, where parseNumber refuses it as a trailing
        // character.
        if (!parseNumber(one.substr(0, a), 0, kMaxRecordLength, offset) ||
            !parseNumber(one.substr(a + 1, b - a - 1), 1, kMaxKeyLength, length) ||
            !parseNumber(one.substr(b + 1), 0, 255, mode))
            return false;
        if (mode != int(SegmentMode::Text) && mode != int(SegmentMode::SignedInteger)) return false;
        segments.push_back({static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(length),
                            static_cast<SegmentMode>(mode)});
    }
    return !segments.empty();
}

}  // namespace

int IndexDefinition::segmentLength() const {
    int n = 0;
    for (const KeySegment& s : segments) n += s.length;
    return n;
}

// Checks what holds between fields as well as each field's own limits. A set without indexes
// passes.
Status ValidateDefinition(const SetDefinition& d) {
    if (d.dataFileNumber < 0 || d.recordLength == 0 || d.recordLength > kMaxRecordLength) return status::kBadDefinition;
    // Bit 0x04 of the file mode and the flag state the same fact and must agree: mode 5 needs
    // variableLength true, mode 1 needs it false.
    if (d.variableLength != ((d.fileMode & 0x04) != 0)) return status::kBadDefinition;
    if (d.indexes.size() > std::size_t(kMaxIndexes)) return status::kBadDefinition;
    // Seeded with the data file's number, so an index can repeat neither that nor another index's
    // number.
    std::set<int> numbers{d.dataFileNumber};
    for (const IndexDefinition& ix : d.indexes) {
        if (ix.number < 0 || !numbers.insert(ix.number).second) return status::kBadDefinition;
        if (ix.segments.empty() || ix.segments.size() > std::size_t(kMaxSegments)) return status::kBadDefinition;
        if (ix.keyLength() > kMaxKeyLength) return status::kBadDefinition;
        for (const KeySegment& s : ix.segments) {
            // A segment may end exactly at the record's end: with length 100, offset 96 and 4
            // bytes pass, 5 bytes do not.
            if (s.length == 0 || std::uint32_t(s.offset) + s.length > d.recordLength) return status::kBadDefinition;
            if (s.mode == SegmentMode::SignedInteger && s.length != 1 && s.length != 2 && s.length != 4 && s.length != 8)
                return status::kBadDefinition;
            if (s.mode != SegmentMode::SignedInteger && s.mode != SegmentMode::Text) return status::kBadDefinition;
        }
    }
    return status::kOk;
}

// Writes the fields in the fixed order ParseDefinition takes them, one line for the file and one
// per index, with no newline at the end. The set's name is left out, and nothing is validated
// here.
std::string SerialiseDefinition(const SetDefinition& d) {
    std::string out(kHeader);
    out += "\nfile=" + std::to_string(d.dataFileNumber) + " length=" + std::to_string(d.recordLength) +
           " variable=" + (d.variableLength ? "1" : "0") + " mode=" + std::to_string(d.fileMode) +
           " extension=" + std::to_string(d.extensionSize);
    for (const IndexDefinition& ix : d.indexes) {
        out += "\nindex=" + std::to_string(ix.number) + " duplicates=" + (ix.duplicates ? "1" : "0") + " segments=";
        for (std::size_t i = 0; i < ix.segments.size(); ++i) {
            const KeySegment& s = ix.segments[i];
            if (i) out += ',';
            out += std::to_string(s.offset) + '/' + std::to_string(s.length) + '/' + std::to_string(int(s.mode));
        }
    }
    return out;
}

// Builds a separate definition and assigns it to result only after every check has passed, so a
// failed parse leaves result as it was.
bool ParseDefinition(std::string_view text, SetDefinition& result) {
    SetDefinition d;
    // Cuts the next line off text. The last line needs no newline, and once text is used up the
    // result is an empty line, which fails at its first field.
    auto nextLine = [&text]() {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        return line;
    };
    if (nextLine() != kHeader) return false;
    std::string_view line = nextLine();
    std::int64_t file = 0, length = 0, variable = 0, mode = 0, extension = 0;
    // Fields are taken strictly in this order, and anything left on the line afterwards fails the
    // parse.
    if (!takeNumber(line, "file", 0, 65535, file) || !takeNumber(line, "length", 1, kMaxRecordLength, length) ||
        !takeNumber(line, "variable", 0, 1, variable) || !takeNumber(line, "mode", 0, 65535, mode) ||
        !takeNumber(line, "extension", 0, 1 << 30, extension) || !line.empty())
        return false;
    d.dataFileNumber = int(file);
    d.recordLength = std::uint32_t(length);
    d.variableLength = variable != 0;
    d.fileMode = std::uint16_t(mode);
    d.extensionSize = std::uint32_t(extension);
    // One newline at the very end leaves text empty and is accepted; a blank line between indexes
    // fails for want of its "index" field.
    while (!text.empty()) {
        if (d.indexes.size() >= std::size_t(kMaxIndexes)) return false;
        line = nextLine();
        std::int64_t number = 0, duplicates = 0;
        std::string_view segments;
        IndexDefinition ix;
        if (!takeNumber(line, "index", 0, 65535, number) || !takeNumber(line, "duplicates", 0, 1, duplicates) ||
            !takeField(line, "segments", segments) || !line.empty() || !parseSegments(segments, ix.segments))
            return false;
        ix.number = int(number);
        ix.duplicates = duplicates != 0;
        d.indexes.push_back(std::move(ix));
    }
    // The field ranges above cannot catch a repeated index number or a segment reaching past the
    // record.
    if (ValidateDefinition(d) != status::kOk) return false;
    // The text carries no name, so the caller's is copied over before the assignment replaces it.
    d.name = result.name;
    result = std::move(d);
    return true;
}

// Appends to the name rather than replacing an extension: "stock.v2" becomes "stock.v2.dat".
std::filesystem::path DataFilePath(const SetDefinition& d) {
    std::filesystem::path p = d.name;
    p += ".dat";
    return p;
}

std::filesystem::path IndexFilePath(const SetDefinition& d) {
    std::filesystem::path p = d.name;
    p += ".idx";
    return p;
}

// Removes SQLite's side files first and the file itself last. A file that does not exist is no
// error, and a failure does not stop the remaining removals; it only makes the result false.
bool RemoveSetFile(const std::filesystem::path& file) {
    bool ok = true;
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        std::filesystem::path p = file;
        p += suffix;
        std::error_code ec;
        std::filesystem::remove(p, ec);
        if (ec) ok = false;
    }
    return ok;
}

}  // namespace orveld::isam
