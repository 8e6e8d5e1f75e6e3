// ChartDatabaseHandles: the table of open chart databases behind the 4-byte database reference of a
// ChartObjectRef. A reference carries a handle, never a pointer: it fits 32 bits on every machine, and a
// reference kept after its database was closed resolves to nothing instead of to freed memory. The table holds
// one reference of each database it has handed out a handle for, until the chart manager closes that database
// (ReleaseChartDatabaseHandle). Handles are never reused.
//
// Thread safety: every function may be called from any thread (the route check's worker makes handles).
//
// Example:
//   ChartObjectRef ref{ChartDatabaseHandle(db), id};
//   if (auto same = ChartDatabaseFromHandle(ref.Database)) use(same->GetObjectByIdentifier(ref.ObjectId));
#pragma once

#include <cstdint>

#include "platform/chartengine/ChartDatabase.h"

namespace orveld {

// The handle of the database (the same one every time); 0 for a null database.
[[nodiscard]] std::uint32_t ChartDatabaseHandle(const chartengine::ChartDatabasePtr& database);
// The database of a handle; null for 0, an unknown handle or a released one.
[[nodiscard]] chartengine::ChartDatabasePtr ChartDatabaseFromHandle(std::uint32_t handle);
// Drops the table's reference of the database (its handle resolves to nothing from now on).
void ReleaseChartDatabaseHandle(const chartengine::ChartDatabase* database);
// Handles in the table.
[[nodiscard]] std::size_t ChartDatabaseHandleCount();
void resetChartDatabaseHandlesForTesting();

}  // namespace orveld
