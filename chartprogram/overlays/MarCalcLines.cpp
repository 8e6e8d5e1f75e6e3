/*
 * Draws the marine calculator's checked lines of position on the chart: set 0 the lines as taken,
 * with their time, and set 6 the transferred ones, with a wider pen and repaint areas. Each slot's
 * geographic ends become view pixels, shifted by the pan, and then a label and a circle or line.
 * The pixel ends are written back to the slot without the pan. AgeLopSlots must have run before
 * set 6 has transferred points to show.
 */
#include "chartprogram/overlays/MarCalcLines.h"

#include "chartprogram/common/LegSections.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/LopSlots.h"
#include "chartprogram/overlays/OverlayContext.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orveld {

void DrawMarCalcLines(Canvas& canvas, int set, int dx, int dy)
{
    OverlayContext& ctx = overlayContext();
    OverlayState& st = ctx.state;
    MarineCalculatorAccess* calc = ctx.calculator;
    if (calc == nullptr || (set != 0 && set != 6)) return;
    const ColourValue ninfo = paletteColours().NINFO;
    canvas.Pen().colour = ninfo;
    canvas.Pen().width = set == 6 ? 3 : 2;
    const QPoint pan(dx, dy);
    LopSlots& lops = lopSlots();
    for (int i = 0; i < kLopSlotCount; ++i) {
        LopSlot& slot = lops.slot(i);
        const bool transferred = set == 6;
        if (slot.empty()) continue;
        if (!calc->LopChecked(i + 1)) continue;
        const std::string t2 = calc->LopText(i + 1);
        std::string t1;
        if (set == 0) {
            t1 = calc->LopTime(i + 1);
            // Index 3 is the colon because of the leading blank: " 12:34" becomes " 1234".
            if (t1.size() > 3) t1.erase(3, 1);   // " hh:mm" without its colon
        }
        const GeoPoint start = transferred ? slot.transferredAnchor : slot.anchor;
        const GeoPoint end = transferred ? slot.transferredSecond : slot.second;
        QPoint s, e;
        if (!MainViewPoint(start, &s) || !MainViewPoint(end, &e)) continue;
        s += pan;
        e += pan;
        // With x as the first argument and y growing downwards, a line straight down the screen
        // gives 0 degrees and one to the right 90. When both ends fall on one pixel there is no
        // direction, so the last one is reused.
        if (s != e) st.lastLopDirection = std::atan2(e.x() - s.x(), e.y() - s.y()) * 180.0 / M_PI;
        const double direction = st.lastLopDirection;
        DrawInfoLabel(canvas, t1, s, e, direction, t2, false, false);
        canvas.Pen().colour = ninfo;
        int r = 0;
        if (i >= 3) {
            // The radius is measured in pixels between the projected ends: offsets of 30 and 40
            // give 50.
            r = TruncPixel(std::hypot(e.x() - s.x(), e.y() - s.y()));
            // A circle of position is never filled, whatever brush the layer before left.
            canvas.Brush().style = BrushStyle::Clear;
            canvas.Ellipse(s.x() - r, s.y() - r, s.x() + r, s.y() + r);
        } else {
            const int w = set == 6 ? 3 : 2;
            if (calc->ExtendLops()) {
                const QRect& box = ctx.in.ui.ChartBoxRect;
                const int left = box.left(), top = box.top(), right = box.left() + box.width(), bottom = box.top() + box.height();
                GeoPoint c1, c2, c3, c4, first, second;
                // The corners go round the box from the top left. Skipping the slot from here on
                // leaves its stored screen points unchanged, though its label is already drawn.
                if (!MainViewPosition(QPoint(left, top), &c1) || !MainViewPosition(QPoint(right, top), &c2) ||
                    !MainViewPosition(QPoint(right, bottom), &c3) || !MainViewPosition(QPoint(left, bottom), &c4))
                    continue;
                // A line that misses the chart box has fewer than two crossings: nothing to draw.
                if (ClipSegmentToRectangle(start, end, c1, c2, c3, c4, &first, &second, false) < 2) continue;
                // From here s and e are the crossings with the chart box, so the mark, the arrow,
                // the repaint areas and the stored screen points follow the extended line. These
                // are fresh view points, so the pan has to be added again.
                if (!MainViewPoint(first, &s) || !MainViewPoint(second, &e)) continue;
                s += pan;
                e += pan;
            }
            DrawStyledLine(canvas, ninfo, w, s, e, kStyleSolid);
            if (slot.handPlaced != 0) {
                canvas.Brush().style = BrushStyle::Clear;
                canvas.Ellipse(s.x() - 4, s.y() - 4, s.x() + 4, s.y() + 4);
            } else if (s != e) {
                // The arrow at the start points along the line toward its start (screen angle, clockwise
                // from up).
                DrawDirectionArrows(canvas, 9, s, std::atan2(s.x() - e.x(), -(s.y() - e.y())));
            }
        }
        if (set == 6) {
            if (i >= 3) {
                AddRepaintRect(s.x() - r, s.y() - r, s.x() + r, s.y() + r);
            } else {
                AddRepaintRect(s.x() - 6, s.y() - 20, s.x() + 20, s.y() + 6);
                AddRepaintRect(e.x() - 2, e.y() - 20, e.x() + 20, e.y() + 2);
                // The strip widens to the right by the text: with s.x 100, e.x 160 and a text
                // width of 50 it runs from 94 to 230.
                if (!t2.empty())
                    AddRepaintRect(std::min(s.x() - 6, e.x() - 2), s.y() - 20,
                                   std::max(s.x() + 20, e.x() + 20) + canvas.TextWidth(t2), s.y() + 6);
            }
        }
        (transferred ? slot.transferredAnchorScreen : slot.anchorScreen) = s - pan;
        (transferred ? slot.transferredSecondScreen : slot.secondScreen) = e - pan;
    }
}

}  // namespace orveld
