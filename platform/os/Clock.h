// Clock service: UTC now, the machine's zone bias, a millisecond tick count, and the guarded ways of
// changing the system clock and zone.
//
// Ship time never depends on the system zone: it is computed from UTC and the time_zone setting. The
// system clock or zone is changed only when the process may do so and setAllowSystemChanges(true)
// was called (a setting asks for it); otherwise trySetUtc()/trySetBiasMinutes() do nothing and
// return false.
//
// Thread safety: all functions may be called from any thread. Tests install a FakeClock with
// setClockForTesting() before starting threads and remove it afterwards.
//
// Example:
//   orveld::os::SystemTime now = orveld::os::clock().nowUtc();
//   std::uint32_t t0 = orveld::os::clock().tickCountMs();
#pragma once

#include <cstdint>

namespace orveld::os {

// Calendar time as the Windows SYSTEMTIME held it.
struct SystemTime {
    std::uint16_t year = 1899;
    std::uint16_t month = 12;      // 1..12
    std::uint16_t dayOfWeek = 6;   // 0 = Sunday
    std::uint16_t day = 30;        // 1..31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
    friend bool operator==(const SystemTime&, const SystemTime&) = default;
};

// Platform date value: days since 30 December 1899 00:00, the fraction being the time of day.
[[nodiscard]] double toDateValue(const SystemTime& t);
// Dates before the epoch count backwards continuously (-0.25 is 29 December 1899 18:00).
// Inverse of toDateValue (milliseconds rounded); dayOfWeek filled in. A value that is not finite
// gives the epoch; one outside the years 1..9999 is held to them.
[[nodiscard]] SystemTime fromDateValue(double days);

class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual SystemTime nowUtc() const = 0;
    // Local time of the machine (UTC minus the bias).
    [[nodiscard]] virtual SystemTime nowLocal() const = 0;
    // Bias in minutes as Windows gave it: UTC = local + bias.
    [[nodiscard]] virtual int biasMinutes() const = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount; compare by
    // unsigned difference.
    [[nodiscard]] virtual std::uint32_t tickCountMs() const = 0;
    // Sets the system clock (UTC). False when not permitted or not allowed.
    virtual bool trySetUtc(const SystemTime& t) = 0;
    // Sets the zone bias. False when not permitted or not allowed. The system clock never rewrites
    // the machine's zone: allowed, it answers true only when the bias already has that value.
    virtual bool trySetBiasMinutes(int bias) = 0;
};

// The clock in use: the system clock unless a test installed another.
[[nodiscard]] Clock& clock();
void setClockForTesting(Clock* c);   // nullptr restores the system clock

// Whether the system clock may change the machine's clock and zone (off by default).
void setAllowSystemChanges(bool allow);
[[nodiscard]] bool allowSystemChanges();

}  // namespace orveld::os
