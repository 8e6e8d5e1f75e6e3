// OwnShipStep: the three steps of the 100 ms main tick that keep own ship current - the GNSS quality
// panel, the own-ship step and the depth panel - and the own-ship services the rest of the main window
// calls: following own ship on the chart (FollowOwnShip), choosing the position and course sources,
// clearing the source slots, starting and showing dead reckoning.
//
// The own-ship step runs at most every 8 ticks when a new position was parsed and at least every 11
// ticks without one. It chooses the sources, fills the navigation panels, derives the ship's reference
// point, transducer and radar antennas from the antenna positions (advanced for the sensor latency),
// keeps the chart following own ship, hands own ship to the chart views' danger search, extrapolates the
// targets, ages the lines of position, runs route monitoring and computes set and drift.
//
// Everything outside this class (chart views, weather, radar, replay, route monitoring, output thread) is
// reached through OwnShipHooks; an empty hook is skipped.
//
// Thread safety: main thread only.
// Ownership: works on the program-wide state (ownShipState(), mainWindowState(), requestFlags(),
// dataPanels(), sensorTimeouts(), targetTable()), reached at each call.
//
// Example:
//   OwnShipStep own(hooks);
//   own.GnssPanel();        // tick step 17
//   own.Tick();             // tick step 21: the gate, then the step when due
//   own.DepthPanel();       // tick step 22
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/mainwindow/MainWindowState.h"

#include <functional>

namespace orveld {

struct OwnShipHooks : HookSet<OwnShipHooks> {
    // MapView::GeoToScreenPoint on the main view; false when the view cannot convert.
    std::function<bool(GeoPoint, PixelPoint*)> GeoToScreenPoint;
    // MapView::SetOwnShip on the main view and on the overview (each when it exists): position, course
    // (degrees), speed (knots), following on, predicted turn (degrees, -45..45).
    std::function<void(GeoPoint, double, double, bool, double)> SetOwnShip;
    // MapView::ShowDangerObjects on the main view: mode 1 under way, 0 alongside; flag 1.
    std::function<void(int, int)> ShowDangerObjects;
    // The weather overlay shows and its graph follows own ship; then the graph is pointed at own ship.
    std::function<bool()> WeatherGraphFollowsOwnShip;
    std::function<void(GeoPoint)> ShowWeatherGraphAt;
    // The radar overlay's antenna position (only while RadarBtn is down and the overlay exists).
    std::function<void(GeoPoint)> SetRadarAntenna;
    // TForm1::DrawOverviewFrame, WakeComOutThread, TForm1::MonitorRoute, TForm1::RefreshDisplay(full).
    std::function<void()> DrawOverviewFrame;
    std::function<void()> WakeComOutThread;
    std::function<void()> MonitorRoute;
    std::function<void(bool)> RefreshDisplay;
    // TForm1::LayoutPanels (after the dead-reckoning panel shows).
    std::function<void()> LayoutPanels;
    // The main view's update bracket, rotation and centring (own-ship following).
    std::function<void()> BeginUpdate;
    std::function<void()> EndUpdate;
    std::function<void(double)> SetRotation;
    std::function<bool(PixelPoint)> CenterOnScreenPoint;
    // The route drawing's look-ahead test (TForm1::PointPastLookAheadLine): point, course, margin.
    std::function<bool(PixelPoint, double, int)> PointPastLookAheadLine;
};

// Position and course sources of the source-choice table: (primary, secondary, dead-reckoning start slot).
struct SourceChoice {
    int cogPrimary = 2;
    int cogSecondary = -1;
    int posPrimary = 2;
    int posSecondary = -1;
    int drStartSlot = -1;   // slot whose position starts dead reckoning, -1 none
};

// The source-choice table for a position-source mode and the four sensor time-outs S0..S3.
[[nodiscard]] SourceChoice ChooseSources(int posSourceMode, int s0, int s1, int s2, int s3);

// The GNSS panel's key (shifts on a 32-bit word with the count taken modulo 32).
[[nodiscard]] std::uint32_t GnssPanelKeyOf(double hdop, int satellites, int fixQuality, bool positionReceived,
                                           char status, bool position1Lost);

// Set and drift from heading, course, water speed and ground speed: the current's speed (knots) and its
// set (degrees); the set keeps `set` when the triangle gives none.
void ComputeCurrent(double hdt, double cog, double stw, double sog, double& speed, double& set);

class OwnShipStep {
public:
    explicit OwnShipStep(OwnShipHooks hooks = {});

    OwnShipHooks& hooks() { return m_hooks; }

    // Tick step 17: the GNSS quality panel (only when its key changed).
    void GnssPanel();
    // Tick step 21: the gate; runs Step() when due. True when the step ran.
    bool Tick();
    // The own-ship step itself.
    void Step();
    // Tick step 22: the depth panel.
    void DepthPanel();

    // Re-centres the main view when own ship leaves the inner area (force: always). True when it moved.
    bool FollowOwnShip(bool force);
    // The look-ahead test for own ship's screen point, the course over ground and FollowMargin.
    [[nodiscard]] bool OwnShipPastLookAheadLine(double chartRotation);
    // Copies the chosen slots into the own-ship values (slot 0..2, -1 none).
    void SelectPositionSources(int primary, int secondary);
    void SelectCogSogSources(int primary, int secondary);
    void ClearPositionSourceSlots();
    void StartDeadReckoning(GeoPoint position, int slot);
    void ShowDeadReckoningPanel();
    // Recomputes the antenna, transducer and radar offsets from the ship data and the chosen slots.
    void ComputeOffsets();

private:
    void choose();
    void fillPanels();
    void derivePositions();
    void extrapolateTargets(double factor);
    void ageLinesOfPosition();
    void setAndDrift();

    OwnShipHooks m_hooks;
};

}  // namespace orveld
