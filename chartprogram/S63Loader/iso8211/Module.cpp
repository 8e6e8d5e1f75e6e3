/*
 * Reads a whole ISO 8211 file into one string and serves its records as views into that string.
 * Opening parses the first record as the DDR and turns its fields into definitions; readRecord()
 * then parses one data record per call and links each field to its definition by tag.
 * SubfieldIterator uses that definition to cut the field's data into subfields. The byte string
 * and the definitions must stay unchanged while records are in use, so closing or reopening the
 * module invalidates every view and definition pointer handed out.
 */
#include "chartprogram/S63Loader/iso8211/Module.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace orveld::iso8211 {

namespace {

// Larger than any chart file; a bigger file is refused rather than read into memory.
constexpr std::uintmax_t kMaxFileBytes = 1ULL << 30;

// Reads n decimal digits; an empty run or any other character fails. A character below '0' wraps
// to a huge unsigned value, so the one test d > 9 catches both sides. Callers pass at most 9
// digits, so out cannot overflow.
bool digits(const char* p, std::size_t n, std::size_t& out) {
    out = 0;
    if (n == 0) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
        if (d > 9) return false;
        out = out * 10 + d;
    }
    return true;
}

// Entry sizes are one digit from 1 to 9; refusing 0 means a directory entry is at least three
// bytes long, so the directory loop always advances.
bool sizeDigit(char c, std::size_t& out) {
    if (c < '1' || c > '9') return false;
    out = static_cast<std::size_t>(c - '0');
    return true;
}

bool parseLeader(std::string_view bytes, Leader& l, bool ddr) {
    if (bytes.size() < 24) return false;
    const char* b = bytes.data();
    if (!digits(b, 5, l.recordLength)) return false;
    l.interchangeLevel = bytes[5];
    l.leaderIdentifier = bytes[6];
    l.inlineCodeExtension = bytes[7];
    l.version = bytes[8];
    l.applicationIndicator = bytes[9];
    if (ddr) {
        // Only the DDR's field control length is read; in a data record these two characters are
        // ignored, so blanks there are accepted.
        if (!digits(b + 10, 2, l.fieldControlLength)) return false;
    } else {
        l.fieldControlLength = 0;
    }
    if (!digits(b + 12, 5, l.baseAddress)) return false;
    l.extendedCharacterSet.assign(b + 17, 3);
    if (!sizeDigit(bytes[20], l.fieldLengthSize) || !sizeDigit(bytes[21], l.fieldPositionSize) ||
        !sizeDigit(bytes[23], l.fieldTagSize))
        return false;
    // The smallest base address is 25: 24 leader characters plus the directory's terminator. With
    // the upper bound, baseAddress - 1 is a valid index inside the record.
    if (l.recordLength < 24 || l.baseAddress < 25 || l.baseAddress > l.recordLength) return false;
    return true;
}

}  // namespace

int Field::repeatCount() const {
    if (m_defn == nullptr || !m_defn->isRepeating()) return 1;
    // Whole groups only, as the iterator counts them: 25 bytes with a group of 10 give 2 repeats.
    // Groups of varying width, or with subfields given once before them, are walked instead.
    if (m_defn->fixedGroupWidth() > 0 && m_defn->repeatStart() == 0)
        return static_cast<int>(m_size / m_defn->fixedGroupWidth());
    int count = 0;
    for (SubfieldIterator it(*this); it.next();)
        if (it.subfieldIndex() == m_defn->repeatStart()) ++count;
    return count;
}

// The first field wins when a tag occurs more than once. The pointer dies when the record is read
// into again.
const Field* Record::findField(std::string_view tag) const {
    for (const Field& f : m_fields)
        if (f.tag() == tag) return &f;
    return nullptr;
}

Status Module::openFile(const std::string& path) {
    close();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) return Status::kDamaged;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return Status::kDamaged;
    // A file that yields fewer bytes than its reported size is refused, not parsed in part.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return Status::kDamaged;
    return openBytes(std::move(bytes));
}

Status Module::openBytes(std::string bytes) {
    close();
    if (bytes.size() > kMaxFileBytes) return Status::kDamaged;
    // The bytes must be in place before parsing, because the views made from here on point into
    // m_bytes.
    m_bytes = std::move(bytes);
    const Status s = parseDdr();
    if (s != Status::kOk) {
        close();
        return Status::kDamaged;
    }
    m_open = true;
    return Status::kOk;
}

void Module::close() {
    m_bytes.clear();
    m_defns.clear();
    m_tagKeys.clear();
    // Clearing this flag also retires m_tagSlots, which keeps its old content until the next
    // parseDdr().
    m_hashed = false;
    m_ddrLeader = Leader{};
    m_firstRecord = m_next = 0;
    m_open = false;
    m_failed = false;
}

namespace {
std::uint32_t tagKey(std::string_view tag) {
    // Tags of four characters packed into one word.
    std::uint32_t k = 0;
    // "CATD" becomes 0x43415444. A longer tag would keep only its last four characters, so the
    // hashed look-up is used only when every tag has exactly four.
    for (char c : tag) k = (k << 8) | static_cast<std::uint8_t>(c);
    return k;
}

// Multiplicative hash: seven high bits of the 32-bit product give a slot from 0 to 127.
std::size_t tagSlot(std::uint32_t key) { return ((key * 2654435761U) >> 24) & 127U; }
}  // namespace

const FieldDefn* Module::findFieldDefn(std::string_view tag) const {
    if (tag.size() == 4 && m_hashed) {
        // Open addressing over 128 slots (at most 64 definitions are hashed).
        const std::uint32_t key = tagKey(tag);
        // The probe ends because at least half of the slots are empty. With duplicate tags the
        // definition inserted first is met first, the same answer as the linear search below.
        for (std::size_t h = tagSlot(key);; h = (h + 1) & 127U) {
            const std::int16_t slot = m_tagSlots[h];
            if (slot < 0) return nullptr;
            if (m_tagKeys[static_cast<std::size_t>(slot)] == key) return &m_defns[static_cast<std::size_t>(slot)];
        }
    }
    for (const FieldDefn& d : m_defns)
        if (d.tag() == tag) return &d;
    return nullptr;
}

Status Module::parseDdr() {
    Record ddr;
    // With ddr set, fields keep their terminators and get no definition, since none exists yet.
    if (parseRecord(0, ddr, true) != Status::kOk) return Status::kDamaged;
    m_ddrLeader = ddr.m_leader;
    if (m_ddrLeader.leaderIdentifier != 'L') return Status::kDamaged;
    m_defns.clear();
    m_defns.reserve(ddr.m_fields.size());
    for (const Field& f : ddr.m_fields) {
        FieldDefn d;
        if (!d.parse(f.tag(), f.stored(), m_ddrLeader.fieldControlLength)) return Status::kDamaged;
        m_defns.push_back(std::move(d));
    }
    m_tagKeys.clear();
    m_tagSlots.fill(-1);
    m_hashed = m_defns.size() <= 64;
    for (std::size_t i = 0; i < m_defns.size(); ++i) {
        const std::uint32_t key = tagKey(m_defns[i].tag());
        m_tagKeys.push_back(key);
        // One tag of another length turns hashing off for the whole module; the slots filled so
        // far are then never consulted.
        if (m_defns[i].tag().size() != 4) m_hashed = false;
        if (!m_hashed) continue;
        std::size_t h = tagSlot(key);
        while (m_tagSlots[h] >= 0) h = (h + 1) & 127U;
        m_tagSlots[h] = static_cast<std::int16_t>(i);
    }
    // Data records start directly after the DDR.
    m_firstRecord = m_next = m_ddrLeader.recordLength;
    return Status::kOk;
}

Status Module::parseRecord(std::size_t offset, Record& record, bool ddr) {
    record.m_fields.clear();
    const std::string_view all(m_bytes);
    if (offset >= all.size()) return Status::kDamaged;
    const std::string_view rest = all.substr(offset);
    Leader& l = record.m_leader;
    if (!parseLeader(rest, l, ddr)) return Status::kDamaged;
    if (l.recordLength > rest.size()) return Status::kDamaged;
    const std::string_view rec = rest.substr(0, l.recordLength);
    record.m_bytes = rec;
    const std::size_t entry = l.fieldTagSize + l.fieldLengthSize + l.fieldPositionSize;
    const std::size_t directoryEnd = l.baseAddress - 1;   // the directory's field terminator
    if (static_cast<std::uint8_t>(rec[directoryEnd]) != kFieldTerminator) return Status::kDamaged;
    const std::size_t areaSize = l.recordLength - l.baseAddress;
    const auto* area = reinterpret_cast<const std::uint8_t*>(rec.data() + l.baseAddress);
    const char* const base = rec.data();
    const std::size_t tagSize = l.fieldTagSize, lengthSize = l.fieldLengthSize, positionSize = l.fieldPositionSize;
    for (std::size_t pos = 24; pos < directoryEnd; pos += entry) {
        // The directory must hold whole entries; a remainder shorter than one entry means damage.
        if (pos + entry > directoryEnd) return Status::kDamaged;
        const char* e = base + pos;
        Field f;
        f.m_tag = std::string_view(e, tagSize);
        std::size_t length = 0, position = 0;
        if (!digits(e + tagSize, lengthSize, length) || !digits(e + tagSize + lengthSize, positionSize, position))
            return Status::kDamaged;
        // Subtracting from areaSize after position is checked avoids an overflow that position +
        // length could have.
        if (position > areaSize || length > areaSize - position) return Status::kDamaged;
        f.m_data = area + position;
        f.m_storedSize = length;
        f.m_size = length;
        if (!ddr) {
            f.m_defn = findFieldDefn(f.m_tag);
            // Two-byte text ends with a two-byte field terminator (0x1E 0x00).
            if (length >= 2 && f.m_data[length - 1] == 0 && f.m_data[length - 2] == kFieldTerminator) {
                f.m_twoByte = true;
                f.m_size = length - 2;
            } else if (length >= 1 && f.m_data[length - 1] == kFieldTerminator) {
                f.m_size = length - 1;
            }
        }
        record.m_fields.push_back(f);
    }
    return Status::kOk;
}

// A damaged record stops reading: further calls return kDamaged until rewind() or a new open. On a
// closed module the result is kEnd.
Status Module::readRecord(Record& record) {
    record.m_fields.clear();
    if (!m_open || m_failed) return m_failed ? Status::kDamaged : Status::kEnd;
    if (m_next >= m_bytes.size()) return Status::kEnd;
    if (parseRecord(m_next, record, false) != Status::kOk) {
        m_failed = true;
        record.m_fields.clear();
        return Status::kDamaged;
    }
    // Records follow each other without gaps, so the leader's length leads to the next one.
    m_next += record.m_leader.recordLength;
    return Status::kOk;
}

// Without a definition or subfields m_subfields stays null, and next() returns false every time.
SubfieldIterator::SubfieldIterator(const Field& field) {
    if (field.defn() == nullptr || field.defn()->subfields().empty()) return;
    const FieldDefn& d = *field.defn();
    m_subfields = d.subfields().data();
    m_count = d.subfields().size();
    m_repeatStart = d.repeatStart();
    m_repeating = d.isRepeating();
    m_groupWidth = d.fixedGroupWidth();
    m_data = field.data();
    m_size = field.size();
    m_twoByte = field.twoByteText();
}

// Loads subfield 0. When subfields given once come first, it is loaded even if the field has no
// data; only a group starting at 0 needs data.
bool SubfieldIterator::first() {
    if (m_subfields == nullptr) return false;
    m_started = true;
    m_index = 0;
    m_position = 0;
    m_groupStart = 0;
    m_repeat = 0;
    // A repeating field without data has no repeat to show.
    if (m_repeatStart == 0 && !groupFits(0)) return false;
    load();
    return true;
}

}  // namespace orveld::iso8211
