// PanelButtons: the smaller controls of the main window's side panels, free of Qt Widgets - the trip
// odometer's reset, the special-condition areas' alert priority, the route bar opened from the edge of the
// vertical tool bar, the "Layers" button and the hidden diagnostic panel (Panel1 with five labels, the text
// log Memo1 and its "save" button).
//
// Thread safety: main thread only. Ownership: the diagnostic panel's texts are one program-wide record
// (diagnosticPanel(), reset by resetDiagnosticPanelForTesting()).
//
// Example:
//   if (iOdometer1Click([] { return askYesNo("Zero", "Distance total"); })) panel.refresh();
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

class AlarmManager;

// Asks "Zero" ("Distance total"); on yes the trip distance and the odometer go to 0. True when zeroed.
bool iOdometer1Click(const std::function<bool()>& askZero);
// "warning_special" = state; the anti-grounding area alerts of special-condition areas become warnings
// (state) or cautions, when the alarm manager exists.
void ckSpesAreWarnClick(bool state, AlarmManager* alarms);
// The vertical tool bar's mouse move: true when the route bar is to be shown (x < 5 and y < 390 with the
// Route button down, a tool bar shown and none of the symbol, line and route bars shown).
[[nodiscard]] bool ToolBar2MouseMoveOpensRouteBar(int x, int y, bool routeButtonDown, bool toolBarShown,
                                                  bool anyBarShown);
// "Layers": nothing while the chart loader shows; else the supplementary data window toggles. Returns the
// window's new visibility (and the button's down state).
[[nodiscard]] bool btnSupDataClick(bool loaderVisible, bool supplementaryShown);

struct DiagnosticPanel {
    std::array<std::string, 5> labels{"---", "---", "---", "---", "---"};   // Label18, 21, 31, 8, 10
    std::vector<std::string> memo;                                            // Memo1's lines
    bool memoShown = true;
    void Panel1Click();
    void Memo1Click() { memo.clear(); }
    // Writes Memo1's lines to "alog.txt" in folder; false when it could not be written.
    bool Button1Click(const std::filesystem::path& folder) const;
};
[[nodiscard]] DiagnosticPanel& diagnosticPanel();
void resetDiagnosticPanelForTesting();

}  // namespace orveld
