// CycloneReader: reads a cyclone file, our own XML form of tropical cyclone advisories:
//
//   <Cyclones>
//     <Cyclone name="KATIA" stormKind="3" wmoHeader="WTNT32 KNHC 061500">
//       <Point time="2011-09-06T12:00:00Z" observation="3" lat="25.1" lon="-62.3"
//              course="315" speed="5.1" maxWind="51.4" maxGust="61.7"/>
//       ...
//     </Cyclone>
//   </Cyclones>
//
// stormKind: 1 tropical depression, 2 tropical storm, 3 hurricane, 4 typhoon, 5 tropical cyclone;
// observation: 2 forecasted, 3 observed; time in UTC (ISO 8601, seconds optional); lat and lon in
// degrees (north and east positive); course in degrees true; speed (of advance), maxWind and maxGust in
// m/s. stormKind, wmoHeader, observation and the four values may be left out. Other elements and
// attributes are passed over. The points of a cyclone are put in time order (a time given twice keeps
// its first point).
//
// Read with libxml2 without network access, without entity substitution and without a DTD (a document
// type declaration is refused). Results: S_OK; S_FALSE for a well-formed file without any point;
// kFileNotFound, kFileNotAccessible (unreadable, or larger than kMaxCycloneFileBytes); kCycloneFormat
// for a document that is not XML or not a Cyclones document; kCycloneValues for a point without time or
// position, a latitude beyond +-90, a longitude beyond +-180, a course outside 0..360, a negative speed,
// wind or gust, a number that is not one, or a time that is not a date.
//
// Thread safety: one read per call; calls on different threads may run at once.
//
// Example:
//   std::vector<Cyclone> cyclones;
//   const auto hr = readCycloneFile("/data/storms.xml", cyclones);
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/weather/WeatherData.h"

namespace orveld::weather {

[[nodiscard]] com::HRESULT readCycloneFile(const std::filesystem::path& file, std::vector<Cyclone>& out);
[[nodiscard]] com::HRESULT readCycloneBytes(std::string_view bytes, std::vector<Cyclone>& out);

// "2011-09-06T12:00:00Z" (seconds and the Z optional; UTC) as an OLE date; nullopt when not a date.
[[nodiscard]] std::optional<double> parseIsoUtc(std::string_view text);

// True when the bytes look like XML (after a byte-order mark and blanks, a '<').
[[nodiscard]] bool looksLikeXml(std::string_view bytes);

}  // namespace orveld::weather
