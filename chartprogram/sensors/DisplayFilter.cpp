/*
 * Decides whether a target record may be shown, keeps two alerts in step with the distance
 * filters, and frees the slot of a lost target. The visibility test works down from index and
 * screen limits to operator settings, and the first test that decides returns. The notices use the
 * same ranges as that test, so they need a refresh when the range or class B settings change.
 */
#include "chartprogram/sensors/DisplayFilter.h"

#include <cstdio>
#include <cstdlib>

namespace orveld {

namespace {

constexpr int kScreenLimit = 8000;   // pixels; symbols farther out are not drawn
constexpr int kSleepingTargetsAlert = 1028;
constexpr int kSleepingClassBAlert = 1029;
constexpr int kLostTargetAlert = 281;

}  // namespace

bool DisplayFilter::IsTargetVisible(int index, bool skip) const {
    if (index < 0 || index > kOwnAisSlot) return false;
    const Arpa_typ& t = m_table[index];
    if (t.id == -1) return false;
    // skip waives only the horizontal limit; the vertical one still holds.
    if (!skip && std::abs(static_cast<long>(t.screen_pos.x)) > kScreenLimit) return false;
    if (std::abs(static_cast<long>(t.screen_pos.y)) > kScreenLimit) return false;
    // An odd alert state overrides all the filters below, but not the screen limits above.
    if ((t.alert_state & 1) != 0) return true;
    const TargetSettings& s = m_env.settings;
    if (t.kind == kTargetAisStation && !s.targets_show_aton) return false;
    const bool aisLike = t.kind == kTargetAisVessel || t.kind == kTargetAisStatic ||
                         t.kind == kTargetMessageSource || (t.kind == kTargetRadar && t.heading10 < 4095);
    if (aisLike) {
        if (!s.targets_show_sart && t.kind == kTargetAisVessel && (t.nav_status == 14 || t.nav_status == 15) &&
            t.ais_mmsi >= 970000000 && t.ais_mmsi <= 974999999)
            return false;
        // An activated target or one with a CPA alarm is not hidden by distance.
        if (t.activated == 0 && (t.radar_flags & kRadarCpaAlarm) == 0) {
            if (SleepingRangeNm(s.ais_range) < t.distance) return false;
            if (s.ais_hideB && t.nav_status == 9 && t.distance > m_env.activationDistanceNm()) return false;
        }
    }
    if (t.kind == kTargetProprietary && m_env.view.mainWindowExists && m_env.view.displayCategory == 1)
        return false;
    if (t.assoc_flags == 0) return true;
    return m_connector.IsShown(index);
}

void DisplayFilter::UpdateSleepingTargetsNotice() const {
    if (m_env.alerts == nullptr) return;
    const double range = SleepingRangeNm(m_env.settings.ais_range);
    // Cleared before the range test, so the notice goes away when the filter no longer limits
    // anything and otherwise returns with the present range.
    m_env.alerts->ClearAlert(1000 + kSleepingTargetsAlert, kSleepingTargetsAlert);
    if (range >= 9999.0) return;
    char text[80];
    std::snprintf(text, sizeof text, "Sleeping AIS targets hidden (DIST above %d NM)", static_cast<int>(range));
    m_env.alerts->RaiseAlert(1000 + kSleepingTargetsAlert, kSleepingTargetsAlert, text);
}

void DisplayFilter::UpdateSleepingClassBNotice() const {
    if (m_env.alerts == nullptr) return;
    const double range = m_env.activationDistanceNm();
    m_env.alerts->ClearAlert(1000 + kSleepingClassBAlert, kSleepingClassBAlert);
    if (!m_env.settings.ais_hideB || range >= 9999.0) return;
    char text[80];
    std::snprintf(text, sizeof text, "Sleeping AIS class B hidden (DIST above %.0f NM)", range);
    m_env.alerts->RaiseAlert(1000 + kSleepingClassBAlert, kSleepingClassBAlert, text);
}

void DisplayFilter::ClearLostTarget(int index) const {
    if (!TargetTable::IsTargetIndex(index)) return;
    Arpa_typ& t = m_table[index];
    // State 1 only moves to 5 and keeps its slot; since 5 is odd, IsTargetVisible goes on passing
    // it over the filters. States 2, 3 and -2 are released, others are left alone.
    if (t.alert_state == 1) {
        t.alert_state = 5;
        return;
    }
    if (t.alert_state != 2 && t.alert_state != 3 && t.alert_state != -2) return;
    if (m_env.alerts != nullptr) m_env.alerts->ClearAlert(3000 + index, kLostTargetAlert);
    m_table.Release(index);
    if (m_env.dialog != nullptr && m_env.dialog->ShownIndex() == index) m_env.dialog->Hide();
    if (m_env.view.requestRedraw) m_env.view.requestRedraw(32);
}

}  // namespace orveld
