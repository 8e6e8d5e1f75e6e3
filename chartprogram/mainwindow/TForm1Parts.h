// Parts of the main window's start-up and own-ship work that reach the chart views: placing the chart at
// own ship, restoring the stored routes, and the anti-grounding danger search of the views (started at
// the session step, fed by the own-ship step, stopped by the destructor).
//
// Thread safety: main thread only.
//
// Example:
//   PlaceChartAt(form, mainWindowState().own.OwnShipPos);
#pragma once

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

class MapView;
class TForm1;
struct OverlayInputs;
struct OverlayControls;
struct TargetViewState;
struct MainWindowState;

// The chart at its best scale around a position: best scale of the main view there (leaving out the
// "World" databases first), the scale index of it on the ladder, the main and overview scales applied and
// both views centred on the position. False when no chart covers the position at any scale (the scale then
// stays as it was).
bool PlaceChartAt(TForm1& form, GeoPoint position);

// A start-up on a stored position that no chart covers: the chart waits (MainWindowState's
// ChartPlacementPending) for a received fix that has moved own ship from that position; dead reckoning
// from it does not count.
// A start-up that placed the chart at the stored position (checksFirstFix): the stored position is only the
// newest point of the last run's track, so the first received fix, when it puts own ship elsewhere, places
// the chart again at the best scale there if that differs from the one placed (placedScaleIndex) and the
// operator has not changed the scale meanwhile; later fixes never do. Without it a ship that moved while the
// program was down (or a replay that started again) kept a plan-chart scale over open water: an empty chart
// at 1:3000.
struct ChartPlacementWait {
    bool awaitsFix = false;
    GeoPoint storedPosition;
    bool checksFirstFix = false;
    int placedScaleIndex = -1;
};

// The first received fix after a start-up placed at the stored position (see ChartPlacementWait): true
// when the chart was placed again at the fix.
bool PlaceChartAgainAtFirstFix(TForm1& form, GeoPoint fix, int placedScaleIndex);
ChartPlacementWait& chartPlacementWait();

// The stored monitored and alternative routes into their buffers (loaded at the next drawing of the
// routes; RouteReloadRequest asks the main tick to activate them).
void RestoreStoredRoutes();

// The views' danger search: started on the overview every 2000 ms with its parameters, the danger
// objects shown; stopped at the end.
void StartDangerSearchAtStartup(TForm1& form);
void StopDangerSearch(TForm1& form);
// The own-ship step's feed (MapView::SetOwnShip on the main view and the overview) and the danger
// highlight's mode (MapView::ShowDangerObjects on the main view).
void SetOwnShipOnViews(TForm1& form, GeoPoint position, double course, double sog, bool following, double turn);
void ShowDangerObjectsOnMainView(TForm1& form, int mode, int flag);
// The overview's search parameters again (own ship went on or off the charted cells).
void UpdateOverviewDangerSearchParams(TForm1& form);
// The overlays' inputs from the main window's state, the own-ship sensor values and the settings (before
// every display cycle, composition and overview frame).
void FillOverlayInputs(OverlayInputs& in);
// The tool bar's target buttons (AisBtn, Arpa1Btn, Arpa2Btn, as the target code keeps them) into the
// overlays' inputs: a button that is up hides its targets from the chart.
void CopyTargetButtons(const TargetViewState& view, OverlayControls& ui);
// Whether own ship has a position the targets can be placed from and measured against: the own-ship step
// has run and own ship is not at 0/0 (the "none yet" of its position: the step runs before any fix has
// come), or a replay brings own ship's positions with its targets (replaying).
[[nodiscard]] bool OwnPositionKnown(const MainWindowState& w, bool replaying);
// Chart-box pixels per nautical mile of the main view: half the box's width over the distance from the left
// edge to the centre, both on the centre line; the previous value when the view cannot convert them.
[[nodiscard]] float MainViewPixelsPerNm(const MapView& map, int boxWidth, int boxHeight, float previous);

}  // namespace orveld
