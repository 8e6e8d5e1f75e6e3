// Anti-grounding area query: the chart objects inside a search polygon (the sector ahead of the ship,
// or a route leg) that the filter takes, ordered by distance from a reference point.
//
// AntiGroundingFilter is the engine's depth and date filter: it takes (FilterDecision::Draw) an object
// that is a danger for the settings, or one that its callers classify themselves, and skips every other one:
//   - depth areas and dredged areas with DRVAL1 below the safety contour (no DRVAL1 counts as 0 m),
//     depth contours with VALDCO at or below it;
//   - soundings with a depth below the safety depth;
//   - rocks, wrecks and obstructions whose VALSOU is below the safety depth or unknown;
//   the safety depth is setting 2; until a caller sets it (the route check does not) the safety contour is the
//   safety depth, so no depth the operator did not choose decides;
//   - land areas and coastlines;
//   - bridges, overhead cables, pipes and conveyors whose vertical clearance is below the ship height, and
//     also those with a known clearance above it: the callers list them among the danger objects and leave
//     them out of the dangers by their clearance (IsDanger is false for them);
//   - caution areas (class 53355);
//   - areas with special conditions (kSpecialConditionAreaClasses: anchorages, cable and pipeline areas,
//     fairways, restricted, military and dumping areas, traffic separation parts ...), which the callers
//     report as cautions;
//   - ferry routes, only for a route check (SetRouteCheck), which lists them with its cautions.
// With a date range set, objects whose DATSTA..DATEND period lies wholly outside it are skipped.
// Numbered settings: 2 safety depth (VT_R4, metres; reads the safety contour while unset), 3 (VT_I4, kept), 4 and 5 the date range (VT_R8, OLE
// dates), 6 (VT_I4, kept). Other numbers: DISP_E_MEMBERNOTFOUND; a value of another type: DISP_E_TYPEMISMATCH.
//
// Thread safety: one query and filter per worker thread.
//
// Example:
//   AntiGroundingFilter filter; filter.SetSafetyContour(10); filter.SetShipHeight(30);
//   filter.SetSetting(2, com::Variant::fromFloat(8.0f));
//   AreaQuery q; q.SetFilter(&filter); q.SetDatabase(db); q.SetSearchArea(sector); q.SetReferencePoint(ship);
//   if (q.Execute() == S_OK) for (const auto& item : q.Items()) alert(item.object);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/com/Variant.h"

namespace orveld::chartengine {

// The S-57 classes of the areas with special conditions (ACHARE, CBLARE, CANALS, CTSARE, CTNARE, DWRTPT,
// DRGARE, DMPGRD, FAIRWY, FSHGRD, ICEARE, ICNARE, ISTZNE, MARCUL, MIPARE, OSPARE, PIPARE, PRCARE, RECTRC,
// RCTLPT, RESARE, SPLARE, SUBTLN, TESARE, TSELNE, TSSBND, TSSCRS, TSSLPT, TSSRON, TSEZNE, TWRTPT).
inline constexpr std::array<std::int32_t, 31> kSpecialConditionAreaClasses = {
    4, 20, 23, 25, 27, 41, 46, 48, 51, 56, 66, 67, 68, 82, 83, 88, 92, 96, 109, 110, 112, 120, 133, 135, 145, 146, 147, 148, 149, 150, 152};

class AntiGroundingFilter : public IGeoDatabaseQueryFilter {
public:
    AntiGroundingFilter();

    void SetSafetyContour(double metres) { m_safetyContour = metres; }
    void SetShipHeight(double metres) { m_shipHeight = metres; }
    // The route check's filter also takes the ferry routes (the own-ship danger search's does not).
    void SetRouteCheck(bool on) { m_routeCheck = on; }
    [[nodiscard]] double SafetyContour() const { return m_safetyContour; }
    [[nodiscard]] double ShipHeight() const { return m_shipHeight; }
    com::HRESULT SetSetting(std::int32_t number, const com::Variant& value);
    [[nodiscard]] com::HRESULT GetSetting(std::int32_t number, com::Variant& value) const;

    com::HRESULT Filter(void* ctx, const GeoObject& object, FilterDecision& decision) override;
    [[nodiscard]] bool IsDanger(const GeoObject& object) const;
    [[nodiscard]] static bool IsSpecialConditionArea(const GeoObject& object);

private:
    [[nodiscard]] bool outsideDateRange(const GeoObject& object) const;
    [[nodiscard]] std::optional<double> clearance(const GeoObject& object) const;
    [[nodiscard]] bool overhead(const GeoObject& object) const;

    double m_safetyContour = 30.0;
    double m_shipHeight = 0.0;
    std::optional<double> m_safetyDepth;   // unset: the safety contour
    [[nodiscard]] double safetyDepth() const { return m_safetyDepth.value_or(m_safetyContour); }
    bool m_routeCheck = false;
    std::int32_t m_setting3 = 0;
    std::int32_t m_setting6 = 0;
    std::optional<double> m_dateFrom;   // OLE dates
    std::optional<double> m_dateTo;
    struct Codes {
        std::int32_t drval1, valdco, valsou, verclr, verccl, vercop, datsta, datend;
        std::int32_t depare, drgare, depcnt, soundg, uwtroc, wrecks, obstrn, lndare, coalne, bridge, cblohd, pipohd, convyr,
            feryrt;
    } m_c{};
};

struct AreaQueryItem {
    GeoObject object;
    double distance = 0;   // from the reference point to the nearest vertex, engine units
};

class AreaQuery {
public:
    void SetFilter(IGeoDatabaseQueryFilter* filter, void* ctx = nullptr) { m_filter = filter; m_ctx = ctx; }
    com::HRESULT SetDatabase(ChartDatabasePtr db);
    // E_INVALIDARG for fewer than three points.
    com::HRESULT SetSearchArea(const std::vector<GeoPoint>& polygon);
    void SetReferencePoint(GeoPoint p) { m_reference = p; }
    // S_OK with items, S_FALSE with none, E_UNEXPECTED without database or search area.
    com::HRESULT Execute();
    [[nodiscard]] const std::vector<AreaQueryItem>& Items() const { return m_items; }
    void Reset();

private:
    ChartDatabasePtr m_db;
    IGeoDatabaseQueryFilter* m_filter = nullptr;
    void* m_ctx = nullptr;
    std::vector<GeoPoint> m_area;
    GeoPoint m_reference;
    std::vector<AreaQueryItem> m_items;
};

}  // namespace orveld::chartengine
