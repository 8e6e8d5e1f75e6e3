// Salvages the records of a data file image whose pages may be anything: the page walk that Skylde runs on a
// damaged object-database file must end, stay inside the image and take only whole records.
//
// Input: byte 0 chooses the records' root page (1 to 8); the rest is the file's bytes.
#include "platform/isam/detail/PageSalvage.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint32_t root = 1u + (data[0] & 7u);
    const auto found = orveld::isam::detail::SalvageRecords(std::span<const std::uint8_t>(data + 1, size - 1), root);
    std::size_t total = 0;
    for (const auto& [position, record] : found.records) total += record.size();
    // Each byte of the image serves one record at most: damage never multiplies the records.
    if (found.damagedPages < 0 || total > size) std::abort();
    return 0;
}
