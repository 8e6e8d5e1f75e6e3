// The danger-search calls of the main window's loop, served by the anti-grounding wiring over the main view
// and the overview (the search view).
#include "chartprogram/mainwindow/TForm1Parts.h"

#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/mainwindow/TForm1.h"

namespace orveld {

void StartDangerSearchAtStartup(TForm1& form) {
    form.antigrounding()->SessionStart(form.g_map(), form.g_mini(), form.alarmManager());
}

void StopDangerSearch(TForm1& form) { form.antigrounding()->StopSearch(); }

void SetOwnShipOnViews(TForm1& form, GeoPoint position, double course, double sog, bool following, double turn) {
    form.antigrounding()->NewOwnShipFix(position, course, sog, following, turn);
}

void ShowDangerObjectsOnMainView(TForm1& form, int mode, int flag) {
    form.antigrounding()->ShowDangerObjects(static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(flag));
}

void UpdateOverviewDangerSearchParams(TForm1& form) { form.antigrounding()->RefreshSearchCoverage(); }

}  // namespace orveld
