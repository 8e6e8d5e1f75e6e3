#include "chartprogram/weather/WeatherTime.h"

#include <cmath>
#include <stdexcept>

namespace orveld {

namespace {

// 0100-01-01 and 9999-12-31 23:59:59 as OLE dates.
constexpr double kFirst = -657434.0;
constexpr double kLast = 2958465.0 + 86399.0 / 86400.0;

double throughCalendar(double value, bool round)
{
    if (!std::isfinite(value) || value <= kFirst - 1.0 || value >= kLast + 1.0) throw std::out_of_range("date-time outside 100..9999");
    // The calendar day is the whole part (towards zero); the fraction counts from its midnight.
    double day = std::trunc(value);
    const double fraction = std::fabs(value - day);
    double seconds = round ? std::round(fraction * 86400.0) : std::floor(fraction * 86400.0 + 1e-6);
    if (seconds >= 86400.0) {
        seconds = 0;
        day += 1.0;
    }
    const double result = day >= 0 ? day + seconds / 86400.0 : day - seconds / 86400.0;
    if (result < kFirst || result > kLast) throw std::out_of_range("date-time outside 100..9999");
    return result;
}

}  // namespace

double VariantTimeToDateTime(double oleDate) { return throughCalendar(oleDate, true); }

double DateTimeToVariantTime(double dateTime) { return throughCalendar(dateTime, false); }

}  // namespace orveld
