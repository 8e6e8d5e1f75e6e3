// The main window's side of the AIO notices window: its panel layout and height, the pick position that
// Query Chart writes back, the display-settings countdown (the supervision's settings re-apply, then the
// save) and the chart object inspector; and the chart pick of the notices.
//
// The chart pick: a click of the object-pick tool on the main chart asks the main view for the notices its
// AIO layer drew and the first one under the click, and opens the notices window on it. It runs only while
// the chart SDK is present, the main view's AIO layer is switched on and the window exists; when nothing is
// hit the window hides and the caller goes on with its chart-object query.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto window = std::make_unique<TDavodoAIOInspector>(std::make_unique<AioNoticesWiring>());
//   if (ShowAioNoticesAtPick(x - w / 2, h / 2 - y, clickPosition, hideInfoWindows)) return;
#pragma once

#include "chartprogram/common/AioNoticesWindow.h"

#include <functional>

namespace orveld {

class AioNoticesWiring final : public AioNoticesHost {
public:
    void LayoutPanels() override;
    [[nodiscard]] int MainWindowHeight() const override;
    void SetPickPosition(GeoPoint position) override;
    void SetDisplaySettingsCountdown(int seconds) override;
    void ShowChartInspector(const com::Variant& objects) override;
};

// dx, dy: the click as offsets from the chart box's centre, y upwards. hideInfoWindows runs before the
// window shows a hit (the query dialog and the chart object inspector make way). True when the window
// shows the hit notice.
bool ShowAioNoticesAtPick(int dx, int dy, GeoPoint pickPosition, const std::function<void()>& hideInfoWindows);

}  // namespace orveld
