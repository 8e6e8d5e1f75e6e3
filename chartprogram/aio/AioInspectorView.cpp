/*
 * Default chart-side operations, each looking up the main chart view anew on every call, so no
 * view pointer is kept between calls.
 */
#include "chartprogram/aio/AioInspectorView.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"

namespace orveld::davodo {

void AioInspectorView::SelectNoticeOnChart(AioFeatureId id)
{
    if (MapView* view = MainChartView()) view->SelectAioFeature(id);
}

void AioInspectorView::ClearNoticeOnChart()
{
    if (MapView* view = MainChartView()) view->ClearAioSelection();
}

std::optional<std::int32_t> AioInspectorView::ChartPaletteType() const
{
    const MapView* view = MainChartView();
    // Returning nullopt keeps a missing view or manager distinct from palette type 0.
    if (!view || !view->manager) return std::nullopt;
    return view->manager->paletteType;
}

}  // namespace orveld::davodo
