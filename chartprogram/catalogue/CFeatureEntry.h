// One chart object under manual update: its 16-byte identifier, object class code, attributes and geometry
// (CFeatureEntry), filled from the engine's object (platform/chartengine/ChartObject.h) or built by the
// manual-update window, and handed back to the engine as an attribute record (TAttributeArrays) and the metrics
// byte array. CGeoFeature adds the related features of a complex object; CGeoTree holds the edited one.
//
// The metrics readers throw com::HResultError for a damaged array (CMetricsEntry.h); the manual-update manager's
// entry points catch it.
//
// Thread safety: none; a feature belongs to the manual-update window's thread.
//
// Example:
//   CFeatureEntry feature;
//   if (feature.ReadObject(db->GetChartObject(id).get()) == com::S_OK) {
//       com::ByteArray blob;
//       (void)feature.GetMetricsBlob(&blob);
//   }
#pragma once

#include <cstdint>

#include "chartprogram/catalogue/CAttributeEntry.h"
#include "chartprogram/catalogue/CMetricsEntry.h"
#include "chartprogram/catalogue/GeoLists.h"
#include "platform/com/HResult.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {
class ChartObject;
}

namespace orveld::catalogue {

// The attribute record handed to the engine's manual-update interface: values and codes in the same order.
struct TAttributeArrays {
    com::Variant* values = nullptr;
    std::int32_t* codes = nullptr;
    std::uint32_t count = 0;
    std::uint32_t reserved = 0;
};
// Frees both arrays and zeroes the record; E_POINTER for null.
com::HRESULT FreeAttributeArrays(TAttributeArrays* arrays);

class CFeatureEntry {
public:
    CFeatureEntry() = default;
    virtual ~CFeatureEntry() = default;
    CFeatureEntry(const CFeatureEntry&) = delete;
    CFeatureEntry& operator=(const CFeatureEntry&) = delete;

    // Identifier, class, attributes and geometry of the engine object; E_POINTER for null; the first failing
    // step's result, else ReadMetrics's.
    com::HRESULT ReadObject(const chartengine::ChartObject* object);
    // S_OK (also for an object without attributes); E_POINTER for null.
    com::HRESULT ReadAttributes(const chartengine::ChartObject* object);
    // SetMetricsBlob of the object's array; the object's S_FALSE (no geometry) as it is.
    com::HRESULT ReadMetrics(const chartengine::ChartObject* object);
    // S_FALSE (geometry cleared) for null.
    com::HRESULT SetMetricsBlob(const com::ByteArray* array);
    com::HRESULT GetMetricsBlob(com::ByteArray* out) const;
    // S_FALSE with a zeroed record when the feature has no attributes; free with FreeAttributeArrays.
    com::HRESULT GetAttributeArrays(TAttributeArrays* out) const;

    EntryId id{};
    std::int32_t classCode = -1;
    CAttributeEntry::CList attributes;
    CMetricsEntry metrics;
};

class CGeoFeature : public CFeatureEntry, public TGDLink<CGeoFeature> {
public:
    class CList : public TGDList<CGeoFeature, 0> {};
    // The components of a complex object (owned).
    CList related;
};

// The object being edited, with its components.
class CGeoTree {
public:
    CGeoFeature feature;
};

}  // namespace orveld::catalogue
