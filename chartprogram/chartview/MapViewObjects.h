// Small chart-object helpers of the object search, the highlight and the draw queries: the database behind an
// engine database object, the database's cell-order setting (setting 3), the official-data flag of the data
// set covering an area, a data set's compilation scale and band, and an object's date attribute.
//
// Thread safety: pure functions over engine objects (the database serialises its own calls); any thread.
//
// Example:
//   if (!DatabaseFlag3(db) && DataSetFlagAt(db, area) == 16) flags |= queryflag::kExtra;
#pragma once

#include <cstdint>
#include <optional>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/com/HResult.h"

namespace orveld {

// The database an engine database object stands for: a manual-update object gives the database it is attached
// to, a database itself. E_INVALIDARG for a null object or out.
com::HRESULT QueryGeoDatabase(const chartengine::ChartDatabasePtr& object, chartengine::ChartDatabasePtr* out);
com::HRESULT QueryGeoDatabase(const com::ComPtr<chartengine::ManualUpdate>& object, chartengine::ChartDatabasePtr* out);

// True when the database's setting 3 reads as a non-zero number: its cells are not interleaved with other
// databases' by scale. False for 0, a setting that cannot be read and a missing database.
[[nodiscard]] bool DatabaseFlag3(const chartengine::ChartDatabasePtr& database);

// 16 when the first data set of the database that covers the area (any scale) is official (0 at byte 44 of its
// information block); 0 otherwise, also when nothing covers the area.
[[nodiscard]] std::int32_t DataSetFlagAt(const chartengine::ChartDatabasePtr& database, const chartengine::GeoRect& area);

// Compilation scale (byte 16) and band (byte 20) of a data set's information block; E_INVALIDARG when the
// database, an output or the data set is missing.
com::HRESULT GetDataSetScale(const chartengine::ChartDatabasePtr& database, std::int64_t dataSet, std::uint32_t* compilationScale,
                             std::int32_t* band);

// An S-57 date ("YYYYMMDD", optionally "THHMMSS") or a date value of an attribute as an OLE date; nullopt when
// the object lacks the attribute or its value is no date.
[[nodiscard]] std::optional<double> ObjectDateAttribute(const chartengine::GeoObject& object, std::int32_t code);

}  // namespace orveld
