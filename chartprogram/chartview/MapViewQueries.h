// The draw query set of a chart view: one engine query per attached database (restricted to the area being
// drawn, the scale range of the display scale, the presentation's display level and the view's filter),
// grouped by topic so that each group goes to the presentation of that topic. MapView::createQueries builds
// it for the background drawing (kind 0), the object search (1), the depth-object search (2) and the light
// search (3); with several databases CM93v3_QueriesShuffle re-cuts the queries by cell so that the cells of
// all databases are drawn in one scale order.
//
// Thread safety: a set belongs to the thread that built it (the drawing thread or the main thread); the
// view builds and clears sets under its pictureLock.
//
// Example:
//   TMapViewQueries set;
//   if (view.createQueries(set, rect, ctx, kQueryDraw, &mixed) == 0)
//       for (const auto& entry : set.entries) draw(entry->topicId, entry->queries);
//   view.ClearQuerySet(set, false);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/chartengine/GeoQuery.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/weather/WeatherInterfaces.h"

namespace orveld {

using GeoQueryPtr = std::shared_ptr<chartengine::GeoQuery>;

// Query kinds of createQueries.
inline constexpr std::int32_t kQueryDraw = 0;
inline constexpr std::int32_t kQueryObjects = 1;
inline constexpr std::int32_t kQueryDepthObjects = 2;
inline constexpr std::int32_t kQueryLights = 3;

// Flags handed with the display-level or special query.
namespace queryflag {
inline constexpr std::int32_t kNoOpen = 1;
inline constexpr std::int32_t kSpecial = 2;
inline constexpr std::int32_t kNoDisplayLevel = 8;
inline constexpr std::int32_t kExtra = 16;
}  // namespace queryflag

struct TMapViewQueryEntry {
    com::Guid topicId;
    std::vector<GeoQueryPtr> queries;   // in drawing order
};

struct TMapViewQueries {
    std::vector<std::unique_ptr<TMapViewQueryEntry>> entries;   // in the order the topics first appeared
    // The weather layer of the main view's drawing (kind 0) and a copy of its drawing properties, kept
    // for the pass: the layer draws at the chart's draw event under aids and text.
    std::shared_ptr<weather::WeatherDrawLayer> weatherLayer;
    weather::DrawPropertyBlock weatherProperties;
    // Appends the query to the entry of its database's topic (a new entry at the end for a new topic); a query
    // without a database is dropped. False when dropped.
    bool add(const GeoQueryPtr& query);
    [[nodiscard]] bool empty() const { return entries.empty(); }
};

// The usage level of a scale: 7 from 1:5 000 001, 8 from 1:1 500 001, 1 from 1:500 001, 2 from 1:150 001,
// 3 from 1:50 001, 4 from 1:15 001, 5 from 1:5001, else 6.
[[nodiscard]] std::int32_t ScaleUsageLevel(std::uint32_t scale);

// Re-cuts per-database queries by cell (see the header comment). count: in the number of input queries, out
// the number of output queries. Results: 1 unchanged (count 0, one query, or no interleaving needed: out then
// holds the input queries), 0 re-cut (out holds one new query per run of cells of one database), E_POINTER
// for a missing input or output, E_FAIL when the queries select no cell; out is empty after a failure.
// threshold: half the smallest present scale level; mixedScale (may be null) is set when the cells at the
// display scale are mixed with cells of other band scales (queryScale and displayScale 0: not asked).
com::HRESULT CM93v3_QueriesShuffle(std::int32_t* count, const std::vector<GeoQueryPtr>* in, std::vector<GeoQueryPtr>* out,
                                   std::uint32_t threshold, bool* mixedScale, std::uint32_t queryScale, std::uint32_t displayScale);

// One cell of the shuffle: what it sorts by, from the cell's description.
struct ShuffleCell {
    std::uint32_t source = 0;   // index of the input query
    std::uint32_t level = 0;
    std::uint32_t number1 = 0;
    std::uint32_t number2 = 0;
    double date = 0;
    std::uint32_t bandScale = 0;
    std::int32_t markerA = 0;
    std::int32_t markerB = 0;
    com::Guid cell;
};
// The sort order of the shuffle: true when a comes before b (see the cell order rules in
// MapViewQueries.cpp).
[[nodiscard]] bool ShuffleCellBefore(const ShuffleCell& a, const ShuffleCell& b, std::uint32_t threshold);

}  // namespace orveld
