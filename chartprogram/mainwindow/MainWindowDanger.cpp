// The danger-search calls of the main window on the chart views. The views' anti-grounding search is
// built separately; until it is, these leave the views as they are.
#include "chartprogram/mainwindow/TForm1Parts.h"

#include "chartprogram/mainwindow/TForm1.h"

namespace orveld {

void StartDangerSearchAtStartup(TForm1&) {}

void StopDangerSearch(TForm1&) {}

void SetOwnShipOnViews(TForm1&, GeoPoint, double, double, bool, double) {}

void ShowDangerObjectsOnMainView(TForm1&, int, int) {}

void UpdateOverviewDangerSearchParams(TForm1&) {}

void ApplyDangerSearchResults(TForm1&) {}

}  // namespace orveld
