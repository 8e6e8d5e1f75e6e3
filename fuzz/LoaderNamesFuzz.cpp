// The chart loader's names from outside text: a file name of the Log folder through the logs page's date
// reading, and typed text through the S-57 destination-name cleaning (both modes). The destination must
// always be a name the chart area can hold.
#include "chartprogram/chartloader/LoaderNames.h"
#include "platform/chartengine/DatabaseAdmin.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const orveld::LoaderLogDate d = orveld::ParseLoaderLogName(text);
    if (d.kind == orveld::LoaderLogNameKind::Date && (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)) std::abort();
    for (const bool senc : {false, true}) {
        const orveld::S57DestinationResult r = orveld::S57DestinationName(text, senc);
        if (!orveld::chartengine::IsValidDatabaseName(r.name)) std::abort();
    }
    return 0;
}
