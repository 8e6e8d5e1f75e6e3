/*
 * Loads the S-57 object classes, attributes and value names from CSV tables, adds the engine's own
 * rows and answers lookups by code or acronym. The constructor does the loading: splitCsvLine cuts
 * each row into fields, parseInt and parsePrimitives convert them, and the records go into vectors
 * while maps keep their positions. The class and attribute queries go through objectClass() and
 * attribute(), which turn a map hit into a pointer to the record; value names live in a map of
 * their own. Nothing changes after construction, so the one object behind instance() can be
 * shared.
 */
#include "platform/chartengine/S57Dictionary.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/chartengine/detail/EngineCatalogue.h"

namespace orveld::chartengine {

namespace {

// Reads a class's primitives as short or long words split at semicolons or blanks: "P;L" gives 1 |
// 2 = 3 and "Point;Area" gives 1 | 4 = 5. Unknown words and the empty pieces between neighbouring
// separators add no flag.
std::uint32_t parsePrimitives(std::string_view s)
{
    std::uint32_t flags = 0;
    std::size_t start = 0;
    auto token = [&](std::string_view t) {
        while (!t.empty() && (t.front() == ' ')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ')) t.remove_suffix(1);
        if (t == "P" || t == "Point") flags |= kGeomPoint;
        else if (t == "L" || t == "Line") flags |= kGeomLine;
        else if (t == "A" || t == "Area") flags |= kGeomArea;
    };
    // Runs one step past the end so that the last word, which no separator follows, is also taken.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ';' || s[i] == ' ') {
            token(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return flags;
}

// Accepts a non-negative decimal number that fills the whole string, so "12x" and "-1" are
// refused. out is written only on success.
bool parseInt(const std::string& s, std::int32_t& out)
{
    // Needed because strtol on an empty string yields 0 with end at the terminator, which would
    // pass the test below as a valid code 0.
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < 0 || v > 0x7FFFFFFF) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

std::vector<std::string> splitCsvLine(std::string_view line)
{
    // Starts with one field, so an empty line yields a single empty field, which the loaders' size
    // checks then drop.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back().push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back().push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // Opens the next field even when nothing follows, so a trailing comma yields an empty
            // last field and column numbers stay right.
            out.emplace_back();
        } else if (c != '\r' && c != '\n') {
            // getline leaves the carriage return of a CRLF file on the line; dropping it here
            // keeps it out of the last field.
            out.back().push_back(c);
        }
    }
    return out;
}

std::filesystem::path s57Folder()
{
    // Passing an error code picks the overload of exists() that does not throw; a folder that
    // cannot be examined counts as not found.
    std::error_code ec;
    for (const char* env : {"S57_CSV", "GDAL_DATA"}) {
        // S57_CSV takes precedence over GDAL_DATA. An empty value is skipped, since the joined
        // path would then name a file in the working directory.
        if (const char* v = std::getenv(env); v && *v && std::filesystem::exists(std::filesystem::path(v) / "s57objectclasses.csv", ec))
            return v;
    }
    for (const char* dir : {"/usr/share/gdal", "/usr/local/share/gdal"})
        if (std::filesystem::exists(std::filesystem::path(dir) / "s57objectclasses.csv", ec)) return dir;
    return {};
}

S57Dictionary::S57Dictionary(const std::filesystem::path& folder)
{
    std::ifstream classes(folder / "s57objectclasses.csv");
    std::ifstream attributes(folder / "s57attributes.csv");
    // These two tables are required; the value names further down are optional.
    if (!classes || !attributes) {
        m_error = "S-57 object class tables not found in \"" + folder.string() + "\"";
        return;
    }
    std::string line;
    std::getline(classes, line);   // header
    while (std::getline(classes, line)) {
        const auto f = splitCsvLine(line);
        ObjectClassInfo info;
        // Column 7 holds the primitives, hence at least 8 fields. Shorter rows and rows without a
        // numeric code are skipped without an error.
        if (f.size() < 8 || !parseInt(f[0], info.code)) continue;
        info.description = f[1];
        info.acronym = f[2];
        info.geometryFlags = parsePrimitives(f[7]);
        // The size before push_back is the position the new record will get, so both maps must be
        // set first. If a code occurs twice, the later row wins the lookup, though both stay in
        // m_classes.
        m_classByCode[info.code] = m_classes.size();
        m_classByAcronym[info.acronym] = m_classes.size();
        m_classes.push_back(std::move(info));
    }
    std::getline(attributes, line);
    while (std::getline(attributes, line)) {
        const auto f = splitCsvLine(line);
        AttributeInfo info;
        if (f.size() < 4 || !parseInt(f[0], info.code)) continue;
        info.description = f[1];
        info.acronym = f[2];
        // The letter itself is the enum value. A letter outside the enum is kept as it is, and
        // valueTypeOf() treats it as text.
        info.type = f[3].empty() ? AttributeType::Text : static_cast<AttributeType>(f[3][0]);
        m_attrByCode[info.code] = m_attributes.size();
        m_attrByAcronym[info.acronym] = m_attributes.size();
        m_attributes.push_back(std::move(info));
    }
    // Value names: "Code","ID","Meaning" (attribute code, value, name).
    if (std::ifstream values(folder / "s57expectedinput.csv"); values) {
        std::getline(values, line);
        while (std::getline(values, line)) {
            const auto f = splitCsvLine(line);
            std::int32_t code = 0, value = 0;
            if (f.size() < 3 || !parseInt(f[0], code) || !parseInt(f[1], value)) continue;
            // emplace keeps the first name when a pair of attribute and value is repeated, unlike
            // the maps above, where the last row wins.
            m_valueNames.emplace(std::make_pair(code, value), f[2]);
        }
    }
    // Checks that the files really hold S-57 data. On failure the rows already read stay, but the
    // engine's own are not added, so callers need ok().
    if (!objectClass("DEPARE") || !attribute("DRVAL1")) {
        m_error = "S-57 object class tables in \"" + folder.string() + "\" lack DEPARE";
        return;
    }
    // The engine's own classes and attributes: caution area, tide data and piracy reports.
    for (const auto& row : detail::kEngineClasses) {
        // A code already present in the CSV table keeps that table's record.
        if (m_classByCode.count(row.code)) continue;
        m_classByCode[row.code] = m_classes.size();
        m_classByAcronym[row.acronym] = m_classes.size();
        m_classes.push_back({row.code, row.acronym, row.description, parsePrimitives(row.primitives)});
    }
    for (const auto& row : detail::kEngineAttributes) {
        if (m_attrByCode.count(row.code)) continue;
        m_attrByCode[row.code] = m_attributes.size();
        m_attrByAcronym[row.acronym] = m_attributes.size();
        m_attributes.push_back({row.code, row.acronym, row.description, static_cast<AttributeType>(row.type)});
    }
}

const S57Dictionary& S57Dictionary::instance()
{
    // Built on the first call, with C++ making simultaneous first callers wait. The folder is
    // chosen once, so later changes to the environment have no effect and a failed load is not
    // retried.
    static const S57Dictionary dict(s57Folder());
    return dict;
}

const ObjectClassInfo* S57Dictionary::objectClass(std::int32_t code) const
{
    const auto it = m_classByCode.find(code);
    // The pointer refers into m_classes, which no longer grows after construction, so it stays
    // valid as long as the dictionary does.
    return it == m_classByCode.end() ? nullptr : &m_classes[it->second];
}

const ObjectClassInfo* S57Dictionary::objectClass(std::string_view acronym) const
{
    // The match is exact in letter case; the map's transparent comparison allows searching by
    // string_view without building a string.
    const auto it = m_classByAcronym.find(acronym);
    return it == m_classByAcronym.end() ? nullptr : &m_classes[it->second];
}

std::int32_t S57Dictionary::classCode(std::string_view acronym) const
{
    const auto* c = objectClass(acronym);
    return c ? c->code : -1;
}

const AttributeInfo* S57Dictionary::attribute(std::int32_t code) const
{
    const auto it = m_attrByCode.find(code);
    return it == m_attrByCode.end() ? nullptr : &m_attributes[it->second];
}

const AttributeInfo* S57Dictionary::attribute(std::string_view acronym) const
{
    const auto it = m_attrByAcronym.find(acronym);
    return it == m_attrByAcronym.end() ? nullptr : &m_attributes[it->second];
}

std::int32_t S57Dictionary::attributeCode(std::string_view acronym) const
{
    const auto* a = attribute(acronym);
    return a ? a->code : -1;
}

std::string S57Dictionary::attributeAcronym(std::int32_t code) const
{
    const auto* a = attribute(code);
    return a ? a->acronym : std::string();
}

// Codes come in loading order, the CSV rows first and then the engine's own, not sorted.
std::vector<std::int32_t> S57Dictionary::GetCodes() const
{
    std::vector<std::int32_t> out;
    out.reserve(m_classes.size());
    for (const auto& c : m_classes) out.push_back(c.code);
    return out;
}

std::string S57Dictionary::GetAcronym(std::int32_t code) const
{
    const auto* c = objectClass(code);
    // Nine characters plus the terminating NUL fill the view's 10-byte field.
    return c ? c->acronym.substr(0, 9) : std::string();
}

std::string S57Dictionary::GetDescription(std::int32_t code) const
{
    const auto* c = objectClass(code);
    return c ? c->description.substr(0, 99) : std::string();
}

// An unknown class gives 0, the same answer as a class without primitives.
std::uint32_t S57Dictionary::GetGeometryFlags(std::int32_t code) const
{
    const auto* c = objectClass(code);
    return c ? (c->geometryFlags & 0xF) : 0;
}

namespace {
std::string upper(std::string_view s)
{
    std::string out(s);
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

com::VARTYPE valueTypeOf(AttributeType type)
{
    switch (type) {
    case AttributeType::Enumerated: return com::VT_UI1;
    case AttributeType::List: return com::VT_ARRAY | com::VT_UI1;
    case AttributeType::Integer: return com::VT_I4;
    case AttributeType::Float: return com::VT_R8;
    case AttributeType::Text:
    case AttributeType::String: return com::VT_BSTR;
    }
    // Reached by type letters outside the enum, which the loader lets through.
    return com::VT_BSTR;
}

com::HRESULT S57Dictionary::GetClassCode(std::string_view acronym, std::int32_t& code) const
{
    const auto* c = objectClass(acronym);
    // The spelling as given is tried first, so a table acronym containing lower-case letters is
    // still found when written exactly; otherwise "depare" finds DEPARE here.
    if (!c) c = objectClass(upper(acronym));
    if (!c) return com::E_INVALIDARG;
    code = c->code;
    return com::S_OK;
}

com::HRESULT S57Dictionary::GetClassAcronym(std::int32_t code, std::string& acronym) const
{
    const auto* c = objectClass(code);
    if (!c) return com::E_INVALIDARG;
    acronym = c->acronym;
    return com::S_OK;
}

com::HRESULT S57Dictionary::GetClassName(std::int32_t code, std::string& name) const
{
    const auto* c = objectClass(code);
    if (!c) return com::E_INVALIDARG;
    name = c->description;
    return com::S_OK;
}

com::HRESULT S57Dictionary::GetAttributeCode(std::string_view acronym, std::int32_t& code) const
{
    const auto* a = attribute(acronym);
    if (!a) a = attribute(upper(acronym));
    if (!a) return com::E_INVALIDARG;
    code = a->code;
    return com::S_OK;
}

com::HRESULT S57Dictionary::GetAttributeAcronym(std::int32_t code, std::string& acronym) const
{
    const auto* a = attribute(code);
    if (!a) return com::E_INVALIDARG;
    acronym = a->acronym;
    return com::S_OK;
}

com::HRESULT S57Dictionary::GetAttributeName(std::int32_t code, std::string& name) const
{
    const auto* a = attribute(code);
    if (!a) return com::E_INVALIDARG;
    name = a->description;
    return com::S_OK;
}

com::HRESULT S57Dictionary::GetValueType(std::int32_t attributeCode, com::VARTYPE& type) const
{
    const auto* a = attribute(attributeCode);
    if (!a) return com::E_INVALIDARG;
    type = valueTypeOf(a->type);
    return com::S_OK;
}

com::HRESULT S57Dictionary::GetValueName(std::int32_t attributeCode, std::int32_t value, std::string& name) const
{
    // Without the value table the map is empty, and each query ends in E_INVALIDARG.
    const auto it = m_valueNames.find({attributeCode, value});
    if (it == m_valueNames.end()) return com::E_INVALIDARG;
    name = it->second;
    return com::S_OK;
}

}  // namespace orveld::chartengine

namespace orveld::chartengine {

std::vector<std::int32_t> S57Dictionary::ValueCodes(std::int32_t attributeCode) const
{
    std::vector<std::int32_t> out;
    // The map sorts by attribute, then value, so one attribute's values lie together in ascending
    // order. With keys (10,1), (10,2) and (11,1), asking for 10 starts at (10,1), stops at (11,1)
    // and returns 1 and 2.
    for (auto it = m_valueNames.lower_bound({attributeCode, INT32_MIN}); it != m_valueNames.end() && it->first.first == attributeCode; ++it)
        out.push_back(it->first.second);
    return out;
}

}  // namespace orveld::chartengine
