/*
 * Works on the slot array of a route buffer: it derives leg, total and rate-of-turn values from
 * the waypoints and converts slots to and from database point records. The leg and turn updates
 * act on EditedRoute, while totals, rates and conversions take their buffer as an argument. Totals
 * read the arc and straight lengths kept in the slots, so the turn geometry must be current before
 * they are asked for. Storing and loading share StoredLegSlot, which keeps leg values on the same
 * leg in both directions. One shared host supplies the buffers, the settings and the main window's
 * hooks.
 */
#include "chartprogram/userobjects/RouteModel.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

#include <cmath>

namespace orveld {
namespace {

constexpr double kDegreesPerRadian = 57.2957795;

bool validSlot(int slot) { return slot >= 0 && slot < kRouteSlots; }

std::int32_t recordUnits(GeoPoint p, bool longitude) { return degreesToRecordUnits(nrm2deg(longitude ? p.x : p.y)); }

// Takes latitude first, but a GeoPoint holds longitude in x and latitude in y, hence the swapped
// order.
GeoPoint fromRecordUnits(std::int32_t latitude, std::int32_t longitude) {
    return {deg2nrm(recordUnitsToDegrees(longitude)), deg2nrm(recordUnitsToDegrees(latitude))};
}

// Starts with every hook empty; calls then fall back to fixed answers such as waypoint 0 or a
// default GeoPoint.
RouteTurnHost g_host;

}  // namespace

// Speeds are kept in tenths of a knot: with own speed 0 and a default of 80 the result is 8.0. An
// invalid slot also gets the default.
double EffectiveSpeedKnots(const R_typ& r, int slot) {
    if (!validSlot(slot)) return r.def_speed * 0.1;
    const std::uint16_t own = r.wp[std::size_t(slot)].speed;
    return (own != 0 ? own : r.def_speed) * 0.1;
}

// Lanes, like turn radii, are kept in hundredths of a nautical mile, so 10 gives 0.10.
double EffectiveLaneNm(const R_typ& r, int slot) {
    if (!validSlot(slot)) return r.def_lane * 0.01;
    const std::uint16_t own = r.wp[std::size_t(slot)].lane;
    return (own != 0 ? own : r.def_lane) * 0.01;
}

double EffectiveTurnRadiusNm(const R_typ& r, int slot) {
    if (!validSlot(slot)) return r.def_turn * 0.01;
    const std::uint16_t own = r.wp[std::size_t(slot)].turn_radius;
    return (own != 0 ? own : r.def_turn) * 0.01;
}

double ArrivingSpeedKnots(const R_typ& r, int slot) {
    return slot <= 0 ? r.def_speed * 0.1 : EffectiveSpeedKnots(r, slot - 1);
}

bool UpdateLeg(std::int32_t a) {
    R_typ& r = *EditedRoute();
    if (a < 0 || a > r.count || a + 1 > kMaxRouteWaypoints) return false;
    WP_typ& from = r.wp[std::size_t(a)];
    WP_typ& to = r.wp[std::size_t(a) + 1];
    // In state 2 this overwrites the position of slot a + 1 whatever a is, and it must precede the
    // distance so that the leg ends at the moving point. With a equal to count only the position
    // changes.
    if (r.state == 2) to.pos = routeTurnHost().chartCursorPosition();
    if (a < r.count) {
        double distanceNm = 0, courseDeg = 0;
        if (from.leg_kind == 1) {
            double azimuth = 0;
            InvPosComputation(from.pos, to.pos, &distanceNm, &azimuth);
            courseDeg = rad2deg(azimuth);
            if (courseDeg < 0) courseDeg += 360.0;
            // Adding 360 to a tiny negative angle such as -1e-14 rounds to exactly 360.0, which
            // has to become 0.
            if (courseDeg >= 360.0) courseDeg = 0;
        } else {
            RhumbLineDistanceBearing(distanceNm, courseDeg, from.pos, to.pos);
        }
        from.leg_dist = static_cast<float>(distanceNm);
        from.leg_course = static_cast<float>(courseDeg);
    }
    return true;
}

void RecomputeRouteGeometry() {
    const R_typ& r = *EditedRoute();
    const int n = std::min(r.count, kMaxRouteWaypoints);
    for (int i = 0; i < n; ++i) ComputeWaypointTurn(i);
    // A separate pass, so that every waypoint's turn is computed before any leg's turn length is
    // updated.
    for (int i = 0; i < n; ++i) UpdateLegTurnLength(i);
}

RouteTotals ComputeRouteTotals(const R_typ& r) {
    RouteTotals t;
    const int n = std::min(r.count, kMaxRouteWaypoints);
    for (int i = 0; i + 1 < n; ++i) {
        const WP_typ& w = r.wp[std::size_t(i)];
        // Uses the path with its turns, not leg_dist, so UpdateLeg alone does not change the
        // totals.
        const double legNm = double(w.turn_arc) + double(w.leg_straight);
        t.lengthNm += legNm;
        const double v = EffectiveSpeedKnots(r, i);
        if (v > 0) t.passageHours += legNm / v;
    }
    // Delays are minutes and the last waypoint's counts too: 8 NM at 8.0 knots with one delay of
    // 30 gives 1.5 hours.
    for (int i = 0; i < n; ++i) t.passageHours += r.wp[std::size_t(i)].delay / 60.0;
    return t;
}

std::optional<std::int32_t> RateOfTurn(const R_typ& r, int slot) {
    const double radius = EffectiveTurnRadiusNm(r, slot);
    if (radius == 0) return std::nullopt;
    // Knots over nautical miles is radians per hour. With 8 knots and 0.10 NM that is 80, or about
    // 76.39 degrees per minute, stored as 763.
    return truncateToInt32(10.0 * ArrivingSpeedKnots(r, slot) / radius * kDegreesPerRadian / 60.0);
}

void ComputeRatesOfTurn(R_typ& r) {
    const int n = std::min(r.count, kMaxRouteWaypoints);
    // Where the effective radius is 0, rot keeps its previous value.
    for (int i = 0; i < n; ++i)
        if (const auto rot = RateOfTurn(r, i)) r.wp[std::size_t(i)].rot = *rot;
}

// Route defaults, state and recheck are left as they were. The id is zeroed here, so a caller
// loading a route must set it afterwards.
void ClearRouteBuffer(R_typ& r, bool newDrawing) {
    for (WP_typ& w : r.wp) w = WP_typ{};
    r.id = 0;
    r.count = 0;
    r.cp_count = 0;
    r.reload = 1;
    r.append = 0;
    if (newDrawing) {
        r.name[0] = '\0';
        r.name2[0] = '\0';
        std::fill(std::begin(r.name), std::end(r.name), '\0');
        std::fill(std::begin(r.name2), std::end(r.name2), '\0');
    }
}

RouteStoreSettings routeStoreSettings() {
    const SettingsImage& s = settingsImage();
    namespace F = SettingsFields;
    RouteStoreSettings r;
    r.safety = s.get(F::safety);
    r.agWorld = s.get(F::ag_world);
    r.wp_spd_std = s.get(F::wp_spd_std);
    r.wp_index_std = s.get(F::wp_index_std);
    r.wp_turn_std = s.get(F::wp_turn_std);
    return r;
}

// Safety 10 gives 10 with agWorld on and 110 with it off; the coding reads back unambiguously for
// safety values 1 to 100.
int SafetyStamp(int safety, bool agWorld) { return agWorld ? safety : safety + 100; }

// Stamp 110 with safety 10 needs a recheck when agWorld is on, but not when it is off. Stamp 10
// passes in both cases.
bool StampNeedsRecheck(int stamp, int safety, bool agWorld) {
    if (stamp > 100 && agWorld) return true;
    return (stamp > 100 ? stamp - 100 : stamp) != safety;
}

// In a reversed buffer of 5, slot 0 is point 5 and slot 4 is point 1.
int StoredPointNumber(const R_typ& r, int slot, bool storedOrder) { return storedOrder ? slot + 1 : r.count - slot; }

int StoredLegSlot(const R_typ& r, int slot, bool storedOrder) {
    if (storedOrder) return slot + 1 < r.count ? slot : -1;
    // Reversed, the next stored point sits one slot lower, and a leg belongs to the lower of its
    // two slots. Slot 0 is the last stored point and starts no leg.
    return slot > 0 ? slot - 1 : -1;
}

UserPointRecord WaypointPointRecord(const R_typ& r, int slot, bool storedOrder, std::uint32_t time,
                                    const RouteStoreSettings& settings) {
    UserPointRecord p;
    if (slot < 0 || slot >= kMaxRouteWaypoints) return p;
    const WP_typ& w = r.wp[std::size_t(slot)];
    const int number = StoredPointNumber(r, slot, storedOrder);
    p.setOwner(r.id);
    p.setSequence(static_cast<std::uint16_t>(number));
    p.setLatitude(recordUnits(w.pos, false));
    p.setLongitude(recordUnits(w.pos, true));
    p.setTime(time);
    const int leg = StoredLegSlot(r, slot, storedOrder);
    // For the last stored point the leg fields stay as a new record has them.
    if (leg >= 0) {
        const WP_typ& l = r.wp[std::size_t(leg)];
        p.setLane(l.lane);
        p.setCheckFlags(l.check_flags);
        p.setLegSpeed(l.speed);
        p.setLegKind(l.leg_kind);
    }
    p.setDelay(w.delay);
    if (number == 1) {
        p.setSafetyStamp(static_cast<std::uint16_t>(SafetyStamp(settings.safety, settings.agWorld)));
        // Point 1 uses this field for the route default, so the waypoint's own radius is not
        // stored.
        p.setTurnRadius(static_cast<std::uint16_t>(r.def_turn));
        p.setDefaultLane(r.def_lane);
        p.setDefaultSpeed(r.def_speed);
    } else {
        p.setTurnRadius(w.turn_radius);
        p.setCriticalType(w.cp_type);
        p.setCriticalValue(static_cast<std::int16_t>(w.cp_value));
    }
    return p;
}

UserPointRecord CriticalPointRecord(const R_typ& r, int slot, std::uint32_t time) {
    UserPointRecord p;
    if (slot < kFirstCriticalPointSlot || slot > kLastCriticalPointSlot) return p;
    const WP_typ& c = r.wp[std::size_t(slot)];
    p.setOwner(r.id);
    p.setSequence(c.turn_radius);
    p.setLatitude(recordUnits(c.pos, false));
    p.setLongitude(recordUnits(c.pos, true));
    p.setTime(time);
    p.setLane(c.lane);
    const int reference = c.wp_number;
    // Two lookups: the critical point names a slot, and that slot's wp_number gives the stored
    // place, counted from 0. The waypoints' wp_number must therefore match the stored order before
    // critical points are written.
    p.setReferencePlace(reference >= 0 && reference < kMaxRouteWaypoints ? r.wp[std::size_t(reference)].wp_number : 0);
    p.setLegSpeed(c.speed);
    p.setCriticalType(c.cp_type);
    p.setCriticalValue(static_cast<std::int16_t>(c.cp_value));
    return p;
}

void LoadWaypointFromRecord(const UserPointRecord& p, R_typ& r, int slot, bool storedOrder,
                            const RouteStoreSettings& settings) {
    if (slot < 0 || slot >= kMaxRouteWaypoints) return;
    WP_typ& w = r.wp[std::size_t(slot)];
    w.pos = fromRecordUnits(p.latitude(), p.longitude());
    w.delay = p.delay();
    w.owner_id = p.owner();
    // The guard keeps sequence 0 from wrapping to 65535.
    w.wp_number = static_cast<std::uint16_t>(p.sequence() > 0 ? p.sequence() - 1 : 0);
    w.ix_side = storedOrder ? 1 : 0;
    // Depends on r.count: in stored order a slot at or past count - 1 gets no leg, so count must
    // already cover the following waypoint or the leg values are dropped.
    const int leg = StoredLegSlot(r, slot, storedOrder);
    if (leg >= 0) {
        // This may be a neighbouring slot. Only leg fields are written here, none of which the
        // waypoint part sets, so slots can be filled in either direction.
        WP_typ& l = r.wp[std::size_t(leg)];
        l.lane = p.lane();
        l.check_flags = static_cast<std::uint8_t>(p.checkFlags() & 0xFF);
        l.speed = p.legSpeed();
        l.leg_kind = static_cast<std::uint8_t>(p.legKind() & 0xFF);
    }
    if (p.sequence() == 1) {
        r.def_turn = p.turnRadius() != 0 ? static_cast<std::int16_t>(p.turnRadius()) : settings.wp_turn_std;
        r.def_lane = p.defaultLane() != 0 ? p.defaultLane() : settings.wp_index_std;
        r.def_speed = p.defaultSpeed() != 0 ? p.defaultSpeed() : settings.wp_spd_std;
        // Takes the raw record value, not def_turn, so a stored 0 stays 0 and the waypoint goes on
        // following the default.
        w.turn_radius = p.turnRadius();
        w.cp_type = 0;
        w.cp_value = 0;
        // Only ever sets the flag; a matching stamp does not clear an earlier recheck.
        if (StampNeedsRecheck(p.safetyStamp(), settings.safety, settings.agWorld)) r.recheck = 1;
    } else {
        w.turn_radius = p.turnRadius();
        w.cp_type = p.criticalType();
        w.cp_value = static_cast<std::uint16_t>(p.criticalValue());
    }
}

void LoadCriticalPointFromRecord(const UserPointRecord& p, R_typ& r, int slot) {
    if (slot < kFirstCriticalPointSlot || slot > kLastCriticalPointSlot) return;
    WP_typ& c = r.wp[std::size_t(slot)];
    c.pos = fromRecordUnits(p.latitude(), p.longitude());
    c.turn_radius = p.sequence();
    c.lane = p.lane();
    c.speed = p.legSpeed();
    c.cp_type = p.criticalType();
    c.cp_value = static_cast<std::uint16_t>(p.criticalValue());
    c.owner_id = p.owner();
    c.cp_pending = 1;
    // Looks the place up in the buffer, so the waypoints must be loaded first; key order ensures
    // this, as their numbers lie below 501.
    const int reference = FindWaypointIndex(static_cast<std::int32_t>(p.referencePlace()), r);
    c.wp_number = static_cast<std::uint16_t>(reference >= 0 ? reference : 0);
}

R_typ* RouteTurnHost::editedRoute() { return EditedRoute(); }

const R_typ* RouteTurnHost::monitoredRoute() {
    return routeMonitored && routeMonitored() ? &Route1() : nullptr;
}

bool RouteTurnHost::trackControlEnabled() { return settingsImage().get(SettingsFields::tc_ap_type) != 3; }

std::uint8_t RouteTurnHost::tcRadiusMin() { return settingsImage().get(SettingsFields::tc_radius_min); }

RouteTurnHost& routeTurnHost() { return g_host; }

// Assigns over the same object, so references from routeTurnHost stay valid but lose their hooks.
void resetRouteTurnHostForTesting() { g_host = RouteTurnHost{}; }

}  // namespace orveld
