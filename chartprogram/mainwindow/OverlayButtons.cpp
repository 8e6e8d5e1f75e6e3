/*
 * Turns presses, releases, right clicks and slider moves on the overlay buttons into changes of
 * one shared state record and calls to hooks. The weather and radar overlays exclude each other:
 * switching one on runs the switch-off path of the other. The highlight slider ends by running the
 * transparency slider's method, because the highlight decides the scale on which transparency is
 * worked out. A hook that is not set is skipped, and a yes/no hook that is not set counts as no.
 */
#include "chartprogram/mainwindow/OverlayButtons.h"

#include "chartprogram/common/HookSetReflection.h"

#include <algorithm>

namespace orveld {

// Built at the first call and kept until the program ends, so every OverlayButtons object works on
// the same record. The reset assigns into it, and references already taken stay valid.
OverlayButtonsState& overlayButtonsState()
{
    static OverlayButtonsState state;
    return state;
}

void resetOverlayButtonsStateForTesting() { overlayButtonsState() = OverlayButtonsState{}; }

void OverlayButtons::WeatherExecute(bool down)
{
    OverlayButtonsState& s = overlayButtonsState();
    s.WeatherDown = down;
    if (down) {
        // RadarExecute(false) leaves the weather state alone, so the two methods cannot call each
        // other without end.
        if (s.RadarDown) RadarExecute(false);
        if (has(m_hooks.WeatherManagerExists)) call(m_hooks.SetWeatherDisplayTime);
        call(m_hooks.ShowWeatherWindow, true);
    } else {
        call(m_hooks.ShowWeatherWindow, false);
    }
    call(m_hooks.ReleaseStdButtons);
}

void OverlayButtons::RadarExecute(bool down)
{
    OverlayButtonsState& s = overlayButtonsState();
    s.RadarDown = down;
    if (!has(m_hooks.RadarManagerExists)) {
        if (down) {
            // No overlay: the monitor shows the radar's own picture instead.
            s.RadarDown = false;
            if (has(m_hooks.VideoSourcesConfigured)) call(m_hooks.SwitchMonitorVideoInput, 0);
        }
        return;
    }
    if (down) {
        if (s.WeatherDown) WeatherExecute(false);
        call(m_hooks.StartRadarOverlay);
        s.RadarColourPanel = has(m_hooks.Int1Presentation) ? kRadarColourFuchsia : kRadarColourGreen;
        // Feeding the stored position back in sends highlight, colour file and, through
        // RadarTransChanged, transparency to the overlay just started.
        RadarHiLiChanged(s.RadarHiLiPosition);
        s.RadarPanelVisible = true;
        call(m_hooks.LayoutPanels);
        call(m_hooks.ReleaseStdButtons);
    } else {
        call(m_hooks.StopRadarOverlay);
        s.RadarPanelVisible = false;
    }
}

void OverlayButtons::RadarRightClick()
{
    if (has(m_hooks.VideoSourcesConfigured)) call(m_hooks.SwitchMonitorVideoInput, 0);
}

void OverlayButtons::RadarHiLiChanged(int position)
{
    OverlayButtonsState& s = overlayButtonsState();
    s.RadarHiLiPosition = std::clamp(position, 0, 2);
    // Position 0 gives multi-colour only under the INT 1 presentation; otherwise it sets the same
    // two flags as position 1.
    s.RadarMultiColour = has(m_hooks.Int1Presentation) && s.RadarHiLiPosition == 0;
    s.RadarHighColour = s.RadarHiLiPosition == 2;
    if (has(m_hooks.RadarManagerExists)) {
        call(m_hooks.SetRadarHighlight, s.RadarHighColour);
        call(m_hooks.SetRadarUseColourFile, s.RadarMultiColour);
    }
    RadarTransChanged(s.RadarTransPosition);
}

void OverlayButtons::RadarTransChanged(int position)
{
    OverlayButtonsState& s = overlayButtonsState();
    s.RadarTransPosition = std::clamp(position, 0, 6);
    // With "Hi", positions 0 to 6 become 4 to 10 tenths, so 0.4 to 1.0; otherwise they become 6 to
    // 12 twentieths, so 0.3 to 0.6. Position 3 gives 0.7 or 0.45.
    s.RadarTransp = s.RadarTransPosition + 4;
    if (s.RadarHiLiPosition == 2) {
        s.Transparency = s.RadarTransp * 0.1;
    } else {
        s.RadarTransp = s.RadarTransPosition + 6;
        s.Transparency = s.RadarTransp * 0.05;
    }
    call(m_hooks.StoreRadarSettings);
    if (has(m_hooks.RadarManagerExists)) call(m_hooks.SetRadarTransparency, s.Transparency);
}

void OverlayButtons::QueryExecute(bool down)
{
    overlayButtonsState().QueryDown = down;
    if (!down) call(m_hooks.HideQueryWindows);
    if (has(m_hooks.TrackBtnDown)) call(m_hooks.RequestOverlayRedraw);
}

void OverlayButtons::ArpaExecute(int radar, bool down)
{
    OverlayButtonsState& s = overlayButtonsState();
    (radar == 2 ? s.Arpa2Down : s.Arpa1Down) = down;
    const int id = m_hooks.ShownTargetId ? m_hooks.ShownTargetId() : -1;
    // Ids from 2000 up count as radar 2's, 0 to 1999 as radar 1's. The window closes on a press as
    // well as on a release, but id 2005 stays shown when radar 1 is switched.
    if (id >= 0 && (radar == 2 ? id >= 2000 : id < 2000)) call(m_hooks.HideTargetWindow);
    call(m_hooks.ClearRadarCursorRange);
    call(m_hooks.RequestOverlayRedraw);
    call(m_hooks.ReleaseStdButtons);
}

void OverlayButtons::ArpaRightClick(int radar)
{
    OverlayButtonsState& s = overlayButtonsState();
    call(m_hooks.ReportOperatorActivity);
    const bool second = radar == 2;
    s.Arpa1Image = second ? kRadarCursorOtherImage : kRadarCursorSelectedImage;
    s.Arpa2Image = second ? kRadarCursorSelectedImage : kRadarCursorOtherImage;
    s.RadarCursor2 = second;
    call(m_hooks.StoreRadarSettings);
    call(m_hooks.ClearRadarCursorRange);
    // Equality means the flag still points at the other radar: with radar 2 chosen and the flag
    // true, it turns false and the offsets are recomputed. A repeated click on the same radar
    // skips this.
    if (s.UseRadar1Antenna == second) {
        s.UseRadar1Antenna = !second;
        call(m_hooks.ComputeAntennaOffsets);
    }
}

void OverlayButtons::AisMouseDown(int button)
{
    call(m_hooks.ReportOperatorActivity);
    if (button == 0) {
        call(m_hooks.RequestOverlayRedraw);
        if (m_hooks.ShownTargetKind && m_hooks.ShownTargetKind() == 4) call(m_hooks.HideTargetWindow);
        call(m_hooks.ReleaseStdButtons);
    } else if (button == 1) {
        call(m_hooks.ToggleAisList, true);
    }
}

void OverlayButtons::AisExecute(bool down)
{
    overlayButtonsState().AisDown = down;
    AisMouseDown(0);
    const int watch = m_hooks.AisVesselWatch ? m_hooks.AisVesselWatch() : 0;
    if (down || watch < 1 || !has(m_hooks.AlarmManagerExists) || !m_hooks.ClearAlert) return;
    // Every AIS slot's vessel-watch alert goes with the AIS targets, not just the last one processed.
    const int alert = watch == 1 ? 550 : 282;
    // Slots 0 to 1999 give sources 1000 to 2999. The hook is called directly here, which is why it
    // was tested above.
    for (int slot = 0; slot < kAisAlertSlots; ++slot) m_hooks.ClearAlert(1000 + slot, alert);
}

// Left clicks walk through the window's states: a press opens it, a release in the normal layout
// switches to the transverse one and keeps the button down, and a release in the transverse layout
// closes it.
void OverlayButtons::ConningClick(bool down)
{
    OverlayButtonsState& s = overlayButtonsState();
    s.ConningDown = down;
    if (down) {
        s.ConningWindowVisible = true;
        call(m_hooks.ShowDockingWindow, true);
    } else if (s.ConningTransverse) {
        s.ConningWindowVisible = false;
        call(m_hooks.ShowDockingWindow, false);
    } else {
        s.ConningTransverse = true;
        call(m_hooks.LayoutDockingWindow);
        s.ConningDown = true;
    }
    call(m_hooks.RequestOverlayRedraw);
}

// The right button walks the other way, from transverse to normal to closed, and opens in the
// normal layout. Closing sets ConningTransverse again, so a left click that follows opens the
// transverse layout.
void OverlayButtons::ConningMouseDown(int button)
{
    if (button == 0) return;   // the click follows
    OverlayButtonsState& s = overlayButtonsState();
    if (s.ConningDown) {
        if (s.ConningTransverse) {
            s.ConningTransverse = false;
            call(m_hooks.LayoutDockingWindow);
        } else {
            s.ConningTransverse = true;
            s.ConningDown = false;
            s.ConningWindowVisible = false;
            call(m_hooks.ShowDockingWindow, false);
        }
    } else {
        s.ConningTransverse = false;
        s.ConningWindowVisible = true;
        call(m_hooks.ShowDockingWindow, true);
        s.ConningDown = true;
    }
    call(m_hooks.RequestOverlayRedraw);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::OverlayButtonsHooks)
