// Test helper shared with the tests of the folders above: the identifier of a cell's object by its S-57
// feature identification number (FOID FIDN).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "platform/chartengine/ChartDatabase.h"

namespace orveld::chartengine::testsupport {

inline std::optional<ObjectIdentifier> objectByFeatureNumber(const ChartDatabase& db, std::string_view cellName, std::uint32_t fidn)
{
    const auto cell = db.CellByName(cellName);
    if (!cell) return std::nullopt;
    ObjectSelection selection;
    selection.cells = std::set<std::int64_t>{cell->id};
    std::optional<ObjectIdentifier> found;
    db.ForEachObject(selection, [&](GeoObject&& o) {
        const auto id = db.GetObjectIdentifier(o.id);
        if (id && ObjectIdentifierIdentity(*id).number == fidn) found = id;
        return !found;
    });
    return found;
}

}  // namespace orveld::chartengine::testsupport
