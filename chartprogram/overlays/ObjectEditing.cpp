/*
 * Turns clicks on the chart into changes of stored user objects: marks, lines and areas, routes,
 * tracks and index lines. The click functions return false when a click is not theirs and true
 * when they have used it, even if nothing was hit. They share the tool modes, cursor position and
 * pick result in chartInputState(), and the grabbed or half-finished work in g_state. Hit testing
 * goes through the database in fixed steps: reset the pick, run DrawUserObjectList without a
 * canvas, then read and clear PickFound. Route edits touch both the stored point records, numbered
 * from 1, and the edited route's buffer, with slots from 0, and the two must be kept in step.
 */
#include "chartprogram/overlays/ObjectEditing.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/RouteEditingHost.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/overlays/BearingLayers.h"
#include "chartprogram/overlays/BearingTools.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace orveld {
namespace {

namespace F = SettingsFields;

ObjectEditState g_state;
ObjectEditingHost g_standIn;
ObjectEditingHost* g_host = &g_standIn;

ObjectEditingHost& host() { return *g_host; }

// Stored records hold degrees scaled by kRecordUnitsPerDegree, while the chart works in GeoPoint
// units, so a position passes through these two before it goes into a record. pointPosition
// converts the other way.
std::int32_t latUnits(GeoPoint p) { return degreesToRecordUnits(nrm2deg(p.y)); }
std::int32_t lonUnits(GeoPoint p) { return degreesToRecordUnits(nrm2deg(p.x)); }

bool leftClick(const ChartClick& c) { return c.button == ChartButton::Left; }
bool rightClick(const ChartClick& c) { return c.button == ChartButton::Right; }

// Within 4 pixels on both axes.
bool tooClose(int x0, int y0, int x1, int y1) { return std::abs(x1 - x0) < 5 && std::abs(y1 - y0) < 5; }

// The hit area is a square on the screen, and it is tested against the screen point saved in the
// waypoint. The answer is therefore only as fresh as that saved point.
bool nearScreen(const WP_typ& w, int x, int y) {
    return std::abs(w.screen_x - x) < kPointHitPixels && std::abs(w.screen_y - y) < kPointHitPixels;
}

// The first waypoint of the route whose screen point lies within 10 pixels, -1 none.
int waypointAt(const R_typ& route, int x, int y) {
    const int count = std::clamp(route.count, 0, kMaxRouteWaypoints);
    // Where several waypoints overlap on the screen, the one with the lowest slot wins.
    for (int i = 0; i < count; ++i)
        if (nearScreen(route.wp[std::size_t(i)], x, y)) return i;
    return -1;
}

void setText40(char (&field)[40], const std::string& text) {
    // Clearing the field first and copying at most 39 bytes leaves it closed by a zero. The text
    // is a separate string, so callers may build it from the same field.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
}

// With objects shown by selected colours, a newly stored colour and its object class become shown.
bool showStoredColour(int colour, Field<bool> shownField) {
    SettingsImage& s = settingsImage();
    // Returns true only if the display filter was changed, and AddPointMark relies on that. With
    // the filter off, or a colour outside 1 to 6, nothing is touched.
    if (!s.get(F::obj_sel_fixed) || colour < 1 || colour > 6) return false;
    const std::int32_t mask = s.get(F::obj_sel_color);
    // Colour 1 is the lowest bit: colour 3 has bit value 4 and turns a mask of 3 into 7. Both this
    // bit and the flag of the object class must be set for the object to show.
    const std::int32_t bit = std::int32_t(1) << (colour - 1);
    if ((mask & bit) != 0 && s.get(shownField)) return false;
    s.set(shownField, true);
    s.set(F::obj_sel_color, mask | bit);
    host().RequestOverlayRedraw();
    return true;
}

// Adds the object record; a non-strict add walks the first longitude east past objects of the kind
// that hold the position, a bounded number of times.
bool addObject(UserObjectRecord& record, bool strict) {
    UserObjects& db = userObjects();
    for (int tries = 0;; ++tries) {
        // Status 0 means stored and 2 that the position is taken; other codes end the attempt at
        // once, as does a taken position in a strict add. The record is changed in place, so
        // afterwards the caller holds the longitude under which it was stored.
        const int status = db.AddObjectRecord(record, false);
        if (status == 0) return true;
        if (strict || status != 2) return false;
        if (tries + 1 >= kDuplicateStepLimit) {
            host().ShowWarning("The object could not be stored: too many objects at this position.", "Warning !");
            return false;
        }
        record.setFirstLongitude(record.firstLongitude() + 1);
    }
}

// Moves point record `from` with its info text to number `to`.
bool movePoint(std::uint32_t owner, int from, int to) {
    UserObjects& db = userObjects();
    // The target number has to be free, which is why callers move points in a fixed order. Info
    // texts are filed under the point number and would end up with the wrong point if they didn't
    // move along.
    if (!db.RenumberPointRecord(owner, std::uint16_t(from), std::uint16_t(to))) return false;
    std::string text;
    if (db.ReadInfoText(owner, std::uint16_t(from), text)) {
        (void)db.WriteInfoText(owner, std::uint16_t(to), text);
        (void)db.DeleteInfoRecord(owner, std::uint16_t(from));
    }
    return true;
}

// The stored point numbers of an owner, ascending (waypoints, then critical points).
std::vector<int> storedSequences(std::uint32_t owner) {
    std::vector<int> out;
    UserObjects& db = userObjects();
    UserPointRecord p;
    // Each possible number is tried in turn, so gaps in the numbering don't hide the points behind
    // them.
    for (int s = 1; s <= kLastCriticalPointSlot; ++s)
        if (db.ReadPointRecord(owner, std::uint16_t(s), p)) out.push_back(s);
    return out;
}

int lastWaypointSequence(std::uint32_t owner) {
    int last = 0;
    for (int s : storedSequences(owner))
        if (s <= kMaxRouteWaypoints) last = s;
    return last;
}

void recomputeLegCourses(R_typ& route) {
    const int count = std::clamp(route.count, 0, kMaxRouteWaypoints);
    // A waypoint holds the course and length of the leg that leaves it, so the last one is not
    // written. With fewer than two waypoints nothing happens.
    for (int i = 0; i + 1 < count; ++i) {
        double dist = 0, brg = 0;
        RhumbLineDistanceBearing(dist, brg, route.wp[std::size_t(i)].pos, route.wp[std::size_t(i + 1)].pos);
        route.wp[std::size_t(i)].leg_course = float(brg);
        route.wp[std::size_t(i)].leg_dist = float(dist);
    }
}

void renumberIndexLines(std::uint32_t routeId, int index, bool insert) {
    UserObjects& db = userObjects();
    for (UserObjectRecord o : db.ObjectsOfKind(kObjectIndexLine)) {
        if (o.owningRouteId() != routeId) continue;
        // p is the slot where the line's leg starts, so the leg joins points p + 1 and p + 2.
        // Inserting after point 3 splits leg 2: its lines go, leg 3 becomes 4 and leg 1 stays.
        // Removing point 3 ends legs 1 and 2: their lines go and leg 3 becomes 2.
        const int p = o.waypointNumber();
        if (insert) {
            if (index == p + 1) {
                db.DeleteUserObject(kObjectIndexLine, o.id());
            } else if (index - 1 < p) {
                o.setWaypointNumber(std::uint16_t(p + 1));
                (void)db.RewriteObjectRecord(o);
            }
        } else {
            if (index == p + 1 || index == p + 2) {
                db.DeleteUserObject(kObjectIndexLine, o.id());
            } else if (index - 1 < p) {
                o.setWaypointNumber(std::uint16_t(p - 1));
                (void)db.RewriteObjectRecord(o);
            }
        }
    }
}

// Critical points keep the waypoint they are measured from (0-based place; `index` the 1-based point).
void renumberCriticalPoints(R_typ& route, std::uint32_t owner, int index, bool insert) {
    UserObjects& db = userObjects();
    const int critical = std::clamp<int>(route.cp_count, 0, kMaxCriticalPoints);
    for (int q = 0; q < critical; ++q) {
        WP_typ& c = route.wp[std::size_t(kFirstCriticalPointSlot + q)];
        if (insert) {
            // An insertion after point 3 moves a reference to place 3 on to place 4 and leaves
            // place 2 alone. On removal of point 3, critical points measured from place 2 lose
            // their base and are dropped, and those at place 3 fall back to 2.
            if (c.wp_number >= index) ++c.wp_number;
        } else if (c.wp_number + 1 == index) {
            c.cp_type = 0;
        } else if (c.wp_number + 1 > index) {
            --c.wp_number;
        }
    }
    // The stored records get the same treatment as the buffer above, number by number; slots
    // without a record are skipped.
    for (int s = kFirstCriticalPointSlot; s <= kLastCriticalPointSlot; ++s) {
        UserPointRecord p;
        if (!db.ReadPointRecord(owner, std::uint16_t(s), p)) continue;
        const int ref = p.referencePlace();
        if (insert) {
            if (ref < index) continue;
            p.setReferencePlace(std::uint16_t(ref + 1));
        } else if (ref + 1 == index) {
            (void)db.DeletePointRecord(owner, std::uint16_t(s));
            continue;
        } else if (ref + 1 > index) {
            p.setReferencePlace(std::uint16_t(ref - 1));
        } else {
            continue;
        }
        (void)db.RewritePointRecord(p);
    }
}

void listShown(int kind, std::uint32_t id) { host().ListInListWindow(kind, id); }

void routePanelAt(GeoPoint from) {
    g_state.FromPoint = from;
    g_state.RoutePanelOrigin = from;
    host().ShowRoutePanel(true);
    host().ArrangeDataPanels();
}

}  // namespace

int ObjectEditingHost::ChosenTrackColour() const { return g_state.TrackColour; }

ObjectEditState& objectEditState() { return g_state; }
void resetObjectEditStateForTesting() { g_state = ObjectEditState{}; }
ObjectEditingHost& objectEditingHost() { return *g_host; }
void setObjectEditingHost(ObjectEditingHost* h) { g_host = h != nullptr ? h : &g_standIn; }

// ---- services ------------------------------------------------------------------------------------------

std::uint32_t AddPointMark(GeoPoint position, int symbol, int colour) {
    // Returns the id of the stored mark, or 0 when no id was free or the record was refused. The
    // mark may end up slightly east of the given position if another one already holds it.
    UserObjects& db = userObjects();
    const std::uint32_t id = db.AllocateObjectId(kObjectSymbol);
    if (id == 0) return 0;
    UserObjectRecord r;
    r.setKind(kObjectSymbol);
    r.setId(id);
    r.setFirstLatitude(latUnits(position));
    r.setFirstLongitude(lonUnits(position));
    r.setCreationTime(std::uint32_t(host().ShipClock()));
    r.setType(std::uint16_t(colour));
    r.setSymbolCode(std::uint16_t(symbol));
    if (symbol == kMobSymbol && colour == kMobColour) r.setName("MOB");
    // Two marks on one spot are both kept: the second steps east like any non-strict add.
    if (!addObject(r, false)) return 0;
    const bool redraw = showStoredColour(colour, F::symb_show);
    // The record is stored by now; the returns from here on only decide whether the properties
    // dialog opens. It stays closed for an automatic EP, for a mark that already has a name such
    // as "MOB", and when the display filter had to be changed.
    if (symbol == 54 && colour == 4 && host().AutoLopWithDeadReckoning()) return id;
    if (!r.name().empty() || redraw) return id;
    host().ShowObjectProperties(r);
    return id;
}

bool InsertUserObject(GeoPoint position, int kindCode, bool strict) {
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    UserObjects& db = userObjects();
    SettingsImage& s = settingsImage();
    // A code above 10 is the kind plus ten and names the object "S.A.R."; 12 thus stands for kind
    // 2. Kind 9 is a copied route, stored as a route under the name of the edited one.
    int k = kindCode > 10 ? kindCode - 10 : kindCode;
    const bool copy = k == 9;
    if (copy) k = kObjectRoute;
    const bool route = k == kObjectRoute;
    R_typ& r = *EditedRoute();
    st.RoutePanelOrigin = position;
    // The caller must already have raised EditPointCount, because n is the number of the point
    // being added. The range check protects the access to slot n - 1 at the end.
    const int n = in.EditPointCount;
    if (n < 1 || n > kMaxRouteWaypoints) return false;
    // A temporary route lives in the buffer alone and gets neither an object nor point records.
    const bool temporary = route && r.id == kTemporaryRouteId;

    // The first point creates the object, and later points only add point records to it. If this
    // step fails, the previous ids stay in place and false tells the caller to take its count
    // back.
    if (!temporary && n == 1) {
        const std::uint32_t id = db.AllocateObjectId(k);
        if (id == 0) return false;
        UserObjectRecord rec;
        rec.setKind(std::uint16_t(k));
        rec.setId(id);
        rec.setFirstLatitude(latUnits(position));
        rec.setFirstLongitude(lonUnits(position));
        rec.setCreationTime(std::uint32_t(host().ShipClock()));
        const bool area = in.LineOperation == 2 && in.LineKind == 1;
        // An area is stored as its line colour plus ten, so colour 3 becomes type 13;
        // PickForEditingClick gets the colour back with a remainder by ten.
        rec.setType(std::uint16_t(route ? 2 : st.LineColour + (area ? 10 : 0)));
        if (kindCode > 10) rec.setName("S.A.R.");
        else if (copy) rec.setName(r.name);
        if (!addObject(rec, strict)) return false;
        if (route) r.id = id;
        else st.EditedObjectId = id;
        (void)showStoredColour(st.LineColour, F::line_show);
        if (k == kObjectLineOrArea && !copy) host().ShowObjectProperties(rec);
        if (route) {
            if (host().IntegratedNavigation()) {
                // Speed and turn are held at ten times the setting, so 12 becomes 120; the lane is
                // taken over as it is. The first point's record below saves these values.
                r.def_speed = std::int16_t(s.get(F::tc_spd_std) * 10);
                r.def_lane = std::int16_t(s.get(F::tc_index_std));
                r.def_turn = std::int16_t(s.get(F::tc_turn_std) * 10);
            }
            if (!copy && !host().RouteEditorVisible()) host().ShowObjectProperties(rec);
        }
        st.LastFirstPoint = position;
    } else if (n > 1 && host().ObjectPropertiesVisible()) {
        host().HideObjectProperties();
    }

    if (!temporary) {
        UserPointRecord p;
        // For later points the owner is the id remembered when the first point was stored. An
        // owner of 0 is refused below, as the point would belong to no object.
        p.setOwner(route ? r.id : st.EditedObjectId);
        p.setSequence(std::uint16_t(n));
        p.setLatitude(latUnits(position));
        p.setLongitude(lonUnits(position));
        p.setTime(std::uint32_t(host().ShipClock()));
        if (!route && in.LineOperation == 2 && in.LineKind == 1) p.setAreaMark(kClosedAreaMark);
        // Values that hold for the whole route travel with its first point only.
        if (route && n == 1) {
            p.setTurnRadius(std::uint16_t(r.def_turn));
            p.setDefaultLane(r.def_lane);
            p.setDefaultSpeed(r.def_speed);
            // The safety value and the ag_world setting share one number: a safety of 10 is stored
            // as 10 with the setting on and as 110 with it off.
            p.setSafetyStamp(std::uint16_t(s.get(F::safety) + (s.get(F::ag_world) ? 0 : 100)));
        }
        if (p.owner() == 0) return false;
        (void)db.SavePointRecord(p);
    }
    if (route) {
        WP_typ& w = r.wp[std::size_t(n - 1)];
        w.pos = position;
        w.screen_x = in.ChartMouseX;
        w.screen_y = in.ChartMouseY;
        w.owner_id = r.id;
        // The buffer counts from 0 while the point record carries n itself: the third point is
        // slot 2 here and sequence 3 in the store.
        w.wp_number = std::uint16_t(n - 1);
        r.count = n;
    }
    return true;
}

bool RenumberRoutePoints(int index, bool insert) {
    // For an insertion, index is the point after which the new one goes, with 0 meaning before the
    // first; for a removal it is the point itself, counted from 1. The new point is placed at the
    // cursor. Route and drawing counts are left unchanged: the caller adjusts them after a true
    // result.
    ChartInputState& in = chartInputState();
    UserObjects& db = userObjects();
    const bool line = in.LineOperation == 3;
    R_typ& r = *EditedRoute();
    const std::uint32_t owner = line ? g_state.EditedObjectId : r.id;
    if (owner == 0 || owner == kTemporaryRouteId) return false;
    // A point removed from a route held reversed counts from the route's end.
    const int stored = !line && !insert && !RouteInStoredOrder() ? r.count - index + 1 : index;
    const int last = lastWaypointSequence(owner);
    // These limits are checked before anything is written. An insertion needs a free waypoint
    // number above the last one, and a removal needs a point that exists.
    if (insert ? (index < 0 || index > last || last >= kMaxRouteWaypoints) : (stored < 1 || stored > last)) return false;

    if (!line) renumberIndexLines(owner, stored, insert);
    const bool editingBuffer = !line && r.state == 3;
    if (insert) {
        // The move runs from the last point down, so the number above is already free each time.
        // With 5 points and index 3, 5 goes to 6 and then 4 to 5, which leaves 4 for the new
        // point.
        for (int n = last; n >= index + 1; --n)
            if (!movePoint(owner, n, n + 1)) return false;
        if (!line) renumberCriticalPoints(r, owner, index, true);
        if (editingBuffer && r.count < kMaxRouteWaypoints) {
            const int slot = std::clamp(index, 0, r.count);
            for (int s = r.count; s > slot; --s) {
                r.wp[std::size_t(s)] = r.wp[std::size_t(s - 1)];
                ++r.wp[std::size_t(s)].wp_number;
            }
            // Only the position of the new waypoint is known, so it takes lane, check flags and a
            // first screen point from the one before it, or from the one after it at the start of
            // the route. EditRouteOrLineClick writes the real screen point when the point is
            // dropped.
            const WP_typ& neighbour = r.wp[std::size_t(slot > 0 ? slot - 1 : std::min(slot + 1, r.count))];
            WP_typ fresh;
            fresh.pos = in.CursorPos;
            fresh.screen_x = neighbour.screen_x;
            fresh.screen_y = neighbour.screen_y;
            fresh.lane = neighbour.lane;
            fresh.check_flags = neighbour.check_flags;
            fresh.owner_id = owner;
            fresh.wp_number = std::uint16_t(slot);
            r.wp[std::size_t(slot)] = fresh;
        }
        UserPointRecord p;
        p.setOwner(owner);
        p.setSequence(std::uint16_t(index + 1));
        p.setLatitude(latUnits(in.CursorPos));
        p.setLongitude(lonUnits(in.CursorPos));
        p.setTime(std::uint32_t(host().ShipClock()));
        (void)db.SavePointRecord(p);
    } else {
        // The removed number has to be free before the later points can move down, and these go in
        // ascending order for the same reason.
        if (!db.DeletePointRecord(owner, std::uint16_t(stored))) return false;
        (void)db.DeleteInfoRecord(owner, std::uint16_t(stored));
        for (int n = stored + 1; n <= last; ++n)
            if (!movePoint(owner, n, n - 1)) return false;
        if (!line) renumberCriticalPoints(r, owner, stored, false);
        // The buffer is shifted by index and not by the stored number, because its slots follow
        // the order in which the route is held.
        if (editingBuffer && index >= 1 && index <= r.count) {
            for (int s = index - 1; s + 1 < r.count; ++s) {
                r.wp[std::size_t(s)] = r.wp[std::size_t(s + 1)];
                if (r.wp[std::size_t(s)].wp_number > 0) --r.wp[std::size_t(s)].wp_number;
            }
            r.wp[std::size_t(r.count - 1)] = WP_typ{};
        }
        if (!line) {
            // The legs are recomputed over the waypoints that remain (the caller lowers the count).
            const int saved = r.count;
            r.count = std::max(0, r.count - 1);
            recomputeLegCourses(r);
            r.count = saved;
        }
    }
    UserObjectRecord record;
    // A record with a point count of 0 is left as it is, so the count is only kept up where one
    // was already stored.
    if (db.ReadObjectRecord(line ? kObjectLineOrArea : kObjectRoute, owner, record) && record.pointCount() > 0) {
        record.setPointCount(std::uint16_t(record.pointCount() + (insert ? 1 : -1)));
        (void)db.RewriteObjectRecord(record);
    }
    return true;
}

int RepairRoutePointSequence(std::uint32_t routeId) {
    if (routeId == 0 || routeId == kTemporaryRouteId) return 0;
    // Closes gaps in the stored numbers and returns the first number that was filled, or 0 if none
    // was. Stored points 1, 2, 4, 5 become 1, 2, 3, 4 and the result is 3. Working upward keeps
    // each target free.
    int expected = 1;
    int first = 0;
    for (int s : storedSequences(routeId)) {
        // At the first critical point the expected number jumps to the start of their range;
        // otherwise they would be pulled down among the waypoints.
        if (s >= kFirstCriticalPointSlot && expected < kFirstCriticalPointSlot) expected = kFirstCriticalPointSlot;
        if (s != expected && movePoint(routeId, s, expected) && first == 0) first = expected;
        ++expected;
    }
    return first;
}

std::string RouteRepairMessage(int number) {
    char text[96];
    std::snprintf(text, sizeof text, "WP %d is repaired. Check route onward from this wp!", number);
    return text;
}

void ApplyTrackColour(std::uint32_t objectId) {
    UserObjects& db = userObjects();
    UserObjectRecord r;
    // An object that no longer exists is passed over without a message.
    if (!db.ReadObjectRecordById(objectId, r)) return;
    r.setType(std::uint16_t(host().ChosenTrackColour()));
    (void)db.RewriteObjectRecord(r);
}

// ---- click rows -----------------------------------------------------------------------------------------

bool DeletePickClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    if (!leftClick(click)) return false;
    std::vector<int> codes;
    switch (in.DeleteMode) {
    case 1: codes = {301}; break;
    case 3: codes = {303, 306, 307, 308, 309, 310}; break;
    case 5: codes = {305}; break;
    default: return false;
    }
    UserObjects& db = userObjects();
    // No delete call is needed here: picking with a code in the 300s takes the hit object out
    // itself. The codes are tried in the listed order, each on a fresh pick.
    for (int code : codes) {
        db.ResetPickResults(click.x, click.y);
        db.DrawUserObjectList(nullptr, code);
        // One click deletes one object.
        if (in.PickFound) break;
    }
    in.PickFound = false;
    host().RequestOverlayRedraw();
    return true;
}

namespace {

double squaredDistanceDeg(const UserPointRecord& p, double latDeg, double lonDeg) {
    const double dLat = p.latitude() / kRecordUnitsPerDegree - latDeg;
    // Degrees of longitude shrink with latitude, so they are scaled by its cosine: at 60 degrees
    // north, one degree east counts as half a degree. The root is left out because the values are
    // only compared.
    const double dLon = (p.longitude() / kRecordUnitsPerDegree - lonDeg) * std::cos(latDeg * std::numbers::pi / 180.0);
    return dLat * dLat + dLon * dLon;
}

GeoPoint pointPosition(const UserPointRecord& p) {
    return GeoPoint{deg2nrm(p.longitude() / kRecordUnitsPerDegree), deg2nrm(p.latitude() / kRecordUnitsPerDegree)};
}

// Sailed length of points [from, to] in NM.
double trackLengthNm(const std::vector<UserPointRecord>& points, std::size_t from, std::size_t to) {
    double total = 0;
    // Each step measures the leg from point i to i + 1, so `to` must be a valid place itself;
    // equal ends give 0.
    for (std::size_t i = from; i < to; ++i) {
        double dist = 0, brg = 0;
        RhumbLineDistanceBearing(dist, brg, pointPosition(points[i]), pointPosition(points[i + 1]));
        total += dist;
    }
    return total;
}

// Record lengths are tenths of a nautical mile in 16 bits: 12.34 NM is stored as 123, and anything
// above 6553.5 NM stays at the largest value.
std::uint16_t lengthField(double nm) { return std::uint16_t(std::clamp(nm * 10.0, 0.0, 65535.0)); }

// Takes the new part out again: its points, info texts and record.
void removeNewPart(UserObjects& db, std::uint32_t id, int points) {
    // The count is the number of points already written, so a half-copied part can be undone too.
    // Sequence 0 holds the text of the object itself.
    for (int seq = 1; seq <= points; ++seq) {
        (void)db.DeletePointRecord(id, std::uint16_t(seq));
        (void)db.DeleteInfoRecord(id, std::uint16_t(seq));
    }
    (void)db.DeleteInfoRecord(id, 0);
    (void)db.DeleteObjectRecord(kObjectTrack, id);
}

}  // namespace

TrackCutResult CutTrack(std::uint32_t trackId, GeoPoint at, std::uint32_t* newId) {
    // The new part is first built in full beside the old track, and any failure up to then removes
    // it again; only after that is the old track shortened. The cut point belongs to both parts:
    // cutting 10 points at place 4 leaves 5 in the old track and puts 6 in the new one.
    UserObjects& db = userObjects();
    UserObjectRecord track;
    if (trackId == 0 || !db.ReadObjectRecord(kObjectTrack, trackId, track)) return TrackCutResult::NoTrack;
    std::vector<UserPointRecord> points;
    UserPointRecord p;
    p.setOwner(trackId);
    // Starting from sequence 0, the same record serves as cursor and result: each call moves it on
    // to the owner's next point.
    p.setSequence(0);
    while (points.size() < 65535 && db.NextPointRecord(p)) points.push_back(p);
    if (points.empty()) return TrackCutResult::NoTrack;

    const double latDeg = nrm2deg(at.y), lonDeg = nrm2deg(at.x);
    std::size_t cut = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (squaredDistanceDeg(points[i], latDeg, lonDeg) < squaredDistanceDeg(points[cut], latDeg, lonDeg)) cut = i;
    // A cut at the first or last point would leave a part with a single point, so it is reported
    // instead. Of two points equally near, the earlier one is taken.
    if (cut == 0 || cut + 1 >= points.size()) return TrackCutResult::AtEnd;

    // The new part: the cut point and everything after it, numbered from 1.
    const std::uint32_t id = db.AllocateObjectId(kObjectTrack);
    if (id == 0) return TrackCutResult::Refused;
    const bool running = db.RunningTrackId() == trackId;
    const double tailNm = trackLengthNm(points, cut, points.size() - 1);
    const int tailPoints = int(points.size() - cut);
    // Starting from a copy carries over name, type and last position, which is still right because
    // the new part ends where the track ended. Only what the cut changes is set below.
    UserObjectRecord tail = track;
    tail.setId(id);
    tail.setFirstLatitude(points[cut].latitude());
    tail.setFirstLongitude(points[cut].longitude());
    if (points[cut].time() != 0) tail.setCreationTime(points[cut].time());
    // A running track keeps its count and length open (the recording fills them).
    tail.setPointCount(running || track.pointCount() == 0 ? 0 : std::uint16_t(tailPoints));
    tail.setLength(running || track.pointCount() == 0 ? 0 : lengthField(tailNm));
    if (db.AddObjectRecord(tail, true) != 0) return TrackCutResult::Refused;
    for (int k = 0; k < tailPoints; ++k) {
        UserPointRecord q = points[cut + std::size_t(k)];
        q.setOwner(id);
        q.setSequence(std::uint16_t(k + 1));
        if (db.AddPointRecord(q) != 0) {
            // Exactly k points were added before this one failed, so those with numbers 1 to k are
            // removed.
            removeNewPart(db, id, k);
            return TrackCutResult::Refused;
        }
    }
    std::string text;
    if (db.ReadInfoText(trackId, 0, text) && !db.WriteInfoText(id, 0, text)) {
        removeNewPart(db, id, tailPoints);
        return TrackCutResult::Refused;
    }
    std::vector<std::uint16_t> movedInfos;
    for (int k = 0; k < tailPoints; ++k) {
        const std::uint16_t seq = points[cut + std::size_t(k)].sequence();
        if (!db.ReadInfoText(trackId, seq, text)) continue;
        if (!db.WriteInfoText(id, std::uint16_t(k + 1), text)) {
            removeNewPart(db, id, tailPoints);
            return TrackCutResult::Refused;
        }
        // The text at the cut point is copied but also stays with the old track, since both parts
        // keep that point. Only texts of later points are noted for removal.
        if (k > 0) movedInfos.push_back(seq);
    }

    // Only now the old track ends at the cut point.
    UserObjectRecord head = track;
    head.setLastLatitude(points[cut].latitude());
    head.setLastLongitude(points[cut].longitude());
    head.setPointCount(std::uint16_t(cut + 1));
    head.setLength(lengthField(trackLengthNm(points, 0, cut)));
    // The old track's points are still untouched here, so a refusal leaves the track as it was
    // once the new part is gone.
    if (!db.RewriteObjectRecord(head)) {
        removeNewPart(db, id, tailPoints);
        return TrackCutResult::Refused;
    }
    for (std::size_t i = cut + 1; i < points.size(); ++i) (void)db.DeletePointRecord(trackId, points[i].sequence());
    for (std::uint16_t seq : movedInfos) (void)db.DeleteInfoRecord(trackId, seq);
    // Recording goes on in the new part, starting from the points and length it already has; its
    // record was stored with 0 for both.
    if (running) db.ContinueRunningTrack(id, std::uint16_t(tailPoints), float(tailNm));
    if (newId != nullptr) *newId = id;
    return TrackCutResult::Cut;
}

std::string TrackCutMessage(TrackCutResult result) {
    switch (result) {
    case TrackCutResult::AtEnd: return "The track was not cut: click nearer a point between its ends.";
    case TrackCutResult::Refused:
        return "The track could not be cut: the object database refused the new part. The track is unchanged.";
    // A finished cut and a missing track give an empty text, which TrackCutClick takes as nothing
    // to show.
    default: return {};
    }
}

bool TrackCutClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    if (!leftClick(click) || !in.TrackCutPick) return false;
    UserObjects& db = userObjects();
    db.ResetPickResults(click.x, click.y);
    db.DrawUserObjectList(nullptr, 401);
    if (!in.PickFound) return true;
    // Cleared as soon as it has been read, so that this hit is not taken for one of another tool.
    in.PickFound = false;
    UserObjectRecord picked;
    if (!db.PickedObject(picked)) return true;
    const TrackCutResult result = CutTrack(picked.id(), in.CursorPos);
    if (result == TrackCutResult::Cut) host().RequestOverlayRedraw();
    else if (const std::string text = TrackCutMessage(result); !text.empty()) host().ShowWarning(text, kTrackCutCaption);
    return true;
}

bool TrackColourClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    if (!leftClick(click) || !in.TrackColourPick) return false;
    UserObjects& db = userObjects();
    db.ResetPickResults(click.x, click.y);
    db.DrawUserObjectList(nullptr, 401);
    if (in.PickFound) {
        in.PickFound = false;
        UserObjectRecord picked;
        if (db.PickedObject(picked)) ApplyTrackColour(picked.id());
        host().RequestOverlayRedraw();
    }
    return true;
}

bool PlacePointMarkClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    if (!leftClick(click) || !in.SymbolPlacing) return false;
    host().SetDepthReadingZero();
    (void)AddPointMark(in.CursorPos, g_state.SymbolCode, g_state.SymbolColour);
    host().DrawMarkSymbol(click.x, click.y, g_state.SymbolCode, g_state.SymbolColour);
    // With the EP button the tool places one mark and ends; otherwise SymbolPlacing stays set and
    // each further click places another.
    if (host().MarkEpButtonDown()) {
        in.SymbolPlacing = false;
        host().ReleaseMarkEpAndLog(in.CursorPos);
    }
    return true;
}

bool MoveSymbolClick(const ChartClick& click) {
    // The move takes two clicks. The first picks a symbol, keeps its id in MovingSymbolId and
    // leaves PickFound set; the second writes the new position and clears both.
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    if (!leftClick(click) || !in.SymbolMoving) return false;
    UserObjects& db = userObjects();
    if (host().SymbolButtonDown()) {
        const bool found = in.PickFound;   // a grab's pick stays found until the drop uses it
        db.ResetPickResults(click.x, click.y);
        in.PickFound = found;
        db.DrawUserObjectList(nullptr, 405);
    }
    if (!in.PickFound) {
        st.MovingSymbolId = 0;
        return true;
    }
    if (st.MovingSymbolId == 0) {
        UserObjectRecord picked;
        if (!db.PickedObject(picked)) {
            in.PickFound = false;
            return true;
        }
        st.MovingSymbolId = picked.id();
        host().DrawGrabMarker(click.x, click.y);
        routePanelAt(in.CursorPos);
        return true;
    }
    UserObjectRecord r;
    if (db.ReadObjectRecordById(st.MovingSymbolId, r)) {
        r.setFirstLatitude(latUnits(in.CursorPos));
        r.setFirstLongitude(lonUnits(in.CursorPos));
        // The drop also gives the object the colour currently chosen and a new creation time, and
        // a point symbol the chosen code as well. If the record has vanished meanwhile, the move
        // just ends.
        r.setType(std::uint16_t(st.SymbolColour));
        r.setCreationTime(std::uint32_t(host().ShipClock()));
        if (r.kind() == kObjectSymbol) r.setSymbolCode(std::uint16_t(st.SymbolCode));
        (void)db.RewriteObjectRecord(r);
    }
    in.PickFound = false;
    st.MovingSymbolId = 0;
    host().RequestOverlayRedraw();
    host().ShowRoutePanel(false);
    host().ArrangeDataPanels();
    host().FocusPositionDialog();
    return true;
}

bool PickForEditingClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    if (!leftClick(click) || in.SelectKind == 0) return false;
    UserObjects& db = userObjects();
    R_typ& r = *EditedRoute();
    // Read before the pick, because picking a route can fill the edited buffer, and afterwards it
    // would no longer show whether it had been empty.
    const bool emptyBefore = r.count == 0;
    db.ResetPickResults(click.x, click.y);
    // Codes in the 200s pick for editing: 202 for routes, 203 for lines and areas.
    db.DrawUserObjectList(nullptr, 200 + in.SelectKind);
    if (in.SelectKind == 2) {
        // When no route was hit and none is loaded, a track under the cursor may serve instead;
        // its points are simplified.
        if (!in.PickFound && host().TrackToRouteOption() && r.id == 0) {
            db.ResetPickResults(click.x, click.y);
            db.DrawUserObjectList(nullptr, 401);
            UserObjectRecord track;
            if (in.PickFound && db.PickedObject(track)) db.SimplifyObjectPoints(track);
        }
        // Gaps in the numbering are closed before the reload is requested, and the user is told
        // from which waypoint on to check the route.
        if (in.PickFound && r.id != 0) {
            const int repaired = RepairRoutePointSequence(r.id);
            if (repaired != 0) {
                st.LastWarning = RouteRepairMessage(repaired);
                routeEditingHost().MoveCursorForMessage();
                host().ShowWarning(st.LastWarning, "Warning !");
            }
        }
        if (in.PickFound && emptyBefore) {
            // With a kept route id, the pick was made to extend that route: the buffer goes back
            // to the kept id and is not reloaded.
            if (st.AddRouteKeptId != 0) {
                r.id = st.AddRouteKeptId;
                r.state = 1;
                host().SyncRoutingData();
                host().RefillWaypointGrid();
            } else {
                host().RequestRouteReload();
                r.reload = 1;
                // A synthetic click loads the route against its stored order and adds the return
                // caption to its name, or to the second name while appending.
                SetRouteInStoredOrder(!click.synthetic);
                host().ReleaseRoutePickButtons();
                in.EditBusy = false;
                if (click.synthetic) {
                    const std::string suffix = " (" + userDataHost().RetourCaption() + ")";
                    if (r.append != 0) setText40(r.name2, std::string(r.name2, strnlen(r.name2, sizeof r.name2)) + suffix);
                    else setText40(r.name, std::string(r.name, strnlen(r.name, sizeof r.name)) + suffix);
                }
            }
        }
        if (in.PickFound) {
            listShown(kObjectRoute, r.id);
            host().UpdateDataCopyOptions();
        }
    } else if (in.SelectKind == 3 && in.PickFound && in.LineOperation != 0) {
        const std::uint32_t id = db.PickedLineId();
        UserObjectRecord line;
        if (id != 0 && db.ReadObjectRecord(kObjectLineOrArea, id, line)) {
            // The remainder drops the ten that marks an area, so 13 gives colour 3; a value
            // outside 1 to 6 falls back to 1.
            int colour = line.type() % 10;
            if (colour < 1 || colour > 6) colour = 1;
            st.LineColour = colour;
            host().PressLineColourButton(colour);
            st.EditedObjectId = id;
            listShown(kObjectLineOrArea, id);
        }
    }
    // Only a hit ends the selection. After a miss SelectKind stays set, and the user can simply
    // click again.
    if (in.PickFound) {
        host().HideObjectDialog();
        in.PickFound = false;
        in.SelectKind = 0;
        host().ClearObjectDialogResort();
        host().RequestOverlayRedraw();
    }
    return true;
}

bool TwoClickShapeClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    if (!leftClick(click) || !host().LineBarShown() || !in.EditBusy || in.LineKind < 2 || in.LineOperation != 2)
        return false;
    // The first click keeps the start point and its pixel, and the second one stores the shape.
    // The count goes back to 0 after the second even if storing fails, so the next click starts a
    // new shape.
    ++in.EditPointCount;
    if (in.EditPointCount == 1) {
        st.FromPoint = in.CursorPos;
        st.RoutePanelOrigin = st.FromPoint;
        st.FromPointScreenX = click.x;
        st.FromPointScreenY = click.y;
        host().ShowRoutePanel(true);
        host().ArrangeDataPanels();
        if (in.LineKind == 4) {
            if (host().VerticalToolBar()) host().ShowCrossPanelAt(click.x + 48, click.y - 30);
            else host().ShowCrossPanelAt(click.x - 34, click.y + 4);
        }
        host().FocusPositionDialog();
        return true;
    }
    // A second click almost on the first, as from a double click, is ignored, and the shape keeps
    // waiting for its end point.
    if (tooClose(st.FromPointScreenX, st.FromPointScreenY, click.x, click.y)) {
        in.EditPointCount = 1;
        return true;
    }
    UserObjects& db = userObjects();
    // Line kinds 2, 3, 4 and 5 map to object kinds 6, 7, 8 and 9, so kind 4 on the line bar is the
    // bearing line.
    const int kind = in.LineKind + 4;
    const std::uint32_t id = db.AllocateObjectId(kind);
    if (id == 0) {
        in.EditPointCount = 0;
        return true;
    }
    UserObjectRecord rec;
    rec.setKind(std::uint16_t(kind));
    rec.setId(id);
    rec.setFirstLatitude(latUnits(st.FromPoint));
    rec.setFirstLongitude(lonUnits(st.FromPoint));
    rec.setLastLatitude(latUnits(in.CursorPos));
    rec.setLastLongitude(lonUnits(in.CursorPos));
    rec.setCreationTime(std::uint32_t(host().ShipClock()));
    rec.setType(std::uint16_t(st.LineColour));
    double dist = 0, brg = 0;
    RhumbLineDistanceBearing(dist, brg, st.FromPoint, in.CursorPos);
    rec.setLength(std::uint16_t(std::clamp(dist * 10.0, 0.0, 65535.0)));
    in.EditPointCount = 0;
    if (!addObject(rec, false)) return true;
    (void)showStoredColour(st.LineColour, F::line_show);
    host().DrawStoredObject(rec);
    host().ShowObjectProperties(rec);
    host().HideCrossPanel();
    return true;
}

bool DrawPointByPointClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    R_typ& r = *EditedRoute();
    const bool routeDrawing = r.state == 2;
    const bool lineDrawing = in.LineOperation == 2 && in.LineKind < 2;
    if (!leftClick(click) || (!routeDrawing && !lineDrawing)) return false;
    // A repeated click on nearly the same pixel is swallowed, so a double click doesn't add two
    // points.
    if (in.EditPointCount > 0 && tooClose(st.PreviousClickX, st.PreviousClickY, click.x, click.y)) return true;
    // Raised before the insert because InsertUserObject takes the number of the new point from it,
    // and lowered again wherever the point is refused.
    ++in.EditPointCount;
    if (in.EditPointCount >= kMaxDrawnPoints) {
        // The last slot stays free for the moving point: the drawing ends through its own bar's OK.
        --in.EditPointCount;
        if (routeDrawing) host().RtOkExecute();
        else host().LiOkExecute();
        return true;
    }
    if (routeDrawing) {
        if (!InsertUserObject(in.CursorPos, kObjectRoute, false)) {
            --in.EditPointCount;
            return true;
        }
        host().DrawEditedRouteOnChart();
        host().GrowWaypointGrid(r.count + 2);
        host().RefillWaypointGrid();
        host().SelectWaypointRow(in.EditPointCount + 1);
        listShown(kObjectRoute, r.id);
        r.scale_index = std::int16_t(host().ScaleIndex());
        // Moving the chart is considered only from the second point on, when there is a leg to
        // look along.
        if (host().RouteDrawRecentreEnabled() && in.EditPointCount >= 2 && host().RecentreOnNewLeg()) {
            st.RouteDrawRecentred = true;
            host().ReleaseAutoButtons();
        }
    } else {
        if (!InsertUserObject(in.CursorPos, kObjectLineOrArea, false)) {
            --in.EditPointCount;
            return true;
        }
        listShown(kObjectLineOrArea, st.EditedObjectId);
        host().RequestOverlayRedraw();
    }
    // Noted only after the point was stored, so a refused click doesn't block another try at the
    // same spot.
    st.PreviousClickX = click.x;
    st.PreviousClickY = click.y;
    routePanelAt(in.CursorPos);
    return true;
}

namespace {

// Under track control the legs around the active one stay as they are.
bool lockedUnderTrackControl(int waypoint) {
    if (!g_state.EditUnderTrackControl) return false;
    // With waypoint 5 active, 4, 5 and 6 are locked, and with autopilot type 2 under integrated
    // navigation 7 is locked too.
    const int active = host().ActiveWp();
    if (waypoint >= active - 1 && waypoint <= active + 1) return true;
    return host().IntegratedNavigation() && host().TcApType() == 2 && waypoint == active + 2;
}

bool lockedInsertLeg(int leg) {
    if (!g_state.EditUnderTrackControl) return false;
    const int active = host().ActiveWp();
    if (leg == active - 1) return true;
    return host().IntegratedNavigation() && host().TcApType() == 2 && leg == active + 1;
}

// Deletes the route's index lines on the legs meeting at waypoint slot `wp`.
void deleteIndexLinesAt(std::uint32_t routeId, int wp) {
    UserObjects& db = userObjects();
    for (const UserObjectRecord& o : db.ObjectsOfKind(kObjectIndexLine)) {
        if (o.owningRouteId() != routeId) continue;
        const int leg = o.waypointNumber();
        // A leg has the number of the slot where it starts, so the legs meeting at waypoint 4 are
        // 3 and 4.
        if (leg == wp || leg == wp - 1) db.DeleteUserObject(kObjectIndexLine, o.id());
    }
}

}  // namespace

bool EditRouteOrLineClick(const ChartClick& click) {
    // Editing takes two clicks, told apart by GrabbedPoint, which counts from 1 and is -1 when
    // nothing is held. The first click grabs a waypoint, or inserts a point in a leg and grabs
    // that; the second drops it at the cursor. The store is written at the insertion and at the
    // drop.
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    R_typ& r = *EditedRoute();
    const bool route = r.state == 3;
    const bool line = !route && in.LineOperation == 3;
    if (!leftClick(click) || (!route && !line)) return false;
    UserObjects& db = userObjects();

    if (st.GrabbedPoint < 0) {
        if (route) {
            const int hit = waypointAt(r, click.x, click.y);
            if (hit >= 0) {
                // A locked waypoint still uses up the click, so it doesn't fall through to the leg
                // pick and insert a point there.
                if (lockedUnderTrackControl(hit)) return true;
                st.GrabbedPoint = hit + 1;
                host().RequestOverlayRedraw();
                host().ShowRoutePanel(true);
                host().ArrangeDataPanels();
                host().FocusPositionDialog();
                host().SelectWaypointRow(hit + 1);
                st.FromPoint = r.wp[std::size_t(hit)].pos;
                st.RoutePanelOrigin = st.FromPoint;
                return true;
            }
        }
        st.InsertLeg = -1;
        st.InsertFlag = false;
        db.ResetPickResults(click.x, click.y);
        // Reached when no waypoint of a route was hit, and for lines right away, since they have
        // no buffer of screen points to test.
        db.DrawUserObjectList(nullptr, route ? 202 : 203);
        double bearing = 0;
        db.PickedLeg(st.InsertLeg, st.InsertFlag, bearing);
        if (!in.PickFound) st.InsertLeg = -1;
        if (st.InsertLeg >= 0) {
            host().ShowRoutePanel(true);
            host().ArrangeDataPanels();
            in.PickFound = false;
            if (route && lockedInsertLeg(st.InsertLeg)) {
                st.InsertLeg = -1;
                return true;
            }
            if (st.InsertFlag) {
                // Leg 2 joins points 3 and 4, so the new point goes in after point 3 and becomes
                // number 4, which is InsertLeg + 2. The counts are raised only afterwards, as
                // RenumberRoutePoints works with the old ones.
                if (!RenumberRoutePoints(st.InsertLeg + 1, true)) {
                    st.InsertLeg = -1;
                    return true;
                }
                st.GrabbedPoint = st.InsertLeg + 2;
                ++in.EditPointCount;
                if (route) ++r.count;
            } else {
                st.GrabbedPoint = st.InsertLeg + 1;
            }
            if (route) {
                if (!RouteInStoredOrder()) st.GrabbedPoint = r.count - st.InsertLeg;
                const int selected = host().SelectedWaypoint();
                // Waypoints behind the insertion have moved up a slot, so the selected ones are
                // moved along to stay on the same places.
                if (st.InsertFlag && st.InsertLeg < selected) {
                    host().SetSelectedWaypoint(selected + 1);
                    if (st.SecondSelectedWaypoint >= 0) ++st.SecondSelectedWaypoint;
                }
                host().RefillWaypointGrid();
                host().SelectWaypointRow(st.GrabbedPoint);
            }
            st.InsertLeg = -1;
            host().RequestOverlayRedraw();
            host().ReplayMouseMove(click.x + 1, click.y);
            host().FocusPositionDialog();
        }
        if (st.GrabbedPoint > 0) {
            listShown(route ? kObjectRoute : kObjectLineOrArea, route ? r.id : st.EditedObjectId);
            if (route && st.GrabbedPoint <= r.count) {
                st.FromPoint = r.wp[std::size_t(st.GrabbedPoint - 1)].pos;
                st.RoutePanelOrigin = st.FromPoint;
            }
        }
        return true;
    }

    // The drop.
    const int grabbed = st.GrabbedPoint;
    const std::uint32_t owner = route ? r.id : st.EditedObjectId;
    // In a route held reversed, the stored number counts from the other end: of 6 waypoints, the
    // one grabbed as 2 is stored as 5.
    const int sequence = route && !RouteInStoredOrder() ? r.count - grabbed + 1 : grabbed;
    UserPointRecord p;
    // A temporary route has no records, so its drop changes the buffer alone.
    if (owner != kTemporaryRouteId && db.ReadPointRecord(owner, std::uint16_t(sequence), p)) {
        p.setLatitude(latUnits(in.CursorPos));
        p.setLongitude(lonUnits(in.CursorPos));
        if (route) p.setLegKind(r.wp[std::size_t(grabbed - 1)].leg_kind);
        (void)db.RewritePointRecord(p);
        if (route && grabbed >= 2) {
            UserPointRecord before;
            const std::uint8_t kind = r.wp[std::size_t(grabbed - 2)].leg_kind;
            // The kind of a leg is kept with the waypoint where it starts, so the neighbour's
            // record matters as well; it is rewritten only if it differs.
            if (db.ReadPointRecord(owner, std::uint16_t(sequence - 1), before) && before.legKind() != kind) {
                before.setLegKind(kind);
                (void)db.RewritePointRecord(before);
            }
        }
    }
    if (route) {
        if (grabbed >= 1 && grabbed <= kMaxRouteWaypoints) {
            WP_typ& w = r.wp[std::size_t(grabbed - 1)];
            w.screen_x = click.x;
            w.screen_y = click.y;
            w.pos = in.CursorPos;
        }
        r.scale_index = std::int16_t(host().ScaleIndex());
        if (owner != kTemporaryRouteId) deleteIndexLinesAt(owner, grabbed - 1);
    } else {
        st.LineFirstPointScreenX = click.x;
        st.LineFirstPointScreenY = click.y;
    }
    st.GrabbedPoint = -1;
    host().RequestOverlayRedraw();
    host().RefillWaypointGrid();
    listShown(route ? kObjectRoute : kObjectLineOrArea, owner);
    st.FromPoint = host().OwnShipPosition();
    st.RoutePanelOrigin = st.FromPoint;
    return true;
}

bool RemovePointsClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    if (!rightClick(click) || st.GrabbedPoint >= 0) return false;
    R_typ& r = *EditedRoute();
    UserObjects& db = userObjects();
    if (r.state == 3) {
        if (r.id == kTemporaryRouteId) return true;
        // The place is not advanced after a removal, because the next waypoint has just moved into
        // slot i. Waypoints lying on top of each other therefore all go with one click.
        for (int i = 0; i < r.count;) {
            if (!nearScreen(r.wp[std::size_t(i)], click.x, click.y)) {
                ++i;
                continue;
            }
            // A refused removal ends the loop; otherwise the same waypoint would be tried again
            // without end.
            if (!RenumberRoutePoints(i + 1, false)) break;
            const int selected = host().SelectedWaypoint();
            if (selected > i) host().SetSelectedWaypoint(selected - 1);
            if (st.SecondSelectedWaypoint > i) --st.SecondSelectedWaypoint;
            // Lowered after the renumbering, which needs the old count to find the stored number
            // of a reversed route.
            --r.count;
            if (in.EditPointCount > 0) --in.EditPointCount;
            host().RequestOverlayRedraw();
            host().RedrawOverlaysMarking(i);
            host().RefillWaypointGrid();
        }
        listShown(kObjectRoute, r.id);
        return true;
    }
    if (in.LineOperation == 3) {
        db.ResetPickResults(click.x, click.y);
        db.DrawUserObjectList(nullptr, 203);
        int leg = -1;
        bool onLeg = false;
        double bearing = 0;
        db.PickedLeg(leg, onLeg, bearing);
        // A line loses a point only if the click hit the point itself; a hit along a leg changes
        // nothing.
        if (in.PickFound && !onLeg && leg >= 0) {
            (void)RenumberRoutePoints(leg + 1, false);
            in.PickFound = false;
            st.InsertLeg = -1;
            host().RequestOverlayRedraw();
        }
        listShown(kObjectLineOrArea, st.EditedObjectId);
        return true;
    }
    return false;
}

bool IndexLineClick(const ChartClick& click) {
    // IndexLineState tells the clicks apart: 0 waits for a pick, 1 draws a new line for the hit
    // leg, 2 moves an existing line. In states 1 and 2 the next left click stores the line and
    // returns to 0. A right click deletes the line under it through pick code 310.
    ChartInputState& in = chartInputState();
    ObjectEditState& st = g_state;
    if (!host().IndexLineButtonDown()) return false;
    UserObjects& db = userObjects();
    R_typ& r = *EditedRoute();
    if (rightClick(click)) {
        db.ResetPickResults(click.x, click.y);
        db.DrawUserObjectList(nullptr, 310);
        in.PickFound = false;
        host().RequestOverlayRedraw();
        return true;
    }
    if (!leftClick(click)) return false;
    if (st.IndexLineState == 0) {
        st.InsertLeg = -1;
        st.InsertFlag = false;
        db.ResetPickResults(click.x, click.y);
        // Existing index lines are tried first, because a click meant to move one must not start a
        // new line on a leg nearby.
        db.DrawUserObjectList(nullptr, 410);
        if (in.PickFound) {
            st.IndexLineState = 2;
            // The overlay moves the picked line from its stored ends along its leg.
            UserObjectRecord picked;
            if (db.PickedObject(picked)) {
                // The whole record is kept here, since the line is no longer in the store while it
                // moves; EndIndexLineTool puts it back if the move is given up.
                st.IndexLineMoving = picked;
                BearingToolState& b = bearingToolState();
                b.IndexLineWaypoint = picked.waypointNumber();
                b.IndexLineStored = {picked.firstLatitude(), picked.firstLongitude(), picked.lastLatitude(), picked.lastLongitude()};
                b.IndexLineSubState = 1;
            }
        } else if (r.state == 1) {
            db.ResetPickResults(click.x, click.y);
            db.DrawUserObjectList(nullptr, 202);
            double bearing = 0;
            db.PickedLeg(st.InsertLeg, st.InsertFlag, bearing);
            // Only a leg with leg_kind 0 can carry an index line; a hit on another leg leaves the
            // tool waiting.
            if (in.PickFound && st.InsertLeg >= 0 && st.InsertLeg < r.count && r.wp[std::size_t(st.InsertLeg)].leg_kind == 0) {
                st.IndexLineState = 1;
                // The overlay draws the new line along the hit leg's direction.
                bearingToolState().IndexLineDirection = bearing;
                bearingToolState().IndexLineWaypoint = st.InsertLeg;
            }
            in.PickFound = false;
        }
        return true;
    }
    const std::uint32_t id = db.AllocateObjectId(kObjectSymbol);
    UserObjectRecord rec;
    rec.setKind(kObjectIndexLine);
    rec.setId(id);
    // The ends come from FromPoint and ToPoint, not from the click; the cursor only serves to
    // measure the offset.
    rec.setFirstLatitude(latUnits(st.FromPoint));
    rec.setFirstLongitude(lonUnits(st.FromPoint));
    rec.setLastLatitude(latUnits(st.ToPoint));
    rec.setLastLongitude(lonUnits(st.ToPoint));
    // The perpendicular offset (0.01 NM) of the cursor from the leg of slot `leg` running in `legDir` degrees,
    // measured from the leg's start.
    const auto offsetFromLeg = [&](int leg, double legDir) {
        const WP_typ& w = r.wp[std::size_t(leg)];
        const GeoPoint start = w.turn_start_set ? w.turn_start : w.pos;
        double dist = 0, brg = 0;
        RhumbLineDistanceBearing(dist, brg, start, in.CursorPos);
        // The sine of the angle between leg and cursor turns the distance into the offset: 2 NM at
        // 30 degrees gives 1 NM, stored as 100. Adding 0.5 rounds to the nearest hundredth, and
        // the absolute value means that the side is not recorded.
        const double offset = std::fabs(std::sin((brg - legDir) * M_PI / 180.0)) * dist * 100.0 + 0.5;
        return std::uint16_t(std::clamp(offset, 0.0, 65535.0));
    };
    if (st.IndexLineState == 2) {
        // Taking the record out of the state also stops EndIndexLineTool from storing the old line
        // a second time later.
        const UserObjectRecord moved = std::exchange(st.IndexLineMoving, UserObjectRecord{});
        if (moved.id() != 0) {
            rec.setOwningRouteId(moved.owningRouteId());
            rec.setWaypointNumber(moved.waypointNumber());
            // Index line records use two fields in their own way: the length holds the direction
            // of the leg in whole degrees, and the point count holds the offset in 0.01 NM.
            rec.setLength(moved.length());
            // The line was moved across its leg: the stored offset (what the route sentences report) is the
            // new one, not the one the line had.
            const int leg = IndexLineLegSlot(r, moved.waypointNumber());
            // If the leg can't be found in the edited route, there is nothing to measure from and
            // the earlier offset is kept.
            rec.setPointCount(leg >= 0 ? offsetFromLeg(leg, moved.length()) : moved.pointCount());
            db.DeleteUserObject(kObjectIndexLine, moved.id());
        }
    } else if (st.InsertLeg >= 0 && st.InsertLeg < r.count) {
        const int leg = st.InsertLeg;
        const WP_typ& w = r.wp[std::size_t(leg)];
        int legLength = 0;
        double legDir = 0;
        bool onLeg = false;
        int legIndex = -1;
        // Asks again for the direction found by the first click, so no other pick may take place
        // between the two clicks. A direction of 123.7 is stored as 123, but the offset is
        // computed with the full value.
        db.PickedLeg(legIndex, onLeg, legDir);
        legLength = int(legDir);
        rec.setOwningRouteId(w.owner_id != 0 ? w.owner_id : r.id);
        rec.setWaypointNumber(std::uint16_t(leg));
        rec.setLength(std::uint16_t(legLength));
        rec.setPointCount(offsetFromLeg(leg, legDir));
    }
    if (id != 0) (void)addObject(rec, false);
    if (host().RouteReplicationActive() && r.id != 0) {
        UserObjectRecord routeRecord;
        if (db.ReadObjectRecord(kObjectRoute, r.id, routeRecord)) {
            routeRecord.setType(27);
            (void)db.RewriteObjectRecord(routeRecord);
        }
        host().SetReplicationCountdown(3600);
    }
    // InsertLeg is -1 while an existing line is moved, so only a new line flags its leg here.
    if (st.InsertLeg >= 0 && st.InsertLeg < kMaxRouteWaypoints) r.wp[std::size_t(st.InsertLeg)].ix_line = 1;
    st.IndexLineState = 0;
    host().RequestOverlayRedraw();
    return true;
}

void EndIndexLineTool() {
    ObjectEditState& st = g_state;
    // The state is cleared in any case; only a line that was being moved has to be restored. The
    // strict add keeps it from being stepped east.
    const int state = std::exchange(st.IndexLineState, 0);
    UserObjectRecord moving = std::exchange(st.IndexLineMoving, UserObjectRecord{});
    if (state != 2 || moving.id() == 0) return;
    // The pick took the line out of the store to move it; dropped, it is stored again unchanged.
    if (addObject(moving, true)) host().RequestOverlayRedraw();
}

namespace {

// Rejoins the monitored route at slot k: own ship becomes the first waypoint.
void rejoinAt(R_typ& r, int k, bool legHit, int x, int y) {
    ChartInputState& in = chartInputState();
    k = std::clamp(k, 0, std::max(0, r.count - 1));
    const int remaining = r.count - k;
    // The remaining waypoints are copied aside because source and target overlap. With 8 waypoints
    // and k = 3, slots 3 to 7 move to 1 to 5, own ship takes slot 0 and the count becomes 6.
    std::vector<WP_typ> tail(r.wp.begin() + k, r.wp.begin() + k + remaining);
    for (int i = 0; i < remaining && i + 1 < kMaxRouteWaypoints; ++i) r.wp[std::size_t(i + 1)] = tail[std::size_t(i)];
    WP_typ& first = r.wp[0];
    first.pos = host().OwnShipPosition();
    int sx = 0, sy = 0;
    if (routeEditingHost().GeoToScreenPoint(first.pos, sx, sy)) {
        first.screen_x = sx;
        first.screen_y = sy;
    }
    r.count = std::min(remaining + 1, kMaxRouteWaypoints);
    if (legHit && r.count >= 2) {
        // After a hit on a leg, the waypoint that starts it moves to the clicked spot, so the ship
        // joins the leg there and not at its beginning.
        r.wp[1].pos = in.CursorPos;
        r.wp[1].screen_x = x;
        r.wp[1].screen_y = y;
    }
    // Only the first two legs can have changed: the one from own ship and, if the next waypoint
    // was moved, the one leaving it.
    for (int i = 0; i < std::min(2, r.count - 1); ++i) {
        double dist = 0, brg = 0;
        RhumbLineDistanceBearing(dist, brg, r.wp[std::size_t(i)].pos, r.wp[std::size_t(i + 1)].pos);
        r.wp[std::size_t(i)].leg_dist = float(dist);
        r.wp[std::size_t(i)].leg_course = float(brg);
    }
    host().RequestRouteReload();
    host().StartRouteCheck();
    host().SetRouteEditorMode(2);
    host().SetSelectedWaypoint(r.count - 1);
    host().SetReactivationRequested(false);
}

}  // namespace

bool MonitoredRouteWaypointClick(const ChartClick& click) {
    ChartInputState& in = chartInputState();
    R_typ& r = Route1();
    if (!leftClick(click) || r.state != 1 || r.count == 0) return false;
    UserObjects& db = userObjects();
    if (host().ReactivationRequested()) {
        // The monitored route stands in as the edited one for as long as this object lives, so
        // that the pick and the stored order asked below refer to it.
        EditedRouteSwitch use(r);
        db.ResetPickResults(click.x, click.y);
        db.DrawUserObjectList(nullptr, 402);
        if (in.PickFound) {
            in.PickFound = false;
            int leg = -1;
            bool onLeg = false;
            double bearing = 0;
            db.PickedLeg(leg, onLeg, bearing);
            int k = std::max(0, leg);
            if (!RouteInStoredOrder() && !onLeg) k = r.count - k - 3;
            rejoinAt(r, std::max(0, k), onLeg, click.x, click.y);
            return true;
        }
    }
    const int hit = waypointAt(r, click.x, click.y);
    if (hit < 0) return false;
    if (host().ReactivationRequested()) {
        rejoinAt(r, hit, false, click.x, click.y);
        return true;
    }
    // A waypoint that is already passed can't be selected; such a click only brings the second
    // selection back to the current one.
    if (hit >= host().ActiveWp()) {
        host().SetSelectedWaypoint(hit);
        host().RequestOverlayRedraw();
    }
    g_state.SecondSelectedWaypoint = host().SelectedWaypoint();
    // The grid row is followed only if the monitored route is also the one being edited.
    if (EditedRoute() == &Route1()) host().SelectWaypointRow(host().SelectedWaypoint() + 1);
    host().RepaintEtaList();
    return true;
}

bool CheckWaypointRangeClick(const ChartClick& click) {
    R_typ& r = Route1();
    if (!rightClick(click) || r.state != 1 || r.count == 0) return false;
    const int i = waypointAt(r, click.x, click.y);
    if (i < 0) return false;
    RouteEditingHost& re = routeEditingHost();
    int selected = host().SelectedWaypoint();
    // The range needs a second end for its first click, so with nothing selected the next
    // monitored waypoint is chosen.
    if (selected < 0) {
        selected = re.FindNextMonitoredWaypoint();
        host().SetSelectedWaypoint(selected);
    }
    int start = re.CheckWpFrom();
    int end = re.CheckWpTo();
    // With waypoint 8 selected and no range, a click on 3 gives 3 to 8. A click on 5 then replaces
    // the end that was only the selection and gives 3 to 5, and a click on 7 widens it to 3 to 7.
    // Clicking either end clears the range.
    if (start < 0) {
        start = i;
        end = selected;
    } else if (end < 0 || end == selected) {
        end = i;
    } else if (i > end) {
        end = i;
    } else if (i < start) {
        start = i;
    } else if (i == start || i == end) {
        start = end = -1;
    } else if (std::abs(i - start) < std::abs(end - i) || start == selected) {
        start = i;
    } else {
        end = i;
    }
    // A range of a single waypoint counts as none. The swap is needed when the first click lies
    // beyond the selection: a click on 9 with 6 selected becomes 6 to 9.
    if (start == end) start = end = -1;
    if (start > end) std::swap(start, end);
    re.SetCheckWpRange(start, end);
    re.ShowCheckWpPanel(start >= 0 && end >= 0);
    host().UpdateCheckWpPanel();
    host().RepaintEtaList();
    host().RequestOverlayRedraw();
    return true;
}

}  // namespace orveld
