// The metrics byte array and attribute records of manual updates: any bytes are read into a geometry entry
// and an attribute list (refused with a result code, never read past the end); what was read is written and
// read again to the same bytes, clipped through a chart projection, and its attributes checked and dumped.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "chartprogram/catalogue/CAttributeEntry.h"
#include "chartprogram/catalogue/CGeoClipper.h"
#include "chartprogram/catalogue/CMetricsEntry.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/GeoCover.h"

namespace {

using namespace orveld;
using namespace orveld::catalogue;

struct Sink : SequentialStream {
    com::HRESULT Write(const void*, std::uint32_t size, std::uint32_t* written) override
    {
        if (written) *written = size;
        return com::S_OK;
    }
};

std::vector<std::uint8_t> bytesOf(const CMetricsEntry& m)
{
    std::vector<std::uint8_t> out(m.Write(nullptr));
    m.Write(out.data());
    return out;
}

void checkAttributes(const CAttributeEntry::CList& list)
{
    Sink sink;
    CErrorList errors;
    for (const CAttributeEntry* a = list.First(); a; a = a->Next()) {
        std::uint32_t written = 0;
        (void)a->Dump(&sink, nullptr, &written);
        (void)a->Validate(nullptr, &errors);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CMetricsEntry geometry;
    bool read = false;
    try {
        read = geometry.Read(data, size) > 0;
    } catch (const com::HResultError&) {
        read = false;
    }
    if (read) {
        // Once read, the geometry writes bytes that read back to themselves.
        const auto once = bytesOf(geometry);
        CMetricsEntry again;
        try {
            if (again.Read(once.data(), once.size()) != once.size()) std::abort();
        } catch (const com::HResultError&) {
            std::abort();
        }
        if (bytesOf(again) != once) std::abort();

        chartengine::GeoProjection projection;
        (void)projection.SetInit({50000, 0, 0, 2000, 2000, 3779.5, 3779.5});
        GeoCover cover;
        cover.asn({-0x1000000, -0x1000000, 0x1000000, 0x1000000});
        chartengine::TMapMetrics result;
        (void)GetClippedMetrics(&geometry, projection, cover, result, 1, nullptr);
        if (geometry.Type() == 1) checkAttributes(geometry.Node()->attributes);
        if (geometry.Type() == 2)
            for (const CEdgeEntry* e = geometry.Edges()->First(); e; e = e->Next()) checkAttributes(e->attributes);
    }

    CAttributeEntry::CList attributes;
    try {
        (void)attributes.Read(data, size);
    } catch (const com::HResultError&) {
    }
    checkAttributes(attributes);
    return 0;
}
