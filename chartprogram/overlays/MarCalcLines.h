// The marine calculator's six lines of position on the chart: lines 1 to 3 are bearing lines (start to
// end), lines 4 to 6 range circles (about the start, through the end). Set 0 draws the lines as entered
// (chart layer, ChartBitmap, no offset), set 6 the lines advanced to the present time (overlay layer 15,
// OverlayBitmap, with the pan offset). The lines and the screen points written here are the slots of
// lopSlots(); the check boxes, texts, times and "Extend LOPs" come from the calculator
// (MarineCalculatorAccess).
//
// An extended bearing line runs from border to border of the chart box; one whose line misses the box is
// not drawn. The anchor of a bearing line carries an arrow pointing along the line at its anchor (an observed
// bearing), or a small circle when the line was placed or moved on the chart.
//
// Thread safety: main thread only.
//
// Example:
//   DrawMarCalcLines(overlay, 6, pan.x(), pan.y());
#pragma once

#include "chartprogram/overlays/Canvas.h"

namespace orveld {

void DrawMarCalcLines(Canvas& canvas, int set, int dx, int dy);

}  // namespace orveld
