/*
 * Draws what changes between chart pictures onto the overlay: the route, line, area, object or
 * mark being edited, the routing marks, light flashes, targets, hover labels, pick highlights and
 * the weather readout. The methods read the edit and control state in the shared OverlayContext
 * and return early when their own condition does not hold. Stored screen points belong to the
 * unmoved picture, so the pan offset is added just before drawing. Much of the drawing is passed
 * to optional hooks, and repaint areas are reported through AddRepaintRect.
 */
#include "chartprogram/overlays/EditingLayers.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/Cpa.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/common/RepaintRect.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UiColours.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/MarkSymbols.h"
#include "chartprogram/overlays/TargetPainter.h"
#include "chartprogram/sensors/TargetTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orveld {

namespace {

// The four numbers are offsets from p, so those to the left and above are negative.
void addBox(QPoint p, int left, int top, int right, int bottom)
{
    AddRepaintRect(p.x() + left, p.y() + top, p.x() + right, p.y() + bottom);
}

// Gives the point without the pan offset, which callers add; an index outside the slots gives (0,
// 0).
QPoint waypointPoint(const R_typ& route, int index)
{
    if (index < 0 || index >= kRouteSlots) return {};
    const WP_typ& wp = route.wp[static_cast<std::size_t>(index)];
    return QPoint(wp.screen_x, wp.screen_y);
}

// The kind of a leg is kept with the waypoint it starts from, so index is the leg's start.
bool isGreatCircle(const R_typ& route, int index)
{
    return index >= 0 && index < kRouteSlots && route.wp[static_cast<std::size_t>(index)].leg_kind == 1;
}

// Numbers outside the eight colours are clamped, so -1 takes entry 0 and 9 takes entry 7.
ColourValue markColour(int number)
{
    return paletteColours().TargetMarkColours[static_cast<std::size_t>(std::clamp(number, 0, 7))];
}

}  // namespace

void EditingLayers::drawLeg(Canvas& overlay, int from)
{
    if (from < 0) return;
    const QPoint pan = m_ctx.state.PanOffset;
    // A great-circle leg falls through to the ordinary drawing when its hook is absent or returns
    // false.
    if (isGreatCircle(*EditedRoute(), from) && m_ctx.hooks.DrawGreatCircleLeg && m_ctx.hooks.DrawGreatCircleLeg(overlay, from, pan))
        return;
    if (m_ctx.hooks.DrawRouteLeg) m_ctx.hooks.DrawRouteLeg(overlay, from, pan);
}

bool EditingLayers::PointBeingAddedGate() const
{
    const OverlayEditState& e = m_ctx.in.edit;
    const R_typ& route = *EditedRoute();
    // Two activities pass here, a line of kind 0 or 1 and a route in state 2, and both need a
    // first point already set.
    return ((e.lineDrawingState == 2 && e.lineKind < 2) || (route.state == 2 && !e.forbidLegPreview)) && e.EditPointCount >= 1;
}

void EditingLayers::PointBeingAdded(Canvas& overlay)
{
    OverlayEditState& e = m_ctx.in.edit;
    // Cleared ahead of the gate, so an old error does not last once drawing has ended.
    // WaypointErrorPanel reads this flag, so it has to run after this method to show the current
    // state.
    e.waypointError = false;
    if (!PointBeingAddedGate()) return;
    const QPoint pan = m_ctx.state.PanOffset;
    const QPoint origin = e.bearingOrigin + pan;
    const QPoint cursor = m_ctx.in.ui.ChartMousePoint + pan;
    addBox(origin, -10, -10, 60, 10);
    addBox(cursor, -10, -10, 60, 10);
    const int n = e.EditPointCount;
    const R_typ& route = *EditedRoute();
    const bool routeDrawing = route.state == 2 && !e.forbidLegPreview;
    if (e.lineDrawingState == 2 && e.lineKind < 2) DrawStyledLine(overlay, markColour(e.lineColour), 2, cursor, origin, kStyleDash);
    if (!routeDrawing) return;
    const OverlayHooks& h = m_ctx.hooks;
    // With n points set, index n - 1 is the last fixed one, where the new leg starts, and n is the
    // point under the cursor.
    const bool greatCircleDrawn = isGreatCircle(route, n - 1) && h.DrawGreatCircleLeg && h.DrawGreatCircleLeg(overlay, n - 1, pan);
    if (!greatCircleDrawn) {
        const auto turn = [&](int i) {
            if (h.ComputeWaypointTurn) h.ComputeWaypointTurn(i);
            else ComputeWaypointTurn(i);
        };
        // A moving end point also changes the turn at the point before it, so both turns are
        // computed before any leg is drawn, and the leg into that point is drawn again. With n = 3
        // these are turns 3 and 2, legs 1 and 2, and the wheel-over line at 2.
        turn(n);
        if (n >= 2) turn(n - 1);
        if (h.DrawRouteLeg) {
            if (n >= 2) h.DrawRouteLeg(overlay, n - 2, pan);
            h.DrawRouteLeg(overlay, n - 1, pan);
        }
        if (h.DrawWheelOverLine) (void)h.DrawWheelOverLine(overlay, n - 1, pan);
    }
    // Indices start at 0 and the displayed numbers at 1, so the point at index n is shown as n +
    // 1.
    const std::string number = std::to_string(n + 1);
    const PaletteColours& pc = paletteColours();
    DrawLabelBox(overlay, cursor.x() - 6, cursor.y() - 12, pc.TargetMarkColours[1], number, pc.TargetMarkColours[6]);
}

void EditingLayers::WaypointBeingMoved(Canvas& overlay)
{
    const R_typ& route = *EditedRoute();
    if (route.state != 3) return;
    // The selection counts from 1: the moved waypoint has index s - 1, the one before it s - 2 and
    // the one after it s. Zero passes the range check but enters none of the branches below.
    const int s = m_ctx.in.edit.SelectedWaypoint;
    const int count = std::clamp(route.count, 0, kMaxRouteWaypoints);
    if (s < 0 || s > count) return;
    const QPoint pan = m_ctx.state.PanOffset;
    const OverlayHooks& h = m_ctx.hooks;
    const auto turn = [&](int i) {
        // The calls below may step past either end of the route's range; such indices are ignored
        // here.
        if (i < 0 || i >= kMaxRouteWaypoints) return;
        if (h.ComputeWaypointTurn) h.ComputeWaypointTurn(i);
        else ComputeWaypointTurn(i);
    };
    // The leg arriving at the moved point. Its start turns as well, so the leg before that is
    // redrawn too: with s = 3, turns 1 and 2 are computed and legs 0 and 1 drawn.
    if (s >= 2) {
        addBox(waypointPoint(route, s - 2) + pan, -8, -8, 60, 8);
        const bool drawn = isGreatCircle(route, s - 2) && h.DrawGreatCircleLeg && h.DrawGreatCircleLeg(overlay, s - 2, pan);
        if (!drawn) {
            turn(s - 2);
            turn(s - 1);
            if (s >= 3) drawLeg(overlay, s - 3);
            if (h.DrawRouteLeg) h.DrawRouteLeg(overlay, s - 2, pan);
            if (h.DrawWheelOverLine) (void)h.DrawWheelOverLine(overlay, s - 2, pan);
        }
    }
    // The leg leaving the moved point, which the last waypoint does not have.
    if (s >= 1 && s < count) {
        addBox(waypointPoint(route, s) + pan, -8, -8, 60, 8);
        const bool drawn = isGreatCircle(route, s - 1) && h.DrawGreatCircleLeg && h.DrawGreatCircleLeg(overlay, s - 1, pan);
        if (!drawn) {
            turn(s - 1);
            turn(s);
            turn(s + 1);
            if (h.DrawRouteLeg) {
                h.DrawRouteLeg(overlay, s - 1, pan);
                // The leg after that exists only if its start is not the last waypoint. With five
                // waypoints, s = 3 draws legs 2 and 3, while s = 4 draws leg 3 alone.
                if (s != count - 1) h.DrawRouteLeg(overlay, s, pan);
            }
        }
    }
    if (s >= 1) {
        const QPoint p = waypointPoint(route, s - 1) + pan;
        const PaletteColours& pc = paletteColours();
        DrawLabelBox(overlay, p.x() - 6, p.y() - 12, pc.TargetMarkColours[1], std::to_string(s), pc.TargetMarkColours[6]);
        addBox(QPoint(p.x() - 6, p.y() - 12), -10, -10, 12, 10);
    }
}

void EditingLayers::WaypointErrorPanel()
{
    if (!m_ctx.hooks.ShowWaypointErrorPanel) return;
    // The hook is called with false as well, which lets it take the panel away again. State 2 is a
    // route being drawn and 3 one with a waypoint being moved.
    m_ctx.hooks.ShowWaypointErrorPanel(EditedRoute()->state >= 2 && m_ctx.in.edit.waypointError);
}

void EditingLayers::AreaOutline(Canvas& overlay)
{
    const OverlayEditState& e = m_ctx.in.edit;
    if (e.lineDrawingState != 3) return;
    overlay.Pen().width = 2;
    overlay.Pen().colour = markColour(e.lineColour);
    std::vector<QPoint> points;
    for (const QPoint& p : e.areaPoints) {
        // The offset goes into a copy; adding it to areaPoints would pile up from one drawing to
        // the next.
        points.push_back(p + m_ctx.state.PanOffset);
        addBox(points.back(), -2, -2, 2, 2);
    }
    overlay.Polyline(points);
}

void EditingLayers::ObjectBeingDrawn(Canvas& overlay)
{
    const OverlayEditState& e = m_ctx.in.edit;
    // Kinds 0 and 1 are left to PointBeingAdded. A move is drawn whatever the bar shows, but both
    // cases need a first point.
    if (!((e.LineBarVisible && e.lineKind >= 2) || e.objectMove) || e.EditPointCount < 1) return;
    const QPoint pan = m_ctx.state.PanOffset;
    const GeoPoint start = e.objectStart, cursor = m_ctx.in.ui.CursorPos;
    if (e.objectMove) DrawUserObject(overlay, &start, &cursor, 7, 6, pan.x(), pan.y());
    else DrawUserObject(overlay, &start, &cursor, e.lineKind + 4, e.lineColour, pan.x(), pan.y());
    const QPoint o = e.bearingOrigin + pan, c = m_ctx.in.ui.ChartMousePoint + pan;
    if (e.lineKind == 2 && !e.objectMove) {
        // The distance to the cursor is at most 1.42 times the larger offset, so 1.5 covers a
        // shape of that radius round the origin. A cursor 100 right and 80 down lies about 128
        // away, and half is 150.
        const int half = TruncPixel(1.5 * std::max(std::abs(c.x() - o.x()), std::abs(c.y() - o.y())));
        addBox(o, -half, -half, half, half);
    } else {
        addBox(o, -5, -10, 5, 10);
        addBox(c, -5, -10, 5, 10);
    }
}

void EditingLayers::MarkBeingPlaced(Canvas& overlay)
{
    const OverlayEditState& e = m_ctx.in.edit;
    if (!e.markPlacing) return;
    const QPoint c = m_ctx.in.ui.ChartMousePoint + m_ctx.state.PanOffset;
    DrawMarkSymbol(overlay, e.markSymbol, e.markColour, c.x(), c.y());
    addBox(c, -20, -25, 20, 20);
}

void EditingLayers::RoutingMarks(Canvas& overlay)
{
    OverlayEditState& e = m_ctx.in.edit;
    // A mark goes with its route: once the id is 0 it is switched off, and it stays off until
    // something sets shown again.
    if (Route1().id == 0) e.routingMarks[0].shown = false;
    if (Route2().id == 0) e.routingMarks[1].shown = false;
    for (int slot = 0; slot < 2; ++slot) {
        auto& mark = e.routingMarks[static_cast<std::size_t>(slot)];
        if (!mark.shown) continue;
        // routingShownSlot counts from 1 and slot from 0. While the window shows slot 1, the mark
        // at index 0 keeps colour 6 and the one at index 1 takes colour 7.
        const bool otherShown = e.routingManagerExists && e.routingWindowVisible && e.routingShownSlot != slot + 1;
        QPoint p = mark.screen;
        (void)MainViewPoint(mark.pos, &p);
        // Stored before the pan offset is added, so that drag offsets do not build up in the kept
        // point.
        mark.screen = p;
        p += m_ctx.state.PanOffset;
        DrawMarkSymbol(overlay, 51, otherShown ? 7 : 6, p.x(), p.y());
        addBox(p, -17, -17, 17, 17);
    }
}

bool EditingLayers::LightsGate() const
{
    const auto& items = m_ctx.in.ui.cklChart;
    return chartDisplayValues().ScaleIndex < 12 && (items[11] || items[12] || items[13]);
}

void EditingLayers::FlashingLights(Canvas& overlay, bool fullCycle)
{
    ChartLightsAccess* lights = m_ctx.lights;
    if (lights == nullptr || !LightsGate()) return;
    // Done ahead of the blink test, so the sectors are also brought up to date in a cycle where
    // the flashes are dark.
    if (fullCycle) lights->UpdateLightSectorVisibility();
    const auto& items = m_ctx.in.ui.cklChart;
    // Item 11 alone opens the gate for the sector update but draws no flashes.
    if (!((items[12] || items[13]) && m_ctx.in.ui.lightBlinkPhase)) return;
    for (int i = 0; i < lights->Count(); ++i)
        if (lights->HasFlash(i)) lights->DrawLightFlash(overlay, i, m_ctx.state.PanOffset, m_ctx.in.ui.ChartBoxRect);
}

void EditingLayers::Targets(Canvas& overlay)
{
    const CanvasFont savedFont = overlay.Font();
    TargetTable& table = targetTable();
    const OwnShipInputs& own = m_ctx.in.own;
    const OverlayControls& ui = m_ctx.in.ui;
    const QPoint pan = m_ctx.state.PanOffset;
    // Target names give way to own ship, to every target symbol, to the route labels of the chart picture
    // and to the names placed before them.
    LabelPlacement labels = m_ctx.state.ChartLabels.Moved(pan);
    // Only names placed round their symbols need the symbols' places (thousands of targets: none taken
    // when no name is shown).
    LabelPlacement symbols;
    if (m_ctx.in.settings.targets_show_name) TakeSymbolSpace(symbols, pan);
    // Thousands of targets: their pixels are written by the band workers, what they are is decided here.
    overlay.BeginBands();
    for (int i = 0; i < kTargetSlotCount; ++i) {
        Arpa_typ& t = table[i];
        // Free slots carry id -1 and may lie between used ones, so the scan goes on to the end of
        // the table.
        if (t.id == -1) continue;
        // A target of kind 0 or below needs a heading below 4095 and acquisition 'N'. Stations are
        // left out, and so is a target without course or speed; these keep the cpa and tcpa they
        // had.
        if ((t.kind > 0 || (t.heading10 < 4095 && t.acquisition == 'N')) && t.kind != kTargetAisStation && t.course < kNotAvailable &&
            t.speed < kNotAvailable) {
            if (m_ctx.state.NoOwnMotionData) {
                // The memo is left as it is, so its result can serve again when own motion returns
                // with the same inputs.
                t.cpa = kNotAvailable;
                t.tcpa = kNotAvailable;
            } else {
                const float ownCog = static_cast<float>(own.OwnCog), ownSog = static_cast<float>(own.OwnSog);
                OverlayState::CpaMemo& memo = m_ctx.state.cpaMemo[static_cast<std::size_t>(i)];
                // The result is kept per slot and computed again as soon as one input differs.
                // Because all inputs are compared, a slot taken over by another target cannot show
                // the old target's values. Own course and speed are narrowed to float once, and
                // the same values are compared, used and stored.
                if (!(memo.valid && memo.own == own.OwnShipPos && memo.target == t.pos && memo.ownCog == ownCog &&
                      memo.ownSog == ownSog && memo.course == t.course && memo.speed == t.speed)) {
                    ComputeCpaTcpa({own.OwnShipPos, ownCog, ownSog}, {t.pos, t.course, t.speed}, &memo.tcpa, &memo.cpa);
                    memo.valid = true;
                    memo.own = own.OwnShipPos;
                    memo.target = t.pos;
                    memo.ownCog = ownCog;
                    memo.ownSog = ownSog;
                    memo.course = t.course;
                    memo.speed = t.speed;
                }
                t.cpa = memo.cpa;
                t.tcpa = memo.tcpa;
            }
        }
        // Both bits are needed, so 0x10 alone does not count. Such a target is drawn whatever the
        // buttons say, and the continue keeps its state 5 from being reset just below.
        if (t.kind == kTargetRadar && (t.radar_flags & 0x30) == 0x30) {
            t.alert_state = 5;
            DrawTargets(overlay, i, true, pan.x(), pan.y(), &labels, &symbols);
            continue;
        }
        // State 5 lasts only while both bits are set and then returns to 0; state 3 becomes 2 on
        // the next pass.
        if (t.alert_state == 5) t.alert_state = 0;
        else if (t.alert_state == 3) t.alert_state = 2;
        if (t.kind < 4) {
            // The id decides which button applies: 2999 belongs to the first and 3000 to the
            // second.
            if ((ui.Arpa1Btn && t.id < 3000) || (ui.Arpa2Btn && t.id >= 3000)) DrawTargets(overlay, i, false, pan.x(), pan.y(), &labels, &symbols);
        } else if (t.kind == kTargetAisVessel || t.kind == kTargetAisStation) {
            if (ui.AisBtn) DrawTargets(overlay, i, t.alert_state == 1, pan.x(), pan.y(), &labels, &symbols);
        } else if (t.kind == kTargetProprietary) {
            DrawTargets(overlay, i, false, pan.x(), pan.y(), &labels, &symbols);
        }
    }
    overlay.EndBands();
    overlay.Font() = savedFont;
}

void EditingLayers::LightLabel(Canvas& overlay)
{
    ChartLightsAccess* lights = m_ctx.lights;
    const int light = m_ctx.in.edit.selectedLight;
    if (lights == nullptr || light < 0 || light >= lights->Count()) return;
    const QPoint pan = m_ctx.state.PanOffset;
    // The width is known only once the label has been drawn, so the repaint rectangle follows the
    // drawing.
    const int w = lights->DrawLightLabel(overlay, light, pan);
    const QPoint p = lights->LabelPoint(light) + pan;
    AddRepaintRect(p.x() + 8, p.y() - 20, p.x() + w + 23, p.y() + 25);
}

void EditingLayers::WaypointLabel(Canvas& overlay)
{
    const int k = m_ctx.in.edit.labelWaypoint;
    const R_typ& route = *EditedRoute();
    if (k < 0 || k >= kRouteSlots) return;
    const QPoint pan = m_ctx.state.PanOffset;
    const QPoint p = waypointPoint(route, k) + pan;
    bool drew = false;
    // The first waypoint has no turn, so the hook is asked from index 1 on.
    if (k >= 1 && m_ctx.hooks.DrawWheelOverLine) drew = m_ctx.hooks.DrawWheelOverLine(overlay, k, pan);
    if (!drew) addBox(p, -20, -16, 200, 30);
    std::string text = route.wp[static_cast<std::size_t>(k)].remark;
    // Only the first line of the remark is shown, cut to 80 bytes: "Buoy", CR LF, "North" gives
    // "Buoy". The cut is made in a copy, so the route keeps its text.
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string::npos) text.erase(lineEnd);
    if (text.size() > 80) text.resize(80);
    if (!text.empty()) DrawLabelBox(overlay, p.x() + 8, p.y(), SchemeWindowColour(), text, paletteColours().TargetMarkColours[6]);
}

void EditingLayers::InfoLabel(Canvas& overlay)
{
    const int k = m_ctx.in.edit.hoveredInfoLabel;
    const auto& list = m_ctx.state.InfoLabelList;
    // The list is built separately from the hover index, so an index may point past its end and is
    // checked here.
    if (k < 0 || k >= static_cast<int>(list.size())) return;
    const infolabeltyp& label = list[static_cast<std::size_t>(k)];
    const QPoint p = QPoint(label.x, label.y) + m_ctx.state.PanOffset;
    const int w = DrawLabelBox(overlay, p.x() - 8, p.y() - 12, SchemeWindowColour(), label.text, paletteColours().NINFO);
    // With a text 60 wide the box ends at p.x + 56 and the repaint area at p.x + 68.
    addBox(p, -9, -12, w + 8, 15);
}

void EditingLayers::PickHighlight(Canvas& overlay, bool fullCycle)
{
    OverlayEditState& e = m_ctx.in.edit;
    const OverlayControls& ui = m_ctx.in.ui;
    if (!fullCycle || m_ctx.state.ChartDragActive || e.SelectKind < 1 || e.SelectKind > 3) return;
    // For routes, this lets the highlight through when all routes may be selected, or else when
    // neither route button is down.
    if (e.SelectKind == 2 && !(m_ctx.in.settings.show_all_routes_select || !(ui.btnPickRt || ui.btnAddRt))) return;
    const OverlayHooks& h = m_ctx.hooks;
    const QRect& box = ui.ChartBoxRect;
    const int screenWidth = box.left() + box.width(), screenHeight = box.top() + box.height();
    if (e.pickHighlight) {
        // Kinds 1 to 3 are passed on as 201 to 203. The flag is cleared afterwards, so one request
        // draws the list once.
        if (h.DrawUserObjectList) h.DrawUserObjectList(overlay, e.SelectKind + 200);
        e.pickHighlight = false;
    }
    if (e.pickLabel) {
        if (e.SelectKind == 2) {
            // The outline has to come before the id is cleared below, since the id tells the hook
            // which route to draw.
            if (h.DrawObjectOutline && e.pickedRouteId != 0) h.DrawObjectOutline(overlay, e.pickedRouteId);
            AddRepaintRect(0, 0, screenWidth, screenHeight);
            e.pickedRouteId = 0;
        } else if (e.SelectKind == 3) {
            e.pickedRouteId = 0;
        }
        std::string label = e.pickedName;
        // An object without a name is shown by number, such as "id.42"; the buffer holds the
        // longest int with its sign.
        if (label.empty()) {
            char text[24];
            std::snprintf(text, sizeof text, "id.%d", e.pickedId);
            label = text;
        }
        const QPoint c = ui.ChartMousePoint;
        const int w = DrawLabelBox(overlay, c.x() + 6, c.y() - 10, SchemeWindowColour(), label, paletteColours().TargetMarkColours[6]);
        AddRepaintRect(c.x() + 5, c.y() - 10, c.x() + w + 10, c.y() + 15);
        e.pickLabel = false;
    } else if (e.SelectKind == 2) {
        // Without a pending label, the route chosen in the object list is outlined again in each
        // full cycle that gets here.
        if (e.objectListRouteId != 0 && h.DrawObjectOutline) h.DrawObjectOutline(overlay, e.objectListRouteId);
        AddRepaintRect(0, 30, screenWidth - 5, screenHeight - 5);
    }
}

std::string WeatherReadoutText(const std::vector<WeatherReadoutEntry>& entries, int mode, bool suppressed, bool dataLoaded)
{
    // A cyclone: its whole description in the box.
    if (entries.size() == 1 && entries.front().kind == 17) return entries.front().second;
    // The cyclone text above has already returned, so it appears even in mode 1, when suppressed
    // or without loaded data. Of the rest, mode 2 keeps entries marked show, and modes 3 and 4
    // take them all.
    if (mode == 1 || suppressed || !dataLoaded) return {};
    std::string block;
    for (const WeatherReadoutEntry& entry : entries) {
        if (mode < 3 && !entry.show) continue;
        if (!block.empty()) block += "\r\n";
        // An entry without display text has no value at the cursor: its name alone.
        block += entry.second.empty() ? entry.name + ":" : entry.name + ": " + (mode == 4 ? entry.second : entry.value);
    }
    return block;
}

void EditingLayers::WeatherReadout(Canvas& overlay)
{
    WeatherOverlayAccess* weather = m_ctx.weather;
    if (weather == nullptr || !weather->IsOverlayVisible() || !weather->WindowExists() || weather->ReadoutMode() < 1 ||
        m_ctx.state.ChartDragActive)
        return;
    std::vector<WeatherReadoutEntry> entries;
    // A negative result ends the readout; otherwise the entries collected here go to
    // WeatherReadoutText, which may still return nothing.
    if (weather->GetCycloneInfoAt(m_ctx.in.ui.CursorPos, entries) < 0) return;
    const std::string block = WeatherReadoutText(entries, weather->ReadoutMode(), weather->SuppressReadout(), weather->IsDataLoaded());
    if (block.empty()) return;
    const QPoint c = m_ctx.in.ui.ChartMousePoint + m_ctx.state.PanOffset;
    // By day a white box; at dusk and at night the interface's field colours, so that the box does not glare.
    const UiColourSet& ui = UiColourScheme();
    const PanelRect r = ui.Scheme == 0 ? DrawTextPanel(overlay, c.x() + 10, c.y() - 6, clWhite, block)
                                       : DrawTextPanel(overlay, c.x() + 10, c.y() - 6, ui.sys(SysColour::Window), block, ui.sys(SysColour::WindowText));
    // The area takes its size from the returned text rectangle, with margins for the panel's own
    // offset. A text 100 wide gives r a width of 104, so the area ends at c.x + 144 and the panel
    // at c.x + 118.
    AddRepaintRect(c.x() - 30, c.y() - 30, c.x() + (r.right - r.left) + 30 + 10, c.y() + (r.bottom - r.top) + 30);
}

}  // namespace orveld
