// Route records shared by the route editor, route monitoring, track control and the turn geometry:
// `R_typ` (a route buffer: header and 551 waypoint slots), `WP_typ` (one waypoint slot) and
// `TWRoutePoint` (a timed point along a route). The program's two route buffers are in RouteBuffers.h.
// Slots 0..499 are waypoints (`count` in use), slot `count` is the moving point while a route is drawn,
// slots 501..550 are critical points.
//
// Thread safety: plain records; the route buffers are used on the main thread only.
//
// Example:
//   orveld::R_typ route{};
//   route.count = 2;
//   route.wp[0].pos = a;  route.wp[1].pos = b;
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

inline constexpr int kRouteSlots = 551;
inline constexpr int kMaxRouteWaypoints = 500;

struct WP_typ {
    GeoPoint pos;                  // the waypoint
    std::int32_t screen_x = 0;     // cached screen point of pos in the main chart view
    std::int32_t screen_y = 0;
    GeoPoint turn_start;           // wheel-over point (on the incoming leg)
    GeoPoint turn_end;             // end of the turn (on the outgoing leg)
    GeoPoint turn_centre;          // centre of the turn circle
    float leg_dist = 0;            // NM, this waypoint to the next
    float leg_course = 0;          // degrees true, course of the leg to the next waypoint
    float turn_arc = 0;            // NM, length of the turn arc here
    float leg_straight = 0;        // NM, straight part from turn_end here to turn_start of the next
    std::int32_t eta_offset = 0;   // seconds after the route's time base
    std::int32_t chart_scale = 0;
    std::uint16_t speed = 0;       // 0.1 kn; 0 = route default
    std::uint16_t lane = 0;        // cross-track limit, 0.01 NM; 0 = route default
    std::uint16_t turn_radius = 0; // 0.01 NM; 0 = route default
    std::int16_t delay = 0;        // minutes (a stop: no turn here)
    std::int16_t cp_type = 0;
    std::uint16_t cp_value = 0;
    std::uint8_t leg_kind = 0;     // outgoing leg: 0 rhumb line, 1 great circle, 2 rhumb piece of a great circle
    std::uint8_t check_flags = 0;
    std::uint8_t ix_side = 0;
    std::uint8_t cp_pending = 0;
    std::uint8_t cp_alerted = 0;
    std::uint8_t turn_warn = 0;    // no turn geometry here (no-turn flag)
    std::uint8_t ix_line = 0;
    // Set when turn_start has been computed by the turn geometry; a slot cleared to zero has it clear.
    // (A position test such as "latitude above 0" would miss every southern turn.)
    std::uint8_t turn_start_set = 0;
    std::int32_t rot = 0;          // 0.1 degree per minute
    std::uint32_t owner_id = 0;
    std::uint16_t wp_number = 0;
    std::string remark;
};

struct R_typ {
    std::array<WP_typ, kRouteSlots> wp{};
    std::uint32_t id = 0;          // 0 none; 0xFFFF a temporary route built by the program
    char name[40] = {};
    char name2[40] = {};           // name of a route joined to this one, or "id: %ld" of it
    std::uint8_t reload = 0;       // read the waypoints again from the database at the next drawing
    std::uint8_t recheck = 0;      // check the route against the chart again at the next drawing
    std::uint8_t append = 0;       // the route being loaded is joined to the waypoints in the buffer
    std::int32_t count = 0;        // waypoints in use, 0..500
    std::int32_t state = 0;        // 0 none, 1 selected, 2 being drawn, 3 being edited
    std::int32_t check_countdown = 0;   // seconds the route-check panel stays; -1 a check waits
    std::int16_t def_speed = 0;    // 0.1 kn
    std::int16_t def_lane = 0;     // 0.01 NM
    std::int16_t def_turn = 0;     // turn radius, 0.01 NM
    std::int16_t cp_count = 0;     // critical points kept from slot 501 on, 0..50
    std::int16_t scale_index = 0;  // scale-ladder index (0..19) the chart takes when drawing continues
    double date = 0;               // date of the route object (days since 1899-12-30)
    float rec_length = 0;          // NM, length of the stored route (its objects record's length x 0.1)
};

inline constexpr std::uint32_t kTemporaryRouteId = 0xFFFF;
inline constexpr int kFirstCriticalPointSlot = 501;
inline constexpr int kLastCriticalPointSlot = 550;
inline constexpr int kMaxCriticalPoints = 50;

// One timed point along a route (route timing builds them; the weather overlay and weather routing read
// them).
struct TWRoutePoint {
    double time = 0;               // days since 1899-12-30
    GeoPoint pos;
    double speed = 0;              // knots; 0 while waiting at a waypoint
    double course = 0;             // degrees true of the current leg
    std::int32_t mark = 0;         // 0 from route timing; weather routing sets 1 or 2
};

}  // namespace orveld
