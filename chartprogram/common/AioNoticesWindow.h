// The AIO notices window as the rest of the program reaches it: the main window's chart pick, its hiding of
// the chart information windows, its palette pass and the supplementary-data dialog call it through this
// interface, since the window's own folder lies above theirs. The window registers itself while it exists
// (aioNoticesWindow() is null otherwise), and asks the main window for what it needs through
// AioNoticesHost, which the main window implements.
//
// Thread safety: main (GUI) thread only. Ownership: the registrant keeps the object alive while registered.
//
// Example:
//   if (AioNoticesWindow* w = aioNoticesWindow()) w->ShowFeatures(pick, notices, hit), w->Show();
#pragma once

#include "chartprogram/common/ChartInterfaces.h"
#include "platform/com/Variant.h"
#include "platform/geodesy/GeoPoint.h"

namespace orveld {

class AioNoticesWindow {
public:
    virtual ~AioNoticesWindow() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    [[nodiscard]] virtual bool Shown() const = 0;
    // Lists the notices (ids of the main view's rendered notices), selects the one with that id (none:
    // (0, 0) gives the list page) and shows its details.
    virtual void ShowFeatures(const GeoPoint& pickPosition, const AioFeatures& notices, AioFeatureId select) = 0;
    // Empties the attribute list, the grid, the text memo and the detail tabs.
    virtual void ClearDetails() = 0;
    // Loads the shown picture again (with the shading of the chart palette now in force).
    virtual void LoadPicture() = 0;
    // The states of the "Details" and "Options" buttons, and their click handlers, which lay the window out
    // for the states set.
    virtual void SetDetailsDown(bool down) = 0;
    virtual void SetOptionsDown(bool down) = 0;
    virtual void ButtonDetailsClick() = 0;
    virtual void ButtonOptionsClick() = 0;
};

[[nodiscard]] AioNoticesWindow* aioNoticesWindow();
void setAioNoticesWindow(AioNoticesWindow* window);

// What the notices window needs of the main window.
class AioNoticesHost {
public:
    virtual ~AioNoticesHost() = default;
    // TForm1::LayoutPanels: after the window was shown or hidden.
    virtual void LayoutPanels() = 0;
    [[nodiscard]] virtual int MainWindowHeight() const = 0;
    // TForm1::PickPosition, written by Query Chart before it repeats the chart-object query there.
    virtual void SetPickPosition(GeoPoint position) = 0;
    // TForm1::DisplaySettingsCountdown: seconds until the main view's display settings are applied again
    // (and then saved).
    virtual void SetDisplaySettingsCountdown(int seconds) = 0;
    // Shows the chart object inspector with the chart objects of a pick.
    virtual void ShowChartInspector(const com::Variant& objects) = 0;
};

}  // namespace orveld
