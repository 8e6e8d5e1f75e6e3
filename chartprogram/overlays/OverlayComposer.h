// OverlayComposer: the composition of the chart box's picture. RefreshDisplay copies ChartBitmap (the chart
// picture with its chart layer) into OverlayBitmap at the pan offset, draws the 39 overlay layers over it in
// their fixed order - each an entry of gate and painter in one table - and hands the changed rectangle
// (the previous overlays' area united with the present one's) to the chart box, so that moved or vanished
// overlays are erased by the chart underneath and the rest of the box keeps its pixels.
//
// fullCycle true is a display cycle of the main loop (the own-ship track advances, the repaint rectangle
// is re-seeded around own ship); false an interactive redraw (the rectangle restarts with the first layer
// that adds an area). Nothing happens before start-up has finished or while the main view has no display
// scale. OverlayLock (when it exists) is held by the composition up to the copy rectangle; a layer that
// throws releases it, nothing is copied, and the exception goes to the caller.
//
// Layers drawn by other parts of the chart window (bearing tools, EBL/VRM, camera, index line, the other
// station's mark: 3, 6 to 11, 16, 17, 24, 25) run through OverlayHooks::toolLayer, which applies its own
// gate.
//
// Thread safety: main thread only.
//
// Example:
//   OverlayComposer composer(overlayContext());
//   composer.RefreshDisplay(true);      // after a new chart picture or an own-ship step
#pragma once

#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/OverlayContext.h"

#include <functional>
#include <string>
#include <vector>

namespace orveld {

class OverlayComposer {
public:
    explicit OverlayComposer(OverlayContext& ctx);

    void RefreshDisplay(bool fullCycle);

    // One row of the layer table.
    struct Layer {
        int number;
        std::string name;
        // Whether the layer paints in this cycle; a row without its own gate always paints.
        std::function<bool(bool fullCycle)> gate = [](bool) { return true; };
        std::function<void(Canvas& overlay, Canvas& chart, bool fullCycle)> paint;
    };
    [[nodiscard]] const std::vector<Layer>& Layers() const { return m_layers; }

private:
    void copyChartIntoOverlay(Canvas& overlay);
    OverlayContext& m_ctx;
    std::vector<Layer> m_layers;
};

}  // namespace orveld
