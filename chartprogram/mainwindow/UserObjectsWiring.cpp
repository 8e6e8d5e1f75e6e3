/*
 * Ties the user-object service, the waypoint-turn host and the track recorder to the lifetime of
 * the main window. The constructor publishes the service and the destructor withdraws it, while
 * the timer and session methods pass straight to the shared track recorder. afterSystemInit() has
 * to wait until the station's own address is known.
 */
#include "chartprogram/mainwindow/UserObjectsWiring.h"

#include "chartprogram/common/UserObjects.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/TrackRecorder.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <filesystem>

namespace orveld {

UserObjectsWiring::UserObjectsWiring() : m_aisInfo(objectDatabase()) {
    setUserObjects(&m_service);
    setWaypointTurnHost(&routeTurnHost());
}

UserObjectsWiring::~UserObjectsWiring() {
    if (&userObjects() == &m_service) setUserObjects(nullptr);
    setWaypointTurnHost(nullptr);
}

void UserObjectsWiring::afterSystemInit(const std::string& ownAddress) {
    ObjectDatabase& db = objectDatabase();
    db.StationRouteIdBase = StationRouteIdBaseFor(StationNumberFromAddress(ownAddress));
    std::error_code ec;
    // The file check uses the error_code form, so an unreadable path counts as "no marker" instead
    // of throwing.
    db.RouteReplicationActive =
        !mainSettings().unit_3 && std::filesystem::exists(os::mapPath("SetRtReplicateActive.txt"), ec);
}

void UserObjectsWiring::sessionStart() { trackRecorder().CheckRunningTrackAtStartup(); }

void UserObjectsWiring::supervisionTick() { trackRecorder().RecordOwnTrack(); }

void UserObjectsWiring::tenSecondTick() { trackRecorder().DayChangeTick(); }

void UserObjectsWiring::exit() { trackRecorder().SaveTrackPosition(); }

void TakeOwnPositionFromSource(OwnShipState& s, int sourceChoice) {
    if (sourceChoice < 0 || sourceChoice > 1) return;
    const PositionSourceSlot& slot = s.positionSlot[std::size_t(sourceChoice)];
    // Without a fix the previous values stay. Position, course and speed are taken together, so
    // they never mix two sources.
    if (slot.fixQuality <= 0) return;
    s.ownLatitude = nrm2deg(slot.position.y);
    s.ownLongitude = nrm2deg(slot.position.x);
    s.courseInUse = slot.cog;
    s.speedInUse = slot.sog;
}

}  // namespace orveld
