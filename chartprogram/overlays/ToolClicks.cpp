/*
 * Turns mouse clicks on the chart into steps of the interactive tools: placing an anchor, picking
 * an area, entering restriction lines and lines of position, re-anchoring, measuring bearings and
 * handing a position to the station link. Each step method first tests whether its tool is waiting
 * for this button, and returns true when it has used the click or false to let it go on. Tools
 * that need several clicks keep their progress in shared state (toolClickState, bearingToolState,
 * lopSlots and the edit point count in chartInputState), so a step reads there which click it is
 * handling. The cursor position and mouse point must be current in chartInputState before a step
 * is called, because the click itself supplies just the button. Dialogs, panels and stored objects
 * are reached through m_host.
 */
#include "chartprogram/overlays/ToolClicks.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/overlays/LopSlots.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orveld {

namespace {
ToolClickState g_toolClicks;

// The pixel counterpart of CursorPos. The steps store the two side by side, so both must describe
// the same moment.
QPoint mousePoint() {
    const ChartInputState& in = chartInputState();
    return {in.ChartMouseX, in.ChartMouseY};
}
}  // namespace

ToolClickState& toolClickState() { return g_toolClicks; }
// Assigns into the existing object, so references already obtained from toolClickState stay valid.
void resetToolClickStateForTesting() { g_toolClicks = ToolClickState{}; }

// Builds the route own ship, from point, end point in a freshly cleared record. With a count of 2
// the end point is ignored and the route stops at the from point. Counts outside 2 to 3 are
// clamped, which keeps the loops inside the three-element arrays.
void FillTemporaryRoute(R_typ& route, GeoPoint own, QPoint ownScreen, GeoPoint from, QPoint fromScreen, GeoPoint end,
                        QPoint endScreen, int count, int lane) {
    count = std::clamp(count, 2, 3);
    route = R_typ{};
    route.id = kTemporaryRouteId;
    const GeoPoint points[3] = {own, from, end};
    const QPoint screens[3] = {ownScreen, fromScreen, endScreen};
    for (int i = 0; i < count; ++i) {
        WP_typ& w = route.wp[static_cast<std::size_t>(i)];
        w.pos = points[i];
        w.screen_x = screens[i].x();
        w.screen_y = screens[i].y();
        w.owner_id = kTemporaryRouteId;
        w.wp_number = static_cast<std::uint16_t>(i);
    }
    // A leg's distance, course and lane are stored on the waypoint where the leg starts. Three
    // waypoints give two legs, and the last waypoint gets no leg values.
    for (int i = 0; i + 1 < count; ++i) {
        WP_typ& w = route.wp[static_cast<std::size_t>(i)];
        double distance = 0, course = 0;
        RhumbLineDistanceBearing(distance, course, w.pos, route.wp[static_cast<std::size_t>(i + 1)].pos);
        w.leg_dist = static_cast<float>(distance);
        w.leg_course = static_cast<float>(course);
        // The lane is held in 16 bits, so it is clamped before the cast: 70000 becomes 65535 and
        // -5 becomes 0 instead of wrapping round.
        w.lane = static_cast<std::uint16_t>(std::clamp(lane, 0, 0xFFFF));
    }
    route.count = count;
    route.state = 1;
}

// Returns the first light in index order whose symbol lies less than 20 pixels away on both axes,
// not the nearest one, or -1 for none. An offset of (19, 19) hits, (20, 0) misses.
int ToolClicks::LightNear(QPoint point) const {
    const int count = m_host.LightCount();
    for (int i = 0; i < count; ++i) {
        const QPoint p = m_host.LightScreenPoint(i);
        if (std::abs(p.x() - point.x()) < 20 && std::abs(p.y() - point.y()) < 20) return i;
    }
    return -1;
}

// Sets both outputs on every call, to the cursor and mouse or, when a light is near, to that
// light's position and screen point. Position and pixel are replaced together so that they keep
// naming the same place.
void ToolClicks::snapToLight(QPoint mouse, GeoPoint cursor, GeoPoint& pos, QPoint& screen) const {
    pos = cursor;
    screen = mouse;
    if (const int light = LightNear(mouse); light >= 0) {
        pos = m_host.LightPosition(light);
        screen = m_host.LightScreenPoint(light);
    }
}

// Acts on every button while the dialog is shown, and never uses up the click.
bool ToolClicks::RouteEnginePositionStep(const ChartClick&) {
    if (m_host.RouteEngineDialogShown()) m_host.RouteEngineSetPosition(chartInputState().CursorPos);
    return false;   // the click goes on
}

// Moving the anchor takes two left clicks: one within 10 pixels of it grabs it, the next one,
// wherever it falls, lets it go.
bool ToolClicks::AnchorPositionStep(const ChartClick& click) {
    if (click.button != ChartButton::Left || !m_host.AnchorPlacing()) return false;
    ToolClickState& s = g_toolClicks;
    // The release comes before the distance test, because by then the click need not be near the
    // anchor.
    if (s.AnchorGrabbed) {
        s.AnchorGrabbed = false;
        m_host.DockingClearBowPlot();
        m_host.ReleaseDockingMove();
        m_host.RequestOverlayRedraw();
        return true;
    }
    QPoint anchor;
    // A position that cannot be converted leaves the anchor alone.
    if (!m_host.AnchorScreenPoint(&anchor)) return false;
    const QPoint mouse = mousePoint();
    if (std::abs(mouse.x() - anchor.x()) <= 10 && std::abs(mouse.y() - anchor.y()) <= 10) {
        s.AnchorGrabbed = true;
        m_host.RequestOverlayRedraw();
        return true;
    }
    return false;
}

// Picks a rectangle with two left clicks, for a data transfer or for a weather download.
// EditPointCount tells which corner is due. A right click ends transfer function 3 and drops a
// corner already set, but still goes on to other handlers.
bool ToolClicks::AreaSelectionStep(const ChartClick& click) {
    ToolClickState& s = g_toolClicks;
    ChartInputState& in = chartInputState();
    if (click.button == ChartButton::Right) {
        if (m_host.DataTransferFunction() != 3) return false;
        m_host.SetDataTransferFunction(1);
        m_host.HideToolHint();
        in.EditPointCount = 0;
        return false;
    }
    if (click.button != ChartButton::Left || !s.AreaSelectActive) return false;
    const GeoPoint cursor = in.CursorPos;
    if (s.WeatherAreaSelect && in.EditPointCount == 0) {
        // The first corner must lie on the weather data.
        const auto& c = s.WeatherCoverage;
        // The coverage is ordered low x, low y, high x, high y. A click outside it is used up
        // without being counted, so the pick keeps waiting for its first corner.
        if (cursor.x < c[0] || cursor.y < c[1] || cursor.x > c[2] || cursor.y > c[3]) return true;
    }
    ++in.EditPointCount;
    if (in.EditPointCount == 1) {
        s.AreaFirstCorner = cursor;
        s.AreaFirstScreen = mousePoint();
        // Until the rectangle is drawn to the pointer, a second click spans nothing (not a corner of an
        // earlier pick).
        s.AreaSecondCorner = cursor;
        return true;
    }
    const GeoPoint a = s.AreaFirstCorner;
    // The corners may be clicked in any order, so the larger and smaller values are sorted out
    // here: x values of 5 and then 2 give 5 as east and 2 as west, before conversion to record
    // units.
    s.AreaEast = engineToRecordUnits(std::max(a.x, cursor.x));
    s.AreaWest = engineToRecordUnits(std::min(a.x, cursor.x));
    s.AreaNorth = engineToRecordUnits(std::max(a.y, cursor.y));
    s.AreaSouth = engineToRecordUnits(std::min(a.y, cursor.y));
    in.EditPointCount = 0;
    m_host.RefreshDisplay();
    if (s.WeatherAreaSelect) {
        s.AreaSelectActive = false;
        // The weather window is given the corner last stored in AreaSecondCorner, not this click's
        // cursor, and in the units of the cursor position, not in record units.
        const GeoPoint b = s.AreaSecondCorner;
        m_host.WeatherSetPickedDownloadArea(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        m_host.WeatherSetMapAreaPicking(true);
    } else {
        m_host.RunDataTransfer();
    }
    s.WeatherAreaSelect = false;
    return true;
}

// Returns false and changes nothing unless a weather pick is running; an area pick for a data
// transfer is left alone.
bool ToolClicks::CancelWeatherAreaPick() {
    ToolClickState& s = g_toolClicks;
    if (!s.AreaSelectActive || !s.WeatherAreaSelect) return false;
    chartInputState().EditPointCount = 0;
    // The weather window ends the pick as its own page changes do, which takes the chart out of picking.
    m_host.WeatherSetMapAreaPicking(false);
    s.AreaSelectActive = false;
    s.WeatherAreaSelect = false;
    m_host.RefreshDisplay();
    return true;
}

// RestrictionState 1 waits for a line's first point and 2 for its second. A right click ends
// drawing, from either state, and deleting, and passes on when neither was active.
bool ToolClicks::RestrictionLineStep(const ChartClick& click) {
    BearingToolState& b = bearingToolState();
    ChartInputState& in = chartInputState();
    if (click.button == ChartButton::Right) {
        const bool drawing = b.RestrictionState >= 1;
        const bool deleting = in.DeleteMode == 7;
        if (!drawing && !deleting) return false;
        if (drawing) b.RestrictionState = -1;
        if (deleting) in.DeleteMode = 0;
        if (m_host.RouteEngineDialogShown()) {
            m_host.RouteEngineReleaseRestrictionButtons();
            m_host.RouteEngineUpdateButtons();
        }
        return true;
    }
    if (click.button != ChartButton::Left) return false;
    if (b.RestrictionState == 1) {
        b.FromPoint = in.CursorPos;
        b.FromPointScreen = mousePoint();
        b.RestrictionState = 2;
        return true;
    }
    if (b.RestrictionState == 2) {
        b.ToPoint = in.CursorPos;
        b.ToPointScreen = mousePoint();
        // The line is handed over just when the dialog is open with its add button down. Either
        // way the state returns to 1, so the next click starts another line.
        if (m_host.RouteEngineDialogShown() && m_host.RouteEngineAddRestrictionDown()) {
            m_host.RouteEngineAddRestriction(b.FromPoint, b.ToPoint);
            m_host.RouteEngineUpdateButtons();
        }
        b.RestrictionState = 1;
        return true;
    }
    if (in.DeleteMode == 7) {
        // Delete mode cannot outlive its dialog: with the dialog closed, the mode is dropped and
        // the click goes on to other handlers.
        if (!m_host.RouteEngineDialogShown()) {
            in.DeleteMode = 0;
            return false;
        }
        return m_host.RouteEngineDeleteRestrictionAt(in.CursorPos);
    }
    return false;
}

bool ToolClicks::LopPickStep(const ChartClick& click) {
    std::uint8_t& entry = lopSlots().LopEntryState;
    if (click.button != ChartButton::Left || entry < 1 || entry > 12) return false;
    BearingToolState& b = bearingToolState();
    ChartInputState& in = chartInputState();
    if (entry <= 6) {
        const int line = entry;
        m_host.ResetLopAge(line);
        // Both ends start at the cursor, so the line has no length until the second click sets its
        // end.
        m_host.SetLopStart(line, in.CursorPos);
        m_host.SetLopEnd(line, in.CursorPos);
        m_host.SetBearingButtons(true, true);
        m_host.RunBearingExecute();
        b.BearingBtn = true;
        QPoint cursorScreen = mousePoint();
        in.ChartMouseX = cursorScreen.x();
        in.ChartMouseY = cursorScreen.y();
        m_host.SetBearingButtons(true, false);
        b.BearingFromPoint = true;
        if (b.RangeClickSetsTrue) m_host.SwitchRangeReadoutToTrue();
        b.FromPoint = in.CursorPos;
        b.FromPointScreen = cursorScreen;
        m_host.PlaceCrossPanel(cursorScreen);
        b.CrossPanelVisible = true;
        b.edCross.clear();
        // entry is a reference into the shared slots, so this assignment is what makes the next
        // left click count as the second point.
        entry = static_cast<std::uint8_t>(entry + 6);
        if (!m_host.DeadReckoningShown() && !m_host.PositionReceived()) m_host.StartDeadReckoning();
        return true;
    }
    const int line = entry - 6;
    // The end comes from the rubber band, not from the cursor position.
    m_host.SetLopEnd(line, m_host.LopRubberBandEnd());
    m_host.SetBearingButtons(false, true);
    m_host.MarkLopSecondPoint(line);
    m_host.SetLopTimeFromAge();
    m_host.RunBearingExecute();
    BearingExecute(false, m_host.OwnSog());
    m_host.RequestOverlayRedraw();
    return true;
}

// When both re-anchor buttons are down, the bearing list goes before the calculator for either
// mouse button, and one click serves just one of them.
bool ToolClicks::ReAnchorStep(const ChartClick& click) {
    const bool list = m_host.BearingListShown() && m_host.BearingListReAnchorDown();
    const bool calc = m_host.CalculatorShown() && m_host.CalculatorLopPage() && m_host.CalculatorReAnchorDown();
    if (click.button == ChartButton::Right) {
        if (list) {
            m_host.ReleaseBearingListReAnchor();
            return true;
        }
        if (calc) {
            m_host.ReleaseCalculatorReAnchor();
            return true;
        }
        return false;
    }
    if (click.button != ChartButton::Left) return false;
    if (list) {
        m_host.ReAnchorBearingAtCursor();
        return true;
    }
    if (calc) {
        m_host.ReAnchorLopAtCursor();
        return true;
    }
    return false;
}

// Chooses where the measurement starts: own ship when the click is near it, otherwise the clicked
// point or a light beside it. A click that acknowledges an alert is spent on that and leaves the
// tool unchanged.
bool ToolClicks::bearingLeft(QPoint mouse, GeoPoint cursor) {
    BearingToolState& b = bearingToolState();
    if (m_host.AcknowledgeAlerts(1, 0, 0)) return true;
    if (m_host.NearOwnShip(mouse)) {
        b.BearingFromPoint = false;
        b.BearingEndFixed = false;
        b.edCross.clear();
        // At a speed of 1.0 or less the CPA and ETA panels stay as they were; above it,
        // show_bearing_cpa decides which of the two is shown.
        if (m_host.OwnSog() > 1.0) {
            b.CpaPanelVisible = b.show_bearing_cpa;
            b.EtaPanelVisible = !b.show_bearing_cpa;
        }
        b.CrossPanelVisible = false;
        m_host.SetHintLabels("Save", "Target");
    } else {
        b.BearingFromPoint = true;
        if (b.show_bearing_cpa) {
            b.CpaPanelVisible = false;
            b.EtaPanelVisible = true;
        }
        if (b.BearingClickSetsTrue) m_host.SwitchBearingReadoutToTrue();
        // Snapping must come before the panel is placed, since the panel goes by the snapped
        // screen point.
        snapToLight(mouse, cursor, b.FromPoint, b.FromPointScreen);
        m_host.PlaceCrossPanel(b.FromPointScreen);
        b.CrossPanelVisible = true;
        // The second hint matches bearingRight: from a chart point, a right click offers a route,
        // except in panel variant 2, where it sets range and bearing instead.
        m_host.SetHintLabels("Save", b.BrgPanelVariant == 2 ? "" : "WP 2");
        m_host.RefreshDisplay();
    }
    m_host.LayoutPanels();
    return true;
}

// In panel variant 2 the click sets the range ring and bearing line. Otherwise it fixes the
// measurement's end or, when measuring from a chart point, offers a temporary route to the cursor.
bool ToolClicks::bearingRight(QPoint mouse, GeoPoint cursor) {
    BearingToolState& b = bearingToolState();
    if (b.BrgPanelVariant == 2) {
        const GeoPoint origin = b.BearingFromPoint ? b.FromPoint : m_host.OwnShipPos();
        double dist = 0, brgRad = 0;
        RL_InvPosComputation(origin, cursor, &dist, &brgRad);
        double brg = brgRad * 180.0 / M_PI;
        // Brings a negative bearing into the range up to 360: -0.5 radians is about -28.65 degrees
        // and becomes 331.35, which the cast below cuts to 3313 tenths.
        if (brg < 0) brg += 360.0;
        b.VrmRange = dist;
        b.EblBearing = ClampEblBearing(brg);
        m_host.SetBearingUpDownTenths(static_cast<int>(brg * 10));
        return true;
    }
    if (m_host.AcknowledgeAlerts(1, 0, 0)) return true;
    if (m_host.NearOwnShip(mouse)) {
        // Near own ship the end is fixed when measuring from a chart point; when measuring from
        // own ship itself, a fixed end is let go.
        b.BearingEndFixed = b.BearingFromPoint;
    } else if (b.BearingFromPoint) {
        m_host.PointerBesideWindowCentre();
        // Declining the route, or keeping the monitored one, still uses up the click but leaves
        // the bearing tool running as before.
        if (!m_host.AskTemporaryRoute() || !m_host.DeselectMonitoredRoute()) return true;
        // When the cursor equals the from point, a third waypoint would add a leg of zero length,
        // so two are asked for.
        const bool same = b.FromPoint == cursor;
        m_host.BuildTemporaryRoute(b.FromPoint, b.FromPointScreen, cursor, mouse, same ? 2 : 3);
        m_host.SetBearingButtons(false, true);
        b.BearingBtn = false;
        b.edCross.clear();
        b.CrossPanelVisible = false;
        b.EtaPanelVisible = false;
        b.CpaPanelVisible = false;
        m_host.SetHintLabels("", "");
        return true;
    } else {
        b.BearingEndFixed = true;
    }
    snapToLight(mouse, cursor, b.ToPoint, b.ToPointScreen);
    return true;
}

// Saves the current measurement, with a code for its origin: 2 from a chart point, 4 for a radar
// range mark near the mouse, 1 from own ship. While the calculator's line-of-position page is
// open, 1 and 2 are not saved, but 4 still is.
bool ToolClicks::bearingMiddle(QPoint mouse) {
    BearingToolState& b = bearingToolState();
    const bool lopPage = m_host.CalculatorShown() && m_host.CalculatorLopPage();
    if (b.BearingFromPoint) {
        if (!lopPage) m_host.SaveBearing(2);
        b.edCross.clear();
        b.CrossPanelVisible = false;
    } else if (m_host.RadarRangeMarkNear(mouse)) {
        m_host.SaveBearing(4);
        m_host.RequestOverlayRedraw();
        return true;
    } else if (!lopPage) {
        m_host.SaveBearing(1);
    }
    m_host.RequestOverlayRedraw();
    return true;
}

bool ToolClicks::BearingToolStep(const ChartClick& click) {
    const BearingToolState& b = bearingToolState();
    const ChartInputState& in = chartInputState();
    // While MOB is active the tool stays switched on but lets clicks through.
    if (!b.BearingBtn || in.MobActive) return false;
    const QPoint mouse = mousePoint();
    switch (click.button) {
    case ChartButton::Left: return bearingLeft(mouse, in.CursorPos);
    case ChartButton::Right: return bearingRight(mouse, in.CursorPos);
    case ChartButton::Middle: return bearingMiddle(mouse);
    }
    return false;
}

bool ToolClicks::StationLinkStep(const ChartClick& click) {
    if (click.button != ChartButton::Left || m_host.StationLinkActive() != 2) return false;
    const GeoPoint cursor = chartInputState().CursorPos;
    // Longitude first.
    m_host.StationLinkPutCursor(engineToRecordUnits(cursor.x), engineToRecordUnits(cursor.y));
    return true;
}

}  // namespace orveld
