// An LST file as the user-data import reads it (every kind, and once more as a single-object import):
// any bytes.
#include "UserDataFuzzWorld.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/userobjects/LstFiles.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzzworld::undone([&] {
        resetRouteBuffersForTesting();
        const LstImportResult whole = ImportLstText(text, "/fuzz/route.lst", 1767268861, LstImportOptions{});
        (void)LstDamageText(whole, "/fuzz/route.lst");
        LstImportOptions single;
        single.singleObject = true;
        (void)ImportLstText(text, "RouteSnapshot.lst", 1767268861, single);
    });
    return 0;
}
