// The simulated-target dialog without widgets (the logic of TSimDlg): puts a simulated target (kind 3)
// into the target table, or changes or deletes the one the target window shows: its course, its speed
// and the age of its reference position. A new target starts at the centre of the main chart view; the
// target ageing moves it from there along its course and speed (reference position and time in slot
// 120 of track_pos and track_time) and releases it 48 hours after its reference time.
//
// A new simulated target gets the smallest id from 1 to 999 that no target in the table uses (shown
// "s%d"): below the radar targets' 1000, so no radar or AIS report can take its record.
//
// Every field is read before anything is written: a course, hour or minute that is not an integer
// leaves the table untouched and is reported; a speed that is not a number reads 0.
//
// Thread safety: main thread only, like every writer of the target table.
//
// Example:
//   orveld::SimulatedTargetModel sim(ctx);
//   sim.FormShow();
//   sim.udSpeedChangingEx(true);                   // 0.0 -> 0.1
//   sim.OKBtnClick("90", "12.5", "1", "30");
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orveld {

class TargetTable;
class TargetWindowHost;

inline constexpr int kSimulatedMaxHours = 95;
inline constexpr int kSimulatedIdLimit = 999;
inline constexpr const char* kSimulatedTargetName = "SIM. TARGET";

struct SimulatedTargetContext {
    TargetTable* table = nullptr;                  // null: targetTable()
    TargetWindowHost* host = nullptr;              // null: targetWindowHost()
    std::function<std::int64_t()> now;             // seconds since 1970; null: the clock
    std::function<bool()> targetWindowVisible;     // null: never
    std::function<void()> closeTargetWindow;       // the target window's Close
    std::function<void(const std::string&, const std::string&)> notify;   // null: message box
};

class SimulatedTargetModel {
public:
    explicit SimulatedTargetModel(SimulatedTargetContext context = {});

    void FormShow();
    // Writes the target from the four edit texts; false when a field could not be read (nothing is
    // written then and the dialog stays). `hide` tells the window to hide.
    bool OKBtnClick(const std::string& course, const std::string& speed, const std::string& hours,
                    const std::string& minutes);
    void CancelBtnClick();
    // A step of the speed up-down.
    void udSpeedChangingEx(bool up);
    // Key release in an edit: the text's leading digits (0 when none) into the up-down, kept in range.
    void edCourseKeyUp(const std::string& text);
    void edHourKeyUp(const std::string& text);
    void edMinKeyUp(const std::string& text);
    void edSpeedKeyUp(const std::string& text);
    // The wheel moves the up-down of the focused edit (0 course, 1 speed, 2 hours, 3 minutes, -1 none).
    void FormMouseWheel(int focusedEdit, int delta);

    // The id a new simulated target gets (0 when every id is in use).
    [[nodiscard]] std::int32_t NewSimulatedTargetId() const;

    float SimSpeed = 0.0f;
    std::int16_t SimCourse = 0;
    std::string SpeedText = "0";
    int Course = 0;        // udCourse 0..359 (wrapping)
    int Hours = 0;         // udHour 0..95
    int Minutes = 0;       // udMin 0..59 (wrapping)
    int SpeedPosition = 0; // udSpeed 0..500 (its own position is not used for the speed)
    std::string txTop = "From chart centre:";
    std::string CancelCaption = "Cancel";
    bool AgeEnabled = true;
    bool Hidden = true;

private:
    [[nodiscard]] TargetTable& table() const;
    [[nodiscard]] TargetWindowHost& host() const;
    [[nodiscard]] std::int64_t now() const;
    [[nodiscard]] int editedRecord() const;   // the shown simulated target, or -1

    SimulatedTargetContext m_ctx;
};

// The speed after one step of the up-down (tenths of a knot kept exact).
[[nodiscard]] float SimulatedSpeedStep(float speed, bool up);

}  // namespace orveld
