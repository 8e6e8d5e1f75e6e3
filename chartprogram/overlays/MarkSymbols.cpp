/*
 * Paints point marks, two-position user objects, track time marks and the overview box onto a
 * Canvas. DrawUserObject turns geographic positions into main view pixels, adds the pan shift,
 * draws the shape and then calls DrawMarkSymbol for handles and information marks; DrawMarkSymbol
 * either draws with pen and font or copies a cell of the loaded symbol picture. Settings, bitmaps
 * and the record of the object being drawn come from overlayContext(), so that record has to be
 * filled in before the call. Some results stay in ctx.state for later calls: the last labelled
 * minute, the limited weather corner and own ship's last overview point.
 */
#include "chartprogram/overlays/MarkSymbols.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/SymbolBitmap.h"   // the cell layout of the loaded symbol picture (constants only)
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace orveld {

namespace {

// The rhumb-line distance and bearing of an object's two positions, remembered: the chart layer draws the
// same thousands of measured lines and index lines at every redraw, and the rhumb-line solution costs
// microseconds each.
void objectDistanceBearing(double& distanceNm, double& bearingDeg, GeoPoint p1, GeoPoint p2)
{
    // The key compares exact coordinates, so an object that is moved gets a new entry and an old
    // result is never used for it. The order of the two positions counts, because swapping them
    // gives another bearing.
    struct Key {
        GeoPoint a, b;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            // Casting each coordinate to 32 unsigned bits first stops a negative value from
            // spreading its sign into the upper half. The final shift folds the well mixed high
            // bits into the low ones, which bucket selection may depend on.
            std::uint64_t h = static_cast<std::uint32_t>(k.a.x);
            for (std::int32_t v : {k.a.y, k.b.x, k.b.y}) h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(v);
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    static std::unordered_map<Key, std::pair<double, double>, KeyHash> remembered;
    const Key key{p1, p2};
    if (const auto it = remembered.find(key); it != remembered.end()) {
        distanceNm = it->second.first;
        bearingDeg = it->second.second;
        return;
    }
    RhumbLineDistanceBearing(distanceNm, bearingDeg, p1, p2);
    // The map is emptied as a whole before it would pass 50000 entries, so memory stays bounded as
    // objects are dragged and leave old positions behind. The next redraw simply computes its
    // lines again.
    if (remembered.size() >= 50000) remembered.clear();
    remembered.emplace(key, std::make_pair(distanceNm, bearingDeg));
}

// Guards the table lookup in markColour, which does no check of its own; call this first with any
// number that comes from a record or a caller.
bool colourNumberValid(int colour) { return colour >= 0 && colour < 8; }

ColourValue markColour(int colour) { return paletteColours().TargetMarkColours[static_cast<std::size_t>(colour)]; }

// Uses the process's time zone and the caller's buffer; false means that the time could not be
// converted and the buffer must not be read.
bool localTime(std::time_t t, std::tm* out) { return localtime_r(&t, out) != nullptr; }

// The bitmap picture of a symbol cell in two passes (mask AND, picture OR); nothing when a cell lies
// outside the loaded bitmap.
void drawBitmapSymbol(Canvas& canvas, int code, int colour, int x, int y)
{
    const QImage* symbols = overlayContext().SymbolBitmap;
    if (symbols == nullptr || symbols->isNull() || code < 0) return;
    const int cellX = kSymbolPitch * code;
    // Row 0 holds the masks, so colour 0 has no picture row of its own and borrows row 1. With the
    // 17-pixel pitch, code 10 in colour 3 is read at x = 170, y = 51.
    const int row = kSymbolPitch * (colour == 0 ? 1 : colour);
    if (cellX + kSymbolCell > symbols->width() || row + kSymbolCell > symbols->height()) return;
    const QRect dest(x - 8, y - 8, kSymbolCell, kSymbolCell);
    canvas.Mode() = CopyMode::And;
    canvas.CopyRect(dest, *symbols, QRect(cellX, 0, kSymbolCell, kSymbolCell));
    canvas.Mode() = CopyMode::Paint;
    canvas.CopyRect(dest, *symbols, QRect(cellX, row, kSymbolCell, kSymbolCell));
    // The copy mode stays with the canvas after this call, so it is put back to plain copying;
    // otherwise the next CopyRect would still be combined with what lies beneath.
    canvas.Mode() = CopyMode::Copy;
}

bool inChartBox(QPoint p)
{
    // Right and bottom are computed from width and height because QRect::right() is one less than
    // left + width. The test is half open: a box with left 100 and width 50 accepts x from 100 to
    // 149.
    const QRect& r = overlayContext().in.ui.ChartBoxRect;
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

void handle(Canvas& canvas, int code, int colour, QPoint p) { DrawMarkSymbol(canvas, code, colour, p.x(), p.y()); }

}  // namespace

void DrawMarkSymbol(Canvas& canvas, int code, int colour, int x, int y)
{
    // Only one hundred is taken off, so 107 becomes colour 7 while 203 becomes 103 and is refused
    // below, before the canvas has been touched. Past that check, pen, font and brush keep the
    // values set here when the function returns.
    if (colour >= 100) colour -= 100;
    if (!colourNumberValid(colour)) return;
    const PaletteColours& pc = paletteColours();
    canvas.Pen().width = 2;
    canvas.Pen().colour = markColour(colour);

    // These marks carry a time above them, read from the context's object record and not from a
    // parameter, so the record must belong to the mark being drawn. Fixes in colours 6 and 7 go
    // without it. The pen colour is replaced as well, so the shape no longer takes the palette
    // entry of its colour number.
    if (code == 50 || (code == 51 && colour != 6 && colour != 7) || code == 54 || code == 55) {
        canvas.Pen().colour = colour == 1 ? pc.DNGHL : pc.NINFO;
        std::tm tm{};
        char text[16] = "---";
        // Hour and minute are joined into one number and padded: 09:05 gives 905 and is written
        // "0905". If the conversion fails, the text stays "---".
        if (localTime(static_cast<std::time_t>(overlayContext().objectRecord.value), &tm))
            std::snprintf(text, sizeof text, "%04d", tm.tm_hour * 100 + tm.tm_min);
        canvas.Font().colour = pc.NINFO;
        canvas.Brush().style = BrushStyle::Clear;
        canvas.TextOut(x - 30, y - 34, text);
    }
    if (code == 52 || code == 53) {
        canvas.Font().colour = markColour(colour);
        canvas.Brush().style = BrushStyle::Clear;
    }
    switch (code) {
    case 50:
        canvas.Rectangle(x - 10, y - 10, x + 11, y + 11);
        canvas.Line(QPoint(x + 10, y - 10), QPoint(x - 10, y + 10));
        break;
    case 51:
    case 54:
    case 55:
        // Set here, after the time label code has chosen its own pen colour, so that it also wins
        // for EP and DR marks in colour 7.
        if (colour == 7) canvas.Pen().colour = pc.SYTRK;
        canvas.Brush().style = BrushStyle::Clear;
        canvas.Ellipse(x - 10, y - 10, x + 10, y + 10);
        canvas.Line(QPoint(x + 10, y), QPoint(x - 10, y));
        canvas.Line(QPoint(x, y + 10), QPoint(x, y - 10));
        break;
    case 52:
        canvas.Ellipse(x - 11, y - 12, x + 12, y + 11);
        canvas.TextOut(x - 1, y - 13, "!");
        break;
    case 53:
        canvas.Rectangle(x - 9, y - 9, x + 11, y + 11);
        canvas.TextOut(x - 2, y - 12, "i");
        break;
    // Code 50 itself is drawn with lines above, so cell 50 of the symbol picture is reached only
    // through code 60.
    case 60: drawBitmapSymbol(canvas, 50, colour, x, y); break;
    default: drawBitmapSymbol(canvas, code, colour, x, y); break;
    }
    if (code == 54) canvas.TextOut(x - 28, y + 7, "EP");
    if (code == 55) canvas.TextOut(x - 28, y + 7, "DR");
}

void LimitRectangleArea(GeoPoint p1, GeoPoint p2, double maxArea, GeoPoint* out)
{
    if (out == nullptr) return;
    // The first position stays fixed and only the second is pulled in. Since p2 is passed by
    // value, out may point at the very variable that was given as p2, as DrawUserObject does. A
    // maxArea of zero or less means no limit.
    const double lon1 = nrm2deg(p1.x), lon2 = nrm2deg(p2.x), lat1 = nrm2deg(p1.y), lat2 = nrm2deg(p2.y);
    const double w = std::max(lon2 - lon1, lon1 - lon2);
    const double h = std::max(lat2 - lat1, lat1 - lat2);
    if (w != 0 && h != 0 && w * h >= maxArea && maxArea > 0) {
        // Both sides shrink by the same factor until their product equals maxArea. With w = 4, h =
        // 2 and a limit of 2 degrees squared, h2 = sqrt(2 * 2 / 4) = 1 and w2 = 4 * 1 / 2 = 2,
        // again twice as wide as high.
        const double h2 = std::sqrt(h * maxArea / w);
        const double w2 = w * h2 / h;
        const double lon = lon2 < lon1 ? lon1 - w2 : lon1 + w2;
        const double lat = lat1 > lat2 ? lat1 - h2 : lat1 + h2;
        *out = GeoPoint{deg2nrm(lon), deg2nrm(lat)};
        return;
    }
    *out = p2;
}

void DrawUserObject(Canvas& canvas, const GeoPoint* p1, const GeoPoint* p2, int kind, int colour, int dx, int dy, const QPoint* screens)
{
    if (p1 == nullptr || p2 == nullptr) return;
    OverlayContext& ctx = overlayContext();
    const ObjectRecordBuffer& record = ctx.objectRecord;
    // An index line is shown only while its route is held in one of the two route buffers; the
    // course for its label is looked up there further down.
    if (kind == 10 && record.ownerRouteId != Route1().id && record.ownerRouteId != Route2().id) return;
    int handleCode = 10;
    // An anchor circle is drawn as an ordinary circle, but handle code 12 makes its four rim
    // handles appear in whatever colour and leaves out the information mark at the centre.
    if (kind == 66) {
        kind = 6;
        handleCode = 12;
    }
    GeoPoint second = *p2;
    OverlayControls& ui = ctx.in.ui;
    // While the weather area is being dragged, the corner is first held inside the coverage and
    // then limited in size. In that order the limited corner still lies between p1 and the held
    // corner. The result goes to the shared state and, if open, to the weather window, so both see
    // the same rectangle that is drawn.
    if (kind == 7 && ui.WeatherAreaSelect) {
        colour = 1;
        const auto& cover = ui.WeatherCoverageRect;   // west, south, east, north
        GeoPoint corner{std::clamp(second.x, std::min(cover[0], cover[2]), std::max(cover[0], cover[2])),
                        std::clamp(second.y, std::min(cover[1], cover[3]), std::max(cover[1], cover[3]))};
        LimitRectangleArea(*p1, corner, ui.WeatherAreaMaxSize, &corner);
        ctx.state.WeatherAreaCorner = corner;
        second = corner;
        if (ctx.weather != nullptr && ctx.weather->WindowExists()) {
            const std::int32_t south = std::min(p1->y, corner.y), north = std::max(p1->y, corner.y);
            // The window gets west, south, east, north whichever way the rectangle was dragged, so
            // the edges are sorted here.
            const bool cornerWest = corner.x < p1->x;
            ctx.weather->SetPickedDownloadArea(cornerWest ? corner.x : p1->x, south, cornerWest ? p1->x : corner.x, north);
        }
    }
    QPoint s1, s2;
    // The caller's conversions stand for the positions it gave (not for a corner the weather area moved).
    if (screens != nullptr && second.x == p2->x && second.y == p2->y) {
        s1 = screens[0];
        s2 = screens[1];
    } else if (!MainViewPoint(*p1, &s1) || !MainViewPoint(second, &s2)) {
        return;
    }
    // An object that shrinks to a single pixel at this scale is skipped whole, which also spares
    // the radius and label code a zero length.
    if (s1 == s2) return;
    const QPoint shift(dx, dy);
    if (dx != 0 || dy != 0) {
        s1 += shift;
        s2 += shift;
    }
    if (colour >= 100) colour -= 100;
    bool outline = false;
    // Numbers above 20 ask for an outline with no hatching: 23 is colour 3 outlined, and 123 first
    // loses its hundred and ends up the same. Exactly 20 is not reduced and fails the range check.
    if (colour > 20) {
        colour -= 20;
        outline = true;
    }
    if (!colourNumberValid(colour)) return;
    if (outline) {
        canvas.Pen().width = 2;
        canvas.Brush().style = BrushStyle::Clear;
    } else {
        canvas.Pen().width = kind == 8 ? 2 : 1;
        canvas.Brush().style = BrushStyle::BDiagonal;
    }
    canvas.Pen().colour = markColour(colour);
    canvas.Brush().colour = markColour(colour);

    if (kind == 6) {
        const int dxs = s2.x() - s1.x(), dys = s2.y() - s1.y();
        // The radius is the screen distance from centre to rim point, so 30 across and 40 down
        // gives 50. Squaring in double keeps far-off points from overflowing an int.
        const int r = TruncPixel(std::sqrt(static_cast<double>(dxs) * dxs + static_cast<double>(dys) * dys));
        canvas.Ellipse(s1.x() - r, s1.y() - r, s1.x() + r, s1.y() + r);
        if (colour == 1 || handleCode == 12) {
            if (handleCode == 10) DrawMarkSymbol(canvas, 53, 1, s1.x(), s1.y());
            handle(canvas, handleCode, colour, QPoint(s1.x(), s1.y() + r));
            handle(canvas, handleCode, colour, QPoint(s1.x(), s1.y() - r));
            handle(canvas, handleCode, colour, QPoint(s1.x() + r, s1.y()));
            handle(canvas, handleCode, colour, QPoint(s1.x() - r, s1.y()));
        }
    } else if (kind == 7) {
        const QRect& box = ui.ChartBoxRect;
        const int right = box.left() + box.width(), bottom = box.top() + box.height();
        if ((s1.x() < 0 && s2.x() < 0) || (s1.x() > right && s2.x() > right) || (s1.y() < 0 && s2.y() < 0) ||
            (s1.y() > bottom && s2.y() > bottom))
            return;
        // Corners far outside the view are pulled to just beyond its edge, so huge coordinates at
        // large scales don't reach the drawing calls. An x of -5000 becomes -1, which keeps that
        // side of the border out of sight.
        const auto hold = [&](QPoint& p) {
            p.setX(p.x() > right ? right : p.x() < 0 ? -1 : p.x());
            p.setY(p.y() > bottom ? bottom : p.y() < 0 ? -1 : p.y());
        };
        hold(s1);
        hold(s2);
        const bool marks = colour == 1 && !ui.WeatherAreaSelect;
        // In display mode 0 two opposite corners are enough for an upright rectangle. In the other
        // modes the area need not be upright on the screen, so all four corners are converted and
        // joined as a polygon.
        if (ui.DispModeIndex == 0) {
            canvas.Rectangle(s1.x(), s1.y(), s2.x(), s2.y());
            if (marks) {
                DrawMarkSymbol(canvas, 53, 1, s1.x(), s1.y());
                handle(canvas, 10, 1, s1);
                handle(canvas, 10, 1, s2);
                handle(canvas, 10, 1, QPoint(s1.x(), s2.y()));
                handle(canvas, 10, 1, QPoint(s2.x(), s1.y()));
            }
        } else {
            QPoint c2, c4;
            if (!MainViewPoint(GeoPoint{second.x, p1->y}, &c2) || !MainViewPoint(GeoPoint{p1->x, second.y}, &c4)) return;
            // Only these two corners still lack the pan offset; s1 and s2 received it earlier.
            c2 += shift;
            c4 += shift;
            const QPoint corners[4] = {s1, c2, s2, c4};
            canvas.Polygon(corners);
            if (marks) {
                DrawMarkSymbol(canvas, 53, 1, s1.x(), s1.y());
                for (const QPoint& c : corners) handle(canvas, 10, 1, c);
            }
        }
    }
    // The hatching ends here: the end squares and labels that follow are to be drawn without a
    // fill.
    canvas.Brush().style = BrushStyle::Clear;
    if (kind == 9) {
        DrawStyledLine(canvas, markColour(colour), 1, s1, s2, kStyleDash);
    } else if (kind == 10) {
        // Index lines ignore the colour argument and use palette entry 5; a line of the second
        // route is told apart by its thinner pen.
        const bool alternative = record.ownerRouteId == Route2().id;
        DrawStyledLine(canvas, paletteColours().TargetMarkColours[5], alternative ? 1 : 2, s1, s2, kStyleDashDotDot);
    } else if (kind == 8 || kind >= 11) {
        canvas.Line(s1, s2);
    }
    canvas.Pen().style = PenStyle::Solid;

    const auto endSquare = [&](QPoint p) { canvas.Rectangle(p.x() - 3, p.y() - 3, p.x() + 4, p.y() + 4); };
    if (kind == 10) {
        if (ui.btnRtIndex) {
            endSquare(s2);
            endSquare(s1);
        }
    } else if (kind != 8) {
        endSquare(s1);
    }
    if (kind <= 7) return;

    double distance = 0, bearing = 0;
    objectDistanceBearing(distance, bearing, *p1, second);
    bearing -= 0.05;
    if (kind == 8) {
        // The reciprocal is wrapped back once when it passes 360: 250 gives 430 and is shown as
        // 70.
        double reciprocal = bearing + 180;
        if (reciprocal >= 360) reciprocal -= 360;
        // "%05.1f (%05.1f)"
        char text[80];
        // Each number may take up to 32 characters, and with two brackets, a blank and the closing
        // zero that makes 68, which fits into the 80 of the buffer.
        std::size_t n = FormatZeroPadded(bearing, 5, 1, text, 32);
        text[n++] = ' ';
        text[n++] = '(';
        n += FormatZeroPadded(reciprocal, 5, 1, text + n, 32);
        text[n++] = ')';
        text[n] = '\0';
        canvas.Brush().style = BrushStyle::Solid;
        canvas.Ellipse(s1.x() - 4, s1.y() - 4, s1.x() + 4, s1.y() + 4);
        canvas.Brush().style = BrushStyle::Clear;
        // The bearing text belongs to the chart layer only; on another bitmap, such as the
        // overlay, the line and its start circle are drawn without it.
        if (ctx.ChartBitmap != nullptr && canvas.bitmap() == ctx.ChartBitmap)
            DrawInfoLabel(canvas, text, s1, s2, bearing, "", false, false);
    } else if (kind == 10) {
        char text1[32];
        std::snprintf(text1, sizeof text1, "%.2f NM", record.offsetHundredthsNm * 0.01);
        char text2[16] = "";
        if (!ctx.in.settings.info_lane) {
            const R_typ& route = record.ownerRouteId == Route1().id ? Route1() : Route2();
            int k = record.legNumber + (RouteInStoredOrder() ? 0 : 1);
            double course = (k >= 0 && k < kRouteSlots) ? route.wp[static_cast<std::size_t>(k)].leg_course : 0.0;
            const R_typ& current = *EditedRoute();
            // A waypoint of the edited route whose number equals k overrides the course taken from
            // slot k above; when none matches, the slot's course stands.
            for (int i = 0; i < std::min(current.count, kMaxRouteWaypoints); ++i)
                if (current.wp[static_cast<std::size_t>(i)].wp_number == k) {
                    course = current.wp[static_cast<std::size_t>(i)].leg_course;
                    break;
                }
            // The course is rounded to whole degrees and padded, so 45.4 becomes "045T"; the
            // remainder keeps the number within three digits.
            std::snprintf(text2, sizeof text2, "%03dT", static_cast<int>(std::lround(course)) % 1000);
        }
        DrawInfoLabel(canvas, text1, s1, s2, bearing, text2, false, true);
    }
    if ((kind == 9 || kind >= 11) && colour == 1) handle(canvas, 10, 1, s1);
}

void DrawTrackTimeLabel(Canvas& canvas, int courseTenths, int kind, std::time_t time, QPoint point)
{
    OverlayContext& ctx = overlayContext();
    // A point that is out of view or drawn at scale index 16 or higher returns before the
    // remembered minute is touched, so it doesn't use up the label of a later point.
    if (chartDisplayValues().ScaleIndex >= 16 || !inChartBox(point)) return;
    std::tm tm{};
    if (!localTime(time, &tm)) return;
    const int m = tm.tm_min, h = tm.tm_hour;
    if (m == ctx.state.LastTimeLabelMinute && h == ctx.state.LastTimeLabelHour) return;
    const PaletteColours& pc = paletteColours();
    // Interval 7 marks each new minute. Kinds 3 and 4 keep it, while the two tracks replace it
    // with their own settings.
    int interval = 7;
    ColourValue colour = pc.PSTRK;
    switch (kind) {
    case 1: interval = ctx.in.settings.ownMarkInterval; break;
    case 2:
        interval = ctx.in.settings.secondMarkInterval;
        colour = pc.SYTRK;
        break;
    case 3: break;
    case 4: colour = pc.NINFO; break;
    default: return;
    }
    canvas.Font().colour = colour;
    bool due = false;
    // The setting is an index, not a number of minutes. With index 5, for example, 14:00 is due,
    // but 14:10 and 15:00 are not.
    switch (interval) {
    case 0: due = m % 6 == 0; break;
    case 1: due = m % 10 == 0; break;
    case 2: due = m % 15 == 0; break;
    case 3: due = m % 30 == 0; break;
    case 4: due = m == 0; break;
    case 5: due = m == 0 && h % 2 == 0; break;
    case 6: due = m == 0 && h % 4 == 0; break;
    case 7: due = true; break;
    default: due = false; break;
    }
    if (!due) return;
    // Remembered only once a label is really due, so that further points in the same clock minute
    // are passed over.
    ctx.state.LastTimeLabelMinute = m;
    ctx.state.LastTimeLabelHour = h;
    double a = deg2rad(courseTenths / 10.0);
    const double rotation = ctx.in.ui.ChartRotation;
    if (rotation != 0) a -= deg2rad(rotation);
    // Courses run clockwise from north and screen y grows downward, so (cos, sin) of the course
    // lies across the track: course 0 gives a level tick of 7 pixels each way, course 90 an
    // upright one.
    const int ox = TruncPixel(7 * std::cos(a)), oy = TruncPixel(7 * std::sin(a));
    if (kind != 4) canvas.Line(QPoint(point.x() - ox, point.y() - oy), QPoint(point.x() + ox, point.y() + oy));
    // The text stands to the right of the point, above or below it, on the side that the track
    // doesn't cross. On course 135 the track runs down to the right, so the text goes 22 pixels
    // up; on course 45 it goes below.
    const int v = ((courseTenths > 900 && courseTenths < 1800) || courseTenths > 2700) ? -22 : 2;
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d", h, m);
    canvas.TextOut(point.x() + 4, point.y() + v, text);
}

void DrawOverviewFrame()
{
    OverlayContext& ctx = overlayContext();
    if (ctx.OverviewChartBitmap == nullptr || ctx.OverviewBitmap == nullptr || ctx.miniPanelHeight < 11) return;
    {
        // The canvas lives only inside this block, so it is finished with the bitmap before the
        // repaint hook at the end shows it. Copying the whole picture first wipes the earlier ship
        // and frame.
        Canvas canvas(ctx.OverviewBitmap, ctx.overviewCanvas);
        canvas.Draw(0, 0, *ctx.OverviewChartBitmap);
        const PaletteColours& pc = paletteColours();
        MapView* mini = ctx.g_mini;
        const MapView* main = MainChartView();
        const auto overviewPoint = [&](GeoPoint g, QPoint* out) { return mini != nullptr && mini->GeoToScreenPoint(g, out); };
        const OwnShipInputs& own = ctx.in.own;
        if (own.PositionValid && own.OwnSourceType != 0) {
            // When a conversion fails, the ship stays at its last known overview point, and a
            // missing vector end falls on the ship, which leaves a vector of no length.
            QPoint ship = ctx.state.OwnShipOverviewPoint, vectorEnd;
            if (overviewPoint(own.OwnShipPos, &ship)) ctx.state.OwnShipOverviewPoint = ship;
            if (!overviewPoint(ctx.state.OwnVectorEnd, &vectorEnd)) vectorEnd = ship;
            DrawStyledLine(canvas, pc.ARPAT, 2, ship, vectorEnd, kStyleSolid);
            canvas.Pen().width = 3;
            canvas.Pen().colour = pc.TargetMarkColours[1];
            canvas.Brush().style = BrushStyle::Clear;
            canvas.Ellipse(ship.x() - 8, ship.y() - 8, ship.x() + 8, ship.y() + 8);
            canvas.Pen().width = 1;
            const QRect& box = ctx.OverviewBoxRect;
            canvas.Line(QPoint(box.left(), box.top()), QPoint(box.left(), box.top() + box.height()));
            canvas.Pen().colour = pc.TargetMarkColours[6];
            canvas.Ellipse(ship.x() - 6, ship.y() - 6, ship.x() + 6, ship.y() + 6);
            if (!ctx.OverviewFollowsMain && own.OwnSog >= 1 && own.DangerSearchSector[0].x != 0) {
                canvas.Pen().style = PenStyle::Dot;
                // The sector starts and ends at the ship, with points 1 to 3 between. A point that
                // can't be converted collapses onto the ship instead of sending a line astray;
                // element 0 is only tested as a sign that a sector is present.
                QPoint pts[5] = {ship, ship, ship, ship, ship};
                for (int i = 1; i <= 3; ++i)
                    if (!overviewPoint(own.DangerSearchSector[static_cast<std::size_t>(i)], &pts[i])) pts[i] = ship;
                canvas.Polyline(pts);
                canvas.Pen().style = PenStyle::Solid;
            }
        }
        if (main != nullptr && mini != nullptr && ctx.OverviewFollowsMain) {
            const QRect& box = ctx.in.ui.ChartBoxRect;
            const int left = box.left(), top = box.top(), right = box.left() + box.width(), bottom = box.top() + box.height();
            const QPoint drag = ctx.state.OverviewDragOffset;
            const QPoint pan = ctx.state.PanOffset;
            QPoint c[4];
            bool ok = true;
            if (drag == QPoint(0, 0) || ctx.in.ui.ChartRotation != 0) {
                const QPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
                for (int i = 0; i < 4 && ok; ++i) {
                    GeoPoint g;
                    // The pan offset is taken off before asking the main view, whose conversions
                    // don't include it. The drag is then added in overview pixels.
                    ok = main->ScreenToGeoPoint(corners[i] - pan, &g) && overviewPoint(g, &c[i]);
                    c[i] += drag;
                }
            } else {
                // Dragged on an unrotated chart: the frame keeps its size in nautical miles.
                const int mx = (right - left) / 2, my = (bottom - top) / 2;
                GeoPoint west, east, north, south, centre;
                ok = main->ScreenToGeoPoint(QPoint(left, my), &west) && main->ScreenToGeoPoint(QPoint(right, my), &east) &&
                     main->ScreenToGeoPoint(QPoint(mx, top), &north) && main->ScreenToGeoPoint(QPoint(mx, bottom), &south) &&
                     main->ScreenToGeoPoint(QPoint(mx, my), &centre);
                QPoint centrePoint;
                GeoPoint g;
                // The drag is applied to the centre in overview pixels and turned back into a
                // position, around which the frame is rebuilt from its size in nautical miles.
                if (ok) ok = overviewPoint(centre, &centrePoint) && mini->ScreenToGeoPoint(centrePoint + drag, &g);
                if (ok) {
                    double w = 0, h = 0, unused = 0;
                    RhumbLineDistanceBearing(w, unused, west, east);
                    RhumbLineDistanceBearing(h, unused, north, south);
                    w /= 2;
                    h /= 2;
                    GeoPoint n = g, s = g, e = g, wv = g;
                    // Width and height were measured across the whole view, hence the halves. The
                    // directions are in radians, clockwise from north, and 0 is the success code.
                    // The corners then combine the longitudes of east and west with the latitudes
                    // of north and south.
                    ok = RL_DirPosComputation(g, &n, 0.0, h) == 0 && RL_DirPosComputation(g, &s, M_PI, h) == 0 &&
                         RL_DirPosComputation(g, &e, M_PI / 2, w) == 0 && RL_DirPosComputation(g, &wv, 3 * M_PI / 2, w) == 0;
                    const GeoPoint corners[4] = {{wv.x, n.y}, {e.x, n.y}, {e.x, s.y}, {wv.x, s.y}};
                    for (int i = 0; i < 4 && ok; ++i) ok = overviewPoint(corners[i], &c[i]);
                }
            }
            // The frame is drawn only when all four corners were found; a partial frame would show
            // a wrong area.
            if (ok)
                for (int i = 0; i < 4; ++i) DrawStyledLine(canvas, pc.ARPAT, 2, c[i], c[(i + 1) % 4], kStyleSolid);
        }
    }
    if (ctx.hooks.RepaintOverviewBox) ctx.hooks.RepaintOverviewBox();
}

}  // namespace orveld
