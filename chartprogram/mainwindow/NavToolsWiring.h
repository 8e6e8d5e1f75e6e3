// The navigation tools in the main window: the marine calculator (TMarCalc), the bearing list (TBrgList),
// the docking panel with its anchor watch (TDockingForm) and the autopilot panel (TAPForm), and everything
// of the main window they act on and that acts on them:
//   - the windows, created by the program entry (RegisterNavToolForms) and laid out by the panel layout;
//   - the chart window's tool clicks (ToolClickHost: the calculator's lines, the bearing list, the anchor),
//     the chart drawing (MarineCalculatorAccess, BearingListAccess, the anchor watch at each own-ship
//     drawing) and the pointer shapes of re-anchoring;
//   - the sentence parser's observed bearings (SensorBearings) and the autopilot's reports
//     (SensorAutopilotUi, SensorMainWindow);
//   - the console keys (the calculator and the autopilot knob), the conning and calculator buttons, the
//     supervision's second (the docking step, the calculator's ages and buttons, the autopilot's course) and
//     start-up (the gauge, sliders and rate of turn), the settings save (the bearing list file).
// The main window's own hook sets keep their entries: these are chained in front of them, so the wiring can
// be installed after any other.
//
// Thread safety: main thread only.
//
// Example:
//   InstallNavTools(form);   // at the end of TForm1's constructor
#pragma once

#include "platform/geodesy/GeoPoint.h"

class QWidget;

namespace orveld {

class FormRegistry;
class TAPForm;
class TBrgList;
class TDockingForm;
class TForm1;
class TMarCalc;
struct OverlayInputs;

void InstallNavTools(TForm1& form);
void RegisterNavToolForms(FormRegistry& forms);

// The tool windows (null while they do not exist).
[[nodiscard]] TMarCalc* NavCalculator();
[[nodiscard]] TBrgList* NavBearingList();
[[nodiscard]] TDockingForm* NavDockingForm();
[[nodiscard]] TAPForm* NavAutopilotPanel();
// The panel layout's window of a layout name ("MarCalc", "BrgList", "DockingForm", "APForm").
[[nodiscard]] QWidget* NavToolWindow(const char* layoutName);

// The overlay inputs of the tools (anchor watch, windows shown), after the main window's own.
void FillNavToolInputs(OverlayInputs& in);
// The settings save and the start-up read of the bearing list file.
void SaveNavBearingList();
void LoadNavBearingList();
// The stored-object editing's questions of the calculator: "Auto 2xLOP" with automatic dead reckoning
// (its EP symbol opens no dialog), "Mark EP" down, and the EP symbol placed by "Mark EP".
[[nodiscard]] bool NavAutoLopWithDeadReckoning();
[[nodiscard]] bool NavMarkEpDown();
void NavMarkEpPlaced(GeoPoint position);

}  // namespace orveld
