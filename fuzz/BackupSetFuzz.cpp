// The backup set "quarnv.dat" as the zip import reads it after unpacking, in the new and the old
// format (byte 0 chooses), into the database: any bytes.
#include "UserDataFuzzWorld.h"

#include "chartprogram/userobjects/BackupSet.h"
#include "chartprogram/userobjects/UserDataBackup.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orveld;
    if (size == 0) return 0;
    const bool oldFormat = (data[0] & 1) != 0;
    const std::string_view set(reinterpret_cast<const char*>(data + 1), size - 1);
    int entries = 0;
    (void)ParseBackupSet(set, oldFormat, [&](BackupEntry&) { return ++entries < 100000; });
    fuzzworld::undone([&] {
        resetUserDataBackupForTesting();
        (void)ImportBackupSetBytes(set, oldFormat);
    });
    return 0;
}
