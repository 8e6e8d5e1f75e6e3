// One field definition of an ISO/IEC 8211 data descriptive record (DDR): tag, field controls, name,
// subfield labels and format controls. Parsed from the DDR by the reader, or made by code for the writer.
//
// The array descriptor lists the subfield labels separated by "!". A label starting with "*" starts the
// repeating group: every later subfield repeats as a group until the field's data ends ("*ATTL!ATVL" in
// S-57). S-100 writes "RCNM!RCID\\*DSTC": the labels before "\\" once, the group after it repeating.
//
// Thread safety: immutable after construction; any thread.
//
// Example:
//   FieldDefn catd = FieldDefn::make("CATD", "Catalog Directory field", FieldDefn::Structure::kVector,
//                                    FieldDefn::Type::kMixed, "RCNM!RCID", "(A(2),I(10))");
#pragma once

#include "chartprogram/S63Loader/iso8211/SubfieldDefn.h"

#include <string>
#include <string_view>
#include <vector>

namespace orveld::iso8211 {

class FieldDefn {
public:
    enum class Structure : char { kElementary = '0', kVector = '1', kArray = '2', kConcatenated = '3' };
    enum class Type : char {
        kCharacter = '0', kImplicitPoint = '1', kExplicitPoint = '2', kExplicitScaled = '3',
        kCharacterBitString = '4', kBitString = '5', kMixed = '6'
    };

    // Parses the DDR bytes of one field (its terminator included or not). fieldControlLength is the
    // leader's (9 at interchange level 3). False when the definition is damaged.
    [[nodiscard]] bool parse(std::string_view tag, std::string_view bytes, std::size_t fieldControlLength);

    // A definition made for writing. Empty format for the field control field "0000".
    [[nodiscard]] static FieldDefn make(std::string_view tag, std::string_view name, Structure structure, Type type,
                                        std::string_view arrayDescriptor, std::string_view formatControls);
    // False when make() was given formats that do not match the labels.
    [[nodiscard]] bool isValid() const { return m_valid; }

    [[nodiscard]] const std::string& tag() const { return m_tag; }
    [[nodiscard]] const std::string& name() const { return m_name; }
    [[nodiscard]] const std::string& fieldControls() const { return m_controls; }
    [[nodiscard]] const std::string& arrayDescriptor() const { return m_arrayDescriptor; }
    [[nodiscard]] const std::string& formatControls() const { return m_formatControls; }
    // The definition as stored in the DDR, field terminator included.
    [[nodiscard]] const std::string& ddrBytes() const { return m_ddrBytes; }

    [[nodiscard]] const std::vector<SubfieldDefn>& subfields() const { return m_subfields; }
    [[nodiscard]] const SubfieldDefn* findSubfield(std::string_view name) const;
    [[nodiscard]] int subfieldIndex(std::string_view name) const;
    // Index of the first subfield of the repeating group; subfields().size() when nothing repeats.
    [[nodiscard]] std::size_t repeatStart() const { return m_repeatStart; }
    [[nodiscard]] bool isRepeating() const { return m_repeatStart < m_subfields.size(); }
    // Bytes of one repeating group when every subfield in it has a fixed width; 0 otherwise.
    [[nodiscard]] std::size_t fixedGroupWidth() const { return m_groupWidth; }
    // Text in two-byte characters (lexical level 2, escape "%/A").
    [[nodiscard]] bool declaresTwoByteText() const;

private:
    bool parseLabelsAndFormats();

    std::string m_tag;
    std::string m_controls;
    std::string m_name;
    std::string m_arrayDescriptor;
    std::string m_formatControls;
    std::string m_ddrBytes;
    std::vector<SubfieldDefn> m_subfields;
    std::size_t m_repeatStart = 0;
    std::size_t m_groupWidth = 0;
    bool m_valid = false;
};

// Expands format controls ("(b11,2A,A(8),3(b24))") into one format per subfield; false when malformed.
[[nodiscard]] bool expandFormatControls(std::string_view controls, std::vector<std::string>& out);

}  // namespace orveld::iso8211
