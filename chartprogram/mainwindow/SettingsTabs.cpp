/*
 * Turns events from the settings controls into stored values and hook calls. A typed edit is
 * parsed to an integer position and passed to the same changing handler the up-down uses, so
 * clamping, storing and notifying happen in one place. Lasting values go to the settings image,
 * while display texts, positions and countdowns live in one state object shared by every
 * SettingsTabs. A key stroke must be recorded before the value is applied, because the handlers
 * leave the field's text alone just after typing and EditReformatTick rewrites it later. Hooks are
 * optional and are tested before each call.
 */
#include "chartprogram/mainwindow/SettingsTabs.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld {

namespace F = SettingsFields;

namespace {

// Strips spaces and tabs only; text made of nothing else gives an empty string.
std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A number with "," as its only decimal mark (the field's text after "." became ","): digits, an optional
// sign and at most one mark, nothing else.
std::optional<double> readCommaNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::string c;
    int marks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == ',') {
            ++marks;
            c += '.';
        } else if ((ch == '-' || ch == '+') && i == 0) {
            c += ch;
        } else if (ch >= '0' && ch <= '9') {
            c += ch;
        } else {
            return std::nullopt;
        }
    }
    // A mark at the end passes: "12," has become "12." and reads as 12. A sign or mark without any
    // digit is refused here.
    if (marks > 1 || c == "-" || c == "+" || c == "." || c.find_first_of("0123456789") == std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(c.c_str(), &end);
    // The end check refuses text that strtod did not read to its last character, and isfinite
    // refuses a row of digits too long for a double.
    if (end == nullptr || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

TypedFieldValue ParseTypedField(TypedField field, std::string_view text) {
    TypedFieldValue result;
    if (text.empty() || text.front() == '.' || text.front() == ',') return result;
    // A mark at the end means the number is still being typed. A final point is let through
    // outside the wheel-over field, since the shown draught itself ends in "m.".
    if (field == TypedField::Wheelover ? (text.back() == '.' || text.back() == ',') : text.back() == ',') return result;
    std::string t(text);
    const std::string unit = field == TypedField::CheckWaypointSpeed ? "kn" : "m.";
    // The unit must go before points become commas, or "m." would no longer be found and its
    // letter would make the number unreadable. Only the first occurrence is removed.
    if (const auto at = t.find(unit); at != std::string::npos) t.erase(at, unit.size());
    // The wheel-over field shows "NM": an edit of the shown text keeps it.
    if (field == TypedField::Wheelover)
        if (const auto at = t.find("NM"); at != std::string::npos) t.erase(at, 2);
    t = trimmed(t);
    std::replace(t.begin(), t.end(), '.', ',');
    if (field == TypedField::Wheelover) {
        // The off display is a row of dashes, so dashes are dropped and an empty remainder means
        // off, stored as -1. Clearing the number but leaving "NM" gives off as well.
        t.erase(std::remove(t.begin(), t.end(), '-'), t.end());
        t = trimmed(t);
        if (t.empty()) {
            result.kind = TypedFieldValue::Kind::Off;
            result.position = -1;
            return result;
        }
    }
    const std::optional<double> v = readCommaNumber(t);
    if (!v) return result;
    const double scaled = *v * (field == TypedField::Wheelover ? 100.0 : 10.0);
    // Far outside every up-down's range: ignored rather than cast out of the integer's range.
    if (std::abs(scaled) > 1e6) return result;
    result.kind = TypedFieldValue::Kind::Position;
    // Half up; the small margin keeps 0.29 x 100 = 28.999... at 29.
    result.position = static_cast<int>(std::floor(scaled + 0.5 + 1e-9));
    return result;
}

// Returns the index of the first table contour strictly deeper than the draught, or nothing while
// the draught is still less than the present contour. With 62 dm and a 5 m contour, 62 is not
// below 50, so the first entry over 6.2 m is chosen; with a 10 m contour, 62 is below 100 and the
// selection stays.
std::optional<int> SafetyItemForDraught(int draughtDm, int safetyContourMetres) {
    if (draughtDm < safetyContourMetres * 10) return std::nullopt;
    for (std::size_t i = 0; i < kDraughtSafetyContours.size(); ++i)
        if (kDraughtSafetyContours[i] * 10 > draughtDm) return static_cast<int>(i);
    // No entry lies deeper than the draught: the deepest the table holds.
    return static_cast<int>(kDraughtSafetyContours.size()) - 1;
}

// Positions 0 to 4 divide the range into quarters: with ends 10000 and 50000, position 2 gives
// 30000. The caller keeps the position in range.
int AlarmVolumeOf(int position, int lowerEnd, int upperEnd) {
    return static_cast<int>(lowerEnd + position * (upperEnd - lowerEnd) * 0.25);
}

// The two databases exclude each other, and the one just clicked stays. Nothing is returned unless
// both are ticked; if the click was on some other item, "World" is the one to untick.
std::optional<int> ExclusiveDatabaseToUntick(const std::vector<std::pair<std::string, bool>>& items, int clicked) {
    int world = -1, professional = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].second) continue;
        const std::string name = StripBracketSuffix(items[i].first);
        if (name == "World") world = static_cast<int>(i);
        if (name == "Professional+") professional = static_cast<int>(i);
    }
    if (world < 0 || professional < 0) return std::nullopt;
    return clicked == world ? professional : world;
}

// A stored number beyond the name table reads as function 0, so the result can index that table.
int StoredConsoleFunction(int fkey) {
    if (fkey != 1 && fkey != 2) return 0;
    const int f = settingsImage().get(fkey == 1 ? SettingsFields::console_f1 : SettingsFields::console_f2);
    return f < static_cast<int>(kConsoleFunctionNames.size()) ? f : 0;
}

// An unknown key or function is ignored and the earlier choice stays.
void StoreConsoleFunction(int fkey, int function) {
    if ((fkey != 1 && fkey != 2) || function < 0 || function >= static_cast<int>(kConsoleFunctionNames.size())) return;
    settingsImage().set(fkey == 1 ? SettingsFields::console_f1 : SettingsFields::console_f2, static_cast<std::uint8_t>(function));
}

// Created on first use and shared by all callers, so free functions and every SettingsTabs see the
// same countdowns and texts.
SettingsTabState& settingsTabState() {
    static SettingsTabState s;
    return s;
}

void resetSettingsTabStateForTesting() { settingsTabState() = SettingsTabState{}; }

// The leading space and unit are what ParseTypedField strips again, so 45 shown as " 4.5 m." reads
// back as 45.
std::string SettingsTabs::DraughtText(int draughtDm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.1f m.", draughtDm / 10.0);
    return buf;
}

std::string SettingsTabs::WheeloverText(int wheelover) {
    if (wheelover < 0) return "------";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f NM", wheelover / 100.0);
    return buf;
}

// The limits are applied in order, so the stored minimum wins over the stored maximum and the cap
// of 500 dm (50 m) wins over both. The clamped value, not the one asked for, goes to the setting,
// the safety contour choice and the route engine, which takes metres.
void SettingsTabs::udDraughtChangingEx(int value) {
    SettingsImage& s = settingsImage();
    SettingsTabState& st = settingsTabState();
    int draught = std::min<int>(value, s.get(F::draught_max));
    draught = std::max<int>(draught, s.get(F::draught_min));
    draught = std::min(draught, 500);
    s.set(F::draught, static_cast<std::int32_t>(draught));
    st.udDraught = draught;
    // Within the guard time after a key stroke the text is left as typed, otherwise the user's
    // half-finished entry would be replaced under the cursor.
    if (now() - st.LastFieldKeyUp > kFieldGuardMs) st.edDraught = DraughtText(draught);
    if (m_hooks.SafetyContourMetres)
        if (const std::optional<int> item = SafetyItemForDraught(draught, m_hooks.SafetyContourMetres()))
            if (m_hooks.SelectSafetyItem) m_hooks.SelectSafetyItem(*item);
    if (m_hooks.RouteEngineDraught) m_hooks.RouteEngineDraught(draught / 10.0);
}

// Must run before the value is applied, because the changing handlers compare the time with
// LastFieldKeyUp. It also restarts the countdown, so the rewrite waits until typing stops.
void SettingsTabs::typedKeyUp() {
    SettingsTabState& st = settingsTabState();
    st.LastFieldKeyUp = now();
    st.EditReformatCountdown = 2;
}

void SettingsTabs::edDraughtKeyUp(std::string_view text) {
    typedKeyUp();
    const TypedFieldValue v = ParseTypedField(TypedField::Draught, text);
    if (v.kind == TypedFieldValue::Kind::Position) udDraughtChangingEx(v.position);
}

void SettingsTabs::edWheeloverKeyUp(std::string_view text) {
    typedKeyUp();
    const TypedFieldValue v = ParseTypedField(TypedField::Wheelover, text);
    if (v.kind == TypedFieldValue::Kind::Ignored) return;
    const int old = settingsTabState().udWheelover;
    // Direction 0 makes the changing handler drop the value: typing 1.50 gives 150, above 100, and
    // the old distance stays. Off arrives as -1 and is accepted.
    const int direction = (v.position < -1 || v.position > 100) ? 0 : (v.position >= old ? 1 : 2);
    udWheeloverChangingEx(v.position, direction);
}

void SettingsTabs::edChkWpKeyUp(std::string_view text) {
    typedKeyUp();
    const TypedFieldValue v = ParseTypedField(TypedField::CheckWaypointSpeed, text);
    if (v.kind != TypedFieldValue::Kind::Position) return;
    settingsTabState().udChkWp = v.position;
    if (m_hooks.CheckWaypointSpeedChanged) m_hooks.CheckWaypointSpeedChanged(v.position);
}

void SettingsTabs::udWheeloverChangingEx(int value, int direction) {
    if (direction == 0) return;
    SettingsTabState& st = settingsTabState();
    settingsImage().set(F::wol_dist, static_cast<std::int16_t>(value));
    st.udWheelover = value;
    if (now() - st.LastFieldKeyUp > kFieldGuardMs) st.edWheelover = WheeloverText(value);
    st.DisplayApplyCountdown = 2;
}

// A key stroke sets the countdown to 2, so the second tick after the last one rewrites both
// fields. The texts come from the stored settings, so a refused or clamped entry gives way to the
// value in force.
void SettingsTabs::EditReformatTick() {
    SettingsTabState& st = settingsTabState();
    if (st.EditReformatCountdown <= 0) return;
    if (--st.EditReformatCountdown != 0) return;
    const SettingsImage& s = settingsImage();
    st.edDraught = DraughtText(s.get(F::draught));
    st.edWheelover = WheeloverText(s.get(F::wol_dist));
}

void SettingsTabs::tbAlarmVolumeChange(int position) {
    std::pair<int, int> range{10000, 50000};
    if (m_hooks.AlarmVolumeRange) range = m_hooks.AlarmVolumeRange();
    // A lower end below 100 is a damaged monitor file: both ends take their defaults.
    if (range.first < 100) range = {10000, 50000};
    const int volume = AlarmVolumeOf(std::clamp(position, 0, 4), range.first, range.second);
    settingsImage().set(F::alarm_volume, static_cast<std::int32_t>(volume));
    // The hook gets the volume and a step from 3 to 7, made from the clamped position.
    if (m_hooks.AlarmVolumeChanged) m_hooks.AlarmVolumeChanged(volume, std::clamp(position, 0, 4) + 3);
}

void SettingsTabs::ckScrollWheelClick(bool checked) { settingsImage().set(F::wheel_zoom, checked); }

void SettingsTabs::ckHintsClick(bool checked) {
    settingsImage().set(F::hints, checked);
    if (m_hooks.ShowApplicationHints) m_hooks.ShowApplicationHints(checked);
}

// The result tells only whether the machine's zone was set; the field's text is updated either
// way. The zone is set before the refresh hook runs, so the display is redrawn with the new one.
bool SettingsTabs::udTimeZoneChangingEx(int value) {
    const auto zone = static_cast<std::int16_t>(std::clamp(value, -71, 71));
    // Ship time follows the setting whether or not the machine's own zone could be changed, so the field
    // always shows the zone in use; the machine's zone is set where the platform allows it.
    const bool machineZoneSet = SetShipTimeZone(zone);
    if (m_hooks.RefreshShipTimeDisplay) m_hooks.RefreshShipTimeDisplay();
    settingsTabState().edTimeZone = TimeZoneText(zone);
    return machineZoneSet;
}

// The setting keeps the list index, and the shared state the minutes looked up from it. An index
// outside the table changes neither.
void SettingsTabs::cbBoatVectorChange(int item) {
    if (item < 0 || item >= static_cast<int>(kBoatVectorMinutes.size())) return;
    settingsImage().set(F::boat_vector, static_cast<std::int16_t>(item));
    settingsTabState().BoatVectorMinutes = kBoatVectorMinutes[static_cast<std::size_t>(item)];
}

void SettingsTabs::tbBoatOffChange(int position) { settingsImage().set(F::boat_off, static_cast<std::int32_t>(position)); }

void SettingsTabs::tbBoatSensChange(int position) { settingsImage().set(F::boat_sens, static_cast<std::int32_t>(position)); }

void SettingsTabs::cmbAisRangeChange(int item) {
    if (item < 0 || item >= static_cast<int>(kAisRangesNm.size())) return;
    settingsImage().set(F::ais_range, static_cast<std::int16_t>(item));
    if (m_hooks.SleepingTargetsNotice) m_hooks.SleepingTargetsNotice();
    settingsTabState().DisplayApplyCountdown = 1;
}

void SettingsTabs::cmbAisActiveChange(int item) {
    if (item < 0 || item >= static_cast<int>(kAisActiveRangesNm.size())) return;
    settingsImage().set(F::ais_active, static_cast<std::int16_t>(item));
    // The setting keeps the index, but the hook receives the range in nautical miles from the
    // table.
    if (m_hooks.MarkTargetsActive) m_hooks.MarkTargetsActive(kAisActiveRangesNm[static_cast<std::size_t>(item)]);
    if (settingsImage().get(F::ais_hideB) && m_hooks.SleepingClassBNotice) m_hooks.SleepingClassBNotice();
    settingsTabState().DisplayApplyCountdown = 1;
}

// One choice sets two flags: item 0 clears both, item 1 sets only ais_show_cpa, and item 2 sets
// both.
void SettingsTabs::cmbCpaPosChange(int item) {
    if (item < 0 || item > 2) return;
    settingsImage().set(F::ais_show_cpa, item >= 1);
    mainSettings().targets_cpa_pos_all = item == 2;
}

void SettingsTabs::cmbAisTrackChange(int item) {
    if (item < 0 || item >= static_cast<int>(kAisTrackChoices.size())) return;
    const AisTrackChoice& c = kAisTrackChoices[static_cast<std::size_t>(item)];
    settingsImage().set(F::ais_track, static_cast<std::int16_t>(item));
    // The skip count is stored beside the index, so the two must be changed together.
    settingsImage().set(F::ais_track_del, static_cast<std::int16_t>(c.skipped));
    settingsTabState().AisTrackPoints = c.points;
    settingsTabState().DisplayApplyCountdown = 1;
}

// The notice hook runs on unticking too, after the new setting is stored.
void SettingsTabs::ckAisClassBClick(bool checked) {
    settingsImage().set(F::ais_hideB, checked);
    settingsTabState().TxAisClassBMoreShown = checked;
    if (m_hooks.SleepingClassBNotice) m_hooks.SleepingClassBNotice();
}

void SettingsTabs::cmbAisLostChange(int item) {
    if (item < 0 || item >= static_cast<int>(kAisLostRangesNm.size())) return;
    settingsImage().set(F::ais_lost, static_cast<std::int16_t>(item));
}

void SettingsTabs::ckLostAlarmClick(bool checked) {
    settingsImage().set(F::ais_lost_alarm, checked);
    // The hook gets the opposite of the tick: true when the lost target alarm is switched off.
    if (m_hooks.LostTargetCaution) m_hooks.LostTargetCaution(!checked);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::SettingsTabHooks)
