// MapView: operations of the object-search and anti-grounding work that the view's own operations already
// call. Until that work is built they stand in: the filter draws every object (and stops a walk while the view
// stops drawing), no margins are covered, no object is highlighted, the danger and highlight painters draw
// nothing, and the danger search is idle.
#include "chartprogram/chartview/MapView.h"

namespace orveld {

com::HRESULT MapView::Filter(void*, const chartengine::GeoObject&, chartengine::FilterDecision& decision)
{
    decision = bkStopping ? chartengine::FilterDecision::Stop : chartengine::FilterDecision::Draw;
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

com::HRESULT MapView::HighlightObject(const std::string&, std::int32_t) { return com::S_FALSE; }

void MapView::PaintDangerObjects(QPainter*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, TMapDrawContext&) {}

void MapView::PaintHighlight(QPainter*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, TMapDrawContext&) {}

void MapView::DangerSearchEntry(void*) {}

}  // namespace orveld
