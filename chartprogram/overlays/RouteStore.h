// The route bar's operations on the stored route behind a route buffer, through the user-object interface
// (userObjects()): deleting it with its weather-routing exchange files, and storing a buffer as a new route
// with its waypoint texts and its parallel index lines.
//
// Thread safety: main thread only (route buffers, object database).
//
// Example:
//   DeleteStoredRoute(Route1().id);                       // also "Routing\<ticket>.req" and ".rsp"
//   const std::uint32_t id = StoreRouteCopy(*EditedRoute(), RouteInStoredOrder(), false, now);
#pragma once

#include "chartprogram/common/RouteTypes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace orveld {

// "<program folder>\Routing\<ticket><extension>"; empty when the ticket is not a plain file name (only
// letters, digits, '-' and '_': no folder separator, no "..").
[[nodiscard]] std::filesystem::path RoutingExchangeFile(const std::string& ticket, std::string_view extension);

// Deletes the weather-routing request and response of the route's {SW} ticket (each only when it exists,
// a failure ignored), then the stored route (kind 2) with its points, texts and index lines.
void DeleteStoredRoute(std::uint32_t id);

// Stores the buffer as a new route object (kind 2, a new id, type 27 when `replication`, else 2) with one
// point record per waypoint and an info record per waypoint text (cut to 4800 characters), and copies
// the index lines of the buffer's stored route to the new one. Great-circle points (leg kind 2) are not
// stored: in stored order they are left out; in reversed order the run markers are turned (in the
// buffer too) so that the copy runs the great circles the other way. The new id; 0 when nothing could be
// stored.
std::uint32_t StoreRouteCopy(R_typ& route, bool storedOrder, bool replication, std::uint32_t now);

}  // namespace orveld
