/*
 * Fills a feature from an engine object and packs its attributes and geometry for handing back.
 * Reading clears the old content first, then takes identity, attributes and geometry in that
 * order, stopping at the first failure. Packing leaves the feature unchanged.
 */
#include "chartprogram/catalogue/CFeatureEntry.h"

#include <new>
#include <vector>

#include "platform/chartengine/ChartObject.h"

namespace orveld::catalogue {

com::HRESULT FreeAttributeArrays(TAttributeArrays* arrays)
{
    if (!arrays) return com::E_POINTER;
    // delete[] accepts null, so a partly allocated record can be freed here, and freeing twice
    // does no harm.
    delete[] arrays->values;
    delete[] arrays->codes;
    *arrays = TAttributeArrays();
    return com::S_OK;
}

com::HRESULT CFeatureEntry::ReadObject(const chartengine::ChartObject* object)
{
    // Cleared before the null check, so a failed read leaves nothing of the previous object.
    metrics.Clear();
    attributes.Clear();
    classCode = -1;
    id = {};
    if (!object) return com::E_POINTER;
    id = object->Identifier();
    classCode = object->ClassCode();
    const com::HRESULT hr = ReadAttributes(object);
    if (com::failed(hr)) return hr;
    return ReadMetrics(object);
}

com::HRESULT CFeatureEntry::ReadAttributes(const chartengine::ChartObject* object)
{
    attributes.Clear();
    if (!object) return com::E_POINTER;
    std::vector<chartengine::ObjectAttribute> list;
    const com::HRESULT hr = object->GetAttributes(list);
    // An object that does not offer attributes counts as having none.
    if (hr == com::E_NOINTERFACE) return com::S_OK;
    if (com::failed(hr)) return hr;
    // If a code comes twice with the same type, the later value wins.
    for (const auto& a : list) attributes.SetAttribute(a.code, a.value);
    return com::S_OK;
}

com::HRESULT CFeatureEntry::ReadMetrics(const chartengine::ChartObject* object)
{
    metrics.Clear();
    if (!object) return com::E_POINTER;
    com::ByteArray blob;
    const com::HRESULT hr = object->GetMetricsBlob(blob);
    // Any result but S_OK is passed on with the geometry left empty.
    if (hr != com::S_OK || blob.empty()) return hr;
    return SetMetricsBlob(&blob);
}

com::HRESULT CFeatureEntry::SetMetricsBlob(const com::ByteArray* array)
{
    metrics.Clear();
    if (!array) return com::S_FALSE;
    (void)metrics.Read(array->data(), array->size());
    return com::S_OK;
}

com::HRESULT CFeatureEntry::GetMetricsBlob(com::ByteArray* out) const
{
    if (!out) return com::E_POINTER;
    const std::size_t size = metrics.Write(nullptr);
    try {
        // Built aside and moved out only when complete.
        com::ByteArray blob(size);
        metrics.Write(blob.data());
        *out = std::move(blob);
    } catch (const std::bad_alloc&) {
        *out = com::ByteArray();
        return com::E_OUTOFMEMORY;
    }
    return com::S_OK;
}

com::HRESULT CFeatureEntry::GetAttributeArrays(TAttributeArrays* out) const
{
    if (!out) return com::E_POINTER;
    *out = TAttributeArrays();
    const std::uint32_t n = attributes.Count();
    if (n == 0) return com::S_FALSE;
    out->codes = new (std::nothrow) std::int32_t[n];
    out->values = new (std::nothrow) com::Variant[n];
    if (!out->codes || !out->values) {
        (void)FreeAttributeArrays(out);
        return com::E_OUTOFMEMORY;
    }
    // Set only once both arrays exist, so a failed call leaves a count of zero.
    out->count = n;
    std::uint32_t i = 0;
    for (const CAttributeEntry* a = attributes.First(); a; a = a->Next(), ++i) {
        out->codes[i] = a->code;
        out->values[i] = a->value;
    }
    return com::S_OK;
}

}  // namespace orveld::catalogue
