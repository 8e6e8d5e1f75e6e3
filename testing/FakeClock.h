// Fixture: a clock that tests set and advance. Installed with orveld::os::setClockForTesting()
// for the object's life. Changes of the system clock and zone are recorded, never made.
#pragma once

#include "platform/os/Clock.h"

#include <atomic>
#include <mutex>

namespace orveld::testing {

class FakeClock final : public os::Clock {
public:
    explicit FakeClock(os::SystemTime utc = os::SystemTime{2026, 1, 4, 1, 12, 0, 0, 0}, int biasMinutes = 0);
    ~FakeClock() override;

    void setUtc(const os::SystemTime& t);
    void advanceMs(std::uint32_t ms);   // moves both the calendar and the tick count
    void setBias(int minutes);

    os::SystemTime nowUtc() const override;
    os::SystemTime nowLocal() const override;
    int biasMinutes() const override;
    std::uint32_t tickCountMs() const override;
    bool trySetUtc(const os::SystemTime& t) override;
    bool trySetBiasMinutes(int bias) override;

    int setUtcCalls() const { return m_setUtcCalls; }
    int setBiasCalls() const { return m_setBiasCalls; }

private:
    mutable std::mutex m_mutex;
    double m_utcDays;              // guarded by m_mutex
    int m_bias;                    // guarded by m_mutex
    std::atomic<std::uint32_t> m_tick{1000};
    std::atomic<int> m_setUtcCalls{0};
    std::atomic<int> m_setBiasCalls{0};
};

}  // namespace orveld::testing
