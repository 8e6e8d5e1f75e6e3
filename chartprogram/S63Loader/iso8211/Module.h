// An ISO/IEC 8211 file read whole into memory: the data descriptive record (leader, directory, field
// definitions) and the data records one after another, with their fields and subfields as views into the
// file's bytes (no copy per field or subfield). S-57 cells and catalogues, and S-100 files, are ISO 8211.
//
// Every length, position and count is checked before use: a damaged file gives Status::kDamaged, never
// a read outside the bytes.
//
// Thread safety: one module per thread; records and fields are views valid while the module lives and
// until the next readRecord() into the same Record.
//
// Example:
//   iso8211::Module module;
//   if (module.openFile(path) != iso8211::Status::kOk) return -39;
//   iso8211::Record record;
//   while (module.readRecord(record) == iso8211::Status::kOk)
//       for (const iso8211::Field& field : record.fields())
//           for (iso8211::SubfieldIterator it(field); it.next();) use(it.defn().name, it.text());
#pragma once

#include "chartprogram/S63Loader/iso8211/FieldDefn.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::iso8211 {

enum class Status { kOk, kEnd, kDamaged };

// The leader of a record (24 characters).
struct Leader {
    std::size_t recordLength = 0;
    char interchangeLevel = ' ';
    char leaderIdentifier = ' ';
    char inlineCodeExtension = ' ';
    char version = ' ';
    char applicationIndicator = ' ';
    std::size_t fieldControlLength = 0;
    std::size_t baseAddress = 0;
    std::string extendedCharacterSet;   // three characters
    std::size_t fieldLengthSize = 0;
    std::size_t fieldPositionSize = 0;
    std::size_t fieldTagSize = 0;
};

class Field {
public:
    [[nodiscard]] std::string_view tag() const { return m_tag; }
    // The field's data without its terminator.
    [[nodiscard]] const std::uint8_t* data() const { return m_data; }
    [[nodiscard]] std::size_t size() const { return m_size; }
    // The field as stored, terminator included.
    [[nodiscard]] std::string_view stored() const {
        return {reinterpret_cast<const char*>(m_data), m_storedSize};
    }
    // Null for a tag the DDR does not define.
    [[nodiscard]] const FieldDefn* defn() const { return m_defn; }
    [[nodiscard]] bool twoByteText() const { return m_twoByte; }
    // Repeats of the repeating group (1 for a field that does not repeat, 0 for an empty repeating field).
    [[nodiscard]] int repeatCount() const;

private:
    friend class Module;
    std::string_view m_tag;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_storedSize = 0;
    const FieldDefn* m_defn = nullptr;
    bool m_twoByte = false;
};

class Record {
public:
    [[nodiscard]] const Leader& leader() const { return m_leader; }
    [[nodiscard]] const std::vector<Field>& fields() const { return m_fields; }
    [[nodiscard]] const Field* findField(std::string_view tag) const;
    // The whole record as stored (leader, directory, field area).
    [[nodiscard]] std::string_view bytes() const { return m_bytes; }

private:
    friend class Module;
    Leader m_leader;
    std::vector<Field> m_fields;
    std::string_view m_bytes;
};

class Module {
public:
    // Reads the file whole and its DDR. kDamaged for a file that is not ISO 8211 (or larger than 1 GiB).
    [[nodiscard]] Status openFile(const std::string& path);
    // The same over bytes in memory (the module keeps them).
    [[nodiscard]] Status openBytes(std::string bytes);
    void close();

    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] const Leader& leader() const { return m_ddrLeader; }
    [[nodiscard]] const std::vector<FieldDefn>& fieldDefns() const { return m_defns; }
    [[nodiscard]] const FieldDefn* findFieldDefn(std::string_view tag) const;

    // The next data record: kOk, kEnd after the last one, kDamaged for a broken record (reading stops).
    [[nodiscard]] Status readRecord(Record& record);
    // Back to the first data record.
    void rewind() { m_next = m_firstRecord; m_failed = false; }

    [[nodiscard]] std::string_view bytes() const { return m_bytes; }

private:
    Status parseDdr();
    Status parseRecord(std::size_t offset, Record& record, bool ddr);

    std::string m_bytes;
    Leader m_ddrLeader;
    std::vector<FieldDefn> m_defns;
    std::vector<std::uint32_t> m_tagKeys;   // four-character tags packed, for a quick look-up
    std::array<std::int16_t, 128> m_tagSlots{};   // definition index by hashed tag, open addressing; -1 empty
    bool m_hashed = false;
    std::size_t m_firstRecord = 0;
    std::size_t m_next = 0;
    bool m_open = false;
    bool m_failed = false;
};

// Walks a field's subfields in order: the subfields given once, then each repeat of the repeating
// group, until the field's data ends. A group of fixed width counts only when it is whole.
class SubfieldIterator {
public:
    explicit SubfieldIterator(const Field& field);
    // Moves to the next subfield; false when there is none.
    [[nodiscard]] bool next() {
        if (!m_started) return first();
        m_position += m_value.consumed;
        if (++m_index < m_count) {
            if (m_index == m_repeatStart) {
                // The subfields given once are done; the group starts only where data is left.
                if (!groupFits(m_position)) return false;
                m_groupStart = m_position;
            }
        } else {
            // A group that consumed nothing would repeat for ever.
            if (!m_repeating || !groupFits(m_position) || m_position == m_groupStart) return false;
            m_index = m_repeatStart;
            m_groupStart = m_position;
            ++m_repeat;
        }
        load();
        return true;
    }

    [[nodiscard]] const SubfieldDefn& defn() const { return *m_defn; }
    [[nodiscard]] std::size_t subfieldIndex() const { return m_index; }
    // The repeat the subfield belongs to: 0 for the first (and for the subfields given once).
    [[nodiscard]] int repeat() const { return m_repeat; }
    [[nodiscard]] const SubfieldValue& value() const { return m_value; }
    [[nodiscard]] std::string_view text() const { return m_value.text(); }
    [[nodiscard]] long long integer() const { return m_defn->toInteger(m_value); }
    [[nodiscard]] double real() const { return m_defn->toFloat(m_value); }
    // Offset of the current subfield in the field's data.
    [[nodiscard]] std::size_t offset() const { return m_position; }
    // Offset just after the current subfield.
    [[nodiscard]] std::size_t end() const { return m_position + m_value.consumed; }

private:
    [[nodiscard]] bool first();
    [[nodiscard]] bool groupFits(std::size_t position) const {
        return position < m_size && (m_groupWidth == 0 || m_size - position >= m_groupWidth);
    }
    void load() {
        m_defn = m_subfields + m_index;
        m_value = m_defn->extract(m_data + m_position, m_size - (m_position < m_size ? m_position : m_size), m_twoByte);
    }

    const SubfieldDefn* m_subfields = nullptr;
    const SubfieldDefn* m_defn = nullptr;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_count = 0;
    std::size_t m_repeatStart = 0;
    std::size_t m_groupWidth = 0;
    bool m_repeating = false;
    bool m_twoByte = false;
    SubfieldValue m_value;
    std::size_t m_index = 0;
    std::size_t m_position = 0;
    std::size_t m_groupStart = 0;
    int m_repeat = 0;
    bool m_started = false;
};

}  // namespace orveld::iso8211
