// The chart's tide attribute texts (T_HWLW, TS_TSV with TIMSTA/TIMEND): any bytes, split at the first
// two line feeds into the three texts a stream station carries. What reads gives heights only inside its
// series and samples in their ranges.
#include "platform/chartengine/TideSeries.h"

#include <cmath>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld::chartengine;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto series = ParseTideSeries(bytes)) {
        for (std::size_t i = 0; i + 1 < series->events.size(); ++i) {
            const TideEvent& a = series->events[i];
            const TideEvent& b = series->events[i + 1];
            if (a.time >= b.time) __builtin_trap();   // in time order, no two at one time (such a text is refused)
            const auto h = TideHeightAt(series->events, (a.time + b.time) / 2);
            if (!h || *h < std::min(a.height, b.height) - 1e-9 || *h > std::max(a.height, b.height) + 1e-9) __builtin_trap();
        }
    }
    const std::size_t first = bytes.find('\n');
    const std::size_t second = first == std::string_view::npos ? first : bytes.find('\n', first + 1);
    if (second != std::string_view::npos) {
        const auto s = ParseStreamSeries(bytes.substr(0, first), bytes.substr(first + 1, second - first - 1), bytes.substr(second + 1));
        if (s && (s->samples.empty() || s->intervalDays < 0)) __builtin_trap();
    }
    return 0;
}
