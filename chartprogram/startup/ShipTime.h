// Ship time and the ship's time zone. The setting `time_zone` (settings block, 10-minute steps) is the
// correction from the ship's zone time to UTC: +6 means UTC = ship time + 1 hour. Ship time is
// computed from the platform's UTC clock and that setting only, so it is right whether or not the
// machine's own zone could be changed. The machine's zone bias is set to time_zone x 10 minutes
// only where the platform clock allows it (setAllowSystemChanges, a setting asks for it).
//
// ShipTime (the calendar record) keeps the ship's zone time broken down, year held as two digits.
//
// Thread safety: ShipUtcTime/ShipZoneTime read the clock and the 16-bit setting and take no lock (any
// thread). The ShipTime record and SetShipTimeZone belong to the main thread.
//
// Example:
//   double utc = ShipUtcTime();                 // for ZDA/GGA and alert time stamps
//   std::string text = TimeZoneText(-7);        // " -01:10"
#pragma once

#include <cstdint>
#include <string>

namespace orveld {

// Days since 30 December 1899 (UTC).
[[nodiscard]] double ShipUtcTime();
// The ship's zone time: UTC minus time_zone x 10 minutes.
[[nodiscard]] double ShipZoneTime();

// The zone as the time-zone control shows it: "+%02d:%d0" for 0 and above, " -%02d:%d0" for -1 to
// -5, " %03d:%d0" below -5 (hours = time_zone / 6 truncated toward zero, tens of minutes = the
// remainder's absolute value).
[[nodiscard]] std::string TimeZoneText(int timeZone);

// True when the machine's bias already equals biasMinutes (nothing written) or was set to it.
bool SetSystemTimeZoneBias(int biasMinutes);

// The time-zone control's change: stores time_zone first, then asks for the machine's bias. Returns
// whether the bias took effect (the control then shows the new text).
bool SetShipTimeZone(std::int16_t timeZone);

// Broken-down calendar time of the ship (the C library's struct tm layout).
struct ShipTimeRecord {
    int second = 0;
    int minute = 0;
    int hour = 0;
    int dayOfMonth = 1;
    int month = 0;        // 0..11
    int year = 0;         // two digits: 2026 is 26
    int weekday = 0;      // 0 = Sunday
    int dayOfYear = 0;    // 0..365
    int daylightSaving = 0;
    friend bool operator==(const ShipTimeRecord&, const ShipTimeRecord&) = default;
};

// The record of a date value.
[[nodiscard]] ShipTimeRecord shipTimeRecordOf(double dateValue);
// The program-wide record, refreshed from ShipZoneTime() by RefreshShipTime() (start-up and the main
// window's timer).
[[nodiscard]] const ShipTimeRecord& ShipTime();
void RefreshShipTime();

}  // namespace orveld
