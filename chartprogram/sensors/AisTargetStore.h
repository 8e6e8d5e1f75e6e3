// The target store: the single entry (StoreAisTarget) through which every received target report
// enters the target table - AIS vessel positions, AIS static data and AIS stations from the AIS
// decoder, radar targets from TTM and TTD, targets of the proprietary target sentence and replayed
// targets. It finds or takes the slot, applies the report, computes position, distance and bearing,
// keeps the AIS info database current, raises the vessel-watch and buffer alerts and keeps the
// radar/AIS association current. RelativeToTrueMotion turns a radar target's relative motion true.
//
// Thread safety: main thread only.
// Ownership: refers to (does not own) the table, the environment and the radar own-ship data.
//
// Example:
//   orveld::AisTargetStore store(table, env, radarOwnShipData());
//   orveld::TargetReport r; r.id = msg.mmsi; r.report_state = 'T';
//   int mask = store.StoreAisTarget(orveld::kTargetAisVessel, r, msg);   // 2 when the table changed
#pragma once

#include "chartprogram/sensors/AisPayload.h"
#include "chartprogram/sensors/RadarOwnShipData.h"
#include "chartprogram/sensors/TargetEnvironment.h"
#include "chartprogram/sensors/TargetTable.h"

#include <cstdint>

namespace orveld {

struct TargetReport {
    std::int32_t id = 0;
    float range = 0.0f;               // radar: NM from the antenna
    float bearing = 0.0f;             // radar: degrees
    float speed = kNotAvailable;      // knots
    float course = kNotAvailable;     // degrees
    float cpa = kNotAvailable;        // NM
    float tcpa = kNotAvailable;       // minutes
    char bearing_ref = 'T';
    char motion_ref = 'T';
    char report_state = 'T';          // 'T', 'Q', 'L' ('E' like 'L')
    char report_name[34] = {};
    bool from_ttd = false;
    bool reference = false;
    char acquisition_type = 'N';
    bool water_stabilised = false;
    bool operation_mode = false;
    std::int32_t cpa_alarm = 0;       // 0 none, 1 CPA alarm, 2 acknowledged
    bool acquiring_with_heading = false;
    // Proprietary targets: position in degrees.
    double latitudeDeg = 0.0;
    double longitudeDeg = 0.0;
};

class AisTargetStore {
public:
    AisTargetStore(TargetTable& table, TargetEnvironment& env, RadarOwnShipPair& radars)
        : m_table(table), m_env(env), m_radars(radars) {}

    // kind: 0 radar, 4 AIS vessel, 5 AIS static data, 7 AIS station, 8 proprietary. For AIS kinds
    // `msg` supplies position, static block and repeat; for radar kinds its heading10 and channel
    // (TTD heading and correlation number). Result 2 when a target changed, else 0.
    int StoreAisTarget(int kind, TargetReport& report, const AisMessage& msg);

    // Converts report.speed/course from relative to true with the radar's (0/1, or -1) own motion.
    void RelativeToTrueMotion(int radar, bool speedWater, bool courseWater, TargetReport& report) const;

private:
    int findSlot(int kind, std::int32_t id);
    int takeSlot(int kind, const TargetReport& report, const AisMessage& msg);
    int storeAisPosition(int kind, int slot, bool taken, const AisMessage& msg);
    int storeStatic(int slot, const AisMessage& msg);
    int storeProprietary(int slot, const TargetReport& report);
    int storeRadar(int slot, bool taken, TargetReport& report, const AisMessage& msg);
    void refreshDialogIfShown(int slot) const;
    void updateAssociation(int slot) const;
    void distanceBearingFromOwnShip(Arpa_typ& t) const;

    TargetTable& m_table;
    TargetEnvironment& m_env;
    RadarOwnShipPair& m_radars;
    bool m_takenFromInfoRecord = false;   // the last taken slot was filled from the AIS info database
};

}  // namespace orveld
