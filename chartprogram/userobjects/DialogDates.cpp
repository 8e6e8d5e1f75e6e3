/*
 * Converts between Qt calendar dates and day-count date values. Negative or non-finite values are
 * read as 0, the time of day is dropped, and an invalid QDate gives 0.
 */
#include "chartprogram/userobjects/DialogDates.h"

#include "platform/os/Clock.h"

#include <cmath>

namespace orveld {

QDate QDateOfDateValue(double dateValue) {
    if (!std::isfinite(dateValue) || dateValue < 0) dateValue = 0;
    const os::SystemTime t = os::fromDateValue(std::floor(dateValue));
    return QDate(t.year, t.month, t.day);
}

double DateValueOfQDate(const QDate& date) {
    if (!date.isValid()) return 0;
    os::SystemTime t;
    t.year = static_cast<std::uint16_t>(date.year());
    t.month = static_cast<std::uint16_t>(date.month());
    t.day = static_cast<std::uint16_t>(date.day());
    return os::toDateValue(t);
}

}  // namespace orveld
