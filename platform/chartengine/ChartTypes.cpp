/*
 * Holds the lookups on decoded objects, the packing of a cell's key fields into a GUID, and the
 * block storage for undecoded rows. In the storage, space() hands out bytes from the last block,
 * append() copies into them and keeps pointers in the row, and sorting moves only rows, so those
 * pointers stay valid.
 */
#include "platform/chartengine/ChartTypes.h"

#include <algorithm>
#include <cstring>

namespace orveld::chartengine {

std::optional<com::Variant> GeoObject::attribute(std::int32_t code) const
{
    for (const auto& a : attributes)
        if (a.code == code) return a.value;
    return std::nullopt;
}

std::string GeoObject::attributeText(std::int32_t code) const
{
    const auto v = attribute(code);
    return v ? v->toString() : std::string();
}

std::optional<GeoPoint> GeoObject::pointGeometry() const
{
    for (const auto& part : geometry.parts)
        if (!part.empty()) return part.front();
    return std::nullopt;
}

com::Guid CellRecord::guid() const
{
    com::Guid g;
    // Narrowing keeps the low 32 bits of the id and the low 16 of edition and update. Only the
    // first eight characters of the name take part, which "AA500003" fills exactly.
    g.data1 = static_cast<std::uint32_t>(id);
    g.data2 = static_cast<std::uint16_t>(edition);
    g.data3 = static_cast<std::uint16_t>(updateNumber);
    for (std::size_t i = 0; i < 8 && i < name.size(); ++i) g.data4[i] = static_cast<std::uint8_t>(name[i]);
    return g;
}

namespace {
constexpr std::size_t kStoredBlockSize = 64 * 1024;   // below malloc's own mapping threshold: blocks are reused
}  // namespace

std::uint8_t* StoredObjects::space(std::size_t n)
{
    // A request that doesn't fit abandons the old block's remainder. With 100 bytes left, 300
    // bytes open a 65536-byte block and leave 65236; a request above the block size gets a block
    // of its own length.
    if (n > m_left) {
        const std::size_t size = std::max(n, kStoredBlockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
        m_free = m_blocks.back().get();
        m_left = size;
    }
    std::uint8_t* at = m_free;
    m_free += n;
    m_left -= n;
    return at;
}

StoredObjects::Row& StoredObjects::append(std::int64_t id, std::int64_t cellId, std::int32_t classCode, const std::uint8_t* geometry,
                                          std::size_t geometrySize, const std::uint8_t* attributes, std::size_t attributesSize)
{
    std::uint8_t* at = space(geometrySize + attributesSize);
    // The size tests keep null pointers of empty parts away from memcpy.
    if (geometrySize > 0) std::memcpy(at, geometry, geometrySize);
    if (attributesSize > 0) std::memcpy(at + geometrySize, attributes, attributesSize);
    return m_rows.emplace_back(Row{id, cellId, classCode, at, geometrySize, at + geometrySize, attributesSize});
}

void StoredObjects::sortById(std::size_t first)
{
    // Clamping first makes an index past the end sort an empty range.
    std::sort(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(first, m_rows.size())), m_rows.end(),
              [](const Row& a, const Row& b) { return a.id < b.id; });
}

}  // namespace orveld::chartengine
