// The C-Routes route engine as the chart program calls it: an engine object that computes route legs
// between two positions over one chart database and keeps three tables (ports, named passages, the
// user's restrictions) and a small set of search options. RouteEngine and RouteEngineTable are the
// calls, results and column types of the engine's interfaces; CreateRouteEngine makes our own engine
// (SeaLaneEngine: shortest sea routes over a public sea-lane network, see SeaLaneEngine.h) in place of
// the outside component.
//
// Result codes are COM results (platform/com/HResult.h): 0 success, negative failure; MoveTo and Find
// answer 1 (S_FALSE) for "past the last record" and "not found".
//
// Formats:
//   Leg result (CalculateLeg): a VT_ARRAY|VT_UI1 array of 16-byte records, one per point in sailing
//     order: bytes 0-3 x, 4-7 y (signed 32-bit, the chart engine's units), 8-11 the lane width in metres
//     (signed 32-bit), 12-13 unused (0), 14-15 a flag word (bit 0: the point lies on the sea-lane network).
//   Restriction polygon and passage outline: a VT_ARRAY|VT_I4 array of x, y pairs (the chart engine's
//     units); a restriction's is its closed rectangle of five points.
// Columns are passed as VT_I4 variants holding the column number; texts are VT_BSTR (8-bit bytes).
//
// Thread safety: an engine and its tables belong to one thread (the chart program's main thread).
//
// Example:
//   std::unique_ptr<orveld::croutes::RouteEngine> engine;
//   if (orveld::croutes::CreateRouteEngine(programFolder, &engine) == 0) {
//       orveld::com::Variant leg;
//       if (engine->CalculateLeg(51.98, 4.05, 1.26, 103.84, &leg) == 0) ...
//   }
#pragma once

#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orveld::chartengine {
class ChartDatabase;
}

namespace orveld::croutes {

// "Class not registered": the engine is not installed (no sea-lane network in the program folder).
inline constexpr com::HRESULT REGDB_E_CLASSNOTREG = static_cast<com::HRESULT>(0x80040154u);

// Option codes of SetOption / GetOption (code 2 is not used).
inline constexpr std::int32_t kOptionDraught = 0;      // VT_R8, metres; 0 ignores the draught
inline constexpr std::int32_t kOptionInshore = 1;      // VT_I4, 1 inshore legs allowed
inline constexpr std::int32_t kOptionReserved3 = 3;    // VT_I4, always 0
inline constexpr std::int32_t kOptionRivers = 4;       // VT_I4, 1 river legs allowed
inline constexpr std::int32_t kOptionDeepwater = 5;    // VT_I4, 1 deep-water legs preferred

// Port table columns.
inline constexpr std::int32_t kPortName = 0;           // text
inline constexpr std::int32_t kPortCountry = 1;        // text
inline constexpr std::int32_t kPortLatitude = 2;       // degrees, VT_R8
inline constexpr std::int32_t kPortLongitude = 3;      // degrees, VT_R8
inline constexpr std::int32_t kPortMaxDepth = 4;       // metres, VT_R8
inline constexpr std::int32_t kPortSize = 5;           // VT_I4: 0 unknown, 1 very small, 2 small, 4 medium, 8 large
inline constexpr std::int32_t kPortFacilities = 6;     // VT_I4 bits: 0 listed, 1 fixed cranes, 2 mobile cranes,
                                                       // 3 floating cranes, 4 pilotage compulsory, 5 assist tugs,
                                                       // 6 oil terminal
inline constexpr std::int32_t kPortWeb = 7;            // text
inline constexpr std::int32_t kPortEmail = 8;          // text
// Passage table columns.
inline constexpr std::int32_t kPassageName = 0;        // text
inline constexpr std::int32_t kPassageBlocked = 1;     // VT_I4 0/1
inline constexpr std::int32_t kPassageOutline = 2;     // VT_ARRAY|VT_I4 x, y pairs
// Restriction table columns.
inline constexpr std::int32_t kRestrictionName = 0;    // text
inline constexpr std::int32_t kRestrictionFlag = 1;    // VT_I4
inline constexpr std::int32_t kRestrictionPolygon = 2; // VT_ARRAY|VT_I4, ten values

// A column as the tables take it: a VT_I4 variant.
[[nodiscard]] inline com::Variant column(std::int32_t number) { return com::Variant::fromInt32(number); }

// MoveTo positions besides a record number (from 0).
inline constexpr std::int32_t kMoveFirst = -1;
inline constexpr std::int32_t kMoveNext = -2;

class RouteEngineTable {
public:
    virtual ~RouteEngineTable() = default;
    // kMoveFirst, kMoveNext or a record number; 0 moved, 1 past the last record.
    virtual com::HRESULT MoveTo(std::int32_t position) = 0;
    // From the record after `start` (-1: from the first) the first record whose column equals the value
    // (texts without regard to letter case) becomes current: 0; 1 when none does.
    virtual com::HRESULT Find(std::int32_t start, const com::Variant& column, const com::Variant& value) = 0;
    // Keeps only the records whose column begins with the text (without regard to letter case); filters
    // of several columns all apply; an empty text removes the column's filter.
    virtual com::HRESULT SetFilter(const com::Variant& column, const com::Variant& value) = 0;
    // Orders the records by the column (texts without regard to letter case, then byte order); stable.
    virtual com::HRESULT Sort(const com::Variant& column, std::int32_t ascending) = 0;
    // Stores the current record's changes (the engine takes them into account from now on); with no
    // current record there is nothing to store.
    virtual com::HRESULT Update() = 0;
    // Appends an empty record and makes it current.
    virtual com::HRESULT AddNew() = 0;
    // Deletes the current record; the record after it (or the new last one) becomes current.
    virtual com::HRESULT Delete() = 0;
    virtual com::HRESULT GetValue(const com::Variant& column, com::Variant* out) = 0;
    virtual com::HRESULT PutValue(const com::Variant& column, const com::Variant& value) = 0;
    virtual com::HRESULT GetCount(std::int32_t* count) = 0;
    virtual com::HRESULT GetPosition(std::int32_t* position) = 0;
};

class RouteEngine {
public:
    virtual ~RouteEngine() = default;
    // The leg from one position to another (degrees, north and east positive), in the leg result format.
    virtual com::HRESULT CalculateLeg(double latitudeFrom, double longitudeFrom, double latitudeTo, double longitudeTo,
                                      com::Variant* result) = 0;
    // Why the last CalculateLeg failed, in words for the navigator; empty after a success.
    [[nodiscard]] virtual std::string LastLegError() const = 0;
    virtual com::HRESULT GetOption(std::int32_t code, com::Variant* value) = 0;
    virtual com::HRESULT SetOption(std::int32_t code, const com::Variant& value) = 0;
    // Each open gives a new table object over the engine's one set of records.
    virtual com::HRESULT OpenPassageTable(std::shared_ptr<RouteEngineTable>* table) = 0;
    virtual com::HRESULT OpenPortTable(std::shared_ptr<RouteEngineTable>* table) = 0;
    virtual com::HRESULT OpenRestrictionTable(std::shared_ptr<RouteEngineTable>* table) = 0;
    // Binds the engine to one chart database; E_POINTER without one.
    virtual com::HRESULT AttachDatabase(chartengine::ChartDatabase* database) = 0;
};

// Creates our engine from the program folder: REGDB_E_CLASSNOTREG when the folder holds no sea-lane
// network ("marnet_densified.json"), E_FAIL when the network cannot be read, else 0 with the engine.
com::HRESULT CreateRouteEngine(const std::filesystem::path& programFolder, std::unique_ptr<RouteEngine>* engine);

}  // namespace orveld::croutes
