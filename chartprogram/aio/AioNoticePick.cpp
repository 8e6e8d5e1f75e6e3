/*
 * Answers a click in a fixed order, with guards first, then the view's query, and fills the window
 * before showing it.
 */
#include "chartprogram/aio/AioNoticePick.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/AioNoticesWindow.h"

namespace orveld {

bool ShowAioNoticesAtPick(int dx, int dy, GeoPoint pickPosition, const std::function<void()>& hideInfoWindows)
{
    AioNoticesWindow* window = aioNoticesWindow();
    MapView* view = MainChartView();
    // A failed guard returns without reaching the Hide below.
    if (!window || !view || DavodoSdkVersion <= 0 || !view->aioShown) return false;
    AioFeatures notices;
    AioFeatureId hit;
    // A result of 1 with a default id counts as no hit.
    if (view->GetAioFeaturesAt(QPoint(dx, dy), &notices, &hit) == 1 && !(hit == AioFeatureId{})) {
        if (hideInfoWindows) hideInfoWindows();
        window->ShowFeatures(pickPosition, notices, hit);
        window->Show();
        return true;
    }
    window->Hide();
    return false;
}

}  // namespace orveld
