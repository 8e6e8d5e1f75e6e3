// The main window's side of the user-object subsystem: it installs the user-object interface and the
// turn geometry's host for the window's lifetime, gives the target code the AIS data set, and runs the
// track recording from the main window's timers (start-up check, the recording step once a second until
// the overlay composition takes it, the day change on the 10-second timer, the closing of the running
// track at exit).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   UserObjectsWiring userObjects;                 // owned by TForm1
//   targets.env.aisInfo = userObjects.aisInfo();
//   userObjects.tenSecondTick();                   // from iTimers1Timer4
#pragma once

#include "chartprogram/userobjects/AisInfoStore.h"
#include "chartprogram/userobjects/UserObjectsService.h"

#include <string>

namespace orveld {

struct OwnShipState;

class UserObjectsWiring {
public:
    UserObjectsWiring();
    ~UserObjectsWiring();
    UserObjectsWiring(const UserObjectsWiring&) = delete;
    UserObjectsWiring& operator=(const UserObjectsWiring&) = delete;

    [[nodiscard]] AisInfoDatabase* aisInfo() { return &m_aisInfo; }

    // After the system initialisation opened the database: the station's route-id base from the own
    // network address, route replication from its marker file "SetRtReplicateActive.txt" (unless
    // `unit_3` is on).
    void afterSystemInit(const std::string& ownAddress);
    // The session start-up step: a running track whose record is missing is cleaned away.
    void sessionStart();
    void supervisionTick();
    void tenSecondTick();
    void exit();

private:
    UserObjectsService m_service;
    AisInfoStore m_aisInfo;
};

// The own position, course and speed in use taken from the chosen position source (0 sensor 1, 1 sensor
// 2) when it has a fix; the main window's own-ship step refines this choice.
void TakeOwnPositionFromSource(OwnShipState& state, int sourceChoice);

}  // namespace orveld
