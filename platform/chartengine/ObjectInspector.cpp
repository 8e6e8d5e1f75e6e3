/*
 * Turns a chart object or a data set into a flat text of label and value pieces, and splits such a
 * text back into pairs. The 16 bytes of the given GUID decide the path: a data-set key leads to
 * the cell's record, anything else to an object, whose class and attributes are put into words
 * through the S-57 dictionary. Both paths append through one helper that leaves out incomplete
 * pairs, because the splitting stops at the first empty piece. The agency table is filled once
 * from a CSV file and afterwards only searched.
 */
#include "platform/chartengine/ObjectInspector.h"

#include <charconv>
#include <optional>
#include <fstream>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartObject.h"
#include "platform/chartengine/DataSetRecords.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/com/Guid.h"

namespace orveld::chartengine {

namespace {

// The manual-update attributes (who, when, what) the dictionary does not hold.
constexpr std::int32_t kFirstUpdateCode = 45001;
constexpr std::int32_t kLastUpdateCode = 45006;

// Blanks at both ends are dropped, then the whole rest must be one number: "12x", an empty text
// and a value beyond 32 bits all give nullopt.
std::optional<std::int32_t> parseInt(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string codeLabel(std::int32_t code)
{
    return "Class code:" + std::to_string(code) + " ";
}

// The value of an attribute as the operator reads it.
std::string valueText(const S57Dictionary& dictionary, std::int32_t code, const com::Variant& stored)
{
    const AttributeInfo* info = dictionary.attribute(code);
    std::string text = stored.toString();
    // A typed list value (VT_ARRAY|VT_UI1) holds one value a byte.
    if (const com::ByteArray* bytes = stored.array(); bytes && stored.elementType() == com::VT_UI1) {
        // The bytes replace the array's own text as decimal numbers, so bytes 4 and 7 become "4,7"
        // and go through the same splitting as a list stored as text.
        text.clear();
        for (std::size_t i = 0; i < bytes->size(); ++i) text += (i ? "," : "") + std::to_string(bytes->uint8At(i));
    }
    if (!info || (info->type != AttributeType::Enumerated && info->type != AttributeType::List)) return text;
    std::string out;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        std::string name;
        // A piece that is no number, or whose number has no name, stays as stored: if only 1 has a
        // name, "1,99" gives that name followed by "|99". The test of v must come first, since *v
        // may not be read when v is empty.
        if (const auto v = parseInt(piece); !v || dictionary.GetValueName(code, *v, name) != com::S_OK || name.empty())
            name = std::string(piece);
        if (!out.empty()) out += '|';
        out += name;
    }
    return out;
}

// Label and value are added together or not at all, which keeps the pieces paired. The separator
// goes before each pair but the first, so none trails the last pair.
void addPair(std::string& out, std::string_view label, std::string_view value)
{
    if (label.empty() || value.empty()) return;   // an empty piece would end the list
    if (!out.empty()) out += '\r';
    out.append(label).append("\r").append(value);
}

}  // namespace

S57Agencies::S57Agencies(const std::filesystem::path& folder)
{
    std::ifstream in(folder / "s57agencies.csv");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const auto fields = splitCsvLine(line);
        // The second field is the abbreviation, the third the code, and the name starts at the
        // fourth; a shorter line or one whose code is no number is passed over.
        if (fields.size() < 4) continue;
        const auto code = parseInt(fields[2]);
        if (!code) continue;
        // The table leaves names such as "Hydrographic Office, UK" unquoted: the rest of the line is the name.
        std::string name = fields[3];
        for (std::size_t i = 4; i < fields.size(); ++i) name += "," + fields[i];
        // emplace keeps the first entry when a code occurs twice.
        m_agencies.emplace(*code, std::make_pair(fields[1], name));
    }
}

const S57Agencies& S57Agencies::instance()
{
    // Loaded at the first call, with concurrent first calls waiting for it; later changes to the
    // file are not seen.
    static const S57Agencies agencies(s57Folder());
    return agencies;
}

com::HRESULT S57Agencies::Find(std::int32_t code, std::string& name, std::string& abbreviation) const
{
    const auto it = m_agencies.find(code);
    if (it == m_agencies.end()) return com::E_INVALIDARG;
    abbreviation = it->second.first;
    name = it->second.second;
    return com::S_OK;
}

ObjectInspector::ObjectInspector() : ObjectInspector(S57Dictionary::instance(), S57Agencies::instance()) {}

// Only references are kept, so both tables must outlive the inspector.
ObjectInspector::ObjectInspector(const S57Dictionary& dictionary, const S57Agencies& agencies)
    : m_dictionary(dictionary), m_agencies(agencies)
{
}

com::HRESULT ObjectInspector::GetAgencyName(std::int32_t agency, std::string& name, std::string& abbreviation) const
{
    return m_agencies.Find(agency, name, abbreviation);
}

com::HRESULT ObjectInspector::GetGroupName(std::int32_t group, std::string& name) const
{
    std::string agencyName;
    std::string abbreviation;
    if (m_agencies.Find(group, agencyName, abbreviation) != com::S_OK) return com::S_FALSE;
    name = agencyName;
    return com::S_OK;
}

com::HRESULT ObjectInspector::GetDescription(const ChartDatabase& database, std::string_view guidText, std::string& out) const
{
    out.clear();
    const auto guid = com::Guid::parse(guidText);
    if (!guid) return com::E_INVALIDARG;
    const auto bytes = guid->bytes();

    // Keys and object identifiers are both 16 bytes long, so the key test has to come before the
    // object lookup.
    if (IsDataSetKey(bytes)) {
        const auto cell = database.CellByName(DataSetKeyName(bytes));
        if (!cell) return com::S_FALSE;
        addPair(out, "Data set name", cell->name);
        addPair(out, "Edition number", std::to_string(cell->edition));
        addPair(out, "Update number", std::to_string(cell->updateNumber));
        addPair(out, "Issue date", cell->issueDate);
        addPair(out, "Update application date", cell->updateDate);
        std::string agency;
        std::string abbreviation;
        if (m_agencies.Find(cell->agency, agency, abbreviation) == com::S_OK)
            addPair(out, "Producing agency", agency + " (" + abbreviation + ")");
        else
            addPair(out, "Producing agency", std::to_string(cell->agency));
        // Unset numbers are tested here because addPair would let them through: "1:0" and "0" are
        // not empty texts.
        if (cell->compilationScale > 0) addPair(out, "Compilation scale", "1:" + std::to_string(cell->compilationScale));
        if (cell->intendedUsage > 0) addPair(out, "Intended usage", std::to_string(cell->intendedUsage));
        addPair(out, "File name", cell->fileName);
        addPair(out, "Number of objects", std::to_string(cell->objectCount));
        return com::S_OK;
    }

    const ChartObjectPtr object = database.GetChartObject(bytes);
    if (!object) return com::S_FALSE;
    out = DescribeObject(object->Object());
    return com::S_OK;
}

// The class pair always comes first, since an unknown class still gets its code as the value; the
// attributes follow in stored order. With no dictionary entry, 45006 is labelled "Class code:45006
// " but 45007, just past the update range, plain "45007".
std::string ObjectInspector::DescribeObject(const GeoObject& o) const
{
    std::string out;
    if (const ObjectClassInfo* cls = m_dictionary.objectClass(o.classCode))
        addPair(out, "Object class", cls->description + " (" + cls->acronym + ")");
    else
        addPair(out, "Object class", codeLabel(o.classCode));
    for (const ObjectAttribute& a : o.attributes) {
        std::string label;
        if (const AttributeInfo* info = m_dictionary.attribute(a.code))
            label = info->description.empty() ? info->acronym : info->description;
        else if (a.code >= kFirstUpdateCode && a.code <= kLastUpdateCode)
            label = codeLabel(a.code);
        else
            label = std::to_string(a.code);
        addPair(out, label, valueText(m_dictionary, a.code, a.value));
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ObjectInspector::SplitDescription(std::string_view text)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string_view> pieces;
    while (true) {
        const auto cr = text.find('\r');
        pieces.push_back(text.substr(0, cr));
        if (cr == std::string_view::npos) break;
        text.remove_prefix(cr + 1);
    }
    // A last label without a value is ignored: the pieces "A", "1", "B" give the single pair A and
    // 1. An empty text is one empty piece and gives no pair.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].empty() || pieces[i + 1].empty()) break;
        pairs.emplace_back(std::string(pieces[i]), std::string(pieces[i + 1]));
    }
    return pairs;
}

std::string MakeDataSetKeyText(std::string_view cellName)
{
    const DataSetKey key = MakeDataSetKey(cellName);
    return com::Guid::fromBytes(key.data()).toString();
}

}  // namespace orveld::chartengine
