// Writes an ISO/IEC 8211 file: the data descriptive record from leader parameters and field definitions,
// then data records built from raw field bytes or from typed subfield values.
//
// Data records get the smallest field-length and field-position sizes their fields need, as S-57
// producers write them.
//
// Thread safety: one writer per thread.
//
// Example:
//   iso8211::ModuleWriter writer;
//   writer.addFieldDefn(iso8211::FieldDefn::make("0001", "ISO 8211 Record Identifier", ...));
//   if (!writer.create(path)) return -1;
//   iso8211::RecordBuilder record(writer);
//   record.addRawField("0001", std::string("\x01\x00\x1e", 3));
//   auto& catd = record.addField("CATD");
//   catd.setString("FILE", "GB100001.000");
//   if (!writer.writeRecord(record) || !writer.close()) return -1;
#pragma once

#include "chartprogram/S63Loader/iso8211/FieldDefn.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::iso8211 {

struct Leader;

// The DDR leader's parameters.
struct LeaderParameters {
    char interchangeLevel = '3';
    char leaderIdentifier = 'L';
    char inlineCodeExtension = 'E';
    char version = '1';
    char applicationIndicator = ' ';
    std::string extendedCharacterSet = " ! ";
    int fieldLengthSize = 3;
    int fieldPositionSize = 4;
    int fieldTagSize = 4;

    // The parameters of a DDR that was read.
    [[nodiscard]] static LeaderParameters from(const Leader& leader);
};

class ModuleWriter;

// The data of one field built subfield by subfield from the field's definition. Subfields never set are
// written empty: blanks for fixed text, zero bytes for binary, nothing but the terminator for variable
// text.
class FieldBuilder {
public:
    FieldBuilder(std::string tag, const FieldDefn* defn) : m_tag(std::move(tag)), m_defn(defn) {}

    // Values of the subfield named; repeat 0 is the first (and only, for a field that does not repeat).
    // False when the field or the subfield has no definition.
    bool setString(std::string_view subfield, std::string_view value, int repeat = 0);
    bool setInteger(std::string_view subfield, long long value, int repeat = 0);
    bool setFloat(std::string_view subfield, double value, int repeat = 0);

    [[nodiscard]] const std::string& tag() const { return m_tag; }
    // The field's bytes with its terminator; false when a value does not fit its format.
    [[nodiscard]] bool build(std::string& out) const;

private:
    struct Value {
        enum class Kind { kString, kInteger, kFloat } kind = Kind::kString;
        std::string text;
        long long integer = 0;
        double real = 0;
    };
    bool set(std::string_view subfield, int repeat, Value value);

    std::string m_tag;
    const FieldDefn* m_defn;
    std::map<std::pair<int, int>, Value> m_values;   // (repeat, subfield index)
    int m_repeats = 1;
};

class RecordBuilder {
public:
    explicit RecordBuilder(const ModuleWriter& writer) : m_writer(&writer) {}

    // A field given as stored: its data and terminator.
    void addRawField(std::string_view tag, std::string_view bytes);
    // A field built from typed values; the reference stays valid until the next add.
    FieldBuilder& addField(std::string_view tag);

    // The record's fields as stored; false when a typed field cannot be encoded.
    [[nodiscard]] bool fields(std::vector<std::pair<std::string, std::string>>& out) const;

private:
    struct Entry {
        std::string tag;
        std::string raw;
        std::unique_ptr<FieldBuilder> typed;
    };
    const ModuleWriter* m_writer;
    std::vector<Entry> m_entries;
};

class ModuleWriter {
public:
    ModuleWriter() = default;
    ~ModuleWriter();
    ModuleWriter(const ModuleWriter&) = delete;
    ModuleWriter& operator=(const ModuleWriter&) = delete;

    LeaderParameters parameters;
    void addFieldDefn(FieldDefn defn) { m_defns.push_back(std::move(defn)); }
    [[nodiscard]] const FieldDefn* findFieldDefn(std::string_view tag) const;

    // Creates the file and writes the DDR; false when a definition is invalid or writing fails.
    [[nodiscard]] bool create(const std::string& path);
    // The DDR alone, as create() writes it; false when it cannot be encoded.
    [[nodiscard]] bool encodeDdr(std::string& out) const;
    [[nodiscard]] bool writeRecord(const RecordBuilder& record);
    // Flushes and closes; false when anything failed since create().
    [[nodiscard]] bool close();

    // One data record's bytes (leader, directory, fields); false when it cannot be encoded.
    [[nodiscard]] static bool encodeRecord(const std::vector<std::pair<std::string, std::string>>& fields,
                                           std::string& out);

private:
    struct Closer {
        void operator()(std::FILE* f) const noexcept { std::fclose(f); }
    };
    std::vector<FieldDefn> m_defns;
    std::unique_ptr<std::FILE, Closer> m_file;
    bool m_failed = false;
};

}  // namespace orveld::iso8211
