/*
 * Answers the side panels' small controls: resets and settings are written straight to the
 * program-wide state, while the decisions about showing a bar or window go back to the caller as a
 * bool.
 */
#include "chartprogram/mainwindow/PanelButtons.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/startup/MainSettings.h"
#include "platform/os/Paths.h"

namespace orveld {

bool iOdometer1Click(const std::function<bool()>& askZero) {
    // An empty function counts as a no, so the distance is not zeroed unasked.
    if (!askZero || !askZero()) return false;
    mainWindowState().timers.TripDistance = 0;
    dataPanels().iOdometer1 = 0;
    return true;
}

void ckSpesAreWarnClick(bool state, AlarmManager* alarms) {
    // Without an alarm manager the setting stays unchanged too, so the two cannot differ through
    // this call.
    if (alarms == nullptr) return;
    mainSettings().warning_special = state;
    alarms->SetSpecialAreaAsWarning(state);
}

bool ToolBar2MouseMoveOpensRouteBar(int x, int y, bool routeButtonDown, bool toolBarShown, bool anyBarShown) {
    return x < 5 && y < 390 && routeButtonDown && toolBarShown && !anyBarShown;
}

bool btnSupDataClick(bool loaderVisible, bool supplementaryShown) {
    if (loaderVisible) return supplementaryShown;
    return !supplementaryShown;
}

void DiagnosticPanel::Panel1Click() {
    for (std::string& l : labels) l.clear();
    memoShown = !memoShown;
}

bool DiagnosticPanel::Button1Click(const std::filesystem::path& folder) const {
    std::string text;
    // The last line gets its line end too; an empty memo gives an empty text.
    for (const std::string& line : memo) text += line + "\r\n";
    return os::writeFileAtomically(folder / "alog.txt", text);
}

DiagnosticPanel& diagnosticPanel() {
    static DiagnosticPanel p;
    return p;
}

void resetDiagnosticPanelForTesting() { diagnosticPanel() = DiagnosticPanel{}; }

}  // namespace orveld
