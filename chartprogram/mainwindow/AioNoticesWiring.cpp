#include "chartprogram/mainwindow/AioNoticesWiring.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/mainwindow/MainWindowState.h"

namespace orveld {

void AioNoticesWiring::LayoutPanels() { routeEditingHost().LayoutPanels(); }

int AioNoticesWiring::MainWindowHeight() const { return routeEditingHost().Frame().height; }

void AioNoticesWiring::SetPickPosition(GeoPoint position) { routeEditingHost().SetPickPosition(position); }

// The main window's display-settings countdown is the supervision's settings re-apply delay: when it runs
// out the main view's display settings are applied again and the save is armed.
void AioNoticesWiring::SetDisplaySettingsCountdown(int seconds) { mainWindowState().supervision.SettingsApplyDelay.Arm(seconds); }

void AioNoticesWiring::ShowChartInspector(const com::Variant& objects) { catalogueWindows().ShowChartInspector(objects); }

bool ShowAioNoticesAtPick(int dx, int dy, GeoPoint pickPosition, const std::function<void()>& hideInfoWindows)
{
    AioNoticesWindow* window = aioNoticesWindow();
    MapView* view = MainChartView();
    if (!window || !view || DavodoSdkVersion <= 0 || !view->aioShown) return false;
    AioFeatures notices;
    AioFeatureId hit;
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
