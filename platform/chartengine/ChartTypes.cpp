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
    g.data1 = static_cast<std::uint32_t>(id);
    g.data2 = static_cast<std::uint16_t>(edition);
    g.data3 = static_cast<std::uint16_t>(updateNumber);
    for (std::size_t i = 0; i < 8 && i < name.size(); ++i) g.data4[i] = static_cast<std::uint8_t>(name[i]);
    return g;
}

}  // namespace orveld::chartengine
