// The small drawing routines every overlay of the chart window uses: three text boxes, the styled line
// (which also draws wide dashed lines as parallel one-pixel lines), the info label of a line segment with
// the list that records it (InfoLabelList), and the direction arrows of a line. They set the pen, brush
// and font they need and leave them so; callers set their own state before drawing.
//
// Program-wide values read: TextSizeFactor (chartDisplayValues), ChartBoxRect and the chart rotation
// (overlayContext().in.ui), NINFO and TargetMarkColours (paletteColours). Coordinates are canvas pixels;
// real values are truncated toward zero; halves of integers are divisions by 2 toward zero.
//
// Thread safety: main thread only.
//
// Example:
//   int w = DrawLabelBox(canvas, x + 6, y + 6, SchemeWindowColour(), "MV EXAMPLE", paletteColours().ARPAT);
//   DrawStyledLine(canvas, paletteColours().DNGHL, 3, from, to, kStyleDash);   // five 1-px dashed lines
#pragma once

#include "chartprogram/overlays/Canvas.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <optional>
#include <string_view>

namespace orveld {

class LabelPlacement;


// Line styles of DrawStyledLine.
inline constexpr int kStyleSolid = 0;
inline constexpr int kStyleDash = 1;
inline constexpr int kStyleDot = 2;
inline constexpr int kStyleDashDot = 3;
inline constexpr int kStyleDashDotDot = 4;

// The window system's field, field text, button face and grey text colours as the program's colour scheme
// has set them (the application palette follows day, dusk and night); the window system's defaults before a
// GUI exists. A label box takes these, so that at night it is as dark as the scheme's fields.
[[nodiscard]] ColourValue SchemeWindowColour();
[[nodiscard]] ColourValue SchemeWindowTextColour();
[[nodiscard]] ColourValue SchemeButtonFaceColour();
[[nodiscard]] ColourValue SchemeGrayTextColour();

// Bold "Arial Narrow" of trunc(15 x TextSizeFactor) points on a rounded box (none for clNone); the
// text's width in pixels.
int DrawLabelBox(Canvas& canvas, int x, int y, ColourValue background, std::string_view text, ColourValue textColour);
// The same in regular "MS Sans Serif" 8.
int DrawTextBox(Canvas& canvas, int x, int y, ColourValue background, std::string_view text, ColourValue textColour);
// The rectangle sizes the two boxes take for text (they set the canvas font as drawing does).
[[nodiscard]] QSize LabelBoxSize(Canvas& canvas, std::string_view text);
[[nodiscard]] QSize TextBoxSize(Canvas& canvas, std::string_view text);
// A text of one or more lines in a rounded panel, in TargetMarkColours entry 6; the rectangle the text was
// written into, or (0, 0, 0, 0) (an empty QRect from (0, 0) to (0, 0)) when nothing was written.
struct PanelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const PanelRect&, const PanelRect&) = default;
};
// The panel's outline and text take textColour; without one, the target marks' text colour on the given background.
PanelRect DrawTextPanel(Canvas& canvas, int x, int y, ColourValue background, std::string_view text,
                        std::optional<ColourValue> textColour = std::nullopt);
// The line from `from` to `to` in a style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot; other values
// keep the pen's style); a non-solid line wider than one pixel is built of parallel one-pixel lines. Nothing
// when the two points are equal. Leaves the pen solid.
void DrawStyledLine(Canvas& canvas, ColourValue colour, int width, QPoint from, QPoint to, int style);
// The two texts of the segment p1-p2 beside the middle of its part inside the chart box; direction in
// degrees (negative + 360). Short segments (Manhattan length below 200) only when forced; record appends
// the placed texts to InfoLabelList and ChartLabels, and first makes the label give way to own ship, the
// target symbols (ChartSymbols) and the labels already kept: it moves along the segment to a free place or
// is left out. True when written.
// Own ship and the target symbols as the chart picture's kept labels give way to them (ChartSymbols), taken
// the first time a picture asks.
const LabelPlacement& KeptChartSymbols();
bool DrawInfoLabel(Canvas& canvas, std::string_view text1, QPoint p1, QPoint p2, double direction, std::string_view text2,
                   bool force, bool record);
// count arrow heads pointing along angle (radians, clockwise from north on the chart), the first tip at
// point, each 8 pixels behind the one before; count 9 means one arrow whose angle is already relative to
// the screen.
void DrawDirectionArrows(Canvas& canvas, int count, QPoint point, double angle);
// DrawDirectionArrows at the middle of the visible part of the segment p1-p2; true when drawn.
bool DrawSegmentArrows(Canvas& canvas, int count, QPoint p1, QPoint p2, double angle, bool force);

// The visible ends of the segment p1-p2 in rect (the first crossing of each outside end with the rectangle's
// edges, in the order the info label uses); false when an outside end meets no edge.
bool VisibleSegmentEnds(const QRect& rect, QPoint p1, QPoint p2, QPoint* a, QPoint* b);

}  // namespace orveld
