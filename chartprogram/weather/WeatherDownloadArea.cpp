/*
 * Computes the rectangle that a weather request may order. FitDownloadArea intersects the source
 * with the model's coverage as plain longitude spans, so that a range across the 180th meridian
 * needs no special intersection rule. Only when that cut reaches the limit does it go on in
 * degrees, work out a smaller height and width, place them and convert back to engine units. The
 * helpers hold the longitude arithmetic round the circle, and no state is kept between calls.
 */
#include "chartprogram/weather/WeatherDownloadArea.h"

#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace orveld {

namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

// A longitude range as one or two plain spans (a range across the 180th meridian splits).
std::vector<Span> spansOf(const GeoRect& r)
{
    if (r.lon1 <= r.lon2) return {{r.lon1, r.lon2}};
    return {{r.lon1, INT32_MAX}, {INT32_MIN, r.lon2}};
}

// Width in degrees going east, so 170 to -170 gives -340 + 360 = 20. Equal longitudes give 0, not
// a full circle.
double eastwards(double from, double to)
{
    const double d = to - from;
    return d < 0 ? d + 360.0 : d;
}

// Takes off or adds a single turn, which is enough for a longitude moved by less than a full
// circle.
double wrap180(double d)
{
    if (d > 180.0) return d - 360.0;
    if (d < -180.0) return d + 360.0;
    return d;
}

// A model whose west and east meet (differ by at most 2 units round the circle).
bool roundTheGlobe(const GeoRect& c)
{
    // The unsigned subtraction wraps on purpose: for -2147483647 and 2147483647, the edges
    // ModelCoverageOf gives a global model, the difference is 2.
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(c.lon1) - static_cast<std::uint32_t>(c.lon2)) <= 2u;
}

}  // namespace

double GeoRectAreaSqDeg(const GeoRect& r)
{
    // A plain product of degrees, with no correction for meridians closing up towards the poles.
    return (nrm2deg(r.lat2) - nrm2deg(r.lat1)) * eastwards(nrm2deg(r.lon1), nrm2deg(r.lon2));
}

GeoRect ModelCoverageOf(const WeatherSub_Product& p)
{
    // 180 degrees is past the last unit: the coverage stops one unit inside either end.
    const std::int32_t west = p.west <= -180.0 ? -2147483647 : deg2nrm(p.west);
    const std::int32_t east = p.east >= 180.0 ? 2147483647 : deg2nrm(p.east);
    return GeoRect{west, deg2nrm(p.south), east, deg2nrm(p.north)};
}

bool AreaIsZero(const GeoRect& r) { return r.lon1 == 0 && r.lat1 == 0 && r.lon2 == 0 && r.lat2 == 0; }

AreaFit FitDownloadArea(const GeoRect& source, const GeoRect& coverage, double limit, std::optional<GeoPoint> viewCentre)
{
    AreaFit fit;
    // 1. The cut.
    const std::int32_t south = std::max(source.lat1, coverage.lat1);
    const std::int32_t north = std::min(source.lat2, coverage.lat2);
    std::vector<Span> pieces;
    for (const Span& a : spansOf(source))
        for (const Span& b : spansOf(coverage)) {
            const Span s{std::max(a.first, b.first), std::min(a.second, b.second)};
            if (s.first <= s.second) pieces.push_back(s);
        }
    // Tested before the limit, so a source outside the coverage reports NoData even when the limit
    // is unusable too.
    if (south > north || pieces.empty()) {
        fit.problem = AreaProblem::NoData;
        return fit;
    }
    // Written as a negation so that a NaN limit is refused as well.
    if (!(limit > 0)) {
        fit.problem = AreaProblem::Unusable;
        return fit;
    }
    // Sorted by west edge, so the front piece holds the westernmost start.
    std::sort(pieces.begin(), pieces.end());
    GeoRect cut{static_cast<std::int32_t>(pieces.front().first), south, static_cast<std::int32_t>(pieces.back().second), north};
    // Two pieces at either end of the range (a coverage stops a unit short of it) are one area across the
    // 180th meridian.
    if (pieces.size() == 2 && pieces.front().first <= INT32_MIN + 1 && pieces.back().second >= INT32_MAX)
        cut = GeoRect{static_cast<std::int32_t>(pieces.back().first), south, static_cast<std::int32_t>(pieces.front().second), north};

    // 2. The limit.
    const double w = eastwards(nrm2deg(cut.lon1), nrm2deg(cut.lon2));
    const double h = nrm2deg(cut.lat2) - nrm2deg(cut.lat1);
    GeoRect result = cut;
    // Engine units hold a degree to within 1e-7: an area of the limit in degrees counts as the limit.
    if (w != 0 && h != 0 && w * h >= limit - 1e-6) {
        // Solves w2 * h2 = limit with w2 / h2 = w / h. A cut of 40 x 20 with limit 400 gives h2 =
        // 14.142 and w2 = 28.284, and the two small subtractions bring the area to about 399.993,
        // under the limit.
        const double h2 = std::sqrt(h * limit / w) - 0.0001;
        const double w2 = w * h2 / h - 0.0001;
        double n = 0, s = 0, e = 0, wst = 0;
        if (viewCentre) {
            const double c = nrm2deg(viewCentre->y);
            const double mn = nrm2deg(coverage.lat2), ms = nrm2deg(coverage.lat1);
            const double t = h2 / 2;
            // The centre may lie outside the coverage; the area then starts at the nearer edge and
            // extends inwards.
            if (mn < c) {
                n = mn;
                s = mn - h2;
            } else if (c < ms) {
                s = ms;
                n = ms + h2;
            } else {
                const double a = mn - c, b = c - ms;
                if (a >= t && b >= t && c + t < 90 && c - t > -90) {
                    n = c + t;
                    s = c - t;
                } else if (a > b) {
                    s = c - b;
                    n = c + (h2 - b);
                } else {
                    n = c + a;
                    s = c - (h2 - a);
                }
            }
            const double x = nrm2deg(viewCentre->x);
            const double mw = nrm2deg(coverage.lon1), me = nrm2deg(coverage.lon2);
            const double u = w2 / 2;
            if (coverage.lon2 < viewCentre->x) {
                e = me;
                wst = me - w2;
            } else if (viewCentre->x < coverage.lon1) {
                wst = mw;
                e = mw + w2;
            } else {
                double roomEast = eastwards(x, me), roomWest = eastwards(mw, x);
                // The edges of a global model are no real border. With a centre at 175 and w2 =
                // 20, only 5 degrees would seem free to the east and the area would be pushed
                // west; with 180 on both sides it stays centred.
                if (roundTheGlobe(coverage)) roomEast = roomWest = 180.0;
                if (roomEast >= u && roomWest >= u) {
                    e = x + u;
                    wst = x - u;
                } else if (roomEast > roomWest) {
                    wst = x - roomWest;
                    const double d = w2 - roomWest;
                    e = x + (d < 0 ? d + 360.0 : d);
                } else {
                    e = x + roomEast;
                    const double d = w2 - roomEast;
                    wst = x - (d < 0 ? d + 360.0 : d);
                }
            }
            // An edge may have passed 180 degrees: 185 becomes -175, and the area then has west >
            // east, as a rectangle across the meridian should.
            e = wrap180(e);
            wst = wrap180(wst);
        } else {
            // Without a centre, half of the excess is trimmed from each side, which keeps the
            // middle of the cut.
            wst = wrap180(nrm2deg(cut.lon1) + (w - w2) / 2);
            e = wrap180(nrm2deg(cut.lon2) - (w - w2) / 2);
            s = nrm2deg(cut.lat1) + (h - h2) / 2;
            n = nrm2deg(cut.lat2) - (h - h2) / 2;
        }
        result = GeoRect{deg2nrm(wst), deg2nrm(s), deg2nrm(e), deg2nrm(n)};
    }
    fit.area = result;
    // Measured on the converted rectangle, so the size belongs to the area returned and not to the
    // intended w2 * h2.
    fit.size = GeoRectAreaSqDeg(result);
    return fit;
}

std::string AreaSizeText(double size, double limit)
{
    char buffer[96];
    // Rounds to whole degrees, so a reduced area of 399.993 reads as 400.
    std::snprintf(buffer, sizeof buffer, "%.0f sq.deg (Max %.0f)", size, limit);
    return buffer;
}

}  // namespace orveld
