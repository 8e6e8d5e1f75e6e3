// ViewChangeStep: what the 100 ms tick runs (step 8) after the main chart view drew a new picture for a changed
// visible area, once the tick has taken the rotation and refreshed the screen points: the chart box geometry,
// the geographic and culling rectangles, PixelsPerNm, DisplayScale, the weather download area, the station
// link's limit, a pending colour-scheme change, the charted lights in view, one full display cycle, the
// ladder index, scale panel and band buttons with their hints, the legend data, the chart-usage mode with its
// alerts 1026 and 1027, and the zoom frame's end.
//
// Thread safety: main thread only.
//
// Example:
//   ViewChangeStep step(hooks, scale, colours);
//   step.Run();      // MainTickHooks::ViewChangeStep
#pragma once

#include "chartprogram/common/HookSet.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/geodesy/GeoRect.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <array>
#include <cstdint>
#include <functional>

namespace orveld {

class ScaleControl;
class ColourSchemeControls;

struct ViewChangeValues {
    QRect ChartBoxRect;
    GeoRect ViewRect;                          // GeoRect of the chart box on the main view
    std::array<std::int32_t, 4> CullRect{};    // north, south, east, west in 1/600000 degree, widened
};
[[nodiscard]] ViewChangeValues& viewChangeValues();
void resetViewChangeValuesForTesting();

struct ViewChangeHooks : HookSet<ViewChangeHooks> {
    std::function<QRect()> ChartBoxRect;
    std::function<bool(const QRect&, GeoRect*)> ScreenRectToGeo;
    std::function<bool(QPoint, GeoPoint*)> ScreenToGeo;
    std::function<double()> GetScale;
    std::function<void(const GeoRect&)> WeatherDownloadArea;   // only when the weather window asks for it
    std::function<bool()> StationLinkLoaded;
    std::function<void(std::int32_t n, std::int32_t s, std::int32_t w, std::int32_t e, std::int32_t limit)> PutStationLimit;
    std::function<void()> AfterPaletteRead;    // track bars, scale panel, GNSS panel, windows, autopilot panel, loader
    std::function<bool()> LightsWanted;        // items 10..13 of cklChart
    std::function<void()> FetchLights;         // MapView::GetLights into the light tables (may throw)
    std::function<void()> RefreshChartView;
    std::function<void(bool)> RefreshDisplay;
    std::function<void()> RepaintMapBox;
    std::function<void()> PointerToChartCentre;
    std::function<bool()> Int1Presentation;
    std::function<void()> RefreshLegend;       // legend data at own ship or the centre, VDR chart info, tabs
    std::function<bool()> AlarmManagerExists;
    std::function<void(int source, int alert)> RaiseAlert;
    std::function<void(int source, int alert)> ClearAlert;
    std::function<void()> EnableDataSetList;
    std::function<void()> ShowRadarCycleTime;
};

class ViewChangeStep {
public:
    ViewChangeStep(ViewChangeHooks hooks, ScaleControl& scale, ColourSchemeControls& colours)
        : m_hooks(std::move(hooks)), m_scale(scale), m_colours(colours) {}
    ViewChangeHooks& hooks() { return m_hooks; }

    void Run();

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a)
    {
        if (f) f(std::forward<A>(a)...);
    }
    ViewChangeHooks m_hooks;
    ScaleControl& m_scale;
    ColourSchemeControls& m_colours;
};

}  // namespace orveld
