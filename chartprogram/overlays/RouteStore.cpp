/*
 * Removes a stored route together with its exchange files, and writes a route buffer out as a new
 * stored route. Both go through the shared userObjects() store. A copy is built in a fixed order:
 * the object record first, then its points and their texts, then the index lines, because the
 * later records carry the new object's id. The caller's buffer keeps its old id, and the new one
 * is only returned.
 */
#include "chartprogram/overlays/RouteStore.h"

#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/overlays/RouteMonitor.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orveld {
namespace {

constexpr std::size_t kInfoTextLimitCopy = 4800;

}  // namespace

std::filesystem::path RoutingExchangeFile(const std::string& ticket, std::string_view extension) {
    if (!PlainRoutingTicket(ticket)) return {};
    return os::mapPath("Routing\\" + ticket + std::string(extension));
}

// The info is read before the object is deleted, since the ticket that names the files is stored
// in it.
void DeleteStoredRoute(std::uint32_t id) {
    UserObjects& store = userObjects();
    ObjectInfoTags tags;
    if (store.ReadObjectInfo(id, tags) && !tags.serviceRouteId.empty()) {
        for (const char* extension : {".req", ".rsp"}) {
            const std::filesystem::path file = RoutingExchangeFile(tags.serviceRouteId, extension);
            // The ticket is the same for both extensions, so a refusal for the first holds for the
            // second too.
            if (file.empty()) break;
            std::error_code ec;
            if (std::filesystem::exists(file, ec)) std::filesystem::remove(file, ec);
        }
    }
    store.DeleteUserObject(kObjectRoute, id);
}

std::uint32_t StoreRouteCopy(R_typ& route, bool storedOrder, bool replication, std::uint32_t now) {
    UserObjects& store = userObjects();
    const std::uint32_t oldId = route.id;
    UserObjectRecord record;
    record.setKind(kObjectRoute);
    const std::uint32_t id = store.AllocateObjectId(kObjectRoute);
    if (id == 0) return 0;
    record.setId(id);
    record.setCreationTime(now);
    record.setType(replication ? 27 : 2);
    if (route.count > 0) {
        record.setFirstLatitude(engineToRecordUnits(route.wp[0].pos.y));
        record.setFirstLongitude(engineToRecordUnits(route.wp[0].pos.x));
    }
    if (store.AddObjectRecord(record, true) != 0) return 0;

    // Numbers only the points that are stored, so skipped ones leave no gaps; the text record uses
    // the same number as its point.
    std::uint16_t sequence = 0;
    bool run = false;
    const int count = std::clamp(route.count, 0, kMaxRouteWaypoints);
    for (int i = 0; i < count; ++i) {
        WP_typ& w = route.wp[std::size_t(i)];
        if (storedOrder) {
            if (w.leg_kind == 2) continue;
        } else if (!run) {
            if (w.leg_kind != 0) {
                run = true;
                if (w.leg_kind == 2) w.leg_kind = 1;
            }
        } else {
            if (w.leg_kind == 1) {
                w.leg_kind = 2;
                run = false;
            }
            if (w.leg_kind == 2) continue;
        }
        UserPointRecord p;
        p.setOwner(id);
        p.setSequence(++sequence);
        p.setLatitude(engineToRecordUnits(w.pos.y));
        p.setLongitude(engineToRecordUnits(w.pos.x));
        p.setTime(now);
        p.setLegSpeed(w.speed);
        p.setLane(w.lane);
        p.setDelay(w.delay);
        p.setCheckFlags(w.check_flags);
        p.setLegKind(w.leg_kind);
        // The first point carries the route's defaults in place of its own turn radius and
        // critical values.
        if (sequence == 1) {
            p.setTurnRadius(static_cast<std::uint16_t>(route.def_turn));
            p.setDefaultLane(route.def_lane);
            p.setDefaultSpeed(route.def_speed);
        } else {
            p.setTurnRadius(w.turn_radius);
            p.setCriticalType(w.cp_type);
            p.setCriticalValue(static_cast<std::int16_t>(w.cp_value));
        }
        (void)store.AddPointRecord(p);
        if (!w.remark.empty())
            (void)store.WriteInfoText(id, sequence, std::string_view(w.remark).substr(0, kInfoTextLimitCopy));
    }

    // oldId still names the source route, whose lines are copied under new ids; a line that gets
    // no id is skipped and the rest go on.
    if (oldId != 0 && oldId != kTemporaryRouteId) {
        for (UserObjectRecord line : store.RouteIndexLines(oldId)) {
            line.setOwningRouteId(id);
            const std::uint32_t lineId = store.AllocateObjectId(kObjectSymbol);
            if (lineId == 0) continue;
            line.setId(lineId);
            (void)store.AddObjectRecord(line, true);
        }
    }
    return id;
}

}  // namespace orveld
