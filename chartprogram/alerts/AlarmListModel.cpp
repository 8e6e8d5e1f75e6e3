/*
 * Turns one alert into what the alert list window draws. MakeAlarmListRow builds the three texts;
 * the colours take two steps, first a kind from priority and acknowledgement, then a colour pair
 * from the kind and the blink phase. The functions keep no state, so they can be called in any
 * order.
 */
#include "chartprogram/alerts/AlarmListModel.h"

#include "platform/os/Clock.h"

#include <cmath>
#include <cstdio>

namespace orveld {

AlarmListRow MakeAlarmListRow(const TAlarm& alert, int timeZoneTenMinutes) {
    AlarmListRow row;
    // Day fractions: a setting of 12 takes off 120 of the day's 1440 minutes, so 14:00:00 shows as
    // 12:00:00.
    const double t = alert.RaiseTime - timeZoneTenMinutes * 10.0 / 1440.0;
    // A raise time that is not finite or is out of range leaves Time empty and does not reach
    // fromDateValue.
    if (std::isfinite(t) && t > -657434.0 && t < 2958465.0) {
        const os::SystemTime st = os::fromDateValue(t);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", st.hour, st.minute, st.second);
        row.Time = buf;
    }
    row.Text = alert.Text;
    row.Status = alert.Silenced ? "Silenced" : alert.Active ? "Active" : "";
    return row;
}

AlarmListColourKind AlarmListColourFor(const TAlarm& alert) {
    if (alert.Priority >= 3)
        return alert.Acknowledged ? AlarmListColourKind::AcknowledgedAlarm : AlarmListColourKind::UnacknowledgedAlarm;
    if (alert.Priority == 2)
        return alert.Acknowledged ? AlarmListColourKind::AcknowledgedWarning
                                  : AlarmListColourKind::UnacknowledgedWarning;
    return AlarmListColourKind::Caution;
}

ColourPair AlarmListColourPair(const AlarmListColours& c, AlarmListColourKind kind, int phase) {
    const int p = phase == 1 ? 1 : 0;
    switch (kind) {
        case AlarmListColourKind::UnacknowledgedAlarm: return c.UnacknowledgedAlarm[p];
        case AlarmListColourKind::UnacknowledgedWarning: return c.UnacknowledgedWarning[p];
        case AlarmListColourKind::AcknowledgedAlarm: return {c.AcknowledgedAlarmText, c.PanelBackground};
        case AlarmListColourKind::AcknowledgedWarning: return {c.AcknowledgedWarningText, c.PanelBackground};
        case AlarmListColourKind::Caution: return {c.CautionText, c.PanelBackground};
    }
    return {c.CautionText, c.PanelBackground};
}

// Seven rows give 212 pixels, eight give 25 x 8 + 37 = 237.
int AlarmListWindowHeight(int gridRows) { return gridRows < 8 ? 212 : 25 * gridRows + 37; }

}  // namespace orveld
