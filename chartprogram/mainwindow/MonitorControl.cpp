/*
 * Turns the operator's monitor controls into numbered monitor commands. The values a command
 * depends on are written through the Values hook first and the command is sent after, so that
 * order must be kept. Brightness combines the level stored for the colour scheme with the slider's
 * band, while the video switch works from the source numbers in the shared record. That record is
 * common to all MonitorControl objects; the hooks belong to each object.
 */
#include "chartprogram/mainwindow/MonitorControl.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/sensors/MonitorLink.h"

#include <algorithm>

namespace orveld {

// Compares with the upper end of each band: level 60 is above 59 and not above 82, which gives
// position 5. Level 255 gives 9, so 10 is reached only by a level above 255.
int BrightnessSliderPosition(int level)
{
    for (int p = 0; p <= 10; ++p)
        if (kBrightnessSteps[static_cast<std::size_t>(p + 1)] >= level) return p;
    return 10;
}

MonitorControlState& monitorControlState()
{
    static MonitorControlState state;
    return state;
}

void resetMonitorControlStateForTesting() { monitorControlState() = MonitorControlState{}; }

int MonitorControl::StoredLevel() const
{
    if (!m_hooks.Values) return 0;
    const MonitorValues& v = m_hooks.Values();
    const int scheme = m_hooks.ColourScheme ? m_hooks.ColourScheme() : 0;
    return scheme == 2 ? v.BackNight : scheme == 1 ? v.BackDusk : v.BackDay;
}

void MonitorControl::SwitchMonitorVideoInput(int index)
{
    if (index < 0 || index > 3) return;
    MonitorControlState& s = monitorControlState();
    // Remembered before the checks below, so the selection changes even when no command is sent.
    s.SelectedVideoSource = index;
    const bool kind3 = m_hooks.KeypadKind3Present && m_hooks.KeypadKind3Present();
    if (!kind3 && m_hooks.StandbyChecked && m_hooks.StandbyChecked()) return;
    // An unset hook counts as a network being present, whereas the two hooks above count as false
    // when unset.
    const bool network = !m_hooks.StationNetworkPresent || m_hooks.StationNetworkPresent();
    const int other = s.OtherVideoSources[static_cast<std::size_t>(index)];
    // A negative number on either side means there is no source to switch to or to come back to.
    if (network && other >= 0 && s.OwnVideoSource >= 0) {
        s.VideoSwitched = true;
        if (m_hooks.Values) {
            m_hooks.Values().otherVideoSource = other;
            m_hooks.Values().ecdis_video_source = s.OwnVideoSource;
        }
        call(m_hooks.SendMonitorCommand, s.NamedInputs ? 33 : 31);
    }
}

void MonitorControl::RestoreMonitorVideoInput()
{
    MonitorControlState& s = monitorControlState();
    if (s.OwnVideoSource < 0) return;
    if (m_hooks.Values) m_hooks.Values().ecdis_video_source = s.OwnVideoSource;
    // Sent whether or not VideoSwitched is set, so restoring twice repeats the command.
    call(m_hooks.SendMonitorCommand, s.NamedInputs ? 32 : 30);
    s.VideoSwitched = false;
}

void MonitorControl::DaylightDropDown()
{
    if (!m_hooks.Values || m_hooks.Values().Screentype != 1) return;
    if (!m_hooks.MonitorPortEnabled || !m_hooks.MonitorPortEnabled()) return;
    call(m_hooks.ShowBrightnessPanel);
    mainWindowState().BrillPanelCountdown.Arm(10);
}

void MonitorControl::PutSliderAtStoredLevel()
{
    const int p = BrightnessSliderPosition(StoredLevel());
    // The slider reports the position set by the program like a move of the operator's (without command 5).
    SliderPositionChanged(p);
    call(m_hooks.ShowSliderPosition, p);
}

void MonitorControl::SliderPositionChanged(int position)
{
    MonitorControlState& s = monitorControlState();
    // Keeps position + 1 within the table, whose last index is 11.
    position = std::clamp(position, 0, 10);
    s.SliderPosition = position;
    const int level = StoredLevel();
    const int low = kBrightnessSteps[static_cast<std::size_t>(position)];
    const int high = kBrightnessSteps[static_cast<std::size_t>(position + 1)];
    // Both ends belong to the band, so 82 fits positions 5 and 6. Inside the band the exact stored
    // level is kept; outside it the lower end is taken: stored level 60 at position 8 gives 149.
    if (level >= low && level <= high) {
        s.SliderPointerColour = paletteColours().TargetMarkColours[3];
        s.BrightnessLevel = level;
    } else {
        s.SliderPointerColour = paletteColours().TargetMarkColours[1];
        s.BrightnessLevel = low;
    }
    if (m_hooks.Values) m_hooks.Values().sliderBrightness = s.BrightnessLevel;
    mainWindowState().BrillPanelCountdown.Arm(10);
}

void MonitorControl::SliderMoved(int position)
{
    // The change comes first because it stores the level that goes with command 5.
    SliderPositionChanged(position);
    call(m_hooks.SendMonitorCommand, 5);
}

void MonitorControl::BrillCalClick()
{
    PutSliderAtStoredLevel();
    // Day, dusk and night (0, 1, 2) give commands 2, 3 and 4.
    call(m_hooks.SendMonitorCommand, (m_hooks.ColourScheme ? m_hooks.ColourScheme() : 0) + 2);
    mainWindowState().BrillPanelCountdown.Arm(10);
}

void MonitorControl::AuxChange(int item)
{
    MonitorControlState& s = monitorControlState();
    switch (item) {
    case 1:
        call(m_hooks.ReloadMonitorConfig);
        // Screentype is read after the reload, so the choice follows the newly read file.
        if (m_hooks.Values && m_hooks.Values().Screentype == 2) {
            call(m_hooks.SendMonitorCommand, (m_hooks.ColourScheme ? m_hooks.ColourScheme() : 0) + 2);
        } else {
            for (int c = 12; c <= 18; ++c) {
                call(m_hooks.SendMonitorCommand, c);
                call(m_hooks.WaitBetweenCalibration);
            }
        }
        break;
    case 2:
    case 3:
        // Each choice flips one bit, item 2 the value 1 and item 3 the value 2. A word of 1
        // becomes 3 with item 3, and 1 again when it is repeated.
        s.StationStateWord ^= item == 2 ? 1 : 2;
        call(m_hooks.StoreStationStateWord, s.StationStateWord);
        break;
    case 4: call(m_hooks.StartDatabaseExport); break;
    case 5: call(m_hooks.ShowFunctionKeyPanel); break;
    default: break;
    }
    // Also reached for an unknown item, so the list does not stay on the choice.
    call(m_hooks.SelectAuxItem0);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::MonitorControlHooks)
