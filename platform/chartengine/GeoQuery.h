// GeoQuery: a draw or object query on a chart database. It holds class conditions (S-57 class code,
// geometry mask, priority), an optional restriction to data sets, an area with a scale range and an
// optional filter; Open/Next walk the matching objects in ascending priority (then object id), which is
// the order the drawing layer renders them in. Every object is offered to the filter before it is
// returned: 0 take (draw), 1 skip, 2 stop the walk.
//
// Geometry masks: 1 any primitive (aggregations), 2 point, 4 line, 8 area, 64 three-dimensional points
// (soundings). A query with no condition returns every class.
//
// Thread safety: one query per thread at a time; the database serialises its own calls.
//
// Example:
//   GeoQuery q(db);
//   q.SetConditions({{42, 8, 1, 0}, {129, 64, 5, 0}});
//   q.SetArea(rect, 0, 0);
//   for (auto& o : q.Objects()) draw(o);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartTypes.h"
#include "platform/com/HResult.h"

namespace orveld::chartengine {

inline constexpr std::int32_t kMaskAny = 1;
inline constexpr std::int32_t kMaskPoint = 2;
inline constexpr std::int32_t kMaskLine = 4;
inline constexpr std::int32_t kMaskArea = 8;
inline constexpr std::int32_t kMask3DPoints = 64;

struct QueryCondition {
    std::int32_t classCode = 0;
    std::int32_t mask = 0;
    std::int32_t priority = 0;
    std::int32_t reserved = 0;
};

enum class FilterDecision : std::int32_t { Draw = 0, Skip = 1, Stop = 2 };

// The per-object filter of a query.
class IGeoDatabaseQueryFilter {
public:
    virtual ~IGeoDatabaseQueryFilter() = default;
    // ctx is the caller's value handed to the query; returns a result code (a failure skips the object).
    virtual com::HRESULT Filter(void* ctx, const GeoObject& object, FilterDecision& decision) = 0;
};

// True when a primitive answers a geometry mask.
[[nodiscard]] bool maskMatches(std::int32_t mask, Primitive primitive);

class GeoQuery {
public:
    explicit GeoQuery(ChartDatabasePtr database, std::vector<QueryCondition> conditions = {});

    void SetConditions(std::vector<QueryCondition> conditions) { m_conditions = std::move(conditions); }
    [[nodiscard]] const std::vector<QueryCondition>& Conditions() const { return m_conditions; }
    // Restricts to data sets named by cell name ("AA500003") or braced data-set GUID; empty = all.
    void SetDataSetRestriction(std::vector<std::string> sets) { m_sets = std::move(sets); }
    // Area and scale range (cells of compilation scale in [minScale, maxScale]; 0 = no limit).
    void SetArea(const GeoRect& area, std::int32_t minScale = 0, std::int32_t maxScale = 0);
    // The area call of a chart view drawing at display scales minScale..queryScale (the fourth value is -1):
    // every cell meeting the area whose compilation scale is unknown (0) or at least minScale /
    // kMaxUnderscale, that is cells not more than that many times more detailed than the display; coarser
    // cells are always taken (they lie under the detailed ones).
    void SetDisplayArea(const GeoRect& area, std::int32_t minScale, std::int32_t queryScale, std::int32_t fixedScale = -1);
    // The level form of the area call (a view with a fixed data scale): cells meeting the area whose usage
    // level (their navigational band 1..6; cells of unknown band belong to every level) lies in
    // lowerLevel..upperLevel.
    void SetLevelArea(const GeoRect& area, std::int32_t level, std::int32_t lowerLevel, std::int32_t upperLevel);
    void ClearArea() { m_area.reset(); m_mode = AreaMode::CompilationScale; }
    // The display-level query of a view's draw query: its class conditions select the objects when this query
    // has none of its own (null: every class). Flags as the views pass them (1 not opened by the caller,
    // 2 special query, 8 none, 16 extra query flag); kept for the caller, they change nothing here.
    void SetDisplayLevelQuery(std::shared_ptr<const GeoQuery> query, std::int32_t flags);
    [[nodiscard]] const std::shared_ptr<const GeoQuery>& DisplayLevelQuery() const { return m_levelQuery; }
    [[nodiscard]] std::int32_t DisplayLevelFlags() const { return m_levelFlags; }
    [[nodiscard]] const std::vector<std::string>& DataSetRestriction() const { return m_sets; }
    // What the last area call set: the scale pair (minimum and query scale, or the compilation-scale window)
    // and, for the level form, the level range.
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> ScaleRange() const { return {m_minScale, m_maxScale}; }
    [[nodiscard]] std::pair<std::int32_t, std::int32_t> LevelRange() const { return {m_lowerLevel, m_upperLevel}; }
    [[nodiscard]] bool HasLevelArea() const { return m_mode == AreaMode::Level; }
    [[nodiscard]] IGeoDatabaseQueryFilter* Filter() const { return m_filter; }
    void SetFilter(IGeoDatabaseQueryFilter* filter, void* ctx = nullptr) { m_filter = filter; m_ctx = ctx; }
    [[nodiscard]] const ChartDatabasePtr& Database() const { return m_db; }

    // Runs the query: S_OK with results, S_FALSE when nothing matched, E_UNEXPECTED without an open database.
    com::HRESULT Open();
    // The next object; false at the end.
    bool Next(GeoObject& out);
    void Close();

    // Open, collect everything, Close.
    [[nodiscard]] std::vector<GeoObject> Objects();
    // The cells the query would read, with their information blocks (see ChartDatabase::GetDataSetInfo).
    [[nodiscard]] std::vector<CellRecord> Cells() const;
    // The cell enumeration: every cell the query selects with its description, which is the cell's
    // data-set information block (band scale at 16, level at 20, edition and update at 24 and 26, issue date
    // at 36, official marker at 44, edition marker at 52, kind at 56).
    struct CellDescription {
        com::Guid id;
        com::ByteArray description;
        std::optional<std::int32_t> property2;   // never given by this engine
    };
    [[nodiscard]] std::vector<CellDescription> CellDescriptions() const;

    // Drawing at a display scale leaves out cells more than this many times more detailed than it.
    static constexpr std::int32_t kMaxUnderscale = 16;

private:
    enum class AreaMode { CompilationScale, DisplayScale, Level };
    std::optional<std::set<std::int64_t>> selectedCells() const;
    [[nodiscard]] const std::vector<QueryCondition>& effectiveConditions() const;

    ChartDatabasePtr m_db;
    std::vector<QueryCondition> m_conditions;
    std::vector<std::string> m_sets;
    std::optional<GeoRect> m_area;
    std::int32_t m_minScale = 0;
    std::int32_t m_maxScale = 0;
    AreaMode m_mode = AreaMode::CompilationScale;
    std::int32_t m_lowerLevel = 0;
    std::int32_t m_upperLevel = 0;
    std::shared_ptr<const GeoQuery> m_levelQuery;
    std::int32_t m_levelFlags = 0;
    IGeoDatabaseQueryFilter* m_filter = nullptr;
    void* m_ctx = nullptr;
    std::vector<GeoObject> m_results;
    std::size_t m_next = 0;
};

// Visible objects of several queries within a rectangle, filtered, in ascending priority.
[[nodiscard]] std::vector<GeoObject> GetVisibleObjects(const std::vector<GeoQuery*>& queries, const GeoRect& visible);

// Objects of a database at a point: points and lines within tolerance (engine units), areas containing
// it. Class conditions of the query (when given) restrict the classes.
[[nodiscard]] std::vector<GeoObject> PickObjects(GeoQuery& query, GeoPoint at, std::int32_t tolerance);

}  // namespace orveld::chartengine
