/*
 * Derives the ship's time from the platform's UTC clock and the stored zone setting, and breaks it
 * down into calendar fields. A zone change reaches ShipZoneTime() at its next call, since that
 * reads the setting afresh. The shared record changes only when RefreshShipTime() runs, and holds
 * its initial values until then.
 */
#include "chartprogram/startup/ShipTime.h"

#include "chartprogram/startup/SettingsImage.h"
#include "platform/os/Clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld {

namespace {

constexpr double kMinutesPerDay = 1440.0;
ShipTimeRecord g_shipTime;

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

double ShipUtcTime() { return os::toDateValue(os::clock().nowUtc()); }

double ShipZoneTime() {
    const int timeZone = settingsImage().get(SettingsFields::time_zone);
    // A setting of 6 gives 60 / 1440, so one twenty-fourth of a day is subtracted.
    return ShipUtcTime() - timeZone * 10.0 / kMinutesPerDay;
}

std::string TimeZoneText(int timeZone) {
    const int hours = timeZone / 6;   // truncates toward zero
    const int tens = std::abs(timeZone % 6);
    char buf[32];
    if (timeZone >= 0) {
        std::snprintf(buf, sizeof buf, "+%02d:%d0", hours, tens);
    } else if (timeZone >= -5) {
        // Hours are 0 here and carry no sign, so the minus stands in the format: -3 gives "
        // -00:30".
        std::snprintf(buf, sizeof buf, " -%02d:%d0", hours, tens);
    } else {
        std::snprintf(buf, sizeof buf, " %03d:%d0", hours, tens);
    }
    return buf;
}

bool SetSystemTimeZoneBias(int biasMinutes) {
    os::Clock& clock = os::clock();
    if (clock.biasMinutes() == biasMinutes) return true;
    return clock.trySetBiasMinutes(biasMinutes);
}

bool SetShipTimeZone(std::int16_t timeZone) {
    settingsImage().set(SettingsFields::time_zone, timeZone);
    return SetSystemTimeZoneBias(timeZone * 10);
}

ShipTimeRecord shipTimeRecordOf(double dateValue) {
    const os::SystemTime t = os::fromDateValue(dateValue);
    ShipTimeRecord r;
    r.second = t.second;
    r.minute = t.minute;
    r.hour = t.hour;
    r.dayOfMonth = t.day;
    r.month = t.month - 1;
    int year = t.year - 1900;
    if (year >= 100) year -= 100;   // held as two digits
    r.year = year;
    r.weekday = t.dayOfWeek;
    static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int monthIndex = (t.month >= 1 && t.month <= 12) ? t.month - 1 : 0;
    // The leap day counts from March on: 1 March 2024 gives 59 + 1 - 1 + 1 = 60, counted from 0.
    r.dayOfYear = kDaysBefore[monthIndex] + t.day - 1 + ((monthIndex >= 2 && isLeap(t.year)) ? 1 : 0);
    r.daylightSaving = 0;
    return r;
}

const ShipTimeRecord& ShipTime() { return g_shipTime; }

void RefreshShipTime() { g_shipTime = shipTimeRecordOf(ShipZoneTime()); }

}  // namespace orveld
