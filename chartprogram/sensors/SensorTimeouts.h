// SensorTimeouts: the 24 data-age countdowns of the sensor inputs (seconds; > 0 current, 0 just
// expired, -1 lost or never seen) and the operator-activity counter of the bridge watch alarm.
//
// Slots: 0/1 position 1/2, 2/3 COG/SOG 1/2, 4/5 heading 1/2, 6 speed log, 7/8 radar targets 1/2,
// 9/10 radar cursor 1/2, 11 AIS, 12 depth, 13 relative wind, 14 route, 15 time, 16 autopilot,
// 17 "$PRTNS" link, 18 display monitor link, 19 "$DN" link, 20 alert heartbeat, 21 alert
// acknowledgement link, 22 current, 23 alert families.
//
// Thread safety: written on the main thread; the output threads read single values (atomics).
//
// Example:
//   orveld::RestartSensorTimeout(12, 30);               // a depth arrived
//   orveld::CountDownSensorTimeouts([](int slot) { ... expiry action ... });
//   bool depthCurrent = orveld::sensorTimeouts().value(12) > 0;
#pragma once

#include <array>
#include <atomic>
#include <functional>

namespace orveld {

inline constexpr int kSensorTimeoutSlots = 24;

class SensorTimeouts {
public:
    [[nodiscard]] int value(int slot) const {
        return slot >= 0 && slot < kSensorTimeoutSlots ? m_values[static_cast<std::size_t>(slot)].load(std::memory_order_relaxed) : -1;
    }
    void store(int slot, int seconds) {
        if (slot >= 0 && slot < kSensorTimeoutSlots) m_values[static_cast<std::size_t>(slot)].store(seconds, std::memory_order_relaxed);
    }
    void clear() {
        for (auto& v : m_values) v.store(0, std::memory_order_relaxed);
        m_aisSeen.store(false, std::memory_order_relaxed);
    }
    // AIS data has arrived since start (the AIS slot was restarted once).
    [[nodiscard]] bool aisDataSeen() const { return m_aisSeen.load(std::memory_order_relaxed); }
    void noteAisData() { m_aisSeen.store(true, std::memory_order_relaxed); }
    // Start values of the main window's start-up step: slots 0..20 := -1, 17 and 19 := 1 (their
    // expiry actions then run once a second later).
    void setStartValues();

private:
    std::array<std::atomic<int>, kSensorTimeoutSlots> m_values{};
    std::atomic<bool> m_aisSeen{false};
};

inline constexpr int kAisTimeoutSlot = 11;

[[nodiscard]] SensorTimeouts& sensorTimeouts();

// Tells the alert manager the sensor is present when seconds > 0, then stores seconds (any value).
void RestartSensorTimeout(int slot, int seconds);

// The once-a-second countdown: every slot at 0 or more goes down by 1; below 1 the alert manager
// hears "lost"; at exactly 0 onExpired(slot) runs (the main window's expiry action).
void CountDownSensorTimeouts(const std::function<void(int slot)>& onExpired = {});

// Operator activity: seconds since the last reported activity, -1 idle.
struct OperatorActivity {
    int counter = -1;
    std::atomic<bool> flag{false};   // cleared by the output when it sent the event sentence
};

[[nodiscard]] OperatorActivity& operatorActivity();

// Called with 0 by the user-input handlers.
void ReportOperatorActivity(int value);
// The once-a-second step of the supervision: counts up while 0 or more, idle (-1) at 30.
void TickOperatorActivity();

void resetSensorTimeoutsForTesting();

}  // namespace orveld
