/*
 * Fills a route buffer from stored point records and completes its legs. A RouteLoader notes at
 * construction how many waypoints the buffer holds, takes the records in order through LoadChunk,
 * and is closed by Finish, which does what needs the whole route: reversing, leg courses, placing
 * critical points and joining with older waypoints. Critical points have slots apart from the
 * waypoints and refer to a waypoint slot through wp_number, so code that moves waypoints must
 * correct these references too. MakeRouteLoadContext gathers settings and remarks beforehand;
 * LoadStoredRoute starts the load of a route buffer.
 */
#include "chartprogram/userobjects/RouteLoader.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/RouteTiming.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace orveld {
namespace {

namespace st = isam::status;

constexpr double kNearNm = 0.2;
constexpr double kNearSearchNm = 9.0;
constexpr double kGreatCirclePieceNm = 300.0;
constexpr std::size_t kRemarkLimit = 4791;
constexpr int kBatchItem = 4 + 38;

// Belongs to the latest load, not to one route buffer: constructing a RouteLoader clears it, and a
// great-circle leg marked for expansion sets it.
bool g_greatCircleLegs = false;

GeoPoint fromRecord(const UserPointRecord& p) {
    return {deg2nrm(recordUnitsToDegrees(p.longitude())), deg2nrm(recordUnitsToDegrees(p.latitude()))};
}

void project(WP_typ& w) {
    MapView* view = MainChartView();
    QPoint s(0, 0);
    if (view != nullptr && view->GeoToScreenPoint(w.pos, &s)) {
        w.screen_x = s.x();
        w.screen_y = s.y();
    }
}

double greatCircleNm(GeoPoint a, GeoPoint b) {
    double d = 0;
    InvPosComputation(a, b, &d, nullptr);
    return d;
}

void copyName(char (&field)[40], const std::string& text) {
    const std::size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, sizeof field - n);
}

}  // namespace

// Searching only the first c0 slots lets a load leave out the waypoints it is adding itself. Of
// two equally near waypoints the lower slot wins, and the nearest one still has to lie within
// kNearNm.
int FindRouteWaypointNear(const R_typ& route, int c0, GeoPoint position) {
    if (route.id == 0) return -1;
    int best = -1;
    double bestNm = kNearSearchNm;
    for (int i = 0; i < std::min(c0, kMaxRouteWaypoints); ++i) {
        const double d = greatCircleNm(position, route.wp[std::size_t(i)].pos);
        if (d < bestNm) {
            bestNm = d;
            best = i;
        }
    }
    return best >= 0 && bestNm <= kNearNm ? best : -1;
}

// "Scale 1:25000" gives 25000. Reading stops at the first character that is not a digit, so "scale
// 1:25 000" yields 25 and, being under 1000, counts as no scale.
std::int32_t ChartScaleFromRemark(const std::string& remark) {
    if (remark.size() <= 11) return 0;
    static constexpr char kPrefix[] = "scale 1:";
    for (std::size_t i = 0; i < 8; ++i)
        if (std::tolower(static_cast<unsigned char>(remark[i])) != kPrefix[i]) return 0;
    std::int64_t value = 0;
    for (std::size_t i = 8; i < remark.size() && std::isdigit(static_cast<unsigned char>(remark[i])); ++i) {
        value = value * 10 + (remark[i] - '0');
        // Testing inside the loop also bounds the value, so a long row of digits cannot overflow
        // it.
        if (value > 500000) return 0;
    }
    return value > 999 ? static_cast<std::int32_t>(value) : 0;
}

std::string RemarkFromInfoText(const std::string& text, bool firstSlot) {
    static constexpr const char* kFirstSlotTags[] = {"{FR}", "{TO}", "{OW}", "{TG}", "{SW}", "{IM}"};
    std::size_t tagAt = std::string::npos;
    if (firstSlot) {
        // The list order decides, not the place in the text: the last listed tag that is present
        // wins, and the remark starts after its line. "{FR}Oslo", "{TO}Kiel" and "Keep clear" on
        // three lines give "Keep clear".
        for (const char* tag : kFirstSlotTags)
            if (const std::size_t at = text.find(tag); at != std::string::npos) tagAt = at;
    } else {
        tagAt = text.find("{IM}");
    }
    if (tagAt == std::string::npos) return text;
    const std::size_t end = text.find_first_of("\r\n", tagAt);
    if (end == std::string::npos) return {};
    // The line end is CR LF as the info texts store it; a lone CR or LF costs no character of the text.
    const std::size_t from = (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    return from < text.size() ? text.substr(from) : std::string();
}

RouteLoader::RouteLoader(R_typ& route, const RouteLoadContext& context)
    : m_route(route), m_ctx(context), m_c0(std::clamp(route.count, 0, kMaxRouteWaypoints)) {
    // -1 marks a place whose waypoint has not been loaded; fillSlot then works out the slot from
    // the place itself.
    m_slotOfPlace.fill(-1);
    g_greatCircleLegs = false;
}

void RouteLoader::LoadChunk(std::span<const UserPointRecord> points) {
    for (const UserPointRecord& p : points) {
        if (p.owner() != m_route.id) continue;
        loadPoint(p);
        // Counts critical points and dropped waypoints too and runs on across chunks, so 0 marks
        // the very first record of the route.
        ++m_e;
    }
}

void RouteLoader::loadPoint(const UserPointRecord& p) {
    R_typ& r = m_route;
    const bool critical = p.sequence() > kMaxRouteWaypoints;
    const GeoPoint position = fromRecord(p);
    // Step 1: the join points of an appended load.
    if (r.append != 0) {
        const int near = FindRouteWaypointNear(r, m_c0, position);
        if (m_e == 0) {
            m_join.a = near;
        } else if (!critical) {
            // b is overwritten by each later waypoint, so it ends as the match of the last one, or
            // -1. c and d keep the first match found after the first record.
            m_join.b = near;
            if (near != -1 && m_join.c == -1) {
                m_join.c = near;
                m_join.d = m_e;   // turned into the place in the buffer's order when the load ends
            }
        }
    }
    // Step 2: the slot.
    int v = 0;
    if (critical) {
        if (r.cp_count < kMaxCriticalPoints) ++r.cp_count;
        v = kMaxRouteWaypoints + r.cp_count;
    } else {
        // Step 3: waypoints beyond 500 are not kept (critical points have slots of their own).
        if (r.count >= kMaxRouteWaypoints) {
            m_previous = position;
            return;
        }
        // Step 4: the great-circle leg that ends here.
        if (m_expandNext) expandGreatCircle(position);
        v = r.count;
        if (v >= kMaxRouteWaypoints) {
            m_previous = position;
            m_expandNext = false;
            return;
        }
    }
    // Steps 5 to 7.
    fillSlot(v, p, critical);
    // Step 8.
    if (!critical) {
        ++r.count;
        ++m_waypointRecords;
        // Critical points look up their reference waypoint here, so the waypoints have to be
        // loaded before the critical points that refer to them.
        if (p.sequence() >= 1) m_slotOfPlace[std::size_t(p.sequence() - 1)] = static_cast<std::int16_t>(v);
    }
    // Step 9: a great-circle leg starts here.
    m_expandNext = false;
    // Kind 1 is a great-circle leg. It is split only when the context says the route has changed.
    if (!critical && (p.legKind() & 0xFF) == 1 && m_ctx.routeChanged) {
        m_expandNext = true;
        g_greatCircleLegs = m_greatCircle = true;
    }
    // Step 10.
    m_previous = position;
}

void RouteLoader::expandGreatCircle(GeoPoint to) {
    R_typ& r = m_route;
    const double d = greatCircleNm(m_previous, to);
    // The leg is cut into equal pieces shorter than 300 NM: 700 NM gives trunc(2.33) + 1 = 3
    // pieces of 233.33. The extra 0.01 makes the three steps reach just past the end instead of
    // falling short by rounding.
    const double step = d / (std::trunc(d / kGreatCirclePieceNm) + 1) + 0.01;
    TGeoPolygone list;
    getOrtodromia_GeoPoint_GeoPoint(m_previous, to, step, &list);
    // The first and last points are left out, since the leg's two ends have records of their own.
    // Writing i + 1 < size also holds for an empty list, where size - 1 would wrap round.
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        if (r.count < 1 || r.count > kMaxRouteWaypoints - 1) break;
        const WP_typ& before = r.wp[std::size_t(r.count - 1)];
        WP_typ w;
        w.pos = list[i];
        project(w);
        w.ix_side = m_ctx.storedOrder ? 1 : 0;
        w.speed = before.speed;
        w.lane = before.lane;
        w.turn_radius = before.turn_radius;
        w.leg_kind = 2;
        r.wp[std::size_t(r.count)] = std::move(w);
        ++r.count;
    }
    r.recheck = 1;
}

void RouteLoader::fillSlot(int v, const UserPointRecord& p, bool critical) {
    R_typ& r = m_route;
    WP_typ& w = r.wp[std::size_t(v)];
    w = WP_typ{};
    w.pos = fromRecord(p);
    project(w);
    w.lane = p.lane();
    w.delay = p.delay();
    // In a critical point this field carries the sequence number, and lane holds the distance from
    // the reference waypoint in hundredths of a mile: placeCriticalPoints reads 250 as 2.5 NM.
    w.turn_radius = critical ? p.sequence() : p.turnRadius();
    w.check_flags = static_cast<std::uint8_t>(p.checkFlags() & 0xFF);
    w.speed = p.legSpeed();
    w.leg_kind = static_cast<std::uint8_t>(p.legKind() & 0xFF);
    w.owner_id = r.id;
    w.ix_side = m_ctx.storedOrder ? 1 : 0;
    if (critical) {
        // The reference waypoint's slot: its stored place plus c0, or where the load put that waypoint
        // when great-circle expansion inserted waypoints before it.
        const std::uint16_t place = p.referencePlace();
        const int slot = place < m_slotOfPlace.size() ? m_slotOfPlace[place] : -1;
        w.wp_number = static_cast<std::uint16_t>(slot >= 0 ? slot : place + m_c0);
    } else {
        w.wp_number = static_cast<std::uint16_t>(m_e);
    }
    // Step 6: the route header from the first waypoint of an empty buffer.
    if (!critical && r.count == 0) {
        setHeader(p, w);
    } else if (m_e > 0) {
        w.cp_type = p.criticalType();
        w.cp_value = static_cast<std::uint16_t>(p.criticalValue());
    }
    // Step 7: the remark.
    std::string text;
    const bool haveInfo = m_ctx.readInfo ? m_ctx.readInfo(p.sequence(), text) : objectDatabase().ReadInfo(r.id, p.sequence(), text);
    if (haveInfo) {
        if (text.size() > kRemarkLimit) text.resize(kRemarkLimit);
        w.remark = RemarkFromInfoText(text, v == 0);
        w.chart_scale = ChartScaleFromRemark(w.remark);
    }
}

// A zero default counts as not set and takes the standard from the context. An unnamed route is
// called by its id, and a route loaded in reverse gets the caption added before the name is cut to
// its field.
void RouteLoader::setHeader(const UserPointRecord& p, const WP_typ& slot) {
    R_typ& r = m_route;
    r.def_turn = slot.turn_radius != 0 ? static_cast<std::int16_t>(slot.turn_radius) : m_ctx.wp_turn_std;
    r.def_lane = p.defaultLane() != 0 ? p.defaultLane() : m_ctx.wp_index_std;
    r.def_speed = p.defaultSpeed() != 0 ? p.defaultSpeed() : m_ctx.wp_spd_std;
    userDataHost().SetCheckWpSpeed(r.def_speed);
    if (StampNeedsRecheck(p.safetyStamp(), m_ctx.safety, m_ctx.agWorld)) r.recheck = 1;
    r.date = std::floor(ShipDateValueOf(m_ctx.object.creationTime()));
    r.rec_length = static_cast<float>(m_ctx.object.length() * 0.1);
    std::string name = m_ctx.object.name();
    if (name.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "id: %ld", static_cast<long>(r.id));
        name = text;
    }
    if (!m_ctx.storedOrder) name += " (" + m_ctx.retourCaption + ")";
    copyName(r.name, name);
    copyName(r.name2, std::string());
}

void RouteLoader::Finish() {
    R_typ& r = m_route;
    // The order matters: the pending marks compare references before reversing changes them,
    // placing needs the courses from computeLegs, and the join comes last because it renumbers the
    // slots. With reload cleared at the end, a second call does nothing.
    if (r.reload != 0) {
        // Step 11.
        for (int k = 0; k < r.cp_count; ++k) {
            WP_typ& c = r.wp[std::size_t(kFirstCriticalPointSlot + k)];
            if (c.wp_number > m_c0) c.cp_pending = 1;
        }
        // Step 12.
        if (!m_ctx.storedOrder) reverseWaypoints();
        // Step 13.
        computeLegs();
        // Step 14.
        placeCriticalPoints();
        // Step 15.
        if (!m_ctx.storedOrder) {
            std::swap(m_join.a, m_join.b);
            // A reversed load is counted from its other end: of 8 waypoints, number 2 becomes 8 -
            // 1 - 2 = 5. c is a slot among the older waypoints and stays.
            if (m_join.d >= 0) m_join.d = m_waypointRecords - 1 - m_join.d;
        }
        // Steps 16 and 17.
        if (r.append != 0) joinAppended();
    }
    r.reload = 0;
}

void RouteLoader::reverseWaypoints() {
    R_typ& r = m_route;
    for (int k = 0; k < r.cp_count; ++k) {
        WP_typ& c = r.wp[std::size_t(kFirstCriticalPointSlot + k)];
        // ix_side serves here as a mark for a reference still to be changed; it drops to 0 once
        // the reference has followed its waypoint.
        c.ix_side = c.wp_number > m_c0 ? 1 : 0;
    }
    const int n = r.count - m_c0;
    // With c0 = 4 and count 9, slots 4 and 8 change places, then 5 and 7, while 6 stays in the
    // middle.
    for (int k = 0; k < n / 2; ++k) {
        const int i = m_c0 + k, j = r.count - 1 - k;
        std::swap(r.wp[std::size_t(i)], r.wp[std::size_t(j)]);
        for (int q = 0; q < r.cp_count; ++q) {
            WP_typ& c = r.wp[std::size_t(kFirstCriticalPointSlot + q)];
            if (c.ix_side != 1) continue;
            if (c.wp_number == i) {
                c.wp_number = static_cast<std::uint16_t>(j);
                c.ix_side = 0;
            } else if (c.wp_number == j) {
                c.wp_number = static_cast<std::uint16_t>(i);
                c.ix_side = 0;
            }
        }
    }
    // Speed, lane, kind and check flags belong to the leg leaving a waypoint. After the reversal
    // that leg leaves the other end, so the values move one slot down. Going upwards empties each
    // slot before the next value reaches it.
    for (int i = std::max(m_c0, 1); i < r.count; ++i) {
        WP_typ& to = r.wp[std::size_t(i - 1)];
        WP_typ& from = r.wp[std::size_t(i)];
        if (from.speed != 0) to.speed = std::exchange(from.speed, 0);
        if (from.lane != 0) to.lane = std::exchange(from.lane, 0);
        if (from.leg_kind != 0) to.leg_kind = std::exchange(from.leg_kind, 0);
        if (from.check_flags != 0) to.check_flags = std::exchange(from.check_flags, 0);
    }
}

void RouteLoader::computeLegs() {
    R_typ& r = m_route;
    for (int i = 0; i < r.count; ++i) project(r.wp[std::size_t(i)]);
    for (int i = 1; i < r.count; ++i) {
        WP_typ& a = r.wp[std::size_t(i - 1)];
        const WP_typ& b = r.wp[std::size_t(i)];
        double distance = 0, course = 0;
        // Each leg is held by the waypoint it starts from. Kind 1 is measured along the great
        // circle only from route state 2 on; other legs, the inserted pieces of kind 2 among them,
        // are rhumb lines.
        if (r.state >= 2 && a.leg_kind == 1) {
            double azimuth = 0;
            InvPosComputation(a.pos, b.pos, &distance, &azimuth);
            course = rad2deg(azimuth);
            if (course < 0) course += 360.0;
        } else {
            RhumbLineDistanceBearingFast(distance, course, a.pos, b.pos);
        }
        a.leg_dist = static_cast<float>(distance);
        a.leg_course = static_cast<float>(course);
    }
}

// A critical point lies on its leg: along the rhumb line of a rhumb leg, along the great circle of a
// great-circle one.
static void placeOnLeg(GeoPoint from, GeoPoint* out, double courseDeg, double distanceNm, bool greatCircle) {
    if (greatCircle) (void)DirPosComputation_f(from, out, static_cast<float>(deg2rad(courseDeg)), static_cast<float>(distanceNm));
    else (void)RL_DirPosComputation(from, out, deg2rad(courseDeg), distanceNm);
}

void RouteLoader::placeCriticalPoints() {
    R_typ& r = m_route;
    for (int k = 0; k < r.cp_count; ++k) {
        WP_typ& c = r.wp[std::size_t(kFirstCriticalPointSlot + k)];
        if (c.cp_pending == 0) continue;
        const int b = c.wp_number;
        const double distance = c.lane * 0.01;
        // In stored order the point lies back from its reference waypoint on the arriving leg, so
        // the course is turned by 180: 90 becomes 270. After a reversal the same leg leaves that
        // waypoint and is followed forwards.
        if (m_ctx.storedOrder) {
            if (b >= 1 && b < r.count) {
                const WP_typ& leg = r.wp[std::size_t(b - 1)];
                placeOnLeg(r.wp[std::size_t(b)].pos, &c.pos, leg.leg_course + 180.0, distance, leg.leg_kind == 1);
            }
            c.ix_side = 1;
        } else {
            if (b >= 0 && b < r.count) {
                const WP_typ& leg = r.wp[std::size_t(b)];
                placeOnLeg(leg.pos, &c.pos, leg.leg_course, distance, leg.leg_kind == 1);
            }
            c.ix_side = 0;
        }
        project(c);
        // The mark is cleared even when the reference has no such leg; the point then keeps its
        // stored position.
        c.cp_pending = 0;
    }
}

void RouteLoader::joinAppended() {
    R_typ& r = m_route;
    const int c0 = m_c0;
    const int n = r.count - c0;
    if (c0 == 0 || n <= 0) {
        m_joinKind = Join::Plain;
        return;
    }
    // Step 16: the last appended waypoint near the last buffered one.
    for (int k = 0; k < n; ++k) {
        if (greatCircleNm(r.wp[std::size_t(c0 + k)].pos, r.wp[std::size_t(c0 - 1)].pos) < kNearNm) {
            m_join.f = k;
            m_join.c = -1;
        }
    }
    const JoinValues& j = m_join;
    // The new order as source slot indexes.
    std::vector<int> order;
    auto take = [&order](int from, int to) {   // [from, to)
        for (int i = from; i < to; ++i) order.push_back(i);
    };
    // The new waypoints replace a to b, both included: with c0 = 10, a = 3, b = 6 and 4 new ones,
    // the order is 0-2, 10-13, 7-9.
    if (j.a != -1 && j.b != -1 && j.a <= j.b) {
        m_joinKind = Join::ReplaceBetweenAB;
        take(0, j.a);
        take(c0, c0 + n);
        take(j.b + 1, c0);
    } else if (j.a != -1) {
        m_joinKind = Join::CutAtA;
        take(0, j.a);
        take(c0, c0 + n);
    } else if (j.f != -1) {
        // The last old waypoint stands in for f, so the new ones up to and including f are left
        // out.
        m_joinKind = Join::DropUpToF;
        take(0, c0);
        take(c0 + j.f + 1, c0 + n);
    } else if (j.c != -1 && j.d >= 0 && j.d < n) {
        // New waypoint d takes the place of old waypoint c; old ones after c and new ones before d
        // are dropped.
        m_joinKind = Join::JoinAtC;
        take(0, j.c);
        take(c0 + j.d, c0 + n);
    } else {
        m_joinKind = Join::Plain;
        return;
    }
    std::vector<int> newIndex(std::size_t(r.count), -1);
    // The waypoints go through a second list because source and target slots overlap; writing in
    // place could destroy a source before it is read.
    std::vector<WP_typ> moved;
    moved.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        newIndex[std::size_t(order[k])] = static_cast<int>(k);
        moved.push_back(std::move(r.wp[std::size_t(order[k])]));
    }
    for (int i = 0; i < r.count; ++i) r.wp[std::size_t(i)] = WP_typ{};
    for (std::size_t k = 0; k < moved.size(); ++k) r.wp[k] = std::move(moved[k]);
    r.count = static_cast<int>(moved.size());
    for (int q = 0; q < r.cp_count; ++q) {
        WP_typ& c = r.wp[std::size_t(kFirstCriticalPointSlot + q)];
        const int ref = c.wp_number;
        if (ref >= 0 && ref < int(newIndex.size()) && newIndex[std::size_t(ref)] >= 0) {
            c.wp_number = static_cast<std::uint16_t>(newIndex[std::size_t(ref)]);
        } else {
            // The reference waypoint was dropped, so the critical point loses its type but keeps
            // its slot.
            c.cp_type = 0;
        }
    }
    computeLegs();
}

bool RouteHasGreatCircleLegs() { return g_greatCircleLegs; }

RouteLoadContext MakeRouteLoadContext(const UserObjectRecord& object) {
    ObjectDatabase& db = objectDatabase();
    RouteLoadContext ctx;
    ctx.object = object;
    ctx.storedOrder = RouteInStoredOrder();
    ctx.routeChanged = userDataState().routes.routeChanged;
    const RouteStoreSettings s = routeStoreSettings();
    ctx.safety = s.safety;
    ctx.agWorld = s.agWorld;
    ctx.wp_spd_std = s.wp_spd_std;
    ctx.wp_index_std = s.wp_index_std;
    ctx.wp_turn_std = s.wp_turn_std;
    ctx.retourCaption = userDataHost().RetourCaption();
    // The route's info texts in one walk of the info index (a route has few), not one look-up per point.
    auto infos = std::make_shared<std::vector<std::pair<std::uint16_t, std::string>>>();
    if (db.IsOpen()) {
        std::array<std::uint8_t, kInfoFixedPart> fixed{};
        UserInfoRecord& info = db.records().info;
        const std::uint32_t id = object.id();
        // The walk starts at the route's first info and stops at another owner. The index order by
        // sequence also leaves the list sorted, which the binary search in readInfo relies on.
        for (auto status = isam::IsamFirstAtOrAfter(kInfoIndex, InfoKey(id, 0), fixed); status == st::kOk;
             status = isam::IsamNextRecord(kInfoIndex, fixed)) {
            std::uint32_t owner = 0;
            std::uint16_t sequence = 0;
            std::memcpy(&owner, fixed.data() + 2, 4);
            std::memcpy(&sequence, fixed.data() + 6, 2);
            if (owner != id) break;
            const std::size_t length = std::min<std::size_t>(std::size_t(std::max(0, isam::IsamVarLength(kInfoFile))),
                                                             std::size_t(kInfoTextLimit));
            std::size_t copied = 0;
            // A text that cannot be read is left out, and readInfo then reports it as missing.
            if (isam::IsamRereadVar(kInfoFile, std::span<std::uint8_t>(info.bytes.data(), length), &copied) != st::kOk)
                continue;
            info.length = copied;
            infos->emplace_back(sequence, info.infoText());
        }
    }
    ctx.readInfo = [infos](std::uint16_t sequence, std::string& text) {
        const auto it = std::lower_bound(infos->begin(), infos->end(), sequence,
                                         [](const auto& e, std::uint16_t s) { return e.first < s; });
        if (it == infos->end() || it->first != sequence) return false;
        text = it->second;
        return true;
    };
    return ctx;
}

int LoadStoredRoute(R_typ& route) {
    if (route.reload == 0 || route.id == 0) return 0;
    // Only the two route buffers are loaded (the drawing walk works on EditedRoute).
    if (&route != &Route1() && &route != &Route2()) return 0;
    // Cleared before the database test, so a load that cannot start does not leave the previous
    // load's answer behind.
    g_greatCircleLegs = false;
    if (!objectDatabase().IsOpen()) return 0;
    // Must stand before DrawUserObject, so that the walk fills the buffer passed in; the object
    // lives until the function returns.
    EditedRouteSwitch use(route);
    DrawUserObject(nullptr, 502, true, route.id);
    return LastPointRecordsRead();
}

}  // namespace orveld
