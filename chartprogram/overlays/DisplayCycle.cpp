/*
 * Brings everything that depends on the main chart picture back into line once that picture has
 * changed. The steps build on each other: drag offsets go to zero, the view paints ChartBitmap,
 * the chart layer goes over it, and then the overview, the pointer and the repaint rectangle
 * follow. Results stay in the shared OverlayContext, RepaintRect and the chart display values,
 * where the next composition finds them.
 */
#include "chartprogram/overlays/DisplayCycle.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/ChartLayer.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <optional>

namespace orveld {

int DisplayCycle::LadderIndexForScale(std::span<const std::uint32_t> ladder, double scale)
{
    // The entry at last is returned untested when no earlier one fits, and an empty ladder gives
    // last = -1 and so 0. With {1000, 5000, 10000}, scale 4000 gives 1 and 20000 gives 2.
    const int last = std::min<int>(17, static_cast<int>(ladder.size()) - 1);
    for (int i = 0; i < last; ++i)
        if (static_cast<double>(ladder[static_cast<std::size_t>(i)]) >= scale) return i;
    return std::max(last, 0);
}

void DisplayCycle::RefreshChartView()
{
    OverlayContext& ctx = m_ctx;
    if (!ctx.in.ui.SystemReady) return;
    ctx.state.PanOffset = QPoint(0, 0);
    ctx.state.OverviewPanOffset = QPoint(0, 0);
    if (ctx.pnChartTimerVisible) ctx.pnChartTimerCaption = "--";

    MapView* map = MainChartView();
    if (ctx.ChartBitmap != nullptr && !ctx.ChartBitmap->isNull()) {
        if (map != nullptr) {
            QPainter painter(ctx.ChartBitmap);
            (void)map->Paint(&painter);
        }
        Canvas chart(ctx.ChartBitmap, ctx.chartCanvas);
        // After the paint: the view's conversions follow the picture it has just shown.
        std::optional<ScreenPointPass> pass;
        // The optional lets the pass outlive this if, so that it lasts through DrawChartLayer.
        if (map != nullptr) pass.emplace(*map);
        DrawChartLayer(&chart, false);
    }

    MapView* mini = ctx.g_mini;
    if (mini != nullptr && map != nullptr && ctx.OverviewFollowsMain) {
        double scale = 0, rotation = 0;
        std::int32_t lon = 0, lat = 0;
        std::uint32_t dataScale = 0;
        map->GetViewState(&scale, &lon, &lat, &rotation, &dataScale);
        mini->BeginUpdate();
        const GeoPoint centre{lon, lat};
        (void)mini->SetCenter(&centre);
        (void)mini->SetRotation(ctx.in.ui.ChartRotation);
        mini->EndUpdate(false);
    }

    if (ctx.recentredWhileDrawing) {
        // Cleared before the checks, so a request that fails them is dropped and not retried.
        ctx.recentredWhileDrawing = false;
        const R_typ& route = *EditedRoute();
        const int n = ctx.in.edit.EditPointCount;
        if (map != nullptr && route.count > 2 && route.state == 2 && n - 1 < route.count && n >= 2 && n - 1 < kRouteSlots) {
            const WP_typ& leg = route.wp[static_cast<std::size_t>(n - 2)];
            // The floor of 0.01 keeps the pointer off the waypoint itself when the leg has no
            // length; leg_straight 25 gives 2.5.
            const double distance = std::max(leg.leg_straight / 10.0, 0.01);
            GeoPoint ahead = route.wp[static_cast<std::size_t>(n - 1)].pos;
            QPoint point;
            if (DirPosComputation(route.wp[static_cast<std::size_t>(n - 1)].pos, &ahead, deg2rad(leg.leg_course), distance) == 0 &&
                MainViewPoint(ahead, &point) && ctx.hooks.SetCursorToChartPoint)
                ctx.hooks.SetCursorToChartPoint(point);
        }
    }

    if (ctx.ChartBitmap != nullptr) RepaintRect = ScreenRect{0, 0, ctx.ChartBitmap->width(), ctx.ChartBitmap->height()};
    ctx.pnChartTimerVisible = false;
    if (ctx.hooks.TakeDatabaseChanged && ctx.hooks.TakeDatabaseChanged() && map != nullptr && !ctx.scaleLadder.empty())
        chartDisplayValues().ScaleIndex = LadderIndexForScale(ctx.scaleLadder, map->GetScale());
    // No clock value equals -1, so neither field can match the current time until it is set again.
    ctx.state.LastTimeLabelMinute = -1;
    ctx.state.LastTimeLabelHour = -1;
}

}  // namespace orveld
