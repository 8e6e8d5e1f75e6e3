// GribReader: decodes a GRIB file (editions 1 and 2) with ecCodes into the weather fields the overlay
// shows, one row per parameter and level:
//   msl, prmsl -> 1 Pressure (Pa)          2t -> 3 Temperature (K)         10u + 10v -> 4 Wind (m/s)
//   ucurr + vcurr -> 5 Current (m/s)       prate -> 6 Rain/Snow (kg m-2 s-1 x 3600 = mm/h); tp (mm) when a
//   file has no prate                      ci -> 7 Ice (fraction x 100 = %)
//   shts, mdts, mpts -> 8 Swell            shww, mdww, mpww -> 9 Wind Waves   swh, mwd, mwp -> 10 Total Waves
//   2d -> 11 Dew Point (K)                 tcc of the entire atmosphere -> 12 Cloud Cover (%)
//   sst -> 13 Sea Temp. (K)                zos -> 14 Water Level (m)
// Regular latitude/longitude and regular Gaussian grids are read; other grids (reduced, rotated, Lambert,
// spectral ...) are passed over, as are parameters not in the table. Each message is checked before ecCodes
// sees it ("GRIB" ... "7777" within the file), and its data and bitmap against what its packing states
// before any value is decoded (simple, complex, IEEE and PNG packing measured; JPEG 2000 and CCSDS streams
// are bounded by their section; other packings are passed over unread); messages of one row and time come
// together by their validity time.
//
// Results: S_OK with at least one field; kFileNotFound for a missing file; kFileNotAccessible for a file
// that cannot be read or is larger than kMaxGribFileBytes or holds more than kMaxGribPoints grid points
// of the parameters read; kFileCorrupted for a damaged message (also one whose data is shorter than its
// packing needs) or a file without a usable field.
//
// Thread safety: one read per call; calls on different threads may run at once. A read decodes its messages
// on threads of its own (ecCodes as Debian builds it is thread-safe).
//
// Example:
//   std::vector<std::shared_ptr<const WeatherField>> fields;
//   if (readGribFile("/data/gfs.grb", fields) == com::S_OK) use(fields);
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/weather/WeatherData.h"

namespace orveld::weather {

[[nodiscard]] com::HRESULT readGribFile(const std::filesystem::path& file, std::vector<std::shared_ptr<const WeatherField>>& out);
// A folder's GRIB files (".grb", ".grib", any letter case; in name order) read as one data set, as a
// data-centre reply delivers a request's products: kFileNotFound when it holds none; the sizes together
// count against kMaxGribFileBytes.
[[nodiscard]] com::HRESULT readGribFolder(const std::filesystem::path& folder, std::vector<std::shared_ptr<const WeatherField>>& out);
// The same over bytes in memory (the fuzz target's entry).
[[nodiscard]] com::HRESULT readGribBytes(std::string_view bytes, std::vector<std::shared_ptr<const WeatherField>>& out);

// Has ecCodes read the definitions a GRIB read needs (editions 1 and 2), by reading two of its own sample
// messages: the first read of a weather file then spends its time on the file alone. Any thread, at any time
// (a program calls it on a worker thread at start-up).
void prepareGribDecoding();

// How reads decode, for tests: on `threads` threads (0: as many as suit the file and the machine), and
// with every field's values read apart from its header (as the reader does when the points a read holds
// leave no room).
struct GribDecodingForTesting {
    unsigned threads = 0;
    bool valuesApart = false;
};
void setGribDecodingForTesting(const GribDecodingForTesting& how);

// The row a GRIB parameter belongs to: type and component (0 none).
struct GribParameterRole {
    std::int32_t type = 0;
    std::int32_t component = 0;
    std::int32_t components = 1;
};
[[nodiscard]] GribParameterRole gribParameterRole(std::string_view shortName, std::string_view typeOfLevel);

}  // namespace orveld::weather
