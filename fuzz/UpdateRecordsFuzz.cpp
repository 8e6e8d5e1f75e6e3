// A row of the chart database's manual_updates table as another program or a damaged file may have left it: the
// input is cut into the row's six blobs (record id, target, master, geometry, attributes, before-image), each
// prefixed by its length (BlobLength.h), and decoded; a row that decodes gives attributes that encode and decode again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BlobLength.h"
#include "platform/chartengine/ManualUpdateStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orveld::chartengine;
    std::vector<std::uint8_t>* parts[6];
    ManualUpdateRow row;
    parts[0] = &row.recordId;
    parts[1] = &row.target;
    parts[2] = &row.master;
    parts[3] = &row.geometry;
    parts[4] = &row.attributes;
    parts[5] = &row.beforeImage;
    const std::uint8_t* p = data;
    const std::uint8_t* const end = data + size;
    for (auto* part : parts) {
        if (p >= end) break;
        const std::size_t n = orveld::fuzz::takeBlobLength(p, end);
        part->assign(p, p + n);
        p += n;
    }
    ManualUpdateRecord record;
    if (decodeManualUpdateRow(row, record)) {
        const auto bytes = encodeUpdateAttributes(record.attributes);
        const auto again = decodeUpdateAttributes(bytes.data(), bytes.size());
        if (!again || again->size() != record.attributes.size()) std::abort();
    }
    (void)decodeMetricsBlob(data, size);
    (void)decodeUpdateAttributes(data, size);
    return 0;
}
