// What the object windows of the user-object subsystem (the selection bar, the symbol and line filter,
// the past-track window, the position list) and the drawing walk ask of the main window: its route,
// line and symbol commands, tool-bar buttons and bars, the chart refresh countdown, the route editor's
// grid, the object properties dialog, the monitor's video input and the positions it keeps. The main
// window installs an implementation with setObjectWindowsHost(); until then objectWindowsHost() answers
// with a stand-in whose every operation does nothing. Tests install recording fakes.
// The overlay redraw request and the chart centre are UserDataHost's.
//
// Thread safety: main thread only. Ownership: the installer keeps the host alive while installed.
//
// Example:
//   orveld::objectWindowsHost().RequestChartRefresh(3);   // redraw after three one-second ticks
#pragma once

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

// The main window's docked bars.
enum class ToolBarId { RouteBar, LineBar, SymbBar, SymbSelection };

class ObjectWindowsHost {
public:
    virtual ~ObjectWindowsHost() = default;

    // ---- redraws and layout -------------------------------------------------------------------------
    // The refresh countdown: the main chart view is redrawn after `ticks` one-second ticks (1: the next).
    virtual void RequestChartRefresh(int ticks) {}
    virtual void LayoutPanels() {}
    // The edit pause after a key in a numeric edit (the main window rewrites the edits from the settings).
    virtual void SetEditPause(int ticks) {}
    // Reapplies the language texts of the main window.
    virtual void ReapplyLanguage() {}
    // Refreshes the choices of the "Data" page.
    virtual void UpdateDataCopyOptions() {}

    // ---- route, line and symbol commands -----------------------------------------------------------
    virtual void RtSelectExecute(bool withSender) {}
    virtual void RtOkExecute(bool withSender) {}
    virtual void LiOkExecute() {}
    virtual void SyOkExecute() {}
    // btnPickRt, btnAddRt and btnDelRt pop up (Pick and Add only with `withDelete` false).
    virtual void ReleaseRouteBarButtons(bool withDelete) {}
    // The main window's pending object-command flag is cleared.
    virtual void ClearPendingObjectCommand() {}
    // The route editor refills its waypoint grid, or repaints it.
    virtual void RefillWaypointGrid() {}
    virtual void RepaintWaypointGrid() {}
    // Inserts a free point number before the point (true) at the edit position, or removes the point, in
    // the stored points of the route or line being edited.
    virtual void RenumberRoutePoints(int pointIndex, bool insert) {}

    // ---- tool bars and buttons ----------------------------------------------------------------------
    virtual void SetTrackButtons(bool down) {}        // TrackBtn and TrackBtn2
    virtual void SyncSecondTrackButton() {}           // TrackBtn2 takes TrackBtn's state
    virtual void ReleaseSymbolButtons() {}            // SymbolBtn and SymbolBtn2
    virtual void ReleaseSymbolChoiceButton() {}       // SymbSelBtn
    [[nodiscard]] virtual bool BarShown(ToolBarId bar) const { return false; }
    virtual void ShowBar(ToolBarId bar) {}            // shown in front
    virtual void HideBar(ToolBarId bar) {}
    virtual void PressBarOk(ToolBarId bar) {}         // the bar's OK button goes down
    virtual void RecolourToolbarGlyphs(int list) {}

    // ---- other windows and the console ---------------------------------------------------------------
    // The object properties dialog for the selected object record.
    virtual void ShowObjectProperties() {}
    // The display monitor shows another video input; a key then only restores it.
    [[nodiscard]] virtual bool VideoSwitched() const { return false; }
    virtual void RestoreMonitorVideoInput() {}
    // Opens the report editor on the file of the target path (size, editable, route mode, header rows).
    virtual void OpenReportEditor(int width, int height, bool editable, bool routeMode, int headerRows) {}

    // ---- positions and geometry ----------------------------------------------------------------------
    virtual void SetEditPosition(GeoPoint position) {}
    virtual void SetLineAnchor(GeoPoint position) {}
    // The top of the chart panel on the screen and the height of the chart box (pixels).
    [[nodiscard]] virtual int ChartPanelTop() const { return 0; }
    [[nodiscard]] virtual int ChartBoxHeight() const { return 600; }
};

[[nodiscard]] ObjectWindowsHost& objectWindowsHost();
// Installs the host (null restores the stand-in).
void setObjectWindowsHost(ObjectWindowsHost* host);

}  // namespace orveld
