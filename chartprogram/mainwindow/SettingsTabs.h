// SettingsTabs: what the operator's settings tabs of the tool panel do with their controls, free of Qt
// Widgets - the draught, wheel-over and check-waypoint fields with their up-downs (typed numbers checked
// on key-up, the display form written again 800 ms after the last key), the time zone, the alarm volume,
// the AIS and own-ship choices with their value tables, and the chart-database list's "World" /
// "Professional+" rule. Every control writes its setting into the settings record at once; the thin tab
// widgets (SettingsTabWidgets) show the texts kept here.
//
// Thread safety: main thread only. Ownership: the field state is one program-wide record
// (settingsTabState(), reset by resetSettingsTabStateForTesting()); the settings live in settingsImage().
//
// Example:
//   SettingsTabs tabs(hooks);
//   tabs.edWheeloverKeyUp("0,5", nowMs);     // wol_dist 50, the field keeps the typed text for 800 ms
//   tabs.udTimeZoneChangingEx(-6);            // edTimeZone " -01:00" when the zone could be set
#pragma once

#include "chartprogram/common/HookSet.h"
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orveld {

inline constexpr std::int64_t kFieldGuardMs = 800;

// The safety contours the draught may raise the safety contour to (metres; the first 13 items of cbSafety).
inline constexpr std::array<int, 13> kDraughtSafetyContours = {5, 6, 7, 8, 9, 10, 12, 16, 20, 25, 30, 40, 50};
inline constexpr std::array<int, 8> kAisRangesNm = {3, 6, 12, 20, 30, 40, 50, 9999};
inline constexpr std::array<int, 8> kAisActiveRangesNm = {1, 2, 3, 5, 10, 15, 20, 9999};
inline constexpr std::array<int, 6> kAisLostRangesNm = {0, 1, 2, 3, 5, 10};
inline constexpr std::array<int, 13> kBoatVectorMinutes = {1, 2, 3, 4, 5, 6, 10, 12, 15, 18, 20, 24, 30};
struct AisTrackChoice {
    const char* text;
    int points;     // AisTrackPoints
    int skipped;    // "ais_track_del"
};
inline constexpr std::array<AisTrackChoice, 13> kAisTrackChoices = {{{"3 min.", 3, 0},
                                                                     {"6 min.", 6, 0},
                                                                     {"12 min.", 12, 0},
                                                                     {"20 min.", 20, 0},
                                                                     {"30 min.", 30, 0},
                                                                     {"45 min.", 45, 0},
                                                                     {"1 h.  (1m)", 60, 0},
                                                                     {"1.5 h.(1m)", 90, 0},
                                                                     {"2 h.  (1m)", 120, 0},
                                                                     {"4 h.  (2m)", 120, 1},
                                                                     {"6 h.  (3m)", 120, 2},
                                                                     {"12 h.(6m)", 120, 5},
                                                                     {"24 h.(12m)", 120, 11}}};

// The three typed numeric fields.
enum class TypedField { Draught, Wheelover, CheckWaypointSpeed };

// What a typed text asks for: nothing (ignored), the up-down off (-1, wheel-over only) or a position.
struct TypedFieldValue {
    enum class Kind { Ignored, Off, Position } kind = Kind::Ignored;
    int position = 0;
    friend bool operator==(const TypedFieldValue&, const TypedFieldValue&) = default;
};
// The key-up rules: the unit ("m." or "kn", and the "NM" the wheel-over field shows) dropped, "." or "," as the decimal mark, scaled (draught and
// speed by 10, wheel-over by 100) and rounded half up. Empty texts, a leading mark, a trailing "," (a
// trailing "." too for the wheel-over) and anything not a finite number are ignored.
[[nodiscard]] TypedFieldValue ParseTypedField(TypedField field, std::string_view text);

// The safety contour item (index into kDraughtSafetyContours) the draught (0.1 m) asks for when it reaches
// the contour: the first entry whose tenfold lies above the draught. The search stops at the table's end:
// a draught at or beyond the deepest entry takes the deepest (50 m). Nothing when the draught is below
// the present contour.
[[nodiscard]] std::optional<int> SafetyItemForDraught(int draughtDm, int safetyContourMetres);

// The alarm volume of a bar position 0..4 between the lower and upper ends (cut to an integer).
[[nodiscard]] int AlarmVolumeOf(int position, int lowerEnd, int upperEnd);

// The chart-database list's exclusive pair: when both "World" and "Professional+" are ticked (names
// compared without their " [...]" suffix), the index of the one not just clicked; else nothing.
[[nodiscard]] std::optional<int> ExclusiveDatabaseToUntick(const std::vector<std::pair<std::string, bool>>& items,
                                                           int clicked);

// The console functions the F1/F2 panel offers (cbF1F2; index = function of ExecuteConsoleFunction).
inline constexpr std::array<const char*, 21> kConsoleFunctionNames = {
    "Scale W 1:100M",        "Scale W 1:20M",        "Scale A: 1:3M",      "Scale B: 1:1M",       "Scale C: 1:300.000",
    "Scale D: 1:100.000",    "Scale E: 1:30.000",    "Scale F: 1:10.000",  "Scale G: 1:3.000",    "Chart Legend",
    "Chart Base",            "Chart selection 1",    "Chart selection 2",  "Chart selection 3",   "ESCAPE function",
    "Enter manual Position", "Next menu Page",       "Toggle Display Video", "Day / dusk / night", "Show/hide Wp list",
    "Position Mark"};
// The console function stored for F1 (fkey 1) or F2 (2), 0..20; 0 for another key or a stored value out of range.
[[nodiscard]] int StoredConsoleFunction(int fkey);
void StoreConsoleFunction(int fkey, int function);

struct SettingsTabState {
    std::int64_t LastFieldKeyUp = -1000000;   // ms of the last key-up in a typed field
    int EditReformatCountdown = 0;            // seconds until the fields are written in their display forms
    int DisplayApplyCountdown = 0;            // seconds until the display settings are applied and saved
    int udDraught = 0, udWheelover = -1, udChkWp = 0;
    std::string edDraught, edWheelover, edChkWp, edTimeZone;
    int AisTrackPoints = 120;
    int BoatVectorMinutes = 6;
    bool TxAisClassBMoreShown = false;        // "(DIST above active range)"
};
[[nodiscard]] SettingsTabState& settingsTabState();
void resetSettingsTabStateForTesting();

struct SettingsTabHooks : HookSet<SettingsTabHooks> {
    std::function<std::int64_t()> NowMs;
    std::function<int()> SafetyContourMetres;          // cbSafety's contour
    std::function<void(int item)> SelectSafetyItem;    // cbSafety set and its change handling run
    std::function<void(double metres)> RouteEngineDraught;   // while the route-engine dialog shows
    std::function<void(int position)> CheckWaypointSpeedChanged;   // udChkWp's own handler
    std::function<void()> RefreshShipTimeDisplay;
    std::function<void(bool)> ShowApplicationHints;
    std::function<void(int volume, int buzzerLevel)> AlarmVolumeChanged;
    std::function<std::pair<int, int>()> AlarmVolumeRange;   // the monitor file's "Sound" ends
    std::function<void()> SleepingTargetsNotice;       // UpdateSleepingTargetsNotice
    std::function<void()> SleepingClassBNotice;        // UpdateSleepingClassBNotice
    std::function<void(int activeRangeNm)> MarkTargetsActive;
    std::function<void(bool raise)> LostTargetCaution; // caution 1030 raised (unticked) or cleared
};

class SettingsTabs {
public:
    explicit SettingsTabs(SettingsTabHooks hooks) : m_hooks(std::move(hooks)) {}
    SettingsTabHooks& hooks() { return m_hooks; }

    // ---- setup tab ----
    void udDraughtChangingEx(int value);
    void edDraughtKeyUp(std::string_view text);
    void tbAlarmVolumeChange(int position);
    void ckScrollWheelClick(bool checked);
    void ckHintsClick(bool checked);
    // "time_zone" = value (-71..71) and edTimeZone its text; false when the machine's own zone could not be
    // set to it (ship time is computed from the setting alone, so the field shows the zone in use anyway).
    bool udTimeZoneChangingEx(int value);
    // ---- own-ship tab ----
    // direction: 1 up, 2 down, 0 outside the up-down's range (ignored).
    void udWheeloverChangingEx(int value, int direction);
    void edWheeloverKeyUp(std::string_view text);
    void edChkWpKeyUp(std::string_view text);
    void cbBoatVectorChange(int item);
    void tbBoatOffChange(int position);
    void tbBoatSensChange(int position);
    // ---- AIS tab ----
    void cmbAisRangeChange(int item);
    void cmbAisActiveChange(int item);
    void cmbCpaPosChange(int item);
    void cmbAisTrackChange(int item);
    void ckAisClassBClick(bool checked);
    void cmbAisLostChange(int item);
    void ckLostAlarmClick(bool checked);
    // The supervision tick's countdown of the typed fields: at 1 -> 0 the fields are written again.
    void EditReformatTick();
    // The display forms of the fields.
    [[nodiscard]] static std::string DraughtText(int draughtDm);
    [[nodiscard]] static std::string WheeloverText(int wheelover);

private:
    [[nodiscard]] std::int64_t now() const { return m_hooks.NowMs ? m_hooks.NowMs() : 0; }
    void typedKeyUp();
    SettingsTabHooks m_hooks;
};

}  // namespace orveld
