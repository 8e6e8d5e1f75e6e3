/*
 * Counts down one timeout per sensor slot and tells the alert link when a slot is restarted or
 * runs out; a second counter follows operator activity. Restarting stores a new time, and each
 * countdown step lowers the slots until they reach -1, which means idle.
 */
#include "chartprogram/sensors/SensorTimeouts.h"

#include "chartprogram/common/SensorInterfaces.h"

namespace orveld {

void SensorTimeouts::setStartValues() {
    for (int slot = 0; slot <= 20; ++slot) store(slot, -1);
    // Must follow the loop. A start value of 1 expires on the first countdown step.
    store(17, 1);
    store(19, 1);
    store(20, -1);
}

SensorTimeouts& sensorTimeouts() {
    static SensorTimeouts timeouts;
    return timeouts;
}

void RestartSensorTimeout(int slot, int seconds) {
    if (slot < 0 || slot >= kSensorTimeoutSlots) return;
    if (seconds > 0) {
        if (slot == kAisTimeoutSlot) sensorTimeouts().noteAisData();
        if (auto* alerts = sensorLinks().alerts) alerts->SetSensorState(slot, 1);
    }
    sensorTimeouts().store(slot, seconds);
}

void CountDownSensorTimeouts(const std::function<void(int slot)>& onExpired) {
    SensorTimeouts& t = sensorTimeouts();
    for (int slot = 0; slot < kSensorTimeoutSlots; ++slot) {
        int v = t.value(slot);
        if (v < 0) continue;
        --v;
        t.store(slot, v);
        // A slot at 1 reports here twice, at 0 and again at -1, but calls onExpired only at 0.
        if (v < 1) {
            if (auto* alerts = sensorLinks().alerts) alerts->SetSensorState(slot, 0);
        }
        if (v == 0 && onExpired) onExpired(slot);
    }
}

OperatorActivity& operatorActivity() {
    static OperatorActivity activity;
    return activity;
}

void ReportOperatorActivity(int value) {
    OperatorActivity& a = operatorActivity();
    const bool counterRecent = a.counter >= 0 && a.counter <= 9;
    const bool valueInRange = value >= 0 && value <= 9;
    a.counter = value;
    // Raises the flag only after a pause: a report of 0 blocks later ones until ten ticks pass
    // without another.
    if (!counterRecent && valueInRange) a.flag.store(true);
}

void TickOperatorActivity() {
    OperatorActivity& a = operatorActivity();
    if (a.counter < 0) return;
    ++a.counter;
    if (a.counter >= 30) a.counter = -1;
}

void resetSensorTimeoutsForTesting() {
    sensorTimeouts().clear();
    operatorActivity().counter = -1;
    operatorActivity().flag.store(false);
}

}  // namespace orveld
