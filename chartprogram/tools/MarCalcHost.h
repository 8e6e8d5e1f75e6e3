// MarCalcHost: what the marine calculator, its lines of position, its estimated position and its dead
// reckoning need of the main window. The main window implements it (mainwindow/NavToolsWiring.cpp); the
// tests use a recording fake.
//
// Values of the chart and own ship are read from the program-wide records (overlayContext().in,
// chartInputState(), chartDisplayValues(), lopSlots()); only the main window's controls and actions are here.
//
// Thread safety: main thread only.
#pragma once

#include "chartprogram/tools/ToolWindowHost.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <string>

namespace orveld {

class MarCalcHost : public virtual ToolWindowHost {
public:

    // ---- the bearing tool and its panels ----------------------------------------------------------------
    // Both bearing buttons released and enabled.
    virtual void ReleaseBearingButtons() = 0;
    // The bearing tool switched off from its buttons (TForm1::BearingExecute).
    virtual void BearingToolOff() = 0;
    // The cross edit emptied and hidden, the ETA and CPA panels (and the bearing-hint panel) hidden.
    virtual void HideCrossEdit(bool alsoBearingHint) = 0;
    virtual void ReleaseStdButtons() = 0;
    [[nodiscard]] virtual int ScreenHeight() const = 0;

    // ---- estimated position and dead reckoning -----------------------------------------------------------
    [[nodiscard]] virtual bool MainWindowExists() const = 0;
    // The EP symbol (a user point mark); its id, 0 when the database refused it.
    virtual std::uint32_t AddPointMark(GeoPoint position, int symbol, int colour) = 0;
    // Dead reckoning from an estimated position: started there (heading or COG, log or SOG), the manual
    // dead-reckoning flag cleared, DeadReckoningState 2, the DR panel shown.
    virtual void StartDeadReckoningFromEp(GeoPoint position) = 0;
    // DeadReckoningState 0 and the DR panel hidden.
    virtual void StopDeadReckoning() = 0;
    [[nodiscard]] virtual bool DeadReckoningPanelShown() const = 0;
    // Both symbol buttons down and the tool state refreshed (UpdateDataCopyOptions).
    virtual void SetSymbolButtonsDown() = 0;
    // The main window's mark mode (placing symbol 54, colour 4 with the next click), and its end.
    virtual void StartMarkMode(int symbol, int colour) = 0;
    virtual void EndMarkMode() = 0;
    // Both query buttons down or up.
    virtual void SetQueryButtons(bool down) = 0;
    // The log-date check of the "DR fix" button.
    virtual void LogDateCheck() = 0;
    // Position sensor 1 or 2: its state (negative invalid, 1 or more delivering) and last position.
    [[nodiscard]] virtual int PositionSensorState(int sensor) const = 0;
    [[nodiscard]] virtual GeoPoint PositionSensorPosition(int sensor) const = 0;
    // A line for the optional event-log library (nothing when it is not loaded).
    virtual void EventLog(const std::string& text) = 0;

    // ---- the first page -------------------------------------------------------------------------------------
    // The main chart view's centre position (engine units); false when there is no view.
    virtual bool ChartCentre(GeoPoint* position) const = 0;
    // "Pan": the Auto buttons released, the position kept as the chart-centre position and the main view
    // centred on it; true when the centre moved (own-ship following is then cleared).
    virtual bool PanChartTo(GeoPoint position) = 0;

    // ---- the window -----------------------------------------------------------------------------------------
    // The main window's calculator and bearing buttons released (the bearing buttons enabled), its ETA and
    // CPA panels hidden: the window was closed.
    virtual void CalculatorClosed() = 0;
    [[nodiscard]] virtual bool BearingListVisible() const = 0;
    virtual void HideBearingList() = 0;
};

}  // namespace orveld
