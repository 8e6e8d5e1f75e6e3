// ObjectInspector: what the engine tells about a chart object or a data set (cell) of a chart database, as
// the chart library and the chart object inspector show it, and the names of the producing agencies.
//
// A description is a text of pieces separated by carriage returns, taken in pairs (label, value):
//   object:   "Object class" / "Buoy, lateral (BOYLAT)", then one pair per attribute: the attribute's name
//             from the S-57 dictionary ("Category of lateral mark") and its value (enumerated values by
//             their names, list values by their names joined by "|", other values as stored); the
//             manual-update attributes 45001..45006, which the dictionary lacks, are labelled
//             "Class code:<n> ". Attributes without a value are left out (an empty piece ends the list).
//   data set: "Data set name", "Edition number", "Update number", "Issue date", "Update application date",
//             "Producing agency", "Compilation scale", "Intended usage", "File name", "Number of objects".
// Agencies come from GDAL's s57agencies.csv (code 540 -> "GB", "Hydrographic Office, UK"); a data-set
// group is its producing agency, named by the same table.
//
// Thread safety: the agency table is loaded once; every call may run on any thread.
//
// Example:
//   ObjectInspector inspector;
//   std::string text;
//   if (inspector.GetDescription(*db, MakeDataSetKeyText("AA500006"), text) == com::S_OK) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/HResult.h"

namespace orveld::chartengine {

class ChartDatabase;
struct GeoObject;
class S57Dictionary;

// The producing agencies of S-57 (code -> abbreviation, name).
class S57Agencies {
public:
    // Reads folder/s57agencies.csv; empty (no agency known) when the file is missing.
    explicit S57Agencies(const std::filesystem::path& folder);
    // The table of GDAL's S-57 folder (s57Folder()).
    static const S57Agencies& instance();

    // S_OK with name and abbreviation; E_INVALIDARG (outputs unchanged) for an unknown code.
    com::HRESULT Find(std::int32_t code, std::string& name, std::string& abbreviation) const;
    [[nodiscard]] std::size_t size() const { return m_agencies.size(); }

private:
    std::map<std::int32_t, std::pair<std::string, std::string>> m_agencies;   // code -> (abbreviation, name)
};

class ObjectInspector {
public:
    // With the program's S-57 dictionary and agency table.
    ObjectInspector();
    ObjectInspector(const S57Dictionary& dictionary, const S57Agencies& agencies);

    // The description of the object or data set whose id (braced GUID text of its 16 bytes) is given: a
    // data-set key (MakeDataSetKey) describes the cell, any other id the object. E_INVALIDARG for a text that
    // is no GUID, S_FALSE (out empty) when the database holds no such object or cell.
    com::HRESULT GetDescription(const ChartDatabase& database, std::string_view guidText, std::string& out) const;
    // The description of one object (the object part of GetDescription).
    [[nodiscard]] std::string DescribeObject(const GeoObject& object) const;
    // Name and abbreviation of a producing agency; E_INVALIDARG when unknown.
    com::HRESULT GetAgencyName(std::int32_t agency, std::string& name, std::string& abbreviation) const;
    // The name of a data-set group (its producing agency); S_FALSE (name unchanged) when it has none.
    com::HRESULT GetGroupName(std::int32_t group, std::string& name) const;

    // The pairs of a description (label, value), up to the first empty piece.
    [[nodiscard]] static std::vector<std::pair<std::string, std::string>> SplitDescription(std::string_view text);

private:
    const S57Dictionary& m_dictionary;
    const S57Agencies& m_agencies;
};

// The braced GUID text of a data-set key, as GetDescription takes it.
[[nodiscard]] std::string MakeDataSetKeyText(std::string_view cellName);

}  // namespace orveld::chartengine
