/*
 * Draws a distance scale bar at the left edge of the chart and, when the grid applies, latitude
 * and longitude lines with labels and a frame. DrawGraticule turns the visible area into grid
 * units, lets the span choose an interval from the table, and the interval's index in turn chooses
 * the label format. It then walks from a multiple of the interval in fixed steps, and Screen
 * converts the positions to pixels through the main chart view. The bar is drawn first and also on
 * a rotated chart, where it follows a separate path.
 */
#include "chartprogram/chartview/Graticule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QtGui/QPainter>

#include "chartprogram/chartview/MapView.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

namespace {

// 3600 arc-seconds times 5. The constants below are 90, 180 and 360 degrees in the same unit, for
// example 90 * 18000 = 1620000.
constexpr double kUnitsPerDegree = 18000.0;
constexpr double k90 = 1620000.0;
constexpr double k180 = 3240000.0;
constexpr double k360 = 6480000.0;
// Walks that would draw more steps than this are not drawn (a broken visible area).
constexpr long kMaxSteps = 100000;

// The number of steps of size step from first that stay at or below last; exact for the table's values.
long stepsUpTo(double first, double last, double step)
{
    // Written as a negated comparison so that a step that is not a number is refused too.
    if (!(step > 0) || last < first) return 0;
    // Both ends count: from 0 to 90 in steps of 30 gives 3 + 1 = 4. The small addend keeps a
    // quotient such as 2.9999999 from losing the last step.
    return std::min(kMaxSteps, static_cast<long>(std::floor((last - first) / step + 1e-6)) + 1);
}

struct Screen {
    MapView* view;
    // Window point of a grid position (grid units); the conversion saturates at tiny scales.
    QPoint at(double lonUnits, double latUnits) const
    {
        // The conversion's result is ignored below, so these zeros are the answer if it writes
        // nothing.
        std::int32_t x = 0, y = 0;
        (void)view->GeoToScreen(deg2nrm(latUnits / kUnitsPerDegree), deg2nrm(lonUnits / kUnitsPerDegree), &x, &y);
        return {x, y};
    }
};

void drawText(QPainter& p, int x, int y, const std::string& text)
{
    p.drawText(QRect(x, y, 400, 100), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(text.c_str()));
}

void barSegment(QPainter& p, int x, int y1, int y2, const QColor& colour)
{
    p.setPen(QPen(colour, 1));
    // Six neighbouring lines fill x to x + 5, the space between the bar's left outline and its
    // right one at x + 6.
    for (int i = 0; i < 6; ++i) p.drawLine(x + i, y1, x + i, y2);
}

}  // namespace

// The limits follow the interval table. Index 7 is 150 units or half a minute, which needs a
// decimal; index 8 is 300 units, one whole minute; index 16 is 18000 units, one whole degree.
std::int32_t GraticuleLabelFormat(std::int32_t index)
{
    if (index < 8) return 2;
    if (index < 16) return 1;
    return 0;
}

std::int32_t GraticuleIntervalIndex(double target, std::int32_t maxIndex)
{
    for (std::int32_t i = 0; i < maxIndex; ++i)
        if (kGraticuleIntervals[static_cast<std::size_t>(i)] >= target) return i;
    return maxIndex;
}

std::int32_t FormatGraticuleLabel(std::int32_t value, std::string* buffer, std::int32_t format)
{
    if (!buffer) return 0;
    // Cleared before anything can return early: DrawGraticule reuses one string for its labels,
    // and a refused value must not show the previous label.
    buffer->clear();
    // Dividing by 5 gives arc-seconds. For 190500 that is 38100 seconds, so 10 degrees and 2100
    // seconds, which format 1 writes as 10 35'.
    const std::int64_t seconds = std::min<std::int64_t>(std::llabs(static_cast<std::int64_t>(value) / 5), 648000);
    const auto degrees = static_cast<int>(seconds / 3600);
    const float minutes = static_cast<float>(seconds - static_cast<std::int64_t>(degrees) * 3600) / 60.0f;
    if (degrees > 81) return 0;
    char text[32];
    switch (format) {
    case 0: std::snprintf(text, sizeof text, "%d", degrees); break;
    case 1: std::snprintf(text, sizeof text, "%d %02.0f'", degrees, static_cast<double>(minutes)); break;
    case 2: std::snprintf(text, sizeof text, "%d %04.1f'", degrees, static_cast<double>(minutes)); break;
    default: return 0;
    }
    *buffer = text;
    return 0;
}

void DrawGraticule(const GraticuleInputs& in, QPainter& canvas)
{
    MapView* view = MainChartView();
    if (!view) return;
    const Screen screen{view};
    // The grid lines are drawn straight across the picture from a single converted point, which
    // fits a chart shown with orientation entry 0.
    const bool grid = in.gridItemChecked && !in.baseCategory && in.orientationIndex == 0;
    const double west = nrm2deg(in.visibleArea[0]), south = nrm2deg(in.visibleArea[1]);
    double east = nrm2deg(in.visibleArea[2]);
    const double north = nrm2deg(in.visibleArea[3]);
    // An area across the 180 degree meridian has west greater than east: 170 to -170 becomes 170
    // to 190, a span of 20 degrees.
    if (west > east) east += 360.0;
    const double latSpan = (north - south) * kUnitsPerDegree;
    // Also refuses a span that is not a number. It stands before canvas.save, so nothing has to be
    // restored here.
    if (!(latSpan > 0) || latSpan >= k180) return;

    // Aims at about three intervals over the height. A span of one degree is 18000 units; a third
    // is 6000, found at index 14, so lines lie 20 minutes apart with minor steps of 4 minutes.
    const std::int32_t latIndex = GraticuleIntervalIndex(latSpan / 3, 24);
    const double latInterval = kGraticuleIntervals[static_cast<std::size_t>(latIndex)];
    const double latMinor = latInterval * 0.2;
    const std::int32_t latFormat = GraticuleLabelFormat(latIndex);
    // Rounds outwards to whole intervals, south down and north up, so the lines cover the full
    // height. The loop below then pulls the top back under 90 degrees.
    const double latStart = std::floor(south * kUnitsPerDegree / latInterval) * latInterval;
    double latTop = std::ceil(north * kUnitsPerDegree / latInterval) * latInterval;
    while (latTop >= k90) latTop -= latMinor;

    double lonSpan = (east - west) * kUnitsPerDegree;
    if (lonSpan < 0) lonSpan += k360;
    const std::int32_t lonIndex = GraticuleIntervalIndex(lonSpan / 4, 25);
    const double lonInterval = kGraticuleIntervals[static_cast<std::size_t>(lonIndex)];
    const double lonMinor = lonInterval * 0.2;
    const std::int32_t lonFormat = GraticuleLabelFormat(lonIndex);
    double westGrid = std::floor(west * kUnitsPerDegree / lonInterval) * lonInterval;
    // Moves on to the first whole interval beyond the eastern edge. For 171 to 191 degrees the
    // interval is 5 degrees, west becomes 170 and east 190 + 5 = 195, a walk of 25 degrees.
    double eastGrid = std::floor(east * kUnitsPerDegree / lonInterval) * lonInterval;
    if (eastGrid != westGrid) eastGrid += lonInterval;
    // The walk's length before the values are brought into -180..180 (the span may run across 180).
    const double lonWalk = eastGrid - westGrid;
    // Results lie above -180 and up to 180 degrees; -180 itself comes out as 180.
    const auto intoRange = [](double v) {
        while (v >= k180) v -= k360;
        while (v <= -k180) v += k360;
        return v;
    };
    westGrid = intoRange(westGrid);
    eastGrid = intoRange(eastGrid);

    const WinRect& area = in.chartArea;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setBrush(Qt::NoBrush);
    const int barX = area.left + 7;
    int barBottom = area.bottom;

    // Length of one bar segment in grid units. As 300 units are one minute of latitude, or one
    // nautical mile, the steps are 0.1, 1, 10 and 60 miles by scale index, and 600 miles above
    // index 15.
    double segment = 180000;
    QColor scaleColour = in.blue;
    if (in.scaleIndex <= 3) segment = 30, scaleColour = in.yellow;
    else if (in.scaleIndex <= 10) segment = 300, scaleColour = in.red;
    else if (in.scaleIndex <= 14) segment = 3000, scaleColour = in.black;
    else if (in.scaleIndex == 15) segment = 18000, scaleColour = in.blue;

    const double westLonUnits = west * kUnitsPerDegree;
    const double southLatUnits = south * kUnitsPerDegree;
    if (in.rotation == 0) {
        const long marks = stepsUpTo(latStart, latTop, segment);
        int previousY = 0;
        for (long k = 0; k < marks; ++k) {
            const int y = screen.at(westLonUnits, latStart + k * segment).y();
            // The first mark merely supplies a starting height. From the second on, segments
            // alternate, beginning with the window colour.
            if (k >= 1) barSegment(canvas, barX, previousY, y, k % 2 == 1 ? in.window : scaleColour);
            previousY = y;
        }
    } else {
        // On a rotated chart latitude no longer runs up the screen, so the bar steps from a point
        // near its foot by equal distances along the rotation angle.
        barBottom = area.bottom - 30;
        GeoPoint position;
        if (view->ScreenToGeoPoint(QPoint(barX, barBottom), &position)) {
            const float angle = static_cast<float>(deg2rad(in.rotation));
            QPoint previousScreen(barX, barBottom);
            int previousY = barBottom;
            for (int k = 0; k < kMaxSteps; ++k) {
                GeoPoint next;
                if (DirPosComputation_f(position, &next, angle, static_cast<float>(segment / 300.0)) != 0) break;
                QPoint nextScreen;
                if (!view->GeoToScreenPoint(next, &nextScreen)) break;
                const double dx = nextScreen.x() - previousScreen.x(), dy = nextScreen.y() - previousScreen.y();
                // The pixel distance between two steps, in whatever direction they run, becomes
                // the height of a segment on the upright bar.
                const int length = static_cast<int>(std::sqrt(dx * dx + dy * dy));
                // A step shorter than one pixel would not move the bar upwards, so the walk ends
                // instead of repeating up to the step limit.
                if (length <= 0) break;
                const int upper = previousY - length;
                barSegment(canvas, barX, previousY, upper, k % 2 == 0 ? scaleColour : in.window);
                if (upper <= area.top) break;
                previousY = upper;
                previousScreen = nextScreen;
                position = next;
            }
        }
    }
    canvas.setPen(QPen(in.graticule, 1));
    canvas.drawLine(barX, area.top, barX, barBottom);
    canvas.drawLine(barX + 6, area.top, barX + 6, barBottom);
    canvas.drawLine(area.left, barBottom, area.left + 13, barBottom);
    if (!grid) {
        // This early exit needs its own restore to match the save above.
        canvas.restore();
        return;
    }

    std::string label;
    const long latSteps = stepsUpTo(latStart, latTop, latMinor);
    for (long k = 0; k < latSteps; ++k) {
        // Computed from the step number rather than by repeated adding, so rounding errors do not
        // pile up.
        const double lat = latStart + k * latMinor;
        const int y = screen.at(westLonUnits, lat).y();
        canvas.setPen(QPen(in.graticule, 1));
        // The minor step is a fifth of the interval and the walk starts on an interval, so
        // multiples of five are the labelled full lines and the rest get short ticks.
        if (k % 5 == 0) {
            canvas.drawLine(area.left, y, area.right, y);
            (void)FormatGraticuleLabel(static_cast<std::int32_t>(std::lround(lat)), &label, latFormat);
            drawText(canvas, area.left + 16, y - 23, label);
        } else {
            canvas.drawLine(area.right - 10, y, area.right, y);
        }
    }
    // The walk counts its steps: with the smallest intervals the minor step is fractional (0.6, 1.2, 1.8
    // units) and a sum of such steps need never equal the eastern value exactly.
    const long lonSteps = std::min(kMaxSteps, static_cast<long>(std::lround(lonWalk / lonMinor)));
    // The eastern end is not drawn, as it lies beyond the edge: a walk of 25 degrees in steps of 1
    // runs from k = 0 to 24.
    for (long k = 0; k < lonSteps; ++k) {
        double lon = westGrid + k * lonMinor;
        while (lon >= k180) lon -= k360;
        const int x = screen.at(lon, southLatUnits).x();
        canvas.setPen(QPen(in.graticule, 1));
        if (k % 5 == 0) {
            canvas.drawLine(x, area.top, x, area.bottom);
            (void)FormatGraticuleLabel(static_cast<std::int32_t>(std::lround(lon)), &label, lonFormat);
            drawText(canvas, x + 3, area.top + 4, label);
        } else {
            canvas.drawLine(x, area.top, x, area.top + 10);
            canvas.drawLine(x, area.bottom, x, area.bottom - 10);
        }
    }
    // Drawn last so that it covers the ends of lines and ticks. Insets 0 and 3 are the visible
    // lines, and 1 and 2 clear the gap between them.
    const auto frame = [&](int inset, const QColor& colour) {
        canvas.setPen(QPen(colour, 1));
        canvas.drawRect(QRect(QPoint(area.left + inset, area.top + inset), QPoint(area.right - 1 - inset, area.bottom - 1 - inset)));
    };
    frame(0, in.graticule);
    frame(3, in.graticule);
    frame(1, in.window);
    frame(2, in.window);
    canvas.restore();
}

}  // namespace orveld
