/*
 * Keeps the process-wide radar library pointer in one atomic slot and converts range codes to
 * nautical miles and back, and names to fixed buffers and back. With 512 samples codes 1 and 2
 * mean 96 and 120 miles, and both range conversions must agree on that.
 */
#include "platform/radar/RadarLibrary.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace orveld::radar {
namespace {

std::atomic<RadarLibrary*>& slot()
{
    static std::atomic<RadarLibrary*> library{nullptr};
    return library;
}

// Range of the codes 0..18 in nautical miles.
constexpr double kRanges[] = {0.125, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0,
                              8.0,   12.0, 16.0, 24.0, 32.0, 48.0, 72.0, 96.0, 120.0};
constexpr int kCodeCount = static_cast<int>(std::size(kRanges));

}  // namespace

RadarLibrary* InstalledRadarLibrary() { return slot().load(); }

// Stores the pointer only; the library it replaces is not deleted.
void InstallRadarLibrary(RadarLibrary* library) { slot().store(library); }

std::optional<double> RangeForCode(int rangeCode, int sampleCount)
{
    if (rangeCode < 0 || rangeCode >= kCodeCount) return std::nullopt;
    if (sampleCount == 512) {
        if (rangeCode == 1) return 96.0;
        if (rangeCode == 2) return 120.0;
    }
    return kRanges[rangeCode];
}

int RangeCodeFor(double rangeNm, int sampleCount)
{
    for (int code = 0; code < kCodeCount; ++code) {
        // These codes would break the ascending search: with 512 samples, 0.2 miles gives code 3
        // (0.75).
        if (sampleCount == 512 && (code == 1 || code == 2)) continue;
        if (kRanges[code] >= rangeNm) return code;
    }
    // Anything above 120 miles gets the largest range.
    return kCodeCount - 1;
}

NameBuffer ToNameBuffer(std::string_view name)
{
    NameBuffer buffer{};
    // Longer names are cut; the last byte stays zero.
    const std::size_t n = std::min<std::size_t>(name.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), name.data(), n);
    return buffer;
}

std::string FromNameBuffer(const NameBuffer& name)
{
    const std::size_t n = ::strnlen(name.data(), name.size() - 1);
    return std::string(name.data(), n);
}

}  // namespace orveld::radar
