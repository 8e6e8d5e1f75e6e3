// The bearing list file (Log\bearings.csv or an imported file): any bytes, as the automatic load and an
// import read them; what was read is written and read once more.
#include "chartprogram/tools/BearingList.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool import : {false, true}) {
        std::vector<orveld::TBearings> read;
        (void)orveld::ReadBearingFile(bytes, import, read);
        std::vector<orveld::TBearings> again;
        (void)orveld::ReadBearingFile(orveld::WriteBearingFile(read, false), true, again);
        if (again.size() != read.size()) __builtin_trap();   // every record read is written back whole
    }
    return 0;
}
