/*
 * Draws the text boxes, styled lines, segment labels and arrows that the overlays share, on
 * whatever canvas the caller passes. Segment drawing first cuts the segment to the chart box with
 * VisibleSegmentEnds and then works from the middle of what is left. Labels that are to be kept
 * also go through the shared overlay state: they are tested against ChartSymbols and ChartLabels,
 * and once drawn they are entered in ChartLabels and InfoLabelList, so earlier labels have
 * priority over later ones.
 */
#include "chartprogram/overlays/DrawingPrimitives.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/TargetPainter.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace orveld {

namespace {

int labelFontSize() { return TruncPixel(15.0 * chartDisplayValues().TextSizeFactor); }

// The test is half-open: in a box from 0 with width 100, x = 0 and x = 99 are inside and x = 100
// is not.
bool insideRect(const QRect& r, QPoint p)
{
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

// The first crossing of p1-p2 with the edges in the given order (edges as (from, to) corner pairs).
bool firstCrossing(QPoint p1, QPoint p2, const QPoint (&edges)[4][2], QPoint* out)
{
    // The order of the edges decides, not the distance from p1: where the segment crosses two
    // edges, the one listed first wins.
    for (const auto& e : edges) {
        TPoint c;
        if (IntersectSegments(p1.x(), p1.y(), p2.x(), p2.y(), e[0].x(), e[0].y(), e[1].x(), e[1].y(), &c) == kSegmentsCross) {
            *out = QPoint(c.x, c.y);
            return true;
        }
    }
    return false;
}

// Lines of a text as a string list takes them: CR LF, LF or CR break a line; a break at the end adds none.
std::vector<std::string_view> textLines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CR LF is stepped over as one break, so "a", CR LF, CR LF, "b" gives three lines, the
            // middle one empty.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

namespace {

// Both DrawLabelBox and LabelBoxSize take their font from here, so that a box measured beforehand
// has the width it is later drawn with.
void setLabelBoxFont(Canvas& canvas)
{
    CanvasFont& f = canvas.Font();
    f.name = "Arial Narrow";
    f.size = labelFontSize();
    f.bold = true;
}

void setTextBoxFont(Canvas& canvas)
{
    CanvasFont& f = canvas.Font();
    f.name = "MS Sans Serif";
    f.size = 8;
    f.bold = false;
}

}  // namespace

int DrawLabelBox(Canvas& canvas, int x, int y, ColourValue background, std::string_view text, ColourValue textColour)
{
    canvas.Pen().colour = textColour;
    canvas.Pen().width = 1;
    canvas.Brush().colour = background;
    if (background != clNone) canvas.Brush().style = BrushStyle::Solid;
    setLabelBoxFont(canvas);
    canvas.Font().colour = textColour;
    const QSize extent = canvas.TextExtent(text);
    // The box is 4 pixels wider than the text but 2 pixels short of it at top and bottom. A 50 x
    // 20 text at (10, 10) gets a box from (10, 12) to (64, 28), and 50 is returned, without the
    // margin.
    if (background != clNone) canvas.RoundRect(x, y + 2, x + extent.width() + 4, y + extent.height() - 2, 6, 4);
    // Cleared before the text goes out, as a solid brush would give the text a square-cornered
    // background over the rounded box.
    canvas.Brush().style = BrushStyle::Clear;
    canvas.TextOut(x + 2, y, text);
    return extent.width();
}

int DrawTextBox(Canvas& canvas, int x, int y, ColourValue background, std::string_view text, ColourValue textColour)
{
    canvas.Pen().colour = textColour;
    canvas.Pen().width = 1;
    canvas.Brush().colour = background;
    canvas.Brush().style = BrushStyle::Solid;
    setTextBoxFont(canvas);
    const QSize extent = canvas.TextExtent(text);
    // Unlike the label box, this one takes the full text height: a 50 x 20 text at (10, 10) gives
    // (10, 10) to (64, 30).
    if (background != clNone) canvas.RoundRect(x, y, x + extent.width() + 4, y + extent.height(), 6, 4);
    canvas.Brush().style = BrushStyle::Clear;
    canvas.Font().colour = textColour;
    canvas.TextOut(x + 2, y, text);
    return extent.width();
}

QSize LabelBoxSize(Canvas& canvas, std::string_view text)
{
    setLabelBoxFont(canvas);
    const QSize extent = canvas.TextExtent(text);
    return {extent.width() + 4, extent.height()};
}

QSize TextBoxSize(Canvas& canvas, std::string_view text)
{
    setTextBoxFont(canvas);
    const QSize extent = canvas.TextExtent(text);
    return {extent.width() + 4, extent.height()};
}

PanelRect DrawTextPanel(Canvas& canvas, int x, int y, ColourValue background, std::string_view text, std::optional<ColourValue> textColour)
{
    const std::vector<std::string_view> lines = textLines(text);
    // An empty text leaves the canvas state untouched and returns the all-zero rectangle.
    if (lines.empty()) return {};
    canvas.Pen().colour = textColour.value_or(SchemeWindowTextColour());
    canvas.Pen().width = 1;
    canvas.Brush().colour = background;
    canvas.Brush().style = BrushStyle::Solid;
    CanvasFont& f = canvas.Font();
    f.name = "MS Sans Serif";
    f.size = 8;
    f.bold = false;
    int w = 0, h = 0;
    for (std::string_view line : lines) {
        const QSize e = canvas.TextExtent(line);
        w = std::max(w, e.width());
        h += e.height();
    }
    canvas.RoundRect(x, y, x + w + 8, y + h, 6, 4);
    canvas.Brush().style = BrushStyle::Clear;
    f.colour = textColour.value_or(paletteColours().TargetMarkColours[6]);
    // The result is the text area, not the outline. For text 100 wide and 30 high at (10, 10) the
    // panel runs from (10, 10) to (118, 40) and the returned rectangle from (12, 10) to (116, 40).
    const PanelRect r{x + 2, y, x + w + 6, y + h};
    canvas.DrawTextLines(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), text);
    return r;
}

void DrawStyledLine(Canvas& canvas, ColourValue colour, int width, QPoint from, QPoint to, int style)
{
    // Returns before the pen is touched, so the caller's colour and style survive a line of no
    // length.
    if (from == to) return;
    CanvasPen& pen = canvas.Pen();
    pen.colour = colour;
    switch (style) {
    case kStyleSolid: pen.style = PenStyle::Solid; break;
    case kStyleDash: pen.style = PenStyle::Dash; break;
    case kStyleDot: pen.style = PenStyle::Dot; break;
    case kStyleDashDot: pen.style = PenStyle::DashDot; break;
    case kStyleDashDotDot: pen.style = PenStyle::DashDotDot; break;
    default: break;
    }
    if (pen.style == PenStyle::Solid || width == 1) {
        pen.width = width;
        canvas.Line(from, to);
    } else {
        // Parallel one-pixel lines: the window system draws a wide pen solid whatever its style.
        static constexpr QPoint kOffsets[] = {{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {1, -1}};
        // Takes the first entries of kOffsets: three lines for width 2, five in a cross for width
        // 3, and seven for 4 or more, so a broken line grows no wider beyond that.
        const int count = width >= 4 ? 7 : width == 3 ? 5 : 3;
        pen.width = 1;
        canvas.ParallelLines(from, to, std::span<const QPoint>(kOffsets, static_cast<std::size_t>(count)));
    }
    pen.style = PenStyle::Solid;
}

bool VisibleSegmentEnds(const QRect& r, QPoint p1, QPoint p2, QPoint* a, QPoint* b)
{
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const QPoint lt(left, top), rt(right, top), rb(right, bottom), lb(left, bottom);
    const QPoint topEdge[2] = {lt, rt}, rightEdge[2] = {rt, rb}, bottomEdge[2] = {rb, lb}, leftEdge[2] = {lb, lt};
    const QPoint forA[4][2] = {{topEdge[0], topEdge[1]}, {rightEdge[0], rightEdge[1]}, {bottomEdge[0], bottomEdge[1]},
                               {leftEdge[0], leftEdge[1]}};
    // The edges are tried in the reverse of the order for a, so that a segment with both ends
    // outside gets two different crossings. In a box from 0 to 100, a segment from (-10, 50) to
    // (110, 50) gives a = (100, 50) and b = (0, 50): the ends can come out swapped, which leaves
    // their middle unchanged. Callers must not read a direction from a to b.
    const QPoint forB[4][2] = {{leftEdge[0], leftEdge[1]}, {bottomEdge[0], bottomEdge[1]}, {rightEdge[0], rightEdge[1]},
                               {topEdge[0], topEdge[1]}};
    if (insideRect(r, p1)) *a = p1;
    else if (!firstCrossing(p1, p2, forA, a)) return false;
    if (insideRect(r, p2)) *b = p2;
    else if (!firstCrossing(p1, p2, forB, b)) return false;
    return true;
}

const LabelPlacement& KeptChartSymbols()
{
    OverlayContext& ctx = overlayContext();
    // Filled once and reused until ChartSymbolsTaken is cleared, so the places belong to the pan
    // offset of the first request.
    if (!ctx.state.ChartSymbolsTaken) {
        TakeSymbolSpace(ctx.state.ChartSymbols, ctx.state.PanOffset);
        ctx.state.ChartSymbolsTaken = true;
    }
    return ctx.state.ChartSymbols;
}

bool DrawInfoLabel(Canvas& canvas, std::string_view text1, QPoint p1, QPoint p2, double direction, std::string_view text2,
                   bool force, bool record)
{
    if (!force && std::abs(p1.x() - p2.x()) + std::abs(p1.y() - p2.y()) < 200) return false;
    if (direction < 0) direction += 360;
    OverlayContext& ctx = overlayContext();
    QPoint a, b;
    if (!VisibleSegmentEnds(ctx.in.ui.ChartBoxRect, p1, p2, &a, &b)) return false;
    canvas.Font().size = labelFontSize();
    // The sign puts the texts on opposite sides of the line, clear of its slope. At 45 degrees the
    // first text lies up and left of the middle and the second down and right; at 135 degrees d is
    // -15 and they lie down and left, and up and right.
    const int d = ((direction > 90 && direction < 180) || direction > 270) ? -15 : 15;
    const QSize e1 = text1.empty() ? QSize(0, 0) : canvas.TextExtent(text1);
    const QSize e2 = text2.empty() ? QSize(0, 0) : canvas.TextExtent(text2);
    // The two texts' centres and boxes beside the point m of the segment.
    struct Placed {
        QPoint q, r;
        QRect box1, box2;
    };
    const auto placeAt = [&](QPoint m) {
        Placed p{QPoint(m.x() - 25, m.y() - d), QPoint(m.x() + 25, m.y() + d), {}, {}};
        int hx = e1.width() / 2, hy = e1.height() / 2;
        // A text wider than 50 pixels is pushed outwards until its inner edge meets the middle:
        // with width 80, hx is 40, the centre moves to m.x - 40 and the box ends at m.x. The
        // second text mirrors this.
        if (hx > 25) p.q.rx() -= hx - 25;
        if (hy > 15) p.q.ry() -= hy - 15;
        p.box1 = QRect(QPoint(p.q.x() - hx, p.q.y() - hy), e1);
        hx = e2.width() / 2;
        hy = e2.height() / 2;
        if (hx > 25) p.r.rx() += hx - 25;
        if (hy > 15) p.r.ry() += hy - 15;
        p.box2 = QRect(QPoint(p.r.x() - hx, p.r.y() - hy), e2);
        return p;
    };
    const auto along = [&](double f) {
        return QPoint(a.x() + static_cast<int>(std::lround((b.x() - a.x()) * f)), a.y() + static_cast<int>(std::lround((b.y() - a.y()) * f)));
    };
    // Beside the middle of the visible part. A label kept for the picture gives way, as the chart's texts
    // do, to own ship, the target symbols and the labels placed before it: it moves along its segment to
    // the first free place, or is left out.
    Placed placed = placeAt(QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2));
    if (record) {
        (void)KeptChartSymbols();
        const auto free = [&](const Placed& p) {
            return ctx.state.ChartLabels.Free(p.box1) && ctx.state.ChartLabels.Free(p.box2) && ctx.state.ChartSymbols.Free(p.box1) &&
                   ctx.state.ChartSymbols.Free(p.box2);
        };
        bool found = free(placed);
        // Tries alternate round the middle and move outwards. For a visible part from x = 0 to x =
        // 200 the middle at 100 comes first, then 70, 130, 40 and 160.
        for (const double f : {0.35, 0.65, 0.2, 0.8}) {
            if (found) break;
            const Placed p = placeAt(along(f));
            if (free(p)) {
                placed = p;
                found = true;
            }
        }
        // Nothing has been drawn or recorded yet, so a label without room leaves no trace in the
        // lists.
        if (!found) return false;
    }
    const ColourValue ninfo = paletteColours().NINFO;
    canvas.Pen().colour = ninfo;
    canvas.Font().colour = ninfo;
    // On the chart itself: a solid brush an earlier drawing left (the route's waypoint squares) would give
    // the texts a box of its colour.
    canvas.Brush().style = BrushStyle::Clear;
    canvas.TextOut(placed.box1.left(), placed.box1.top(), text1);
    if (record) {
        // The text's centre is stored, not the corner of its box; EditingLayers::InfoLabel places
        // its box from this point and adds the pan offset itself.
        ctx.state.InfoLabelList.push_back({std::string(text1), placed.q.x(), placed.q.y()});
        ctx.state.ChartLabels.Take(placed.box1);
    }
    if (!text2.empty()) {
        canvas.TextOut(placed.box2.left(), placed.box2.top(), text2);
        if (record) {
            ctx.state.InfoLabelList.push_back({std::string(text2), placed.r.x(), placed.r.y()});
            ctx.state.ChartLabels.Take(placed.box2);
        }
    }
    return true;
}

void DrawDirectionArrows(Canvas& canvas, int count, QPoint point, double angle)
{
    // With y growing downwards, this turns the course into the direction from the tip back along
    // the line. Angle 0 gives cos 0 and sin 1, which is straight down, so an arrow pointing north
    // has its strokes and the following heads below the tip.
    double c = angle + M_PI / 2;
    if (count == 9) {
        count = 1;
    } else {
        const double rotation = overlayContext().in.ui.ChartRotation;
        if (rotation != 0) c -= rotation * M_PI / 180.0;
    }
    const int length = TruncPixel(15.0 * chartDisplayValues().TextSizeFactor);
    int x = point.x(), y = point.y();
    for (int i = 0; i < count; ++i) {
        // The two strokes leave the tip 0.7 radians, about 40 degrees, to either side of the
        // backward direction.
        canvas.MoveTo(x + TruncPixel(length * std::cos(c - 0.7)), y + TruncPixel(length * std::sin(c - 0.7)));
        canvas.LineTo(x, y);
        canvas.LineTo(x + TruncPixel(length * std::cos(c + 0.7)), y + TruncPixel(length * std::sin(c + 0.7)));
        const int nx = TruncPixel(x + 8 * std::cos(c));
        const int ny = TruncPixel(y + 8 * std::sin(c));
        x = nx;
        y = ny;
    }
}

bool DrawSegmentArrows(Canvas& canvas, int count, QPoint p1, QPoint p2, double angle, bool force)
{
    if (!force && std::abs(p1.x() - p2.x()) + std::abs(p1.y() - p2.y()) < 200) return false;
    QPoint a, b;
    // Only the middle of a and b is used and the heading comes from angle, so it does not matter
    // if the two ends are swapped.
    if (!VisibleSegmentEnds(overlayContext().in.ui.ChartBoxRect, p1, p2, &a, &b)) return false;
    DrawDirectionArrows(canvas, count, QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2), angle);
    return true;
}

namespace {
ColourValue schemeColour(QPalette::ColorGroup group, QPalette::ColorRole role, ColourValue fallback)
{
    // The palette is read again at each call and nothing is cached, so a change of colour scheme
    // shows at the next drawing.
    if (!qGuiApp) return fallback;
    const QColor c = QGuiApplication::palette().color(group, role);
    return FromRgb(c.red(), c.green(), c.blue());
}
}  // namespace

ColourValue SchemeWindowColour() { return schemeColour(QPalette::Active, QPalette::Base, 0xFFFFFF); }
ColourValue SchemeWindowTextColour() { return schemeColour(QPalette::Active, QPalette::Text, 0x000000); }
ColourValue SchemeButtonFaceColour() { return schemeColour(QPalette::Active, QPalette::Button, 0xF0F0F0); }
ColourValue SchemeGrayTextColour() { return schemeColour(QPalette::Disabled, QPalette::Text, 0x6D6D6D); }

}  // namespace orveld
