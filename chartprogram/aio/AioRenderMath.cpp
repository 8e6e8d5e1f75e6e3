/*
 * Converts the values of an overlay drawing pass between the units of map, chart store and window,
 * and keeps no state. Degrees become signed 32-bit angle units in which a full turn is 2^32, so
 * going round the globe is a wrap of unsigned integers. A region's coverage becomes bytes in
 * DatasetBoundsBytes; ReadDatasetBounds has to accept such bytes before WriteDatasetBounds puts
 * changed rectangles back, because the writer stops at the end of the bytes without reporting it.
 */
#include "chartprogram/aio/AioRenderMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orveld::davodo {

namespace {
constexpr double kUnitsPerDegree = 4294967296.0 / 360.0;
// Up to 2^24 a single float holds each integer exactly, so a clamped coordinate survives a later
// cast to float.
constexpr double kWindowLimit = 16777216.0;   // 2^24

void putInt(std::vector<std::uint8_t>& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
std::int32_t getInt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<std::int32_t>(u);
}
void setInt(std::span<std::uint8_t> bytes, std::size_t at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}
}  // namespace

std::int32_t FilterUnitsOfDegrees(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    // fmod keeps the product within 2^32 either way, so the 64-bit cast is in range; the unsigned
    // cast then wraps: 270 degrees is 3221225472 units and becomes -1073741824, the same as -90
    // degrees.
    const double units = std::fmod(degrees, 360.0) * kUnitsPerDegree;
    const double rounded = std::trunc(units >= 0 ? units + 0.5 : units - 0.5);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded)));
}

sdk::gdb::Envelope NoticeFilterOfDegrees(double west, double south, double east, double north)
{
    sdk::gdb::Envelope e{FilterUnitsOfDegrees(west), FilterUnitsOfDegrees(south), FilterUnitsOfDegrees(east), FilterUnitsOfDegrees(north)};
    // Converted alone, a view of 360 degrees or more would become an empty or a wrong-way band.
    if (std::isfinite(west) && std::isfinite(east) && east - west >= 360.0) {
        // For example, -180 and 180 both convert to -2^31, which would be a band of no width.
        e.west = std::numeric_limits<std::int32_t>::min();
        e.east = std::numeric_limits<std::int32_t>::max();
    }
    return e;
}

float DpiOfResolution(std::int32_t resolution)
{
    return static_cast<float>(static_cast<double>(resolution) * 0.01 * static_cast<double>(2.54f));
}

Translation CentredTranslation(std::int32_t ox, std::int32_t oy, std::uint32_t width, std::uint32_t height)
{
    // Doubling first keeps the half pixel of an odd size: ox 100 and width 301 give -101, which
    // halves to -50.5.
    const std::int64_t dx2 = 2 * static_cast<std::int64_t>(ox) - static_cast<std::int64_t>(width);
    const std::int64_t dy2 = static_cast<std::int64_t>(height) - 2 * static_cast<std::int64_t>(oy);
    return {static_cast<float>(static_cast<double>(dx2) / 2.0), static_cast<float>(static_cast<double>(dy2) / 2.0)};
}

std::int32_t WindowCoordinate(double device)
{
    if (std::isnan(device)) return 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(device, -kWindowLimit, kWindowLimit)));
}

bool EnvelopeCoversWorld(std::int32_t minX, std::int32_t minY, std::int32_t maxX, std::int32_t maxY)
{
    const auto ux = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const std::uint32_t width = minX <= maxX ? ux(maxX) - ux(minX) : ux(maxX) - ux(minX) + 0xFFFFFFFFu;
    const std::uint32_t height = minY <= maxY ? ux(maxY) - ux(minY) : ux(maxY) - ux(minY) + 0x7FFFFFFFu;
    // Longitude passes just for -2^31 to 2^31 - 1, since unequal ends in the wrapped branch can't
    // reach 0xFFFFFFFF. A latitude span of -2^30 to 2^30 is 0x80000000 and passes.
    return width == 0xFFFFFFFFu && height >= 0x7FFFFFFFu;
}

std::vector<std::wstring> SplitEncaffText(std::wstring_view text)
{
    std::vector<std::wstring> tokens;
    while (!text.empty()) {
        const std::size_t cut = text.find_first_of(L" ,;");
        if (cut == std::wstring_view::npos) {
            tokens.emplace_back(text);
            break;
        }
        // A separator at the end adds no token, as nothing is left to cut: "A,,B," gives A, an
        // empty token and B.
        tokens.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut + 1);
    }
    return tokens;
}

std::vector<std::uint8_t> DatasetBoundsBytes(const QRegion& region)
{
    std::vector<std::uint8_t> out;
    const auto count = static_cast<std::int32_t>(std::distance(region.begin(), region.end()));
    const QRect bound = region.boundingRect();
    out.reserve(kBoundsHeaderSize + kBoundsRectSize * static_cast<std::size_t>(count));
    putInt(out, 0);
    putInt(out, 32);
    putInt(out, 1);
    putInt(out, count);
    putInt(out, count * static_cast<std::int32_t>(kBoundsRectSize));
    // QRect's right and bottom are the last pixels inside, while the bytes hold the first ones
    // outside: left 0 with width 10 has right() 9 and is written as 10.
    for (std::int32_t v : {bound.left(), bound.top(), bound.right() + 1, bound.bottom() + 1}) putInt(out, bound.isEmpty() ? 0 : v);
    for (const QRect& r : region)
        for (std::int32_t v : {r.left(), r.top(), r.right() + 1, r.bottom() + 1}) putInt(out, v);
    return out;
}

sdk::SDKResult ReadDatasetBounds(std::span<const std::uint8_t> bytes, std::vector<BoundsRect>& out)
{
    out.clear();
    if (bytes.size() < kBoundsHeaderSize) return sdk::kSdkInternalError;
    // Read as unsigned, a negative count becomes a huge one and fails the size test below, whose
    // 64-bit product can't wrap.
    const auto count = static_cast<std::uint32_t>(getInt(bytes, 12));
    // The header's count is outside input too: never read past the bytes that came.
    if (static_cast<std::uint64_t>(count) * kBoundsRectSize > bytes.size() - kBoundsHeaderSize) return sdk::kSdkInternalError;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kBoundsHeaderSize + i * kBoundsRectSize;
        out.push_back({getInt(bytes, at), getInt(bytes, at + 4), getInt(bytes, at + 8), getInt(bytes, at + 12)});
    }
    return sdk::kSdkOk;
}

void WriteDatasetBounds(std::span<std::uint8_t> bytes, const std::vector<BoundsRect>& rects)
{
    for (std::size_t i = 0; i < rects.size() && kBoundsHeaderSize + (i + 1) * kBoundsRectSize <= bytes.size(); ++i) {
        const std::size_t at = kBoundsHeaderSize + i * kBoundsRectSize;
        setInt(bytes, at, rects[i].left);
        setInt(bytes, at + 4, rects[i].top);
        setInt(bytes, at + 8, rects[i].right);
        setInt(bytes, at + 12, rects[i].bottom);
    }
}

}  // namespace orveld::davodo
