// Loading a stored route (object kind 2) into a route buffer. The drawing of the route in a buffer
// whose `reload` flag is set feeds its point records, chunk by chunk in key order, into a RouteLoader:
// each waypoint record (point numbers 1..500) becomes a waypoint slot, each critical point (501..549)
// a critical-point slot from 501 on; the first point also sets the route's defaults, name and date.
// After each chunk the critical points are placed from their reference waypoints, a reversed load
// (RouteInStoredOrder false) turns the waypoints round, the legs are computed, and an appended load
// (`append` set) is joined to the waypoints that were in the buffer before.
//
// Great-circle legs (leg kind 1) are expanded into intermediate waypoints of leg kind 2 (about every
// 300 NM along the great circle) while the route-changed flag of the main window is set.
//
// Joining an appended route, in the buffer's order, with O the waypoints buffered before the load and
// N the appended ones (A: the buffered waypoint near N's start, B: near N's end, C/D: the first
// buffered waypoint met by a later appended waypoint and that waypoint's place in N, F: the last
// appended waypoint within 0.2 NM of O's last):
//   A and B, A before or at B   O up to A, then N, then O after B
//   A only (or B before A)      O up to A, then N
//   F (no A)                    O, then N after F
//   C (no A, no F)              O up to C, then N from D on
//   none                        O, then N
// A buffered waypoint that meets an appended one is replaced by it (no doubled meeting points);
// critical points follow their reference waypoints and lose their type when it was cut away.
//
// LoadStoredRoute is the no-draw drawing walk: it reads the route's point records with the batch read
// of the point file and runs the loader over every chunk.
//
// Thread safety: main thread only (route buffers, object database).
//
// Example:
//   R_typ& route = *EditedRoute();
//   ClearRouteBuffer(route, false);
//   route.id = storedId;                  // reload is set by the clear
//   LoadStoredRoute(route);               // now route.count waypoints, reload cleared
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/common/UserObjectRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace orveld {

// The index (0..c0-1) of the waypoint of `route`, among the first `c0`, nearest to `position` when it
// lies within 0.2 NM (great circle), else -1; -1 for a route without id.
[[nodiscard]] int FindRouteWaypointNear(const R_typ& route, int c0, GeoPoint position);

// The chart scale a remark names ("Scale 1:" in any letter case, then the digits; kept above 999 and
// up to 500000; the remark must be longer than 11 characters), else 0.
[[nodiscard]] std::int32_t ChartScaleFromRemark(const std::string& remark);
// The part of an info text that the waypoint shows: for the first waypoint of a buffer the text after
// the line that ends the last of the tags {FR} {TO} {OW} {TG} {SW} {IM}; for others the text after
// the line of {IM}; the whole text when there is no such tag.
[[nodiscard]] std::string RemarkFromInfoText(const std::string& text, bool firstSlot);

struct RouteLoadContext {
    UserObjectRecord object;            // the route's objects record
    bool storedOrder = true;            // RouteInStoredOrder
    bool routeChanged = false;          // the main window's route-changed flag
    int safety = 0;
    bool agWorld = false;
    std::int16_t wp_spd_std = 80;
    std::int16_t wp_index_std = 10;
    std::int16_t wp_turn_std = 10;
    std::string retourCaption = "Retour";
    // The info text of a point number (the remark before its tags are taken off); empty: read from the
    // object database.
    std::function<bool(std::uint16_t, std::string&)> readInfo;
};

class RouteLoader {
public:
    // Starts a load into `route`; c0 is its count now.
    RouteLoader(R_typ& route, const RouteLoadContext& context);

    // One chunk of point records in key order (the route's id is the owner of each).
    void LoadChunk(std::span<const UserPointRecord> points);
    // After the last chunk: the steps after the points (placing, reversing, legs, joining) and the
    // reload flag cleared.
    void Finish();

    // Set while a loaded route held great-circle legs that were expanded.
    [[nodiscard]] bool greatCircleLegsExpanded() const { return m_greatCircle; }
    [[nodiscard]] int firstBufferedCount() const { return m_c0; }
    // Join values of an appended load (-1 none), in the buffer's order after Finish.
    struct JoinValues {
        int a = -1, b = -1, c = -1, d = -1, f = -1;
    };
    [[nodiscard]] const JoinValues& join() const { return m_join; }
    // How the appended waypoints were joined (for the record of the load).
    enum class Join { None, Plain, ReplaceBetweenAB, CutAtA, DropUpToF, JoinAtC };
    [[nodiscard]] Join joinKind() const { return m_joinKind; }

private:
    void loadPoint(const UserPointRecord& p);
    void expandGreatCircle(GeoPoint to);
    void fillSlot(int v, const UserPointRecord& p, bool criticalPoint);
    void setHeader(const UserPointRecord& p, const WP_typ& slot);
    void reverseWaypoints();
    void computeLegs();
    void placeCriticalPoints();
    void joinAppended();

    R_typ& m_route;
    RouteLoadContext m_ctx;
    int m_c0 = 0;
    int m_e = 0;                        // the record's place in the load
    int m_waypointRecords = 0;
    std::array<std::int16_t, kMaxRouteWaypoints> m_slotOfPlace;   // stored place -> slot, -1 none
    bool m_expandNext = false;
    bool m_greatCircle = false;
    GeoPoint m_previous;
    JoinValues m_join;
    Join m_joinKind = Join::None;
};

// The load context of a stored route from its objects record, the settings and the route's info texts.
[[nodiscard]] RouteLoadContext MakeRouteLoadContext(const UserObjectRecord& object);

// True when the last load expanded great-circle legs (cleared at the start of every load).
[[nodiscard]] bool RouteHasGreatCircleLegs();

// The no-draw walk (DrawUserObject with code 502) over the stored route `route.id` of Route1 or Route2:
// nothing unless `reload` is set and the id is not 0. Reads the route's objects record into the current
// object record (stops, leaving `reload` set, when it is missing), batch-reads its point records and
// loads them (every chunk). Returns the number of point records read.
int LoadStoredRoute(R_typ& route);

}  // namespace orveld
