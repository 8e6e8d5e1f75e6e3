// OverlayButtons: the check buttons of the tool bars that lay information over the chart or open the windows
// that belong to it - weather overlay, radar overlay (with its highlight and transparency sliders), object
// query, the targets of radar 1 and 2 (Arpa1/Arpa2), AIS targets and the conning window. Every button has a
// twin on the other tool-bar layout; the caller copies the clicked button's state to its twin and passes the
// state here (a key or the console keypad passes the first button's state).
//
// Windows and managers of other parts (weather window and manager, radar overlay manager, target window,
// AIS list, docking window, alert manager) are reached through the hooks; an absent hook is an absent object.
//
// Thread safety: main thread only. Ownership: the buttons' and sliders' state is one program-wide record
// (overlayButtonsState(), reset by resetOverlayButtonsStateForTesting()).
//
// Example:
//   OverlayButtons buttons(hooks);
//   buttons.RadarHiLiChanged(2);          // "Hi": transparency 0.4 .. 1.0
//   buttons.AisExecute(false);            // clears the vessel-watch alert of every AIS slot
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/PaletteColours.h"

#include <functional>

namespace orveld {

inline constexpr int kRadarCursorSelectedImage = 36;
inline constexpr int kRadarCursorOtherImage = 19;

struct OverlayButtonsState {
    bool WeatherDown = false;
    bool RadarDown = false;
    bool QueryDown = false;
    bool Arpa1Down = true;
    bool Arpa2Down = true;
    bool AisDown = true;
    bool ConningDown = false;
    int Arpa1Image = kRadarCursorSelectedImage;
    int Arpa2Image = kRadarCursorOtherImage;
    int RadarHiLiPosition = 1;              // 0 "Rd", 1 "Lo", 2 "Hi"
    int RadarTransPosition = 0;             // 0..6
    int RadarTransp = 4;                    // Setup "radar_transp"
    double Transparency = 0.3;
    bool RadarMultiColour = false;          // MenuSetup "radar_multicol"
    bool RadarHighColour = false;           // Setup "radar_hicol"
    bool RadarCursor2 = false;              // Setup "radar_cursor2"
    bool UseRadar1Antenna = true;
    bool RadarPanelVisible = false;         // pnRadar
    ColourValue RadarColourPanel = 0x008000;   // pnRadarCol: green (S 52) or fuchsia (INT 1)
    bool ConningTransverse = false;         // the docking window's transverse-speed layout
    bool ConningWindowVisible = false;
};
[[nodiscard]] OverlayButtonsState& overlayButtonsState();
void resetOverlayButtonsStateForTesting();

inline constexpr ColourValue kRadarColourGreen = 0x008000;
inline constexpr ColourValue kRadarColourFuchsia = 0xFF00FF;

struct OverlayButtonsHooks : HookSet<OverlayButtonsHooks> {
    std::function<void()> ReleaseStdButtons;
    std::function<void()> ReportOperatorActivity;
    std::function<void()> RequestOverlayRedraw;
    std::function<void()> LayoutPanels;
    std::function<bool()> Int1Presentation;
    // Weather.
    std::function<bool()> WeatherManagerExists;
    std::function<void()> SetWeatherDisplayTime;   // -(time_zone)/144 days
    std::function<void(bool)> ShowWeatherWindow;
    // Radar overlay.
    std::function<bool()> RadarManagerExists;
    std::function<void()> StartRadarOverlay;       // "RADAR1" on the main view, own course as heading
    std::function<void()> StopRadarOverlay;        // also hides the radar correction window and pnRadarMsg
    std::function<void(bool)> SetRadarHighlight;
    std::function<void(bool)> SetRadarUseColourFile;
    std::function<void(double)> SetRadarTransparency;
    std::function<bool()> VideoSourcesConfigured; // OtherVideoSources[0] and OwnVideoSource both 0 or more
    std::function<void(int)> SwitchMonitorVideoInput;
    // Query.
    std::function<void()> HideQueryWindows;
    std::function<bool()> TrackBtnDown;
    // Targets.
    std::function<int()> ShownTargetId;           // Arpa_typ.Id of the target window's target, -1 hidden
    std::function<int()> ShownTargetKind;
    std::function<void()> HideTargetWindow;
    std::function<void()> ClearRadarCursorRange;
    std::function<void()> ComputeAntennaOffsets;
    std::function<void(bool)> ToggleAisList;       // the argument is ignored: shows when hidden, hides when shown
    std::function<int()> AisVesselWatch;          // Options "ais_vessel_watch"
    std::function<bool()> AlarmManagerExists;
    std::function<void(int source, int alert)> ClearAlert;
    // Conning.
    std::function<void(bool)> ShowDockingWindow;
    std::function<void()> LayoutDockingWindow;     // TDockingForm::FormShow
    // Settings written here.
    std::function<void()> StoreRadarSettings;
};

class OverlayButtons {
public:
    explicit OverlayButtons(OverlayButtonsHooks hooks) : m_hooks(std::move(hooks)) {}
    OverlayButtonsHooks& hooks() { return m_hooks; }

    void WeatherExecute(bool down);
    void RadarExecute(bool down);
    void RadarRightClick();
    void RadarHiLiChanged(int position);
    void RadarTransChanged(int position);
    void QueryExecute(bool down);
    void ArpaExecute(int radar, bool down);      // radar 1 or 2
    void ArpaRightClick(int radar);
    void AisMouseDown(int button);               // 0 left, 1 right
    void AisExecute(bool down);
    void ConningClick(bool down);
    void ConningMouseDown(int button);

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a)
    {
        if (f) f(std::forward<A>(a)...);
    }
    [[nodiscard]] bool has(const std::function<bool()>& f) const { return f && f(); }
    OverlayButtonsHooks m_hooks;
};

// The AIS target slots whose vessel-watch alerts switching AIS off clears: sources 1000 + slot.
inline constexpr int kAisAlertSlots = 2000;

}  // namespace orveld
