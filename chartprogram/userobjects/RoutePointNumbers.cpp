/*
 * Keeps the stored point records, their texts, the critical points' references and the route
 * buffer in step when one waypoint goes in or out. The refusals come first, then the records move
 * one number at a time, then the references, the buffer slots and the point count in the route's
 * object record. Point numbers start at 1 while buffer slots and wp_number start at 0, so the code
 * converts between the two throughout.
 */
#include "chartprogram/userobjects/RoutePointNumbers.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "platform/geodesy/Geodesy.h"

#include <string>

namespace orveld {
namespace {

// Moves point record `from` (and its text) to number `to`.
bool movePoint(std::uint32_t owner, int from, int to) {
    UserObjects& objects = userObjects();
    if (!objects.RenumberPointRecord(owner, std::uint16_t(from), std::uint16_t(to))) return false;
    std::string text;
    // A point without a text is no failure. The text is written under the new number before the
    // old one is deleted.
    if (objects.ReadInfoText(owner, std::uint16_t(from), text)) {
        (void)objects.WriteInfoText(owner, std::uint16_t(to), text);
        (void)objects.DeleteInfoRecord(owner, std::uint16_t(from));
    }
    return true;
}

// Critical points measured from place `place` (0-based stored waypoint) or later move by `step`.
void shiftCriticalReferences(std::uint32_t owner, int place, int step) {
    UserObjects& objects = userObjects();
    for (int n = kFirstCriticalPointSlot; n <= kLastCriticalPointSlot; ++n) {
        UserPointRecord p;
        if (!objects.ReadPointRecord(owner, std::uint16_t(n), p)) continue;
        // Inserting at number 4 passes place 3, so a reference to 3 becomes 4; deleting number 4
        // passes place 4, so 4 becomes 3 and 2 stays.
        if (p.referencePlace() < place) continue;
        const int moved = int(p.referencePlace()) + step;
        if (moved < 0) continue;
        p.setReferencePlace(std::uint16_t(moved));
        (void)objects.RewritePointRecord(p);
    }
}

}  // namespace

bool RenumberRoutePoints(R_typ& route, int index, bool insert, GeoPoint position) {
    const int count = route.count;
    if (route.id == 0 || route.id == kTemporaryRouteId || !RouteInStoredOrder() || RouteHasGreatCircleLegs()) return false;
    if (index < 1 || index >= count || count > kMaxRouteWaypoints || (insert && count >= kMaxRouteWaypoints)) return false;
    UserObjects& objects = userObjects();
    const std::uint32_t id = route.id;
    const int number = route.wp[std::size_t(index)].wp_number + 1;   // the stored number at the slot
    UserPointRecord at;
    if (!objects.ReadPointRecord(id, std::uint16_t(number), at)) return false;
    int last = number;
    // The end of the run comes from the database, not from the count: the scan stops at the first
    // number without a record.
    for (UserPointRecord p; last < kMaxRouteWaypoints && objects.ReadPointRecord(id, std::uint16_t(last + 1), p);) ++last;

    if (insert) {
        if (last >= kMaxRouteWaypoints) return false;
        // Highest number first, so that each target is already free: with number 4 and last 6 the
        // moves are 6 to 7, 5 to 6, 4 to 5.
        for (int n = last; n >= number; --n)
            if (!movePoint(id, n, n + 1)) return false;
        UserPointRecord fresh;
        fresh.setOwner(id);
        fresh.setSequence(std::uint16_t(number));
        fresh.setLatitude(degreesToRecordUnits(nrm2deg(position.y)));
        fresh.setLongitude(degreesToRecordUnits(nrm2deg(position.x)));
        fresh.setTime(at.time());
        if (objects.AddPointRecord(fresh) != 0) return false;
        shiftCriticalReferences(id, number - 1, +1);
        // Runs from the end so that no slot is overwritten before it is copied. Slot `count` is
        // written, which is why a full route was refused above.
        for (int s = count; s > index; --s) {
            route.wp[std::size_t(s)] = route.wp[std::size_t(s - 1)];
            ++route.wp[std::size_t(s)].wp_number;
        }
        WP_typ& slot = route.wp[std::size_t(index)];
        slot = WP_typ{};
        slot.owner_id = id;
        slot.wp_number = std::uint16_t(number - 1);
        slot.ix_side = 1;
    } else {
        if (!objects.DeletePointRecord(id, std::uint16_t(number))) return false;
        (void)objects.DeleteInfoRecord(id, std::uint16_t(number));
        // Lowest number first here, since the deleted record has just freed the number below.
        for (int n = number + 1; n <= last; ++n)
            if (!movePoint(id, n, n - 1)) return false;
        shiftCriticalReferences(id, number, -1);
        for (int s = index; s + 1 < count; ++s) {
            route.wp[std::size_t(s)] = route.wp[std::size_t(s + 1)];
            --route.wp[std::size_t(s)].wp_number;
        }
        route.wp[std::size_t(count - 1)] = WP_typ{};
    }
    UserObjectRecord record;
    // A stored count of 0 is left alone; lowering it would wrap the 16-bit value to 65535.
    if (objects.ReadObjectRecord(kObjectRoute, id, record) && record.pointCount() > 0) {
        record.setPointCount(std::uint16_t(record.pointCount() + (insert ? 1 : -1)));
        (void)objects.RewriteObjectRecord(record);
    }
    route.recheck = 1;
    return true;
}

}  // namespace orveld
