#include "chartprogram/overlays/SpeedVector.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace orveld {

namespace {

// Dash period and gap in degrees of arc times the radius: a gap of 13.78 pixels in every 55.12 pixels.
constexpr double kDashPeriod = 3158.2734083485947574;
constexpr double kDashGap = 789.56835208714868934;
// Radii beyond this are held to it (the arithmetic below stays inside 64 bits).
constexpr std::int64_t kMaxRadius = std::int64_t{1} << 30;

double normalise360(double a)
{
    if (a >= 360) a -= 360;
    if (a < 0) a += 360;
    return a;
}

// The midpoint walk's j at step i: the least j with i^2 + j^2 + j >= r^2 (the walk keeps
// d = (i + 1)^2 + j^2 - j - r^2 and lowers j exactly when that bound is passed).
std::int64_t walkJ(std::int64_t i, std::int64_t r)
{
    const long double rest = static_cast<long double>(r) * r - static_cast<long double>(i) * i;
    auto j = static_cast<std::int64_t>(std::ceil((-1.0L + std::sqrt(1.0L + 4.0L * std::max(rest, 0.0L))) / 2.0L));
    j = std::max<std::int64_t>(j, 0);
    const auto enough = [&](std::int64_t v) { return i * i + v * v + v >= r * r; };
    while (j > 0 && enough(j - 1)) --j;
    while (!enough(j)) ++j;
    return j;
}

}  // namespace

ColourValue VectorColour(int style)
{
    const PaletteColours& c = paletteColours();
    if (style < 0) return c.SHIPS;
    if (style >= 20) return c.DNGHL;
    if (style == 8) return c.UINFM;
    return c.ARPAT;
}

void PutScanlinePixel(QImage::Format format, std::uint8_t* scanLine, int column, ColourValue colour)
{
    if (scanLine == nullptr || column < 0) return;
    const auto r = static_cast<std::uint8_t>(colour & 0xFF);
    const auto g = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    const auto b = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
    switch (format) {
    case QImage::Format_BGR888: {
        std::uint8_t* p = scanLine + 3 * static_cast<std::size_t>(column);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        break;
    }
    case QImage::Format_RGB888: {   // the same colour in this format's byte order
        std::uint8_t* p = scanLine + 3 * static_cast<std::size_t>(column);
        p[0] = r;
        p[1] = g;
        p[2] = b;
        break;
    }
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        std::uint8_t* p = scanLine + 4 * static_cast<std::size_t>(column);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        break;
    }
    default: break;
    }
}

void DrawScanlineArc(QImage* bitmap, QPoint start, std::int64_t r, double endAngle, double startAngle, ColourValue colour,
                     int thickness, bool counterClockwise)
{
    if (bitmap == nullptr || bitmap->isNull() || r <= 0) return;
    r = std::min(r, kMaxRadius);
    const QImage::Format format = bitmap->format();
    const std::int64_t width = bitmap->width(), height = bitmap->height();

    const double dashPeriod = kDashPeriod / static_cast<double>(r);
    const double dashGap = kDashGap / static_cast<double>(r);
    double a = endAngle + 90;
    if (a >= 360) a -= 360;
    double b = startAngle + 90;
    if (b >= 360) b -= 360;
    const double bEnd = b > a ? b : b + 360;
    const double patternStart = counterClockwise ? b + dashGap : a - dashGap;
    const double base = ((counterClockwise ? startAngle : endAngle) - 90) * M_PI / 180.0;
    const std::int64_t cx = TruncPixel(start.x() - static_cast<double>(r) * std::cos(base));
    const std::int64_t cy = TruncPixel(start.y() - static_cast<double>(r) * std::sin(base));

    const auto inArc = [&](double psi) { return (a <= psi && psi <= bEnd) || (b <= a && psi <= b); };
    const auto dashed = [&](double psi) {
        double delta = counterClockwise ? patternStart - psi : psi - patternStart;
        if (delta < 0) delta += 360;
        else if (delta >= 360) delta -= 360;
        return std::fmod(delta, dashPeriod) >= dashGap;
    };
    const auto put = [&](std::int64_t px, std::int64_t py) {
        if (px < 0 || px >= width || py < 0 || py >= height) return;
        PutScanlinePixel(format, bitmap->scanLine(static_cast<int>(py)), static_cast<int>(px), colour);
    };
    const auto plot = [&](std::int64_t px, std::int64_t py) {
        put(px, py);
        if (thickness >= 2) {
            put(px + 1, py);
            put(px, py + 1);
            put(px + 1, py + 1);
        }
        if (thickness >= 3) {
            put(px - 1, py);
            put(px - 1, py + 1);
            put(px - 1, py - 1);
            put(px, py - 1);
            put(px + 1, py - 1);
        }
    };
    const auto inside = [&](std::int64_t px, std::int64_t py) { return px >= 0 && px < width && py >= 0 && py < height; };

    // Steps whose eight points all lie outside the bitmap draw nothing: the walk visits only the steps whose
    // smaller coordinate i can put a point inside (within the bitmap's width or height of the centre's
    // column or row), so a huge radius costs no more than a small one.
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    const auto addRange = [&](std::int64_t lo, std::int64_t hi) {
        lo = std::max<std::int64_t>(lo - 1, 0);
        hi = hi + 1;
        if (hi >= lo) ranges.emplace_back(lo, hi);
    };
    addRange(-cx, width - 1 - cx);
    addRange(cx - width + 1, cx);
    addRange(-cy, height - 1 - cy);
    addRange(cy - height + 1, cy);
    std::sort(ranges.begin(), ranges.end());

    std::int64_t i = 0, j = r, d = 1 - r;
    std::size_t next = 0;
    for (;;) {
        while (next < ranges.size() && ranges[next].second < i) ++next;
        if (next == ranges.size()) break;
        if (ranges[next].first > i) {
            i = ranges[next].first;
            j = walkJ(i, r);
            if (j < i) break;   // past the end of the walk
            d = (i + 1) * (i + 1) + j * j - j - r * r;
        }
        const std::int64_t pts[8][2] = {{cx + i, cy + j}, {cx - i, cy + j}, {cx + i, cy - j}, {cx - i, cy - j},
                                        {cx + j, cy + i}, {cx - j, cy + i}, {cx + j, cy - i}, {cx - j, cy - i}};
        bool any = false;
        for (const auto& p : pts) any = any || inside(p[0], p[1]);
        if (any) {
            const double phi = (i == 0 && j == 0) ? 0.0 : std::atan2(static_cast<double>(j), static_cast<double>(i)) * 180.0 / M_PI;
            // The angle of each point: the screen direction from it to the centre.
            const double angles[8] = {phi + 180, 360 - phi, 180 - phi, phi, 270 - phi, phi + 270, 90 + phi, 90 - phi};
            for (int k = 0; k < 8; ++k)
                if (inArc(angles[k]) && dashed(angles[k])) plot(pts[k][0], pts[k][1]);
        }
        const std::int64_t jNext = d >= 0 ? j - 1 : j;
        if (jNext < i + 1) break;
        d += d < 0 ? 2 * i + 3 : 2 * i + 5 - 2 * j;
        ++i;
        j = jNext;
    }
}

namespace {

// DirPosComputation_f through the memo of the overlay state.
int vectorEnd(OverlayContext& ctx, GeoPoint from, float bearingRad, float distanceNm, GeoPoint* end)
{
    std::uint32_t b = 0, d = 0;
    std::memcpy(&b, &bearingRad, sizeof b);
    std::memcpy(&d, &distanceNm, sizeof d);
    const std::uint32_t hash = static_cast<std::uint32_t>(from.x) * 2654435761u ^ static_cast<std::uint32_t>(from.y) * 2246822519u ^
                               b * 3266489917u ^ d * 668265263u;
    auto& memo = ctx.state.vectorEndMemo;
    // Two slots per input (a pair), so that a few thousand vectors rarely push one another out.
    const std::size_t first = ((hash ^ (hash >> 15)) % memo.size()) & ~std::size_t{1};
    const auto holds = [&](const OverlayState::VectorEndMemo& m) {
        return m.valid && m.from == from && m.bearingRad == bearingRad && m.distanceNm == distanceNm;
    };
    std::size_t slot = first;
    if (!holds(memo[first])) {
        if (holds(memo[first + 1])) slot = first + 1;
        else if (memo[first].valid && !memo[first + 1].valid) slot = first + 1;
        else if (memo[first].valid) memo[first + 1] = memo[first];   // the older of the pair goes
    }
    OverlayState::VectorEndMemo& m = memo[slot];
    if (!holds(m)) {
        GeoPoint to = from;
        m.result = DirPosComputation_f(from, &to, bearingRad, distanceNm);
        m.end = to;
        m.from = from;
        m.bearingRad = bearingRad;
        m.distanceNm = distanceNm;
        m.valid = true;
    }
    *end = m.end;
    return m.result;
}

}  // namespace

void DrawSpeedVector(Canvas& canvas, int style, int panX, int panY, double speed, double course, GeoPoint position)
{
    OverlayContext& ctx = overlayContext();
    const ColourValue colour = VectorColour(style);
    const int penWidth = style >= 20 ? style - 18 : 3;
    canvas.Pen().colour = colour;
    canvas.Pen().width = penWidth;

    GeoPoint end = position;
    if (speed > 0) {
        const float distance = static_cast<float>(ctx.in.settings.VectorMinutes) * static_cast<float>(speed) / 60.0f;
        if (vectorEnd(ctx, position, static_cast<float>(deg2rad(course)), distance, &end) != 0) end = position;
    }
    QPoint s, n;
    if (!MainViewPoint(position, &s) || !MainViewPoint(end, &n)) return;
    const QPoint pan(panX, panY);
    s += pan;
    n += pan;

    const OwnShipInputs& own = ctx.in.own;
    // A copy: the shared rate of turn belongs to the sensors and the panels.
    const double rateOfTurn = own.OwnRateOfTurn;
    if (style < 0 && ctx.in.settings.curved_vector && std::abs(rateOfTurn) > 0.1) {
        ctx.state.CurvedVectorActive = true;
        ctx.state.curvedRateOfTurn = rateOfTurn;
        const double turn = std::clamp(ctx.in.settings.VectorMinutes * rateOfTurn, -359.0, 359.0);
        const double radius = std::abs((own.OwnSog / 60.0 * chartDisplayValues().PixelsPerNm) / deg2rad(rateOfTurn));
        const std::int64_t r = std::min<std::int64_t>(static_cast<std::int64_t>(std::min(radius, 1.0e12)), kMaxRadius);
        // Screen course: the arc turns with the chart as the straight vector does.
        const double screenCourse = own.OwnCourse - ctx.in.ui.ChartRotation;
        double f = 0, e = 0;
        if (rateOfTurn > 0) {
            f = normalise360(screenCourse - 90);
            e = normalise360(screenCourse + turn - 90);
        } else {
            e = normalise360(screenCourse + 90);
            f = normalise360(screenCourse + turn + 90);
        }
        DrawScanlineArc(canvas.image(), s, r, f, e, colour, 2, rateOfTurn < 0);
        canvas.Pen().style = PenStyle::Solid;
        const int k = 2 * std::max(std::abs(n.x() - s.x()), std::abs(n.y() - s.y()));
        AddRepaintRect(s.x() - k, s.y() - k, s.x() + k, s.y() + k);
    } else {
        ctx.state.CurvedVectorActive = false;
        DrawStyledLine(canvas, colour, penWidth, s, n, kStyleDash);
        AddRepaintRect(n.x() - 10, n.y() - 10, n.x() + 10, n.y() + 10);
    }
    if (style >= 0 && ctx.in.settings.targets_show_relcrs) {
        canvas.Font().colour = colour;
        canvas.Font().bold = false;
        canvas.TextOut(n.x() + 2, n.y() + 2, "R");
    }
}

}  // namespace orveld
