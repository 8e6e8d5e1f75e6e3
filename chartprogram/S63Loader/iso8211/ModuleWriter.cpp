/*
 * Encodes ISO 8211 records and appends them to a file. create() writes the DDR built from the
 * definitions and leader parameters; after that writeRecord() takes the fields of a RecordBuilder,
 * lays out leader, directory and field area, and writes them in one call. A typed field collects
 * values in a FieldBuilder, which checks and encodes them only in build(), so a value that does
 * not suit its format shows up when the record is written. Definitions must be present before
 * addField() looks them up, and close() gives the final verdict on the file.
 */
#include "chartprogram/S63Loader/iso8211/ModuleWriter.h"

#include "chartprogram/S63Loader/iso8211/Module.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace orveld::iso8211 {

namespace {

// Zero counts as one digit, so a field at position 0 still gets a position column; 120 gives 3.
std::size_t digitCount(std::size_t v) {
    std::size_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// value as exactly width decimal digits, zero-padded; false when it does not fit.
bool appendPadded(std::string& out, std::size_t value, std::size_t width) {
    // 41 in width 5 becomes "00041". On refusal out is left untouched.
    const std::string text = std::to_string(value);
    if (text.size() > width) return false;
    out.append(width - text.size(), '0');
    out += text;
    return true;
}

std::string shortestText(double v) {
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // such as "0.1". 64 characters are enough for any double, so the error code is not examined.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A terminator inside the text would end the subfield or field early for a reader that searches
// for it.
bool hasDelimiter(std::string_view text) {
    return text.find(static_cast<char>(kUnitTerminator)) != std::string_view::npos ||
           text.find(static_cast<char>(kFieldTerminator)) != std::string_view::npos;
}

// Lowest byte first: 0x0102 in width 2 gives 02 01. Negative values arrive as two's complement, so
// -2 gives FE FF. The width must not exceed 8, the size of v.
void appendLittleEndian(std::string& out, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFU));
}

}  // namespace

// Record length, base address and field control length are not taken over, because encodeDdr()
// computes them from the definitions.
LeaderParameters LeaderParameters::from(const Leader& leader) {
    LeaderParameters p;
    p.interchangeLevel = leader.interchangeLevel;
    p.leaderIdentifier = leader.leaderIdentifier;
    p.inlineCodeExtension = leader.inlineCodeExtension;
    p.version = leader.version;
    p.applicationIndicator = leader.applicationIndicator;
    p.extendedCharacterSet = leader.extendedCharacterSet;
    p.fieldLengthSize = static_cast<int>(leader.fieldLengthSize);
    p.fieldPositionSize = static_cast<int>(leader.fieldPositionSize);
    p.fieldTagSize = static_cast<int>(leader.fieldTagSize);
    return p;
}

bool FieldBuilder::set(std::string_view subfield, int repeat, Value value) {
    if (m_defn == nullptr || repeat < 0 || repeat > 100000) return false;
    const int index = m_defn->subfieldIndex(subfield);
    if (index < 0) return false;
    // A subfield before the repeating group exists once, so it is accepted only at repeat 0.
    if (repeat > 0 && static_cast<std::size_t>(index) < m_defn->repeatStart()) return false;
    if (repeat > 0 && !m_defn->isRepeating()) return false;
    // Setting the same subfield and repeat again replaces the earlier value.
    m_values[{repeat, index}] = std::move(value);
    // Repeats left out are still encoded: a value set only at repeat 2 makes three repeats, the
    // first two filled by Encoder::empty().
    if (repeat + 1 > m_repeats) m_repeats = repeat + 1;
    return true;
}

bool FieldBuilder::setString(std::string_view subfield, std::string_view value, int repeat) {
    Value v;
    v.kind = Value::Kind::kString;
    v.text = std::string(value);
    return set(subfield, repeat, std::move(v));
}

// Keeps the integer as given; its range is checked against the subfield's width in build().
bool FieldBuilder::setInteger(std::string_view subfield, long long value, int repeat) {
    Value v;
    v.kind = Value::Kind::kInteger;
    v.integer = value;
    return set(subfield, repeat, std::move(v));
}

bool FieldBuilder::setFloat(std::string_view subfield, double value, int repeat) {
    Value v;
    v.kind = Value::Kind::kFloat;
    v.real = value;
    return set(subfield, repeat, std::move(v));
}

namespace {

// Appends one value to out in the format of subfield s. A false result means the value cannot be
// represented, and the caller must then discard the record.
struct Encoder {
    const SubfieldDefn& s;
    std::string& out;

    bool text(std::string_view t) {
        // Checked for fixed widths too, although their end is found by counting.
        if (hasDelimiter(t)) return false;
        if (s.isVariable()) {
            out += t;
            out.push_back(static_cast<char>(kUnitTerminator));
            return true;
        }
        if (s.formatChar() == 'A' || s.formatChar() == 'C') {
            // Fixed character data: cut to the width, blanks after.
            const std::string_view cut = t.substr(0, s.width());
            out += cut;
            out.append(s.width() - cut.size(), ' ');
            return true;
        }
        // Fixed numbers: right-aligned; a number that does not fit is refused.
        if (t.size() > s.width()) return false;
        // 42 becomes "00042" in I(5); other formats are padded with blanks in front.
        out.append(s.width() - t.size(), s.formatChar() == 'I' ? '0' : ' ');
        out += t;
        return true;
    }

    bool integer(long long v) {
        if (s.formatChar() == 'b') {
            const std::size_t w = s.width();
            if (s.binaryKind() == 4) return real(static_cast<double>(v));
            if (s.binaryKind() == 2) {
                // Two bytes allow -32768 to 32767. Eight bytes take the limits directly, since the
                // shift would overflow a long long.
                const long long lo = w >= 8 ? std::numeric_limits<long long>::min() : -(1LL << (8 * w - 1));
                const long long hi = w >= 8 ? std::numeric_limits<long long>::max() : (1LL << (8 * w - 1)) - 1;
                if (v < lo || v > hi) return false;
            } else {
                if (v < 0) return false;
                // One byte allows up to 255. At eight bytes every non-negative long long fits, and
                // shifting by 64 would be undefined.
                if (w < 8 && static_cast<unsigned long long>(v) >= (1ULL << (8 * w))) return false;
            }
            appendLittleEndian(out, static_cast<std::uint64_t>(v), w);
            return true;
        }
        if (s.formatChar() == 'B') return false;
        // -42 in I(5) becomes "-0042"; through text() the zeros would land before the sign, as
        // "00-42".
        if (s.formatChar() == 'I' && !s.isVariable() && v < 0) {
            // "-" then the zero-padded digits.
            const std::string digits = std::to_string(-v);
            if (digits.size() + 1 > s.width()) return false;
            out += '-';
            out.append(s.width() - digits.size() - 1, '0');
            out += digits;
            return true;
        }
        return text(std::to_string(v));
    }

    bool real(double v) {
        if (s.formatChar() == 'b') {
            if (s.binaryKind() != 4) {
                // The limit keeps llround() inside the range of long long, which ends near
                // 9.22e18. The width of the subfield is then checked by integer().
                if (!std::isfinite(v) || std::fabs(v) > 9.0e18) return false;
                return integer(std::llround(v));
            }
            if (s.width() == 4) {
                const float f = static_cast<float>(v);
                std::uint32_t bits;
                // memcpy takes the bit pattern without breaking aliasing rules; 1.5 as a float is
                // 0x3FC00000, written as 00 00 C0 3F.
                std::memcpy(&bits, &f, sizeof bits);
                appendLittleEndian(out, bits, 4);
            } else {
                std::uint64_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                appendLittleEndian(out, bits, 8);
            }
            return true;
        }
        if (s.formatChar() == 'B' || !std::isfinite(v)) return false;
        if (s.formatChar() == 'I') return integer(std::llround(v));
        // A fixed width too short for the shortest text is refused; digits are never dropped to
        // make it fit.
        return text(shortestText(v));
    }

    // Raw bytes may hold any value, terminators included, so there is no delimiter check. Shorter
    // data is filled with zero bytes at the end.
    bool bits(std::string_view raw) {
        if (raw.size() > s.width()) return false;
        out += raw;
        out.append(s.width() - raw.size(), '\0');
        return true;
    }

    // Stands in for a value that was not set, so the subfields after it keep their place: a lone
    // terminator when variable, zero bytes when binary, otherwise blanks, also for fixed 'I'
    // numbers.
    bool empty() {
        if (s.isVariable()) {
            out.push_back(static_cast<char>(kUnitTerminator));
        } else if (s.formatChar() == 'b' || s.formatChar() == 'B') {
            out.append(s.width(), '\0');
        } else {
            out.append(s.width(), ' ');
        }
        return true;
    }
};

}  // namespace

// Writes the repeats in order, then the field terminator. On failure out may hold a partly encoded
// field.
bool FieldBuilder::build(std::string& out) const {
    out.clear();
    if (m_defn == nullptr) return false;
    const auto& subs = m_defn->subfields();
    const std::size_t start = m_defn->repeatStart();
    for (int r = 0; r < m_repeats; ++r) {
        // Subfields given once appear only in the first round. For "RCNM!RCID\\*DSTC" with three
        // repeats the order is RCNM, RCID, DSTC, DSTC, DSTC. Without a group, start equals the
        // subfield count and later rounds add nothing.
        for (std::size_t i = (r == 0 ? 0 : start); i < subs.size(); ++i) {
            Encoder enc{subs[i], out};
            const auto it = m_values.find({r, static_cast<int>(i)});
            bool ok = true;
            if (it == m_values.end()) {
                ok = enc.empty();
            } else {
                const Value& v = it->second;
                // The kind of value picks the encoder, but bit strings accept only values set with
                // setString(), whose text is taken as raw bytes.
                if (subs[i].formatChar() == 'B') ok = v.kind == Value::Kind::kString && enc.bits(v.text);
                else if (v.kind == Value::Kind::kInteger) ok = enc.integer(v.integer);
                else if (v.kind == Value::Kind::kFloat) ok = enc.real(v.real);
                else if (subs[i].formatChar() == 'b') ok = false;   // text into a binary subfield
                else ok = enc.text(v.text);
            }
            if (!ok) return false;
        }
    }
    out.push_back(static_cast<char>(kFieldTerminator));
    return true;
}

// The bytes go into the record unchanged and nothing is added, so they must already end with the
// field terminator.
void RecordBuilder::addRawField(std::string_view tag, std::string_view bytes) {
    m_entries.push_back(Entry{std::string(tag), std::string(bytes), nullptr});
}

// The builder lives on the heap, so the returned reference stays good while more entries are
// added. For a tag without a definition, set() and build() return false.
FieldBuilder& RecordBuilder::addField(std::string_view tag) {
    m_entries.push_back(Entry{std::string(tag), {}, std::make_unique<FieldBuilder>(std::string(tag), m_writer->findFieldDefn(tag))});
    return *m_entries.back().typed;
}

// Keeps the order in which fields were added, which becomes the order in the directory. One field
// that cannot be built fails the whole record.
bool RecordBuilder::fields(std::vector<std::pair<std::string, std::string>>& out) const {
    out.clear();
    for (const auto& e : m_entries) {
        std::string bytes;
        if (e.typed) {
            if (!e.typed->build(bytes)) return false;
        } else {
            bytes = e.raw;
        }
        out.emplace_back(e.tag, std::move(bytes));
    }
    return true;
}

ModuleWriter::~ModuleWriter() = default;

const FieldDefn* ModuleWriter::findFieldDefn(std::string_view tag) const {
    for (const auto& d : m_defns)
        if (d.tag() == tag) return &d;
    return nullptr;
}

bool ModuleWriter::encodeDdr(std::string& out) const {
    out.clear();
    const LeaderParameters& p = parameters;
    // Each size is written as a single leader digit, so it must lie between 1 and 9.
    if (p.fieldLengthSize < 1 || p.fieldLengthSize > 9 || p.fieldPositionSize < 1 || p.fieldPositionSize > 9 ||
        p.fieldTagSize < 1 || p.fieldTagSize > 9 || p.extendedCharacterSet.size() != 3)
        return false;
    std::size_t controlLength = 0;
    std::string directory, area;
    for (const auto& d : m_defns) {
        if (!d.isValid() || d.tag().size() != static_cast<std::size_t>(p.fieldTagSize)) return false;
        // The leader has room for one field control length, so the first definition sets it and
        // the others must agree.
        if (controlLength == 0) controlLength = d.fieldControls().size();
        if (d.fieldControls().size() != controlLength) return false;
        directory += d.tag();
        // area.size() is read before the definition is appended, which makes it the field's start
        // relative to the field area.
        if (!appendPadded(directory, d.ddrBytes().size(), static_cast<std::size_t>(p.fieldLengthSize)) ||
            !appendPadded(directory, area.size(), static_cast<std::size_t>(p.fieldPositionSize)))
            return false;
        area += d.ddrBytes();
    }
    directory.push_back(static_cast<char>(kFieldTerminator));
    const std::size_t base = 24 + directory.size();
    const std::size_t length = base + area.size();
    // Five digits limit the DDR to 99,999 bytes; a larger one is refused.
    if (!appendPadded(out, length, 5)) return false;
    out += p.interchangeLevel;
    out += p.leaderIdentifier;
    out += p.inlineCodeExtension;
    out += p.version;
    out += p.applicationIndicator;
    if (!appendPadded(out, controlLength, 2) || !appendPadded(out, base, 5)) return false;
    out += p.extendedCharacterSet;
    out += static_cast<char>('0' + p.fieldLengthSize);
    out += static_cast<char>('0' + p.fieldPositionSize);
    out += '0';
    out += static_cast<char>('0' + p.fieldTagSize);
    out += directory;
    out += area;
    return true;
}

// Picks the narrowest length and position columns for each record, independent of the DDR's
// parameters. Fields "AAAA" of 5 bytes and "BBBB" of 120 bytes need 3 and 1 digits: the base is 24
// + 2 * (4 + 3 + 1) + 1 = 41 and the record is 166 bytes long.
bool ModuleWriter::encodeRecord(const std::vector<std::pair<std::string, std::string>>& fields, std::string& out) {
    out.clear();
    if (fields.empty()) return false;
    const std::size_t tagSize = fields.front().first.size();
    std::size_t maxLength = 0, position = 0, maxPosition = 0;
    for (const auto& [tag, bytes] : fields) {
        if (tag.size() != tagSize || tagSize < 1 || tagSize > 9) return false;
        maxLength = std::max(maxLength, bytes.size());
        // Positions never decrease, so the last field's start is the largest one to be written.
        maxPosition = position;
        position += bytes.size();
    }
    const std::size_t lengthSize = digitCount(maxLength);
    const std::size_t positionSize = digitCount(maxPosition);
    if (lengthSize > 9 || positionSize > 9) return false;
    const std::size_t base = 24 + fields.size() * (tagSize + lengthSize + positionSize) + 1;
    const std::size_t length = base + position;
    if (!appendPadded(out, length, 5)) return false;   // ISO 8211 records are at most 99,999 bytes
    // Interchange level blank, leader identifier 'D' for a data record, then five blanks, the last
    // two being the unused field control length.
    out += " D     ";
    if (!appendPadded(out, base, 5)) return false;
    out += "   ";
    out += static_cast<char>('0' + lengthSize);
    out += static_cast<char>('0' + positionSize);
    out += '0';
    out += static_cast<char>('0' + tagSize);
    position = 0;
    for (const auto& [tag, bytes] : fields) {
        out += tag;
        // The results can be ignored: both widths were taken from the largest values.
        appendPadded(out, bytes.size(), lengthSize);
        appendPadded(out, position, positionSize);
        position += bytes.size();
    }
    out.push_back(static_cast<char>(kFieldTerminator));
    for (const auto& f : fields) out += f.second;
    return true;
}

bool ModuleWriter::create(const std::string& path) {
    m_file.reset();
    m_failed = false;
    std::string ddr;
    // Encoding comes before fopen(), which truncates, so unusable definitions leave an existing
    // file as it was.
    if (!encodeDdr(ddr)) return false;
    m_file.reset(std::fopen(path.c_str(), "wb"));
    if (!m_file) return false;
    if (std::fwrite(ddr.data(), 1, ddr.size(), m_file.get()) != ddr.size()) {
        m_failed = true;
        return false;
    }
    return true;
}

bool ModuleWriter::writeRecord(const RecordBuilder& record) {
    if (!m_file || m_failed) return false;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string bytes;
    // A record that cannot be encoded writes nothing and does not set m_failed, so later records
    // can still follow.
    if (!record.fields(fields) || !encodeRecord(fields, bytes)) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size()) {
        // Part of the record may already be in the file, so no more records are accepted and
        // close() will report failure.
        m_failed = true;
        return false;
    }
    return true;
}

bool ModuleWriter::close() {
    if (!m_file) return false;
    const bool flushed = std::fflush(m_file.get()) == 0;
    // release() gives up ownership first, so the stream is not closed a second time. fclose() runs
    // even after a failed flush, and a second close() returns false.
    const bool closed = std::fclose(m_file.release()) == 0;
    return flushed && closed && !m_failed;
}

}  // namespace orveld::iso8211
