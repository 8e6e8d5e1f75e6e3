// What the target windows (the target window with its message and voyage-data pages, the AIS target
// list, the AIS ship database search and the simulated-target dialog) ask of the main window: its tool
// buttons, its layout and redraw requests, its main chart view, the settings it keeps for them, the
// colours of its palettes and the alert list. The main window implements it and installs it with
// setTargetWindowHost(); until then targetWindowHost() answers with a stand-in whose buttons are all
// down, whose chart view does not exist and whose settings hold their defaults. Tests plug in fakes.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   if (orveld::targetWindowHost().AisButtonDown()) ...
//   orveld::targetWindowHost().RequestOverlayRedraw();
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

inline constexpr int kRememberedDestinations = 10;
inline constexpr std::size_t kDestinationLength = 20;   // characters of a remembered destination

// RGB colours as 0xRRGGBB.
using TargetRgb = std::uint32_t;

class TargetWindowHost {
public:
    virtual ~TargetWindowHost() = default;

    // ---- tool buttons of the main window ----------------------------------------------------------
    // AisBtn (AIS targets shown), Arpa1Btn and Arpa2Btn (targets of the first and second radar).
    [[nodiscard]] virtual bool AisButtonDown() const { return true; }
    [[nodiscard]] virtual bool Arpa1ButtonDown() const { return true; }
    [[nodiscard]] virtual bool Arpa2ButtonDown() const { return true; }
    // Puts AisBtn and AisBtn2 down (a received AIS text message).
    virtual void PutAisButtonsDown() {}
    // Releases AutoBtn and AutoBtn2: the chart stops following own ship.
    virtual void ReleaseAutoButtons() {}
    // Arpa1Btn is visible; ShowArpa1Buttons shows it and Arpa1Btn2 and re-lays the tool bars.
    [[nodiscard]] virtual bool Arpa1ButtonVisible() const { return true; }
    virtual void ShowArpa1Buttons() {}
    // Releases the AIS database button btnAisDb (its window hid).
    virtual void ReleaseAisDatabaseButton() {}

    // ---- layout, redraw and the operator ----------------------------------------------------------
    // TForm1::LayoutPanels: after a docked window was shown or hidden.
    virtual void LayoutPanels() {}
    // The overlay redraw request (served by the next 100 ms tick).
    virtual void RequestOverlayRedraw() {}
    // Heights and widths the windows place themselves by (pixels).
    [[nodiscard]] virtual int MainWindowHeight() const { return 768; }
    // The main tool bar's height while it is visible, else 0.
    [[nodiscard]] virtual int ToolBarHeight() const { return 0; }
    // The symbol bar's width while the symbol, line or route bar is visible, else 0.
    [[nodiscard]] virtual int SideBarWidth() const { return 0; }
    // Screen position of the main window's client area: the windows place themselves relative to it.
    [[nodiscard]] virtual int MainWindowScreenX() const { return 0; }
    [[nodiscard]] virtual int MainWindowScreenY() const { return 0; }
    // Right edge of the chart area and top of the chart panel (main-window coordinates).
    [[nodiscard]] virtual int ChartAreaRight() const { return 1024; }
    [[nodiscard]] virtual int ChartPanelTop() const { return 0; }
    // Moves the mouse cursor to a point given in chart-panel coordinates.
    virtual void MoveMouseCursor(int x, int y) {}
    // The display monitor shows another video input; RestoreMonitorVideoInput selects the computer's.
    [[nodiscard]] virtual bool VideoSwitched() const { return false; }
    virtual void RestoreMonitorVideoInput() {}
    // ReportOperatorActivity(0) of the bridge watch alarm.
    virtual void ReportOperatorActivity() {}

    // ---- the main chart view ------------------------------------------------------------------------
    [[nodiscard]] virtual bool MainViewExists() const { return false; }
    // The view's centre ("chart centre"), chart units.
    [[nodiscard]] virtual GeoPoint MainViewCenter() const { return {}; }
    [[nodiscard]] virtual bool IsGeoPointVisible(GeoPoint point) const { return false; }
    virtual bool SetCenter(GeoPoint point) { return false; }

    // ---- settings kept by the main window -----------------------------------------------------------
    // Names of the first (1) and second (2) radar.
    [[nodiscard]] virtual std::string RadarName(int radar) const { return radar == 2 ? "Radar 2" : "Radar 1"; }
    // The colour-mark switch: the target window offers its colour panels when it is 1.
    [[nodiscard]] virtual int ColourMarkSwitch() const { return 1; }
    [[nodiscard]] virtual std::int32_t PersonsOnBoard() const { return m_persons; }
    virtual void SetPersonsOnBoard(std::int32_t persons) { m_persons = persons; }
    // The ten most recent voyage destinations, newest first.
    [[nodiscard]] virtual std::array<std::string, kRememberedDestinations> Destinations() const { return m_destinations; }
    virtual void SetDestinations(const std::array<std::string, kRememberedDestinations>& list) { m_destinations = list; }

    // ---- colours ---------------------------------------------------------------------------------------
    // The six mark colours of the overlay palette: red, blue, green, yellow, magenta, black.
    [[nodiscard]] virtual std::array<TargetRgb, 6> MarkColours() const {
        return {0xFF0000, 0x0000FF, 0x00A000, 0xF0F000, 0xFF00FF, 0x000000};
    }
    // The UI colour set's attention and highlight text colours.
    [[nodiscard]] virtual TargetRgb AttentionTextColour() const { return 0xE00000; }
    [[nodiscard]] virtual TargetRgb HighlightTextColour() const { return 0x0000C0; }

    // ---- the alert list --------------------------------------------------------------------------------
    // TAlarmList::UpdateGrid while the list is visible.
    virtual void RefreshAlertList() {}

private:
    std::int32_t m_persons = 0;
    std::array<std::string, kRememberedDestinations> m_destinations{};
};

[[nodiscard]] TargetWindowHost& targetWindowHost();
// Installs the main window's side (null restores the stand-in).
void setTargetWindowHost(TargetWindowHost* host);

}  // namespace orveld
