/*
 * Keeps one UTC moment as a fractional day count and serves it through the os clock interface
 * while the object lives. Local time is worked out from that moment and the bias on each call; the
 * tick count is a separate atomic that only advanceMs() moves.
 */
#include "testing/FakeClock.h"

namespace orveld::testing {

FakeClock::FakeClock(os::SystemTime utc, int biasMinutes) : m_utcDays(os::toDateValue(utc)), m_bias(biasMinutes) {
    os::setClockForTesting(this);
}

FakeClock::~FakeClock() { os::setClockForTesting(nullptr); }

void FakeClock::setUtc(const os::SystemTime& t) {
    std::lock_guard lock(m_mutex);
    m_utcDays = os::toDateValue(t);
}

void FakeClock::advanceMs(std::uint32_t ms) {
    {
        std::lock_guard lock(m_mutex);
        // A day has 86400000 ms, so advancing by 43200000 adds 0.5.
        m_utcDays += ms / 86400000.0;
    }
    m_tick += ms;
}

void FakeClock::setBias(int minutes) {
    std::lock_guard lock(m_mutex);
    m_bias = minutes;
}

os::SystemTime FakeClock::nowUtc() const {
    std::lock_guard lock(m_mutex);
    return os::fromDateValue(m_utcDays);
}

os::SystemTime FakeClock::nowLocal() const {
    std::lock_guard lock(m_mutex);
    // The bias is UTC minus local time in minutes: 60 puts local time one hour behind UTC.
    return os::fromDateValue(m_utcDays - m_bias / 1440.0);
}

int FakeClock::biasMinutes() const {
    std::lock_guard lock(m_mutex);
    return m_bias;
}

std::uint32_t FakeClock::tickCountMs() const { return m_tick.load(); }

bool FakeClock::trySetUtc(const os::SystemTime&) {
    ++m_setUtcCalls;
    return false;
}

bool FakeClock::trySetBiasMinutes(int) {
    ++m_setBiasCalls;
    return false;
}

}  // namespace orveld::testing
