// The arithmetic of an overlay drawing pass that needs no drawing object: the view's map rectangle as the
// store's rectangle filter, a cell's coverage as region bytes and back, the notice lists of ENCAFF texts,
// the drawing DPI of the chart's resolution, the texture's translation and the whole-world envelope test.
//
// Coverage bytes ("dataset bounds"): a 32-bit value not used, then a region description: header dwSize
// (32), iType (1), nCount, nRgnSize (16 × nCount), rcBound, then nCount rectangles (left, top, right,
// bottom; signed 32-bit, little-endian), device pixels. The bytes are checked before they are read.
//
// Thread safety: pure functions.
//
// Example:
//   auto tokens = SplitEncaffText(L"GB500003,GB500004");   // {L"GB500003", L"GB500004"}
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QRegion>

#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SencFeatures.h"

namespace orveld::davodo {

// One filter value of the notice query: degrees modulo 360 (sign kept) in units of 2^32 / 360, rounded
// half away from zero, the low 32 bits as signed (+180 degrees gives -2^31).
[[nodiscard]] std::int32_t FilterUnitsOfDegrees(double degrees);

// The store's rectangle filter for a view's geographic rectangle (degrees). A rectangle 360 degrees wide
// or more is the whole world (west -2^31, east 2^31 - 1); otherwise west > east is a band across the
// antimeridian. Latitudes are converted the same way.
[[nodiscard]] sdk::gdb::Envelope NoticeFilterOfDegrees(double west, double south, double east, double north);

// The drawing DPI of a resolution in pixels per metre: R × 0.01 × 2.54 (2.54 as a single float), rounded
// to a single float; 4900 gives 124.459999.
[[nodiscard]] float DpiOfResolution(std::int32_t resolution);

// The texture's translation for a device origin (ox, oy) and a target of W × H pixels:
// ((2·ox − W) / 2, (H − 2·oy) / 2) from the exact integer differences.
struct Translation {
    float dx = 0;
    float dy = 0;
};
[[nodiscard]] Translation CentredTranslation(std::int32_t ox, std::int32_t oy, std::uint32_t width, std::uint32_t height);

// A device coordinate of the view (centred, y up) as an integer window coordinate: clamped to ±2^24,
// then rounded (NaN gives 0).
[[nodiscard]] std::int32_t WindowCoordinate(double device);

// True when a store envelope (engine units) spans every longitude and at least 180 degrees of latitude
// (width and height in unsigned 32-bit arithmetic, wrapping as the store's envelopes do).
[[nodiscard]] bool EnvelopeCoversWorld(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY);

// ENCAFF and file lists: the text cut at each blank, comma and semicolon; two separators in a row give
// an empty token. An empty text gives no token.
[[nodiscard]] std::vector<std::wstring> SplitEncaffText(std::wstring_view text);

// A rectangle of coverage bytes.
struct BoundsRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const BoundsRect&, const BoundsRect&) = default;
};
inline constexpr std::size_t kBoundsHeaderSize = 36;
inline constexpr std::size_t kBoundsRectSize = 16;

// The coverage bytes of a region (pixels), one rectangle per rectangle of the region.
[[nodiscard]] std::vector<std::uint8_t> DatasetBoundsBytes(const QRegion& region);

// The rectangles of coverage bytes: kSdkInternalError when the bytes are shorter than the header or than
// the rectangles it counts ("Dataset bounds structure has invalid size"); 0 with none for nCount 0.
sdk::SDKResult ReadDatasetBounds(std::span<const std::uint8_t> bytes, std::vector<BoundsRect>& out);

// Writes rectangles back over coverage bytes already checked by ReadDatasetBounds (same count).
void WriteDatasetBounds(std::span<std::uint8_t> bytes, const std::vector<BoundsRect>& rects);

}  // namespace orveld::davodo
