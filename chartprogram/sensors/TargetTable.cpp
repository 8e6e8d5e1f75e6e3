/*
 * Puts target slots into their free state and turns two settings indices into distances. Freeing
 * rewrites only a few fields, so a record with id -1 can still hold old data.
 */
#include "chartprogram/sensors/TargetTable.h"

namespace orveld {

void TargetTable::InitSlots() {
    for (int i = 0; i < kTargetSlotCount; ++i) {
        m_slots[i].id = -1;
        m_slots[i].ais_mmsi = 0;
        m_slots[i].alert_state = 0;
        m_slots[i].repeat = 3;
    }
    SelectedTarget = -1;
}

// Unlike InitSlots this keeps ais_mmsi. Slot 2000 fails the index test, so the own AIS record is
// never freed here.
void TargetTable::Release(int index) {
    if (!IsTargetIndex(index)) return;
    m_slots[index].id = -1;
    m_slots[index].repeat = 3;
    m_slots[index].alert_state = 0;
}

TargetTable& targetTable() {
    static TargetTable table;
    return table;
}

double ActivationDistanceNm(int index) {
    static constexpr double kDistances[8] = {1, 2, 3, 5, 10, 15, 20, 9999};
    return (index >= 0 && index < 8) ? kDistances[index] : 9999.0;
}

double SleepingRangeNm(int index) {
    static constexpr double kRanges[8] = {3, 6, 12, 20, 30, 40, 50, 9999};
    return (index >= 0 && index < 8) ? kRanges[index] : 9999.0;
}

}  // namespace orveld
