// S57Dictionary: the S-57 object classes and attributes with their codes, read from GDAL's
// s57objectclasses.csv and s57attributes.csv (the folder of s57Folder()), and the names of enumerated and
// list values from its s57expectedinput.csv (a missing value table leaves the names empty). The engine's own classes
// (53355, 53360-53363, 58600-58603) and attributes (58600-58603, detail/EngineCatalogue.h) are added so that
// lookups of them succeed.
//
// Thread safety: loaded once (instance()); read-only afterwards, any thread.
//
// Example:
//   const auto& dict = orveld::chartengine::S57Dictionary::instance();
//   int code = dict.classCode("DEPARE");     // 42
//   std::string acr = dict.attributeAcronym(87);   // "DRVAL1"
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {

// Geometry flags of a class: which primitives it may have.
inline constexpr std::uint32_t kGeomPoint = 1;
inline constexpr std::uint32_t kGeomLine = 2;
inline constexpr std::uint32_t kGeomArea = 4;

struct ObjectClassInfo {
    std::int32_t code = 0;
    std::string acronym;       // "DEPARE"
    std::string description;   // "Depth area"
    std::uint32_t geometryFlags = 0;
};

enum class AttributeType : char { Enumerated = 'E', List = 'L', Float = 'F', Integer = 'I', Text = 'A', String = 'S' };

struct AttributeInfo {
    std::int32_t code = 0;
    std::string acronym;
    std::string description;
    AttributeType type = AttributeType::Text;
};

class S57Dictionary {
public:
    // Loads from folder; an empty dictionary (ok() false, error() set) when the tables are missing.
    explicit S57Dictionary(const std::filesystem::path& folder);
    static const S57Dictionary& instance();

    [[nodiscard]] bool ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& error() const { return m_error; }

    [[nodiscard]] const std::vector<ObjectClassInfo>& classes() const { return m_classes; }
    [[nodiscard]] const ObjectClassInfo* objectClass(std::int32_t code) const;
    [[nodiscard]] const ObjectClassInfo* objectClass(std::string_view acronym) const;
    [[nodiscard]] std::int32_t classCode(std::string_view acronym) const;   // -1 when unknown

    [[nodiscard]] const std::vector<AttributeInfo>& attributes() const { return m_attributes; }
    [[nodiscard]] const AttributeInfo* attribute(std::int32_t code) const;
    [[nodiscard]] const AttributeInfo* attribute(std::string_view acronym) const;
    [[nodiscard]] std::int32_t attributeCode(std::string_view acronym) const;   // -1 when unknown
    [[nodiscard]] std::string attributeAcronym(std::int32_t code) const;

    // The engine's dictionary interface: acronym cut to 10 bytes, description to 100 (with the NUL of
    // the fixed-size fields the views read), geometry flags in the low 4 bits.
    [[nodiscard]] std::int32_t GetCount() const { return static_cast<std::int32_t>(m_classes.size()); }
    [[nodiscard]] std::vector<std::int32_t> GetCodes() const;
    [[nodiscard]] std::string GetAcronym(std::int32_t code) const;
    [[nodiscard]] std::string GetDescription(std::int32_t code) const;
    [[nodiscard]] std::uint32_t GetGeometryFlags(std::int32_t code) const;

    // The database dictionary the manual updates read (IGeoDatabaseDictionary): S_OK with the answer, E_INVALIDARG
    // for an unknown class, attribute or value (the output is then unchanged). Acronyms are matched without
    // regard to letter case; names are the tables' descriptions, unshortened.
    com::HRESULT GetClassCode(std::string_view acronym, std::int32_t& code) const;
    com::HRESULT GetClassAcronym(std::int32_t code, std::string& acronym) const;
    com::HRESULT GetClassName(std::int32_t code, std::string& name) const;
    com::HRESULT GetAttributeCode(std::string_view acronym, std::int32_t& code) const;
    com::HRESULT GetAttributeAcronym(std::int32_t code, std::string& acronym) const;
    com::HRESULT GetAttributeName(std::int32_t code, std::string& name) const;
    // By the S-57 attribute type: E -> VT_UI1, L -> VT_ARRAY|VT_UI1, I -> VT_I4, F -> VT_R8, A and S -> VT_BSTR.
    com::HRESULT GetValueType(std::int32_t attributeCode, com::VARTYPE& type) const;
    // The name of one value of an enumerated or list attribute ("port-hand lateral mark" for CATLAM 1).
    com::HRESULT GetValueName(std::int32_t attributeCode, std::int32_t value, std::string& name) const;
    // The values of an attribute that have a name, ascending.
    [[nodiscard]] std::vector<std::int32_t> ValueCodes(std::int32_t attributeCode) const;

private:
    std::vector<ObjectClassInfo> m_classes;
    std::vector<AttributeInfo> m_attributes;
    std::map<std::int32_t, std::size_t> m_classByCode;
    std::map<std::string, std::size_t, std::less<>> m_classByAcronym;
    std::map<std::int32_t, std::size_t> m_attrByCode;
    std::map<std::string, std::size_t, std::less<>> m_attrByAcronym;
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> m_valueNames;
    std::string m_error;
};

// GDAL's folder of the S-57 tables (GDAL_DATA, else the installed data folder); empty when not found.
[[nodiscard]] std::filesystem::path s57Folder();

// The S-57 value type of an attribute type as a VARIANT type (see GetValueType).
[[nodiscard]] com::VARTYPE valueTypeOf(AttributeType type);

// Splits one CSV line with double-quoted fields ("" inside quotes is a quote).
[[nodiscard]] std::vector<std::string> splitCsvLine(std::string_view line);

}  // namespace orveld::chartengine
