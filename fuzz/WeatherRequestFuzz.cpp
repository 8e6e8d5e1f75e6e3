// Feeds arbitrary bytes to the request and state document readers (form 42 and 45 data requests, both
// subscription forms; the first byte picks one) as the control's state documents and the stored request
// files arrive, and the rest to ParseRequestDateTime. A request that reads must write again.
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/weatherdownload/WeatherRequests.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld;
    if (size < 1) return 0;
    const int which = data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)ParseRequestDateTime(text);
    ChartEngineVersion = (which & 1) ? 500 : 402;
    if (which < 2) {
        WeatherRequest r;
        if (!((which & 1) ? r.FromXml45(text) : r.FromXml42(text))) return 0;
        if (!IsBracedGuid(r.Id)) std::abort();
        std::string written;
        // A product without parameters does not read back; writing must still not fail on a read request.
        if (!((which & 1) ? r.ToXml45(written) : r.ToXml42(written))) std::abort();
    } else {
        WeatherSubRequest s;
        if (!((which & 1) ? s.FromXml45(text) : s.FromXml42(text))) return 0;
        std::string written;
        if (!((which & 1) ? s.ToXml45(written) : s.ToXml42(written))) std::abort();
    }
    return 0;
}
