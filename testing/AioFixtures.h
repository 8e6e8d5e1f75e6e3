// The information-overlay fixture: two notice cells written with GDAL's S-57 writer from AA500003's
// features, and the AIO store built from them.
//   GB810001 (edition 3, update 7, issued 20200201, updated 20211115): a T area "T 123/24 Wreck", a P area
//     "P 45/24 (P) Survey", an EP line "EP 7/24 (EP) Cable", an N.I. area over the T area and a T point
//     "T 9/24 Buoy"; every notice has ENCAFF "GB500003"; the T area names TXTDSC "GB810001.TXT" and PICREP
//     "GB810001.TIF" (a 64x48 picture), which lie beside the cell.
//   GB810002 (edition 1, update 0): one T point "T 1/25 Light" without ENCAFF.
// GB500003 is AA500003 copied under that name (the chart cell the notices affect).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/geodesy/GeoRect.h"

class OGRFeature;

namespace orveld::testing {

inline constexpr std::int32_t kAioNoInformation = 21384;
inline constexpr std::int32_t kAioTemporary = 21385;
inline constexpr std::int32_t kAioPreliminary = 21386;

struct AioSource {
    std::filesystem::path folder;     // the medium: SERIAL.AIO, ENC_ROOT/GB810001.000, ...
    std::filesystem::path gb810001;   // the cell files
    std::filesystem::path gb810002;
    std::filesystem::path gb500003;
};

// Writes the medium below folder; false with *error when GDAL refuses.
bool writeAioSource(const std::filesystem::path& folder, AioSource& out, std::string* error = nullptr);
// The same medium for a single depth area of AA500003 (depthArea counts its areas, 0 the first): the notice
// cell GB810001 holds one unnamed T area with exactly that area's outline and ENCAFF "GB500003", and the chart
// cell GB500003 holds only that depth area (its own attributes) over AA500003's coverage, so the chart
// engine's pixels of the area stand alone in its picture. False with *error when GDAL refuses.
bool writeDepthAreaSource(const std::filesystem::path& folder, int depthArea, AioSource& out, std::string* error = nullptr);
// Builds <geodatabaseRoot>/AIO from the medium with the SDK's builder (the SDK must be configured);
// false with *error.
bool buildAioStore(const std::filesystem::path& source, const std::filesystem::path& geodatabaseRoot, std::string* error = nullptr);
// A large AIO store for benchmarks: <store> (with root.cat) of cells x 40 notices (28 T areas from AA500003's
// depth areas, 12 P lines from its contours), the cell files written below scratch. fill(feature, cell,
// kind "T" or "P", i) sets each notice's attributes. The extent of the first cell in *firstExtent when given.
bool writeNoticeStore(const std::filesystem::path& store, const std::filesystem::path& scratch, int cells,
                      const std::function<void(OGRFeature&, int, const char*, int)>& fill, GeoRect* firstExtent = nullptr,
                      std::string* error = nullptr);
// The bytes of the fixture's 64x48 picture (a TIFF).
[[nodiscard]] std::string aioPictureBytes();

}  // namespace orveld::testing
