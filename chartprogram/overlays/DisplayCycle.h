// DisplayCycle: the start of a display cycle after the main chart view has a new picture. RefreshChartView
// discards any drag offset, lets the main view paint its picture into ChartBitmap, draws the chart layer over
// it, keeps the overview view centred on and rotated with the main view (when it follows it), and opens the
// repaint rectangle to the whole box so that the composition that follows copies everything. While a route
// is being drawn and the last click re-centred the chart, it also puts the mouse pointer ahead of the last
// drawn waypoint. After a chart database change it chooses the scale index again.
//
// The 100 ms tick calls it, always followed by OverlayComposer::RefreshDisplay(true).
//
// Thread safety: main thread only (the main view's Paint copies the drawing thread's picture under the
// view's own lock).
//
// Example:
//   DisplayCycle(overlayContext()).RefreshChartView();
//   composer.RefreshDisplay(true);
#pragma once

#include "chartprogram/overlays/OverlayContext.h"

namespace orveld {

class DisplayCycle {
public:
    explicit DisplayCycle(OverlayContext& ctx) : m_ctx(ctx) {}
    void RefreshChartView();

    // The first ladder index (from 0) whose scale is not below the scale, 17 at the latest.
    [[nodiscard]] static int LadderIndexForScale(std::span<const std::uint32_t> ladder, double scale);

private:
    OverlayContext& m_ctx;
};

}  // namespace orveld
