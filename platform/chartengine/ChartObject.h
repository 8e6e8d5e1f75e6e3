// ChartObject: a chart object as the manual-update and catalogue code reads it from a chart database (the
// engine's object interface): its 16-byte identifier (ObjectIdentifier.h), S-57 class, primitive, attributes
// typed by the S-57 dictionary, the update properties, its geometry as the metrics byte array
// (MetricsBlob.h) and the identifiers of its master and related objects (the cell's S-57 feature
// relations, ChartDatabase::GetParent / GetChildren).
//
// Attribute types (S57Dictionary::GetValueType): enumerated values are VT_UI1, lists VT_ARRAY|VT_UI1 (the
// stored text "1,3" becomes the bytes {1, 3}), integers VT_I4, floats VT_R8, texts VT_BSTR; a stored value that
// does not convert keeps its stored form.
//
// Thread safety: immutable once made; any thread.
//
// Example:
//   if (auto o = db->GetChartObject(id)) {
//       com::ByteArray blob;
//       if (o->GetMetricsBlob(blob) == com::S_OK) entry.Read(blob.data(), blob.size());
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/ObjectIdentifier.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {

class ChartDatabase;
class S57Dictionary;

// Object properties: 0 the update flags (VT_UI4; a chart object's manual-update marks, 0 when none), 2 the changed object's identifier as
// braced GUID text (update records only; VT_EMPTY for a chart object).
inline constexpr std::int32_t kObjectPropertyUpdateFlags = 0;
inline constexpr std::int32_t kObjectPropertyChangedObject = 2;

class ChartObject : public com::RefCounted {
public:
    // The object as read from the database; identifiers of master and relations as given.
    ChartObject(GeoObject object, const ObjectIdentifier& identifier, std::optional<ObjectIdentifier> master,
                std::vector<ObjectIdentifier> relations, const S57Dictionary& dictionary);

    [[nodiscard]] const ObjectIdentifier& Identifier() const { return m_identifier; }
    [[nodiscard]] std::int32_t ClassCode() const { return m_object.classCode; }
    // 1 point, 2 line, 3 area, 6 point set, 0 none.
    [[nodiscard]] std::int32_t PrimitiveCode() const { return static_cast<std::int32_t>(m_object.primitive); }
    [[nodiscard]] const GeoObject& Object() const { return m_object; }

    // S_OK with the metrics byte array; S_FALSE (out emptied) for an object without geometry.
    com::HRESULT GetMetricsBlob(com::ByteArray& out) const;
    // S_OK with the typed attributes in stored order; E_NOINTERFACE when the object has none.
    com::HRESULT GetAttributes(std::vector<ObjectAttribute>& out) const;
    // The typed value of one attribute; E_INVALIDARG when the object lacks it.
    com::HRESULT GetAttribute(std::int32_t code, com::Variant& out) const;
    // kObjectPropertyUpdateFlags, kObjectPropertyChangedObject; DISP_E_MEMBERNOTFOUND for others.
    com::HRESULT GetProperty(std::int32_t property, com::Variant& out) const;
    // S_OK with the master's identifier; S_FALSE when the object has no master.
    com::HRESULT GetMaster(ObjectIdentifier& out) const;
    [[nodiscard]] const std::vector<ObjectIdentifier>& Relations() const { return m_relations; }
    // An update record (ManualUpdateStore.h) answers property 0 with its flags and property 2 with the changed
    // object; set once by the manual-update interface before the object is handed out.
    void SetUpdateRecord(std::uint32_t flags, const ObjectIdentifier& changedObject);

private:
    std::optional<ObjectIdentifier> m_changedObject;
    GeoObject m_object;
    ObjectIdentifier m_identifier;
    std::optional<ObjectIdentifier> m_master;
    std::vector<ObjectIdentifier> m_relations;
};

using ChartObjectPtr = com::ComPtr<ChartObject>;

// A stored attribute value in the type the dictionary gives its attribute (see above).
[[nodiscard]] com::Variant typedAttributeValue(const S57Dictionary& dictionary, std::int32_t code, const com::Variant& stored);

}  // namespace orveld::chartengine
