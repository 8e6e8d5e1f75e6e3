/*
 * Builds a reference-counted snapshot of one chart object, with attribute values in the types the
 * S-57 dictionary asks for. ChartDatabase::GetChartObject collects the object, its master and its
 * relations; the constructor converts the attributes, and the getters answer from members without
 * returning to the database. Missing data is told by HRESULT, and some of those codes count as
 * success, so callers compare with S_OK before using the output.
 */
#include "platform/chartengine/ChartObject.h"

#include <cstdlib>
#include <string>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/chartengine/S57Dictionary.h"

namespace orveld::chartengine {

namespace {

// "1,3,11" -> {1, 3, 11}; nullopt when a piece is not a number of 0..255.
std::optional<std::vector<std::uint8_t>> listBytes(const std::string& text)
{
    std::vector<std::uint8_t> out;
    std::size_t start = 0;
    // The test is <= so that empty text or a trailing comma gives one more pass with an empty
    // piece, which is refused. For "1,3" start goes 0, 2, 4 and the loop ends, since 4 is past the
    // size of 3.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, end - start);
        char* stop = nullptr;
        const long v = std::strtol(piece.c_str(), &stop, 10);
        // *stop must be the terminator, so "12a" is refused as a whole. strtol saturates on
        // overflow, so huge numbers fail the range test too.
        if (piece.empty() || *stop != '\0' || v < 0 || v > 255) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(v));
        start = end + 1;
    }
    return out;
}

}  // namespace

com::Variant typedAttributeValue(const S57Dictionary& dictionary, std::int32_t code, const com::Variant& stored)
{
    com::VARTYPE type = com::VT_EMPTY;
    // A code the dictionary doesn't know, or a value already of the right type, passes through
    // unchanged. Below, each failed conversion breaks out to the final return, so no stored value
    // is lost.
    if (dictionary.GetValueType(code, type) != com::S_OK || stored.vt() == type) return stored;
    switch (type) {
    case com::VT_UI1:
        // The range is tested before narrowing: 300 keeps its stored form instead of wrapping to
        // the byte 44.
        if (const auto v = stored.toInt32(); v && *v >= 0 && *v <= 255) return com::Variant::fromInteger(com::VT_UI1, *v);
        break;
    case com::VT_ARRAY | com::VT_UI1:
        if (auto bytes = listBytes(stored.toString())) return com::Variant::fromBytes(com::ByteArray(std::move(*bytes)));
        break;
    case com::VT_I4:
        if (const auto v = stored.toInt32()) return com::Variant::fromInt32(*v);
        break;
    case com::VT_R8:
        if (const auto v = stored.toDouble()) return com::Variant::fromDouble(*v);
        break;
    case com::VT_BSTR:
        return com::Variant::fromString(stored.toString());
    default:
        break;
    }
    return stored;
}

ChartObject::ChartObject(GeoObject object, const ObjectIdentifier& identifier, std::optional<ObjectIdentifier> master,
                         std::vector<ObjectIdentifier> relations, const S57Dictionary& dictionary)
    : m_object(std::move(object)), m_identifier(identifier), m_master(master), m_relations(std::move(relations))
{
    // Converted once and in place, so later reads are plain copies and the dictionary isn't needed
    // after construction.
    for (ObjectAttribute& a : m_object.attributes) a.value = typedAttributeValue(dictionary, a.code, a.value);
}

com::HRESULT ChartObject::GetMetricsBlob(com::ByteArray& out) const
{
    if (m_object.primitive == Primitive::None || m_object.geometry.empty()) {
        out = com::ByteArray();
        return com::S_FALSE;
    }
    out = encodeMetricsBlob(m_object.geometry);
    return com::S_OK;
}

com::HRESULT ChartObject::GetAttributes(std::vector<ObjectAttribute>& out) const
{
    // out is left untouched here, unlike in GetMetricsBlob, which empties it.
    if (m_object.attributes.empty()) return com::E_NOINTERFACE;
    out = m_object.attributes;
    return com::S_OK;
}

com::HRESULT ChartObject::GetAttribute(std::int32_t code, com::Variant& out) const
{
    // The first attribute with the code wins if the list holds duplicates.
    for (const ObjectAttribute& a : m_object.attributes)
        if (a.code == code) {
            out = a.value;
            return com::S_OK;
        }
    return com::E_INVALIDARG;
}

com::HRESULT ChartObject::GetProperty(std::int32_t property, com::Variant& out) const
{
    if (property == kObjectPropertyUpdateFlags) {
        out = com::Variant::fromInteger(com::VT_UI4, m_object.updateFlags);
        return com::S_OK;
    }
    if (property == kObjectPropertyChangedObject) {
        out = m_changedObject ? com::Variant::fromString(com::Guid::fromBytes(m_changedObject->data()).toString()) : com::Variant();
        return com::S_OK;
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

void ChartObject::SetUpdateRecord(std::uint32_t flags, const ObjectIdentifier& changedObject)
{
    m_object.updateFlags = flags;
    m_changedObject = changedObject;
}

com::HRESULT ChartObject::GetMaster(ObjectIdentifier& out) const
{
    // S_FALSE is a success code, so a test for failure alone would miss the absent master and read
    // an unset out.
    if (!m_master) return com::S_FALSE;
    out = *m_master;
    return com::S_OK;
}

ChartObjectPtr ChartDatabase::GetChartObject(const ObjectIdentifier& identifier) const
{
    auto object = GetObjectByIdentifier(identifier);
    if (!object) return nullptr;
    std::optional<ObjectIdentifier> master;
    // Two lookups, database id and then identifier; if either finds nothing, the object simply has
    // no master.
    if (const auto parent = GetParent(object->id)) master = GetObjectIdentifier(*parent);
    std::vector<ObjectIdentifier> relations;
    // Children without an identifier are skipped, so relations can be shorter than the list of
    // children.
    for (const std::int64_t child : GetChildren(object->id))
        if (auto id = GetObjectIdentifier(child)) relations.push_back(*id);
    // Taken before the object is moved away below; the requested identifier stands in when the
    // database gives none.
    const auto own = GetObjectIdentifier(object->id).value_or(identifier);
    return com::makeComObject<ChartObject>(std::move(*object), own, master, std::move(relations), S57Dictionary::instance());
}

}  // namespace orveld::chartengine
