// MonitorControl: the operator's controls of the display monitor on its serial line - the brightness panel
// (slider sBrillVal, positions 0..10 over the level bands of kBrightnessSteps), the "Cal" button that re-sends
// the scheme's backlight, the auxiliary list cmbAux (re-read the monitor file and calibrate, station state
// bits, database status export, function-key panel) and the switch of the monitor's video input to another
// source (a radar picture) and back. The frames are MonitorLink's; this class decides which command goes
// when and keeps the values the commands read (MonitorValues).
//
// Thread safety: main thread only. Ownership: the video-input fields and the brightness level are one
// program-wide record (monitorControlState(), reset by resetMonitorControlStateForTesting()).
//
// Example:
//   MonitorControl monitor(hooks);
//   monitor.PutSliderAtStoredLevel();      // night level 85: position 6
//   monitor.SliderMoved(7);                // level 115, pointer red, command 5
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/PaletteColours.h"

#include <array>
#include <functional>
#include <string>

namespace orveld {

struct MonitorValues;

inline constexpr std::array<int, 12> kBrightnessSteps = {7, 10, 15, 25, 40, 59, 82, 115, 149, 196, 255, 255};
// The smallest slider position p (0..10) whose band ends at or above level (10 when none).
[[nodiscard]] int BrightnessSliderPosition(int level);

struct MonitorControlState {
    int OwnVideoSource = 4;                              // below 0: no switching
    std::array<int, 4> OtherVideoSources{-1, -1, -1, -1};
    std::array<std::string, 4> VideoSourceNames{"Video", "Video 2", "Video 3", "Video 4"};
    bool NamedInputs = false;                            // "video_source_alt_protocol"
    int SelectedVideoSource = 0;
    bool VideoSwitched = false;
    int SliderPosition = 0;
    int BrightnessLevel = 0;                             // the chosen brightness level (command 5)
    ColourValue SliderPointerColour = 0;
    int StationStateWord = 0;                            // bits 0 and 1 toggled by the auxiliary list
    int AuxItem = 0;                                     // the auxiliary list's item, 0 again after a choice
};
[[nodiscard]] MonitorControlState& monitorControlState();
void resetMonitorControlStateForTesting();

struct MonitorControlHooks : HookSet<MonitorControlHooks> {
    std::function<MonitorValues&()> Values;              // the monitor link's values (levels, screen type)
    std::function<void(int command)> SendMonitorCommand;
    std::function<bool()> MonitorPortEnabled;
    std::function<int()> ColourScheme;                   // the scheme shown by Daylight
    std::function<void()> ShowBrightnessPanel;           // pnBrill shown and brought to the front
    std::function<void(int position)> ShowSliderPosition;
    std::function<bool()> KeypadKind3Present;
    std::function<bool()> StandbyChecked;                // ckNoAlarm
    std::function<bool()> StationNetworkPresent;
    std::function<void()> ReloadMonitorConfig;          // the monitor file into the settings and Values()
    std::function<void()> WaitBetweenCalibration;        // 100 ms between calibration commands
    std::function<void(int)> StoreStationStateWord;
    std::function<void()> StartDatabaseExport;
    std::function<void()> ShowFunctionKeyPanel;
    std::function<void()> SelectAuxItem0;
};

class MonitorControl {
public:
    explicit MonitorControl(MonitorControlHooks hooks) : m_hooks(std::move(hooks)) {}
    MonitorControlHooks& hooks() { return m_hooks; }

    void SwitchMonitorVideoInput(int index);
    void RestoreMonitorVideoInput();
    void DaylightDropDown();
    // sBrillValPositionChange without a sender: the slider goes to the stored level of the scheme.
    void PutSliderAtStoredLevel();
    // sBrillValPositionChange with a sender (any change of the slider's position).
    void SliderPositionChanged(int position);
    // The operator moved the slider: the change above, then command 5.
    void SliderMoved(int position);
    void BrillCalClick();
    void AuxChange(int item);

    // The stored backlight level of the scheme (2 night, 1 dusk, else day).
    [[nodiscard]] int StoredLevel() const;

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a)
    {
        if (f) f(std::forward<A>(a)...);
    }
    MonitorControlHooks m_hooks;
};

}  // namespace orveld
