/*
 * Builds the chart box's picture from a table of gated painters. The constructor fills the table
 * once with lambdas over a shared OverlayContext, and RefreshDisplay walks it for each
 * composition, so hooks, inputs and pan offset are read at paint time. The painters report back
 * through the context and the global RepaintRect, whose values before and after the walk give the
 * area handed to the CopyToChartBox hook. The steps depend on their order: chart copy first, then
 * the layers, then the rectangle, then the hand-over.
 */
#include "chartprogram/overlays/OverlayComposer.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/EditingLayers.h"
#include "chartprogram/overlays/MarCalcLines.h"
#include "chartprogram/overlays/OwnShipLayers.h"
#include "chartprogram/sensors/SensorTimeouts.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace orveld {

namespace {
// A sensor slot counts as delivering from a value of 1 upwards; 0 or less means no data.
bool delivering(int slot) { return sensorTimeouts().value(slot) >= 1; }
}  // namespace

// The lambdas stored here refer to the context itself, not to a copy, so the context must outlive
// the composer. A hook installed or removed after construction takes effect at the next
// composition.
OverlayComposer::OverlayComposer(OverlayContext& ctx) : m_ctx(ctx)
{
    OverlayContext& c = m_ctx;
    const auto always = [](bool) { return true; };
    // Makes a row that is painted by the shared toolLayer hook. The number is captured by value
    // because it tells the hook which layer to draw. The gate tests that the hook is set, since
    // calling an empty std::function throws.
    const auto tool = [&c](int number) {
        return Layer{number, "tool layer", [&c](bool) { return static_cast<bool>(c.hooks.toolLayer); },
                     [&c, number](Canvas& overlay, Canvas&, bool full) { c.hooks.toolLayer(number, overlay, full); }};
    };
    // Layers 27 to 38 draw only once a valid own-ship position has arrived.
    const auto positionValid = [&c] { return c.in.own.PositionValid; };
    // A fresh helper object is made for each gate or paint call, so anything a layer must remember
    // until the next call has to live outside the helper, for example in the context.
    const auto own = [&c] { return OwnShipLayers(c); };
    const auto edit = [&c] { return EditingLayers(c); };

    // The order of the rows is the drawing order, and later rows cover earlier ones. The numbers
    // are not used for sorting, so a new row has to be inserted at its place in the stack.
    m_layers = {
        {1, "own-ship track step", always, [own](Canvas& o, Canvas& ch, bool full) { own().TrackStep(o, ch, full); }},
        {2, "anchor while placing", [own](bool) { return own().AnchorBeingPlaced(); },
         [own](Canvas& o, Canvas&, bool) { own().AnchorWhilePlacing(o); }},
        tool(3),
        {4, "read-outs", [&c](bool) { return static_cast<bool>(c.hooks.UpdateReadouts); },
         [&c](Canvas&, Canvas&, bool) { c.hooks.UpdateReadouts(); }},
        {5, "own-ship vector end", always, [own](Canvas&, Canvas&, bool full) { own().VectorEnd(full); }},
        tool(6),
        tool(7),
        tool(8),
        tool(9),
        tool(10),
        tool(11),
        {12, "search-and-rescue pattern", [&c](bool) { return c.in.ui.sarDialogVisible && static_cast<bool>(c.hooks.BuildSarPattern); },
         [&c](Canvas& o, Canvas&, bool) {
             // Pen settings go to the canvas that all layers of this composition share, so a later
             // painter should set what it needs rather than count on a default.
             o.Pen().width = 2;
             o.Pen().colour = SchemeGrayTextColour();
             c.hooks.BuildSarPattern(o, c.state.PanOffset);
         }},
        {13, "bearing being moved", [&c](bool) { return c.bearingList != nullptr && c.bearingList->HasDraggedItem(); },
         [&c](Canvas& o, Canvas&, bool) { c.bearingList->DrawDraggedBearing(o, c.state.PanOffset, c.in.ui.ChartRotation); }},
        {14, "line of position being moved", [&c](bool) { return c.calculator != nullptr && c.calculator->HasDraggedLop(); },
         [&c](Canvas& o, Canvas&, bool) { c.calculator->DrawDraggedLop(o, c.state.PanOffset); }},
        {15, "calculator lines of position", always,
         [&c](Canvas& o, Canvas&, bool) {
             o.Font().bold = true;
             DrawMarCalcLines(o, 6, c.state.PanOffset.x(), c.state.PanOffset.y());
         }},
        tool(16),
        tool(17),
        {18, "point being added", always, [edit](Canvas& o, Canvas&, bool) { edit().PointBeingAdded(o); }},
        {19, "waypoint being moved", always, [edit](Canvas& o, Canvas&, bool) { edit().WaypointBeingMoved(o); }},
        {20, "waypoint error panel", always, [edit](Canvas&, Canvas&, bool) { edit().WaypointErrorPanel(); }},
        {21, "area outline", always, [edit](Canvas& o, Canvas&, bool) { edit().AreaOutline(o); }},
        {22, "object being drawn", always, [edit](Canvas& o, Canvas&, bool) { edit().ObjectBeingDrawn(o); }},
        {23, "mark being placed", always, [edit](Canvas& o, Canvas&, bool) { edit().MarkBeingPlaced(o); }},
        tool(24),
        tool(25),
        {26, "weather-routing positions", always, [edit](Canvas& o, Canvas&, bool) { edit().RoutingMarks(o); }},
        {27, "live track and sensor grids", [positionValid](bool) { return positionValid(); },
         [own](Canvas& o, Canvas& ch, bool full) { own().LiveTrackAndGrids(o, ch, full); }},
        {28, "light sectors", [positionValid, edit](bool) { return positionValid() && edit().LightsGate(); },
         [edit](Canvas& o, Canvas&, bool full) { edit().FlashingLights(o, full); }},
        {29, "targets", [positionValid](bool) { return positionValid(); }, [edit](Canvas& o, Canvas&, bool) { edit().Targets(o); }},
        {30, "light label", [positionValid](bool) { return positionValid(); },
         [edit](Canvas& o, Canvas&, bool) { edit().LightLabel(o); }},
        {31, "waypoint label", [positionValid](bool) { return positionValid(); },
         [edit](Canvas& o, Canvas&, bool) { edit().WaypointLabel(o); }},
        {32, "info label", [positionValid](bool) { return positionValid(); },
         [edit](Canvas& o, Canvas&, bool) { edit().InfoLabel(o); }},
        {33, "danger-search sector", [positionValid](bool) { return positionValid(); },
         [own](Canvas& o, Canvas&, bool) { own().DangerSector(o); }},
        {34, "second position symbol", [positionValid](bool) { return positionValid(); },
         [own](Canvas& o, Canvas&, bool) { own().SecondPositionSymbol(o); }},
        {35, "own ship", [positionValid](bool) { return positionValid(); },
         [own](Canvas& o, Canvas&, bool) { own().OwnShipSymbol(o); }},
        {36, "heading line and vector", [positionValid](bool) { return positionValid(); },
         [own](Canvas& o, Canvas&, bool) { own().HeadingAndVector(o); }},
        {37, "radar cursor", [positionValid](bool) { return positionValid(); },
         [own](Canvas& o, Canvas&, bool full) { own().RadarCursor(o, full); }},
        {38, "pick highlight", [positionValid](bool full) { return positionValid() && full; },
         [edit](Canvas& o, Canvas&, bool full) { edit().PickHighlight(o, full); }},
        {39, "weather read-out", always, [edit](Canvas& o, Canvas&, bool) { edit().WeatherReadout(o); }},
    };
}

// Leaves the overlay untouched when either bitmap is missing or null. With a pan of (30, -10),
// chart pixel (100, 50) lands on overlay pixel (130, 40).
void OverlayComposer::copyChartIntoOverlay(Canvas& overlay)
{
    QImage* from = m_ctx.ChartBitmap;
    QImage* to = m_ctx.OverlayBitmap;
    if (from == nullptr || to == nullptr || from->isNull() || to->isNull()) return;
    const QPoint pan = m_ctx.state.PanOffset;
    if (pan == QPoint(0, 0)) overlay.CopyPicture(*from);
    else overlay.Draw(pan.x(), pan.y(), *from);
}

void OverlayComposer::RefreshDisplay(bool fullCycle)
{
    if (!m_ctx.in.ui.SystemReady || chartDisplayValues().DisplayScale == 0) return;
    if (m_ctx.OverlayBitmap == nullptr || m_ctx.ChartBitmap == nullptr) return;
    QRect copyRect;
    {
        // A default-constructed lock owns nothing, so the same code runs with or without a mutex.
        // As the mutex is recursive, a layer may take it again on this thread.
        std::unique_lock<std::recursive_mutex> lock;
        if (m_ctx.OverlayLock != nullptr) lock = std::unique_lock<std::recursive_mutex>(*m_ctx.OverlayLock);
        // Set before any layer runs, so that the painters see this cycle's value. It is true only
        // when all four slots are silent: values 0, 0, 1, 0 give false.
        m_ctx.state.NoOwnMotionData = !(delivering(0) || delivering(1) || delivering(2) || delivering(3));
        // Taken before the painters run, because they may change RepaintRect; without this copy
        // the area of the previous overlays would be lost.
        const ScreenRect start = RepaintRect;
        // One copy of the main view's transform for the whole composition (its points kept while it stands).
        std::optional<ScreenPointPass> pass;
        if (const MapView* view = MainChartView()) pass.emplace(*view);
        {
            // The inner block ends both canvases before the rectangle is computed and the lock is
            // released.
            Canvas overlay(m_ctx.OverlayBitmap, m_ctx.overlayCanvas);
            Canvas chart(m_ctx.ChartBitmap, m_ctx.chartCanvas);
            // The chart picture's copy and the layers' raster drawing are written by the band workers, each
            // band's copy and drawing together while its rows are in the cache.
            overlay.BeginBands();
            // The copy has to come before the layers, since it overwrites the overlay's old
            // contents and would wipe out anything painted earlier.
            copyChartIntoOverlay(overlay);
            // Each gate is asked just before its own painter, so it sees state that earlier layers
            // changed in the same cycle.
            for (const Layer& layer : m_layers)
                if (layer.gate(fullCycle)) layer.paint(overlay, chart, fullCycle);
            overlay.EndBands();
        }
        // Unites the two rectangles edge by edge: a start spanning 100 to 200 and an end spanning
        // 150 to 260 give 100 to 260.
        const int left = std::min(start.left, RepaintRect.left), top = std::min(start.top, RepaintRect.top);
        const int right = std::max(start.right, RepaintRect.right), bottom = std::max(start.bottom, RepaintRect.bottom);
        // ScreenRect's right and bottom are treated as exclusive while QRect's corner points are
        // inclusive, hence the minus one: 100 to 260 becomes columns 100 to 259. An empty area
        // yields an invalid QRect.
        copyRect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        ++m_ctx.state.compositions;
    }
    // Recorded even when nothing is copied out. The lock is already released here, so the hook
    // runs without this function holding it.
    m_ctx.state.lastCopyRect = copyRect;
    if (m_ctx.hooks.CopyToChartBox && copyRect.isValid()) m_ctx.hooks.CopyToChartBox(copyRect);
}

}  // namespace orveld
