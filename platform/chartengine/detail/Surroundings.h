// What the conditional symbology procedures need to know of an object's neighbours in one picture: the
// safety contour chosen in each cell (from its DEPCNT and DEPARE depths), the floating aids and the lights by
// position (topmarks on buoys, lights sharing a place) and the depth areas under dangers (isolated dangers).
// Built from every object of the picture before any is symbolised, by the player and by the visible-object
// search alike, so that both judge an object the same way.
//
// Thread safety: build and use on one thread; the objects added must outlive it.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/chartengine/ChartTypes.h"
#include "platform/chartengine/Symbology.h"

namespace orveld::chartengine::detail {

class Surroundings {
public:
    using CellKey = std::pair<const void*, std::int64_t>;   // database, cell

    void add(const void* database, const GeoObject& object);
    // Chooses the cells' safety contours for the mariner's value; call once, after the last add.
    void finish(double marinerSafetyContourM);

    // Sets the context's cell safety contour and what the procedures need of the object's surroundings.
    void apply(const void* database, const GeoObject& object, SymbolContext& context) const;
    // The safety contour chosen in each cell seen (kNoSafetyContour when none).
    [[nodiscard]] const std::map<CellKey, double>& safetyContours() const { return m_safety; }

private:
    std::map<CellKey, std::vector<double>> m_contourDepths;
    std::map<CellKey, double> m_safety;
    std::unordered_set<std::uint64_t> m_floating;
    std::unordered_map<std::uint64_t, std::vector<const GeoObject*>> m_lightsAt;
    struct DepthArea {
        const GeoObject* object = nullptr;
        GeoRect extent;   // taken once: every danger of the cell tests it
    };
    std::map<CellKey, std::vector<DepthArea>> m_depthAreas;
};

}  // namespace orveld::chartengine::detail
