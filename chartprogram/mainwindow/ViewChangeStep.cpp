/*
 * Brings everything that depends on the visible chart area up to date after a view change. Run()
 * works in a fixed order: geometry and scale first, then the receivers of those values, then
 * colours and lights, then the display refresh, and last the scale controls and alerts. Results go
 * to shared state that other code reads, such as ViewRect for the weather window. Most hooks may
 * be empty and are then skipped.
 */
#include "chartprogram/mainwindow/ViewChangeStep.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/mainwindow/ChartLights.h"
#include "chartprogram/mainwindow/ColourSchemeControls.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScaleControl.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>

namespace orveld {

namespace {


}  // namespace

ViewChangeValues& viewChangeValues()
{
    static ViewChangeValues values;
    return values;
}

void resetViewChangeValuesForTesting() { viewChangeValues() = ViewChangeValues{}; }

void ViewChangeStep::Run()
{
    ChartDisplayValues& v = chartDisplayValues();
    ViewChangeValues& out = viewChangeValues();
    ScaleControlState& sc = scaleControlState();
    RequestFlags& f = requestFlags();
    // 1. Geometry.
    out.ChartBoxRect = m_hooks.ChartBoxRect ? m_hooks.ChartBoxRect() : QRect();
    if (m_hooks.ScreenRectToGeo) (void)m_hooks.ScreenRectToGeo(out.ChartBoxRect, &out.ViewRect);
    const int right = out.ChartBoxRect.left() + out.ChartBoxRect.width();
    const int bottom = out.ChartBoxRect.top() + out.ChartBoxRect.height();
    // right and bottom lie one past the last pixel. A box at 0, 0 of 801 x 600 gives (802 >> 1,
    // 601 >> 1) = 401, 300.
    sc.ChartCentre = QPoint((right + 1) >> 1, (bottom + 1) >> 1);
    // 2. Culling rectangle.
    std::array<std::int32_t, 4>& cull = out.CullRect;
    cull = {engineToRecordUnits(out.ViewRect.lat2), engineToRecordUnits(out.ViewRect.lat1), engineToRecordUnits(out.ViewRect.lon2),
            engineToRecordUnits(out.ViewRect.lon1)};
    // 3. Pixels per NM along the centre line.
    GeoPoint left{}, centre{};
    if (m_hooks.ScreenToGeo && m_hooks.ScreenToGeo(QPoint(0, sc.ChartCentre.y()), &left) && m_hooks.ScreenToGeo(sc.ChartCentre, &centre)) {
        double d = 0, b = 0;
        // 400 pixels from the left edge to the centre over 8 NM give 50 pixels per NM. If a
        // conversion fails or the distance is 0, the old value stays, which also avoids a division
        // by zero.
        if (InvPosComputation(left, centre, &d, &b) == 0 && d > 0) v.PixelsPerNm = static_cast<float>(sc.ChartCentre.x() / d);
    }
    // 4.
    if (m_hooks.GetScale) v.DisplayScale = static_cast<std::int32_t>(m_hooks.GetScale());
    // 5.
    call(m_hooks.WeatherDownloadArea, out.ViewRect);
    // 6.
    if (m_hooks.StationLinkLoaded && m_hooks.StationLinkLoaded()) {
        // 2.5 times the scale, but at least 50000: 30000 gives 75000, and 10000 gives 50000.
        const auto limit = std::max<std::int32_t>(static_cast<std::int32_t>(v.DisplayScale * 2.5), 50000);
        // Must run before the widening below, as the link gets the true view. The array holds east
        // before west, the hook wants west first, hence 3 before 2.
        call(m_hooks.PutStationLimit, cull[0], cull[1], cull[3], cull[2], limit);
        f.StationBlinkCounter = 9;
    }
    // 7.
    cull[0] += 4800000;
    // In units of 1/600000 degree the margins are 8 degrees of latitude and 16 of longitude on
    // each side. Nothing is wrapped at 180 degrees.
    cull[1] -= 4800000;
    cull[3] -= 9600000;
    cull[2] += 9600000;
    // 10. A pending colour change.
    if (f.PaletteChangePending) {
        f.PaletteChangePending = false;
        f.ToolbarRecolourPending = true;
        // The colours are read before the scale panel and the display refresh below, so both
        // already work with the new scheme.
        m_colours.ReadPaletteColours(paletteColours().ColourScheme);
        m_scale.UpdateScalePanel(false);
        mainWindowState().own.GnssPanelKey = -1;
        call(m_hooks.AfterPaletteRead);
    }
    // 11. Lights in view.
    if (m_hooks.LightsWanted && m_hooks.LightsWanted() && v.ScaleIndex < 13) {
        try {
            call(m_hooks.FetchLights);
        } catch (...) {
            // A failed fetch may leave the tables half filled; zero counts hide that content, and
            // the rest of the step still runs.
            chartLightTables().LightCount = 0;
            chartLightTables().LabelCount = 0;
        }
    }
    // 12.
    call(m_hooks.RefreshChartView);
    call(m_hooks.RefreshDisplay, true);
    call(m_hooks.RepaintMapBox);
    // 13.
    if (f.CursorToChartCentre) {
        f.CursorToChartCentre = false;
        call(m_hooks.PointerToChartCentre);
    }
    // 14.
    m_scale.MapScaleToLadder();
    // 15.
    call(m_hooks.RefreshLegend);
    // 16 - 18: bands and their hints, chart-usage mode.
    const int mode = m_scale.RefreshBands(m_hooks.Int1Presentation && m_hooks.Int1Presentation());
    // 19.
    if (m_hooks.AlarmManagerExists && m_hooks.AlarmManagerExists()) {
        // Mode 1 and mode 2 exclude each other, so at most one of the two alerts is raised, and
        // any other mode clears both.
        if (mode == 1) call(m_hooks.RaiseAlert, 2026, 1026);
        else call(m_hooks.ClearAlert, 2026, 1026);
        if (mode == 2) call(m_hooks.RaiseAlert, 2027, 1027);
        else call(m_hooks.ClearAlert, 2027, 1027);
    }
    // 20, 21.
    call(m_hooks.EnableDataSetList);
    call(m_hooks.ShowRadarCycleTime);
    // 22 (ScaleControl::ViewChanged cleared ZoomFrameArmed).
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ViewChangeHooks)
