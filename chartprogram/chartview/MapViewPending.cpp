// MapView: operations of the drawing, object-search, cell-query, information-overlay and anti-grounding work
// that the view's own operations already call. Until that work is built they do nothing: no drawing thread,
// every object drawn, no covered margins, no chart scales from the cells, no AIO layers, an idle search.
#include "chartprogram/chartview/MapView.h"

namespace orveld {

bool StartBackgroundDraw(MapView&) { return false; }

bool MapView::StopBackgroundDraw() { return false; }

com::HRESULT MapView::Filter(void*, const chartengine::GeoObject&, chartengine::FilterDecision& decision)
{
    decision = chartengine::FilterDecision::Draw;
    return com::S_OK;
}

void MapView::GetUncoveredMargins(std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom) const
{
    if (left) *left = 0;
    if (top) *top = 0;
    if (right) *right = 0;
    if (bottom) *bottom = 0;
}

bool MapView::CentreInUncoveredArea(GeoPoint point, GeoPoint* centre) const
{
    if (!centre) return false;
    // Without covered margins the point itself is the centre.
    *centre = point;
    return true;
}

double MapView::GetChartScaleAt(const GeoPoint*) const { return scaleValue; }

std::uint32_t MapView::FindBestScaleAt(const GeoPoint*, bool) const { return 0; }

com::HRESULT MapView::HighlightObject(const std::string&, std::int32_t) { return com::S_FALSE; }

com::HRESULT MapView::CenterOnCell(const std::string&, const std::string&) { return com::S_FALSE; }

void MapView::AttachAioLayers() {}

void MapView::CreateViewFilters() {}

void MapView::DangerSearchEntry(void*) {}

}  // namespace orveld
