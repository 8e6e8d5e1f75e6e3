/*
 * Paints the overlay layer of the chart: lights, routes, own-ship and target tracks, route-engine
 * areas, NAVTEX and MSI marks, and screen texts. DrawChartLayer runs the helpers in a fixed order
 * on one canvas, so later items lie over earlier ones. Inputs, settings, hooks and results travel
 * in the shared OverlayContext, and MainViewPoint turns geographic positions into screen points.
 * Several helpers also write those points back into routes, targets or messages, so drawing
 * changes state as well as pixels. Pen, brush and font settings carry over from one helper to the
 * next, which is why many helpers reset them before returning. computeTimeWindows has to run
 * before drawOwnTrack, which reads the limits it sets.
 */
#include "chartprogram/overlays/ChartLayer.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/MarCalcLines.h"
#include "chartprogram/overlays/MarkSymbols.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/OwnShipLayers.h"
#include "chartprogram/overlays/OwnTrackRing.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <vector>

namespace orveld {

namespace {

constexpr std::time_t kNoLimit = 315529201;   // 1980-01-01 00:00:01: no date limit
constexpr std::time_t kWeek = 604800;

// Breaks t into local calendar fields, zeroes the clock part and converts back. If either
// conversion fails, t itself is returned, so callers get a usable time, though not a midnight.
std::time_t startOfLocalDay(std::time_t t)
{
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return t;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Minus one makes mktime work out daylight saving for midnight itself. On a day when the
    // clocks change, the flag taken from t could put the result an hour off.
    tm.tm_isdst = -1;
    const std::time_t day = std::mktime(&tm);
    return day == static_cast<std::time_t>(-1) ? t : day;
}

// The left and top edges count as inside, while left + width and top + height do not. A box with
// left 0 and width 100 accepts x from 0 to 99, and an empty box accepts nothing.
bool inBox(const QRect& r, QPoint p)
{
    return p.x() >= r.left() && p.x() < r.left() + r.width() && p.y() >= r.top() && p.y() < r.top() + r.height();
}

// Fills objectLimits and trackLimits for this drawing pass. A fixed date filter wins over the
// track age, and its third date then serves for both the third and fourth track limits.
// drawOwnTrack takes trackLimits[3] as its lower time bound.
void computeTimeWindows(OverlayContext& ctx)
{
    const OverlaySettings& set = ctx.in.settings;
    OverlayState& st = ctx.state;
    const std::time_t now = ctx.in.ui.now;
    st.objectLimits = set.obj_sel_fixed ? set.objectDates : std::array<std::time_t, 3>{kNoLimit, kNoLimit, kNoLimit};
    if (set.trackDateFilter) {
        st.trackLimits = {set.trackDates[0], set.trackDates[1], set.trackDates[2], set.trackDates[2]};
        return;
    }
    st.trackLimits[0] = kNoLimit;
    st.trackLimits[1] = kNoLimit;
    const double age = set.trackAgeDays;
    // Ages from 1000 up to but not including 2000 mean no limit rather than a number of days. An
    // age of 2000 or more falls through to the last branch and counts as days again.
    if (age >= 1000 && age < 2000) {
        st.trackLimits[2] = kNoLimit;
        st.trackLimits[3] = kNoLimit;
    } else if (age > 0 && age < 1) {
        // For a fraction of a day the two limits differ: one is today's local midnight, the other
        // an exact offset from now. An age of 0.25 puts trackLimits[3] 21600 seconds, or six
        // hours, back.
        st.trackLimits[2] = startOfLocalDay(now);
        st.trackLimits[3] = now - static_cast<std::time_t>(std::floor(age * 86400));
    } else {
        // The clamp turns a negative age into 0, which gives the start of today, and bounds the
        // product before it is converted to a time. An age of 2 goes back 172800 seconds and then
        // down to that day's local midnight.
        const double back = std::clamp(age, 0.0, 1.0e6) * 86400.0;
        st.trackLimits[2] = st.trackLimits[3] = startOfLocalDay(now - static_cast<std::time_t>(back));
    }
}

// The blink flag is cleared before the early return below, so it does not stay set from an earlier
// pass when the lights are switched off. The loop adds flashes and labels on top of what
// DrawSelectedLights has painted.
void drawLights(OverlayContext& ctx, Canvas& canvas)
{
    ChartLightsAccess* lights = ctx.lights;
    if (lights == nullptr) return;
    lights->ClearBlinkFlag();
    const auto& items = ctx.in.ui.cklChart;
    // Lights need at least one of the four items switched on and a ScaleIndex below 13. Otherwise
    // the count is cleared as well, so lights from an earlier pass do not stay in the list.
    if (!((items[10] || items[11] || items[12] || items[13]) && chartDisplayValues().ScaleIndex < 13)) {
        lights->ClearCount();
        return;
    }
    lights->UpdateLightSectorVisibility();
    lights->DrawSelectedLights(canvas);
    const QRect& box = ctx.in.ui.ChartBoxRect;
    for (int i = 0; i < lights->Count(); ++i) {
        const bool picked = lights->IsPicked(i);
        if (picked && (items[12] || items[13])) lights->DrawLightFlash(canvas, i, QPoint(0, 0), box);
        if (!items[12] && items[13] && (lights->HasFlash(i) || lights->IsAllRound(i))) lights->DrawLightFlash(canvas, i, QPoint(0, 0), box);
        // Applies only with item 12 on and item 10 off, and leaves picked lights out. The result
        // of the label call is dropped on purpose, as nothing here depends on it.
        if (!items[10] && items[12] && lights->Category(i) == 9 && !picked) (void)lights->DrawLightLabel(canvas, i, QPoint(0, 0));
    }
}

// Draws a coloured line for each leg whose state has a colour and skips the rest, so gaps in the
// list are normal. With three points there are two legs: a routing result takes their states from
// points 0 and 1, the weather list from points 1 and 2.
void drawLegList(Canvas& canvas, const std::vector<WeatherLegPoint>& points, bool routingResult)
{
    if (points.size() < 2) return;
    const auto& marks = paletteColours().TargetMarkColours;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        // A routing result marks the leg that starts at a point; the weather window's list the leg ending there.
        const int state = routingResult ? points[k].state : points[k + 1].state;
        ColourValue colour = 0;
        if (routingResult) {
            if (state != 2) continue;
            colour = marks[1];
        } else if (state == 1) {
            colour = marks[3];
        } else if (state == 2) {
            colour = marks[1];
        } else if (state == 3) {
            colour = marks[5];
        } else {
            continue;
        }
        QPoint a, b;
        // A leg is dropped when either end has no screen point or both ends fall on the same
        // pixel.
        if (!MainViewPoint(points[k].pos, &a) || !MainViewPoint(points[k + 1].pos, &b) || a == b) continue;
        DrawStyledLine(canvas, colour, 5, a, b, kStyleSolid);
    }
}

// Handles both routes in turn, skipping one whose id is 0. For each it draws the weather legs,
// refreshes the waypoint screen positions, starts a pending check and then calls the DrawRoute
// hook, so the hook runs after the screen positions are up to date.
void drawRoutes(OverlayContext& ctx, Canvas& canvas)
{
    OverlayHooks& h = ctx.hooks;
    for (R_typ* route : {&Route1(), &Route2()}) {
        if (route->id == 0) continue;
        // This object lives until the end of the loop body, so it is still in place when the
        // StartRouteCheck and DrawRoute hooks are called for this route.
        EditedRouteSwitch current(*route);
        const int slot = route == &Route1() ? 1 : 2;
        if (ctx.weather != nullptr) {
            if (ctx.weather->WindowVisible()) drawLegList(canvas, ctx.weather->RouteWeather(slot), false);
            if (ctx.weather->RoutingResultShown()) drawLegList(canvas, ctx.weather->RoutingSlot(slot), true);
        }
        // Keeps a count outside the valid range from indexing past the waypoint array.
        const int count = std::clamp(route->count, 0, kMaxRouteWaypoints);
        double total = 0;
        for (int i = 0; i < count; ++i) {
            WP_typ& wp = route->wp[static_cast<std::size_t>(i)];
            QPoint p(wp.screen_x, wp.screen_y);
            // When the conversion fails, the waypoint keeps its previous screen position.
            if (MainViewPoint(wp.pos, &p)) {
                wp.screen_x = p.x();
                wp.screen_y = p.y();
            }
            // leg_dist belongs to the leg that starts at the waypoint, so the last waypoint's
            // value is left out. Three waypoints holding 2, 3 and 4 give a total of 5.
            if (i + 1 < count) total += wp.leg_dist;
        }
        // Only the first route reports its length. If that route has id 0 the loop skips it, and
        // the earlier value stays in place.
        if (slot == 1) ctx.state.RouteTotalLength = total;
        // The flag is cleared before the hook is called, so a new request raised inside the hook
        // is not lost. With no waypoints the request stays pending.
        if (route->recheck != 0 && count > 0) {
            route->recheck = 0;
            if (h.StartRouteCheck) h.StartRouteCheck();
        }
        if (h.DrawRoute) h.DrawRoute(canvas, route->id);
    }
}

// Collects the ring entries that are recent enough and near the view, appends the current position
// and joins them in runs. In two-track mode the end point and colour come from the second ship
// position and the time span is fixed; otherwise trackLimits[3] decides how far back the track
// goes, up to one week.
void drawOwnTrack(OverlayContext& ctx, Canvas& canvas)
{
    const OverlayControls& ui = ctx.in.ui;
    const OverlaySettings& set = ctx.in.settings;
    const OwnShipInputs& own = ctx.in.own;
    OverlayState& st = ctx.state;
    const PaletteColours& pc = paletteColours();
    const std::time_t now = ui.now;
    const bool twoTracks = set.ship_pos2_show && set.twoTrackMode;
    // The later of the two bounds wins, so even a setting without a date limit shows no more than
    // seven days.
    std::time_t cutOff = std::max(now - kWeek, st.trackLimits[3]);
    std::time_t oldest = std::numeric_limits<std::time_t>::max();
    if (twoTracks) {
        // Two-track mode ignores the track limits and goes back 12 hours (43200 s) or one hour
        // (3600 s).
        cutOff = now - (set.longSecondTrack ? 43200 : 3600);
        oldest = 0;
    }
    struct TrackPoint {
        QPoint screen;
        int ring;
        std::int16_t course;
        std::time_t time;
        GeoPoint geo;
        bool geoKnown = true;   // false: a screen point only (the second source without a position)
    };
    // The track is drawn in runs: a leg that cannot have been sailed in its time is a jump, not a track.
    auto drawRuns = [&canvas](const std::vector<TrackPoint>& pts) {
        std::vector<QPoint> run;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            // The speed test needs a known position at both ends. A leg with a screen-only end is
            // joined without testing.
            if (k > 0 && pts[k - 1].geoKnown && pts[k].geoKnown &&
                !TrackLegCanBeSailed(pts[k - 1].geo, pts[k - 1].time, pts[k].geo, pts[k].time)) {
                canvas.Polyline(run);
                run.clear();
            }
            run.push_back(pts[k].screen);
        }
        canvas.Polyline(run);
    };
    std::vector<TrackPoint> points;
    points.reserve(kOwnTrackEntries + 1);
    const int start = OwnTrackIndex();
    for (int n = 0; n < kOwnTrackEntries; ++n) {
        // The walk starts at OwnTrackIndex() and wraps round, so each slot is visited once. The
        // order in which points are collected here is the order in which the line joins them.
        const int i = (start + n) % kOwnTrackEntries;
        const OwnTrackEntry e = OwnTrackRingEntry(i);
        // A y of 0 stands for an unused slot. Its mark is cleared too, so that a mark does not
        // linger on a slot without a position.
        if (e.y == 0) {
            SetOwnTrackMarked(i, 0);
            continue;
        }
        QPoint p;
        if (!MainViewPoint(GeoPoint{e.x, e.y}, &p)) continue;
        // Points more than 10000 pixels from the screen origin on either axis are left out, as are
        // entries exactly at the cut-off. The points on either side of a dropped entry become
        // neighbours, and drawRuns tests the leg between them.
        if (std::abs(p.x()) > 10000 || std::abs(p.y()) > 10000 || e.time <= cutOff) continue;
        points.push_back({p, i, e.course, e.time, GeoPoint{e.x, e.y}});
        // Tracks the earliest time accepted but never goes below one week ago. In two-track mode
        // it starts at 0, so the first accepted point sets it to exactly now - kWeek. With no
        // accepted point the starting value is kept.
        oldest = std::max(std::min<std::time_t>(oldest, e.time), now - kWeek);
    }
    st.oldestOwnTrackTime = oldest;
    std::vector<QPoint> line;
    if (twoTracks) {
        // Ring index -1 marks a point that is not in the ring. The label loops stop before the
        // last point, so it is never looked up there.
        points.push_back({own.SecondShipScreen, -1, 0, now, own.SecondShipPos, own.SecondShipPos != GeoPoint{}});
        for (const TrackPoint& p : points) line.push_back(p.screen);
        canvas.Pen().colour = pc.SYTRK;
        canvas.Pen().width = 1;
        drawRuns(points);
        if (set.marks2 && points.size() > 2)
            for (std::size_t k = 0; k + 1 < points.size(); ++k) DrawTrackTimeLabel(canvas, points[k].course, 2, points[k].time, points[k].screen);
    } else {
        // Without a received position the track simply ends at its last recorded point.
        if (own.PositionReceived) points.push_back({own.OwnShipScreenPoint, -1, 0, now, own.OwnShipPos});
        for (const TrackPoint& p : points) line.push_back(p.screen);
        canvas.Pen().colour = ui.queryDialogShowsOwnTrack ? pc.TargetMarkColours[1] : pc.PSTRK;
        canvas.Pen().width = 2;
        drawRuns(points);
        if (set.showMarks && points.size() > 2)
            for (std::size_t k = 0; k + 1 < points.size(); ++k)
                DrawTrackTimeLabel(canvas, points[k].course, OwnTrackMarked(points[k].ring) != 0 ? 3 : 1, points[k].time,
                                   points[k].screen);
    }
    if (ui.QueryBtn) {
        canvas.Brush().style = BrushStyle::Clear;
        for (const TrackPoint& p : points) canvas.Rectangle(p.screen.x() - 2, p.screen.y() - 2, p.screen.x() + 2, p.screen.y() + 2);
    }
    // The stored points include the current position when one was added, and hold no sign of where
    // drawRuns broke the line.
    st.ownTrackPoints = std::move(line);
}

}  // namespace

// Decides whether two fixes can belong to one continuous track. Small distances pass before time
// is considered, so two nearly equal fixes with the same timestamp stay joined. Beyond that the
// distance must fit kTrackJumpSpeedKnots over the elapsed time; with equal timestamps the
// allowance is 0, so the leg counts as a jump.
bool TrackLegCanBeSailed(GeoPoint from, std::time_t fromTime, GeoPoint to, std::time_t toTime)
{
    double distanceNm = 0.0, bearing = 0.0;
    RhumbLineDistanceBearing(distanceNm, bearing, from, to);
    if (!std::isfinite(distanceNm)) return false;
    if (distanceNm <= kTrackJitterNm) return true;
    // The absolute value makes the order of the two fixes irrelevant, so a clock that stepped back
    // still gives a positive duration.
    const double hours = std::abs(static_cast<double>(toTime - fromTime)) / 3600.0;
    return distanceNm <= kTrackJumpSpeedKnots * hours;
}

namespace {

// Refreshes the screen positions of each eligible target's track and then draws its dots, and a
// line if so set. targetTrackDrawn is reset for each slot before any skip, so it is true only for
// tracks drawn in this pass.
void drawTargetTracks(OverlayContext& ctx, Canvas& canvas)
{
    const OverlayControls& ui = ctx.in.ui;
    const OverlaySettings& set = ctx.in.settings;
    const PaletteColours& pc = paletteColours();
    const bool int1 = set.pres_mode == 1;
    canvas.Pen().width = 1;
    canvas.Brush().style = BrushStyle::Solid;
    TargetTable& table = targetTable();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = table[i];
        ctx.state.targetTrackDrawn[static_cast<std::size_t>(i)] = false;
        if (t.id == -1 || t.kind == kTargetSimulated || t.kind == kTargetAisStation || t.kind == kTargetProprietary) continue;
        // Skipping here, like the visibility test below, leaves track_count alone, so the recorded
        // points survive replay or a hidden target.
        if (ui.ReplayActive) continue;
        if (ctx.hooks.IsTargetVisible && !ctx.hooks.IsTargetVisible(i, false)) continue;
        const int count = std::clamp<int>(t.track_count, 0, kTrackPoints);
        for (int k = 0; k < count; ++k) {
            QPoint p;
            if (MainViewPoint(t.track_pos[static_cast<std::size_t>(k)], &p))
                t.track_screen[static_cast<std::size_t>(k)] = ScreenPoint{p.x(), p.y()};
        }
        // A target's recorded track is shown while it is activated and its kind's button is down.
        const bool trackShown = t.activated != 0;
        // For kinds below 4, ids under 3000 follow one button and ids from 3000 up follow the
        // other. AIS vessels have their own button.
        const bool drawn = (t.kind < 4 && trackShown && ((ui.Arpa1Btn && t.id < 3000) || (ui.Arpa2Btn && t.id >= 3000))) ||
                           (t.kind == kTargetAisVessel && ui.AisBtn && trackShown);
        if (!drawn) {
            // Unlike the skips above, this discards the recorded points instead of just hiding
            // them. Switching the button back on does not bring the old track back.
            t.track_count = 0;
            continue;
        }
        ctx.state.targetTrackDrawn[static_cast<std::size_t>(i)] = true;
        const ColourValue colour = int1 ? pc.TargetMarkColours[std::min<std::size_t>(t.mark_colour, 7)] : pc.ARPAT;
        canvas.Pen().colour = colour;
        canvas.Brush().colour = colour;
        canvas.Brush().style = BrushStyle::Solid;
        std::vector<QPoint> dots;
        // Dots run backwards from the point before the newest. With a count of 5 and three dots
        // wanted, the indices are 3, 2 and 1; with fewer than two points there are none.
        for (int k = count - 2, n = 0; k >= 0 && n < set.targetTrackDots; --k, ++n) {
            const ScreenPoint s = t.track_screen[static_cast<std::size_t>(k)];
            canvas.Ellipse(s.x - 3, s.y - 3, s.x + 2, s.y + 2);
            dots.emplace_back(s.x, s.y);
        }
        if (set.ais_track_line && int1 && count >= 1) {
            canvas.Pen().width = 2;
            canvas.Polyline(dots);
            const ScreenPoint newest = t.track_screen[static_cast<std::size_t>(count - 1)];
            // Links the newest recorded point to the target's present screen position, which may
            // have moved since that point was stored.
            DrawStyledLine(canvas, colour, 2, QPoint(newest.x, newest.y), QPoint(t.screen_pos.x, t.screen_pos.y), kStyleSolid);
            canvas.Pen().width = 1;
        }
    }
}

// Draws the area, the passages and the restrictions in separate try blocks, so a failure in one
// does not stop the others. The brush is cleared before the first return because drawTargetTracks
// leaves it solid.
void drawRouteEngine(OverlayContext& ctx, Canvas& canvas)
{
    canvas.Brush().style = BrushStyle::Clear;
    RouteEngineDisplay* engine = ctx.routeEngine;
    if (engine == nullptr || !engine->Enabled()) return;
    const auto& marks = paletteColours().TargetMarkColours;
    const auto toPoints = [](const std::vector<GeoPoint>& geo) {
        std::vector<QPoint> out;
        for (const GeoPoint& g : geo) {
            QPoint p;
            // Points that cannot be converted are left out, so their neighbours are joined
            // directly and the shape may differ from the geographic one.
            if (MainViewPoint(g, &p)) out.push_back(p);
        }
        return out;
    };
    try {
        const std::vector<GeoPoint> area = engine->AreaPolygon();
        if (area.size() > 1) {
            canvas.Brush().colour = marks[1];
            canvas.Brush().style = BrushStyle::Horizontal;
            canvas.Pen().colour = marks[1];
            canvas.Pen().width = 3;
            canvas.Pen().style = PenStyle::Solid;
            canvas.Polygon(toPoints(area));
            canvas.Brush().style = BrushStyle::Clear;
        }
    } catch (const std::exception&) {
        // The exception may come after the hatch was set. Restoring the clear brush keeps later
        // shapes from being hatched.
        canvas.Brush().style = BrushStyle::Clear;
    }
    // The area above is shown whenever the engine is enabled; passages and restrictions also need
    // the dialog open.
    if (!engine->DialogVisible()) return;
    try {
        for (const auto& [a, b] : engine->Passages()) {
            QPoint pa, pb;
            if (MainViewPoint(a, &pa) && MainViewPoint(b, &pb)) DrawStyledLine(canvas, marks[1], 3, pa, pb, kStyleSolid);
        }
    } catch (const std::exception&) {
    }
    try {
        for (const RouteEngineRestriction& r : engine->Restrictions()) {
            if (r.points.size() <= 1) continue;
            const std::vector<QPoint> pts = toPoints(r.points);
            // Active restrictions get a solid line three pixels wide, others a dashed line of one
            // pixel. The pen style goes back to solid after each one and also in the handler, so
            // dashes do not leak into later drawing.
            canvas.Pen().colour = r.active ? marks[7] : marks[1];
            canvas.Pen().width = r.active ? 3 : 1;
            canvas.Pen().style = r.active ? PenStyle::Solid : PenStyle::Dash;
            canvas.Polyline(pts);
            canvas.Pen().style = PenStyle::Solid;
        }
    } catch (const std::exception&) {
        canvas.Pen().style = PenStyle::Solid;
    }
}

void drawNavtexStations(OverlayContext& ctx, Canvas& canvas)
{
    const auto& stations = navtexStations();
    const QRect& box = ctx.in.ui.ChartBoxRect;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const NavtexStation& s = stations[i];
        // A position with both coordinates 0 is treated as not set.
        if (s.position.x == 0 && s.position.y == 0) continue;
        QPoint p;
        if (!MainViewPoint(s.position, &p) || !inBox(box, p)) continue;
        DrawMarkSymbol(canvas, 3, 6, p.x(), p.y());
        // The highlight flags are matched by index, so they must stay in the same order as the
        // station list.
        const bool highlighted = ctx.in.ui.navtexHighlighted[i];
        const ColourValue colour = highlighted ? paletteColours().TargetMarkColours[2] : SchemeGrayTextColour();
        canvas.Pen().width = 3;
        canvas.Pen().colour = colour;
        canvas.Brush().style = BrushStyle::Clear;
        canvas.Ellipse(p.x() - 10, p.y() - 10, p.x() + 10, p.y() + 10);
        char label[48];
        // A zero character would end the formatted label early, so a space takes its place. A
        // station named Example with identifiers A and B gives "Example (A/B)"; names are cut at
        // 13 characters, which keeps the label well within the buffer.
        const char a = s.ident1 != 0 ? s.ident1 : ' ';
        if (s.ident2 != 0) std::snprintf(label, sizeof label, "%.13s (%c/%c)", s.name.c_str(), a, s.ident2);
        else std::snprintf(label, sizeof label, "%.13s (%c)", s.name.c_str(), a);
        DrawLabelBox(canvas, p.x() + 6, p.y() + 6, SchemeWindowColour(), label, colour);
    }
}

// Builds the arrow from radius and angle pairs around the point (50, 50). Screen y grows
// downwards, so 270 degrees points up. At rotation 0 the letter's anchor lies about 42 pixels
// above the centre; at rotation 90 the angle becomes 180 and it lies to the left.
void drawNorthArrow(OverlayContext& ctx, Canvas& canvas)
{
    const double rotation = ctx.in.ui.ChartRotation;
    const double polar[6][2] = {{7, 0}, {32, 90}, {7, 180}, {7, 0}, {32, 270}, {42, 270}};
    QPoint p[6];
    for (int k = 0; k < 6; ++k) {
        const double a = (polar[k][1] - rotation) * M_PI / 180.0;
        p[k] = QPoint(50 + TruncPixel(polar[k][0] * std::cos(a) + 0.5), 50 + TruncPixel(polar[k][0] * std::sin(a) + 0.5));
    }
    const auto& marks = paletteColours().TargetMarkColours;
    canvas.Pen().colour = SchemeWindowTextColour();
    canvas.Pen().width = 1;
    canvas.Brush().style = BrushStyle::Solid;
    canvas.Brush().colour = marks[2];
    const QPoint whole[5] = {p[0], p[1], p[2], p[3], p[4]};
    // p[3] repeats p[0], so this outline fills the triangle towards 90 degrees and adds only a
    // line to the opposite tip. The second polygon then fills the triangle towards 270 degrees in
    // the other colour.
    canvas.Polygon(whole);
    canvas.Brush().colour = marks[1];
    const QPoint north[5] = {p[0], p[4], p[2], p[3], p[4]};
    canvas.Polygon(north);
    canvas.Brush().style = BrushStyle::Clear;
    canvas.TextOut(p[5].x() - 5, p[5].y() - 9, "N");
}

// Draws up to two selected areas once the view's scale value is at least 500000. The first is
// shown by hatching what lies outside it and adding a thick outline, the second by a thin outline
// alone.
void drawAreaSelections(OverlayContext& ctx, Canvas& canvas)
{
    const MapView* view = MainChartView();
    if (view == nullptr || view->GetScale() < 500000) return;
    const QRect& box = ctx.in.ui.ChartBoxRect;
    // The far edges are computed from the size because QRect::right() and bottom() are one less
    // than left + width and top + height.
    const int left = box.left(), top = box.top(), right = box.left() + box.width(), bottom = box.top() + box.height();
    const auto& marks = paletteColours().TargetMarkColours;
    for (int n = 0; n < 2; ++n) {
        const auto& area = ctx.in.ui.areaSelections[static_cast<std::size_t>(n)];
        if (!area.shown) continue;
        QPoint a, b;
        if (!MainViewPoint(area.corner1, &a) || !MainViewPoint(area.corner2, &b)) continue;
        const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
        const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
        const ColourValue colour = n == 0 ? marks[6] : marks[1];
        if (n == 0) {
            // The parts of the box outside the selected band are hatched.
            canvas.Pen().style = PenStyle::Clear;
            canvas.Brush().colour = colour;
            canvas.Brush().style = BrushStyle::FDiagonal;
            // Corners with the same screen x describe a band across the full width of the box, so
            // only the parts above and below it are hatched.
            if (a.x() == b.x()) {
                canvas.Rectangle(left, top, right + 1, y1 + 1);
                canvas.Rectangle(left, y2, right + 1, bottom + 1);
            } else {
                // Four rectangles surround the selection: two full-height columns, then the strips
                // between them. In an 800 by 600 box at the origin with corners (200, 100) and
                // (500, 400), the columns cover x 0 to 200 and 500 to 800, and the strips y 0 to
                // 100 and 400 to 600.
                canvas.Rectangle(left, top, x1 + 1, bottom + 1);
                canvas.Rectangle(x2, top, right + 1, bottom + 1);
                canvas.Rectangle(x1, top, x2 + 1, y1 + 1);
                canvas.Rectangle(x1, y2, x2 + 1, bottom + 1);
            }
            canvas.Pen().style = PenStyle::Solid;
        }
        canvas.Brush().style = BrushStyle::Clear;
        canvas.Pen().colour = colour;
        canvas.Pen().width = n == 0 ? 3 : 1;
        if (a.x() == b.x()) {
            if (a.y() != b.y()) {
                canvas.Line(QPoint(left, y1), QPoint(right, y1));
                canvas.Line(QPoint(left, y2), QPoint(right, y2));
            }
        } else {
            canvas.Rectangle(x1, y1, x2 + 1, y2 + 1);
        }
        canvas.Pen().width = 1;
    }
}

void drawChartTexts(OverlayContext& ctx, Canvas& canvas)
{
    const OverlayControls& ui = ctx.in.ui;
    // Replay overrides the usage mode with 4. Modes outside 1 to 5 give an empty text, which
    // suppresses the label and keeps the array index in range.
    const int mode = ui.ReplayActive ? 4 : ui.ChartUsageMode;
    const std::string text = mode >= 1 && mode <= 5 ? ui.chartUsageTexts[static_cast<std::size_t>(mode)] : std::string();
    // Measuring also sets the canvas font, and that font stays in place after the call.
    const auto labelWidth = [&](const std::string& t) {
        CanvasFont& f = canvas.Font();
        f.name = "Arial Narrow";
        f.size = TruncPixel(15.0 * chartDisplayValues().TextSizeFactor);
        f.bold = true;
        return canvas.TextExtent(t);
    };
    if (!text.empty()) {
        const QRect& box = ui.ChartBoxRect;
        const int centre = box.left() + box.width() / 2;
        DrawLabelBox(canvas, centre - labelWidth(text).width() / 2, 0, SchemeWindowColour(), text, SchemeWindowTextColour());
    }
    const QSize meter = labelWidth("meter");
    // Anchors the box to the lower right: it starts its text width plus 11 pixels left of the main
    // panel and its text height plus 6 above the panel's bottom.
    DrawLabelBox(canvas, ui.mainPanelLeft - meter.width() - 11, ui.mapPanelHeight - meter.height() - 6, SchemeButtonFaceColour(), "meter",
                 paletteColours().TargetMarkColours[6]);
}

}  // namespace

// Centres a framed "MSI" on x and y, with the frame sized from the measured text. The font is
// changed and not restored here; DrawMsiMarks does that for its whole pass.
void DrawMsiBox(Canvas& canvas, int x, bool highlight, ColourValue colour, int y)
{
    canvas.Pen().style = PenStyle::Solid;
    canvas.Pen().width = 2;
    canvas.Pen().colour = colour;
    canvas.Brush().colour = SchemeWindowColour();
    canvas.Brush().style = highlight ? BrushStyle::Solid : BrushStyle::Clear;
    CanvasFont& f = canvas.Font();
    f.name = "MS Sans Serif";
    f.bold = true;
    f.size = TruncPixel(3.1 * chartDisplayValues().PixelsPerMm);
    const QSize e = canvas.TextExtent("MSI");
    const int left = x - e.width() / 2, top = y - e.height() / 2;
    canvas.Rectangle(left - 2, top, left + e.width() + 2, top + e.height());
    f.colour = colour;
    canvas.Brush().style = BrushStyle::Clear;
    canvas.TextOut(left, top, "MSI");
}

// Draws one ring message at each of its positions and stores the screen points in the record. The
// stored points are updated even when they fall outside the chart box and nothing is painted.
void DrawMsiMark(Canvas& canvas, int message, bool highlight, int labelDx, int labelDy)
{
    if (message < 0 || message >= kNavtexRingSize) return;
    OverlayContext& ctx = overlayContext();
    navtexmsgtyp& m = navtexRing().records[static_cast<std::size_t>(message)];
    const QRect& box = ctx.in.ui.ChartBoxRect;
    const auto& marks = paletteColours().TargetMarkColours;
    // A kept message takes its colour whether or not it has been read; otherwise read messages are
    // grey and unread ones stand out.
    const ColourValue colour = m.kept ? marks[2] : m.read ? SchemeGrayTextColour() : marks[6];
    const auto markAt = [&](QPoint p) {
        if (!inBox(box, p)) return;
        DrawMsiBox(canvas, p.x(), highlight, colour, p.y());
        DrawTextBox(canvas, p.x() - labelDy, p.y() + labelDx, highlight ? SchemeWindowColour() : clNone, m.code, colour);
    };
    if (m.positions.empty()) {
        QPoint p;
        if (!MainViewPoint(m.position, &p)) return;
        m.screenPoint = {p.x(), p.y()};
        markAt(p);
        return;
    }
    // The resize keeps screen points and positions matched by index. A position that cannot be
    // converted leaves its entry as it was.
    m.screenPoints.resize(m.positions.size());
    for (std::size_t k = 0; k < m.positions.size(); ++k) {
        QPoint p;
        if (!MainViewPoint(m.positions[k], &p)) continue;
        m.screenPoints[k] = {p.x(), p.y()};
        markAt(p);
    }
}

// Paints in layers so that important marks end up on top: read messages that are not kept first,
// then the rest, and the selected one last with its highlight.
void DrawMsiMarks(Canvas& canvas)
{
    OverlayContext& ctx = overlayContext();
    const CanvasFont saved = canvas.Font();
    const double ppmm = chartDisplayValues().PixelsPerMm;
    const int dx = TruncPixel(2.4 * ppmm), dy = TruncPixel(4 * ppmm);
    const int selected = ctx.in.ui.navtexWindowVisible ? ctx.in.ui.navtexSelectedMessage : -1;
    const auto& ring = navtexRing().records;
    // An empty text means the ring slot is not drawn; a message also needs either a single
    // non-zero position or a list of positions.
    const auto hasPosition = [](const navtexmsgtyp& m) {
        return !m.text.empty() && ((m.position.x != 0 || m.position.y != 0) || !m.positions.empty());
    };
    for (int pass = 1; pass <= 2; ++pass) {
        for (int i = 0; i < kNavtexRingSize; ++i) {
            const navtexmsgtyp& m = ring[static_cast<std::size_t>(i)];
            if (i == selected || !hasPosition(m)) continue;
            const bool grey = m.read && !m.kept;
            // The comparison holds for grey messages in pass 1 and for the others in pass 2, so
            // each eligible message is drawn exactly once.
            if ((pass == 1) == grey) DrawMsiMark(canvas, i, false, dx, dy);
        }
    }
    if (selected >= 0 && selected < kNavtexRingSize && hasPosition(ring[static_cast<std::size_t>(selected)]))
        DrawMsiMark(canvas, selected, true, dx, dy);
    canvas.Font() = saved;
}

// Draws the complete layer; a null canvas makes it return without changing any state. Each hook is
// tested before use, so a hook that is not set just leaves its part out. In preview the north
// arrow, the graticule and the chart texts are omitted.
void DrawChartLayer(Canvas* canvasPtr, bool preview)
{
    if (canvasPtr == nullptr) return;
    Canvas& canvas = *canvasPtr;
    OverlayContext& ctx = overlayContext();
    OverlayHooks& h = ctx.hooks;
    const OverlayControls& ui = ctx.in.ui;
    const OverlaySettings& set = ctx.in.settings;
    OverlayEditState& edit = ctx.in.edit;
    const PaletteColours& pc = paletteColours();
    const ChartDisplayValues& dv = chartDisplayValues();

    if (h.ClearOverlayRedrawRequest) h.ClearOverlayRedrawRequest();
    // Labels and symbols are emptied before any drawing starts, so entries from the previous pass
    // do not carry over.
    ctx.state.InfoLabelList.clear();
    ctx.state.ChartLabels.Clear();
    ctx.state.ChartSymbols.Clear();
    ctx.state.ChartSymbolsTaken = false;
    drawLights(ctx, canvas);

    if (ui.SimulationActive) {
        CanvasFont& f = canvas.Font();
        f.name = "Arial";
        f.size = 48;
        f.bold = false;
        f.colour = SchemeWindowTextColour();
        canvas.Brush().style = BrushStyle::Clear;
        canvas.TextOut(ui.simulationMarkRight - 47, 0, "S");
    }
    CanvasFont& font = canvas.Font();
    font.name = "Arial Narrow";
    font.size = TruncPixel(15.0 * dv.TextSizeFactor);
    font.bold = true;
    font.colour = SchemeWindowTextColour();

    computeTimeWindows(ctx);

    if (h.DrawUserObjectList) {
        for (int code : {106, 107, 108, 110}) h.DrawUserObjectList(canvas, code);
        // While SelectKind is 3, list code 3 is passed in place of 103. The call with 1 or 101
        // further down follows the same pattern.
        h.DrawUserObjectList(canvas, edit.SelectKind == 3 ? 3 : 103);
    }
    canvas.Mode() = CopyMode::Copy;
    if (EditedRoute()->state > 1 && h.DrawUserObjectList) h.DrawUserObjectList(canvas, 2);

    drawRoutes(ctx, canvas);
    if (edit.SelectKind == 2) {
        if (h.DrawUserObjectList) h.DrawUserObjectList(canvas, 2);
        if (h.FillObjectList) h.FillObjectList();
    }
    if ((ui.BearingBtn || edit.EditPointCount > 0) && h.RefreshToolPoints) h.RefreshToolPoints();

    if (h.DrawUserObjectList) h.DrawUserObjectList(canvas, edit.SelectKind == 1 ? 1 : 101);
    if (ui.trackDialogVisible && h.SetTrackSummary && h.storedTrackSummary) {
        const auto [tracks, lengthNm] = h.storedTrackSummary();
        char text[64];
        std::snprintf(text, sizeof text, "%d tracks %.1f NM", tracks, lengthNm);
        h.SetTrackSummary(text);
    }
    if (ui.TrackBtn) drawOwnTrack(ctx, canvas);

    ctx.state.LastTrackScreen = ctx.state.previousSecondPoint;
    // Comes after the stored tracks and the own track, so the picked object is painted over them.
    if (edit.SelectKind == 3 && edit.pickedRouteId != 0 && h.DrawPickedObject) h.DrawPickedObject(canvas, edit.pickedRouteId);

    drawTargetTracks(ctx, canvas);
    drawRouteEngine(ctx, canvas);

    // The four boxes are indexed from 0, but the hook takes pattern numbers 1 to 4.
    if (!ui.StdBtn && ui.sarDialogVisible && h.DrawSarGrid)
        for (int k = 0; k < 4; ++k)
            if (ui.sarPatternBoxes[static_cast<std::size_t>(k)]) h.DrawSarGrid(canvas, k + 1);

    OwnShipLayers own(ctx);
    if (!ui.anchorWatchSuspended && set.anchor_mode > 0 && !own.AnchorBeingPlaced()) own.DrawAnchor(canvas, QPoint(0, 0), false);

    if (ui.bearingListVisible && ctx.bearingList != nullptr) ctx.bearingList->DrawBearings(canvas, ui.ChartRotation);

    canvas.Font().bold = false;
    DrawMarCalcLines(canvas, 0, 0, 0);
    if (h.DrawUserObjectList) h.DrawUserObjectList(canvas, 105);

    QPoint camera;
    // If no aim position is set or it cannot be converted, the last CameraTargetScreen value
    // remains.
    if ((ctx.state.CameraAimPos.x != 0 || ctx.state.CameraAimPos.y != 0) && MainViewPoint(ctx.state.CameraAimPos, &camera))
        ctx.state.CameraTargetScreen = camera;

    // Stations and message marks exclude each other. Stations need a ScaleIndex above 16 and the
    // NAVTEX window open; in any other case the message marks are drawn if they are enabled.
    if (set.navtexMarks) {
        if (dv.ScaleIndex > 16 && ui.navtexWindowVisible) drawNavtexStations(ctx, canvas);
        else if (set.msiMarks) DrawMsiMarks(canvas);
    }

    if (h.RefreshRemoteMark) h.RefreshRemoteMark();

    // Any of these three conditions marks the reference position with a cross of 20-pixel arms and
    // a circle of radius 10.
    if (ui.positionDialogVisible || ui.calculatorVisible || ui.weatherAreaSelectNoArea) {
        QPoint p;
        if (MainViewPoint(ui.referencePos, &p)) {
            canvas.Pen().colour = pc.TargetMarkColours[1];
            canvas.Pen().width = 1;
            canvas.Brush().style = BrushStyle::Clear;
            canvas.Line(QPoint(p.x() - 20, p.y()), QPoint(p.x() + 20, p.y()));
            canvas.Line(QPoint(p.x(), p.y() - 20), QPoint(p.x(), p.y() + 20));
            canvas.Ellipse(p.x() - 10, p.y() - 10, p.x() + 10, p.y() + 10);
        }
    }

    canvas.Font().colour = pc.NINFO;
    if (set.pres_mode == 1 && !preview) drawNorthArrow(ctx, canvas);
    drawAreaSelections(ctx, canvas);
    if (!preview) {
        if (h.DrawGraticule) h.DrawGraticule(canvas);
        drawChartTexts(ctx, canvas);
    }
}

}  // namespace orveld
