/*
 * Decides whether a waypoint calls for moving the chart and where the new centre goes: below scale
 * index 13 by the distance from the centre or the look-ahead line, from 13 on by a plain box
 * around the centre.
 */
#include "chartprogram/mainwindow/RouteDrawRecentre.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace orveld {
namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// Within 10 degrees of `axis` (0, 90, 180, 270; north also near 360).
bool near(double a, double axis) { return std::abs(a - axis) < 10.0 || (axis == 0 && a > 350.0); }

}  // namespace

bool PointPastLookAheadLine(const RecentreView& view, QPoint p, double courseDeg, int margin) {
    double a = std::fmod(courseDeg - view.rotation, 360.0);
    // fmod keeps the sign of its first operand: course 10 with rotation 30 gives -20, which
    // becomes 340.
    if (a < 0) a += 360.0;
    const int dx = p.x() - view.centreX;
    const int dy = p.y() - view.centreY;
    if (near(a, 0)) return dy < margin;
    if (near(a, 90)) return dx > -margin;
    if (near(a, 180)) return dy > -margin;
    if (near(a, 270)) return dx < margin;
    return dx * std::sin(a * kRad) - dy * std::cos(a * kRad) > -margin;
}

bool RouteDrawRecentreTest(const RecentreView& view, QPoint p, double courseDeg, QPoint& centre) {
    const int w = view.width, h = view.height;
    const int dx = std::abs(p.x() - view.centreX), dy = std::abs(p.y() - view.centreY);
    if (view.scaleIndex < 13) {
        const int margin = std::max(1, int(view.boatSens * h * view.boatOff * 0.004));
        const bool move = dx > int(0.45 * w) || dy > int(0.45 * h) || PointPastLookAheadLine(view, p, courseDeg, margin);
        if (!move) return false;
        const double a = (courseDeg - view.rotation) * kRad;
        // At 1000 by 800 with boatOff 5, a point at (930, 400) on course 90 is moved 240 ahead, so
        // the centre becomes (1170, 400).
        const int aheadY = int((view.boatOff + 1) * h * 0.04);
        const int aheadX = view.dispModeFirst ? int((view.boatOff + 1) * w * 0.04) : aheadY;
        centre = QPoint(int(std::lround(p.x() + std::sin(a) * aheadX)), int(std::lround(p.y() - std::cos(a) * aheadY)));
        return true;
    }
    // A boatSens of 5 gives 6, so at 1000 by 800 the point may lie 120 pixels across and 96 down
    // before the chart moves.
    const int sens = 11 - view.boatSens;
    if (dx <= int(w * 0.02 * sens) && dy <= int(h * 0.02 * sens)) return false;
    centre = p;
    return true;
}

}  // namespace orveld
