// ToolClicks: the chart-click steps of the navigation tools, as rows the click dispatch calls in its
// button chains. Each row takes the click and returns true when it took it (the chain ends), false when
// the chain goes on:
//   RouteEnginePositionStep  (left, right, middle; first) the route-engine dialog takes CursorPos; goes on
//   AnchorPositionStep       (left) the docking panel's anchor is grabbed or released
//   AreaSelectionStep        (left; right for the delete function) two corners of the data-transfer or
//                            weather-download area
//   RestrictionLineStep      (left, right) the route engine's restriction lines: first end, second end,
//                            delete under the cursor; a right click ends the drawing
//   LopPickStep              (left) the marine calculator's line of position: first point, second point
//   ReAnchorStep             (left, right) re-anchoring of the bearing list's and calculator's lines
//   BearingToolStep          (left, right, middle; Bearing button down) the electronic bearing line and
//                            range ring: origin, end, temporary route, saving a bearing
//   StationLinkStep          (left; after the tools) the cursor position to the other station
// Positions are CursorPos and ChartMousePoint of the chart input state (chartInputState()). The windows
// these steps act on (route-engine dialog, docking panel, weather window, calculator, bearing list,
// station link) are reached through ToolClickHost, a narrow interface with inert defaults.
//
// Thread safety: main thread only. State: toolClickState() and bearingToolState().
//
// Example:
//   ToolClicks tools(host);
//   dispatch.bearingToolRow = [&tools](const ChartClick& c) { return tools.BearingToolStep(c); };
#pragma once

#include "chartprogram/common/ChartInputState.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

// What the tool clicks keep between clicks.
struct ToolClickState {
    bool AreaSelectActive = false;
    bool WeatherAreaSelect = false;
    GeoPoint AreaFirstCorner;            // FromPoint of the area selection
    QPoint AreaFirstScreen;
    GeoPoint AreaSecondCorner;           // the rectangle's current second corner (kept by its drawing)
    // The data-transfer area limits in 1/600000 degree.
    std::int32_t AreaNorth = 0, AreaSouth = 0, AreaEast = 0, AreaWest = 0;
    // The weather data's coverage (west, south, east, north in chart units).
    std::array<std::int32_t, 4> WeatherCoverage{};
    bool AnchorGrabbed = false;
};
[[nodiscard]] ToolClickState& toolClickState();
void resetToolClickStateForTesting();

// The windows the tool clicks act on.
class ToolClickHost {
public:
    virtual ~ToolClickHost() = default;
    // Route-engine dialog.
    [[nodiscard]] virtual bool RouteEngineDialogShown() const { return false; }
    virtual void RouteEngineSetPosition(GeoPoint) {}
    [[nodiscard]] virtual bool RouteEngineAddRestrictionDown() const { return false; }
    virtual void RouteEngineAddRestriction(GeoPoint, GeoPoint) {}
    virtual void RouteEngineUpdateButtons() {}
    // true when a restriction was removed.
    virtual bool RouteEngineDeleteRestrictionAt(GeoPoint) { return false; }
    virtual void RouteEngineReleaseRestrictionButtons() {}
    // Docking panel: shown, not locked and its btnMove down; the anchor's screen point.
    [[nodiscard]] virtual bool AnchorPlacing() const { return false; }
    virtual bool AnchorScreenPoint(QPoint*) const { return false; }
    virtual void DockingClearBowPlot() {}
    virtual void ReleaseDockingMove() {}
    // Weather window and data transfer.
    virtual void WeatherSetPickedDownloadArea(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void WeatherSetMapAreaPicking(bool) {}
    virtual void RunDataTransfer() {}
    [[nodiscard]] virtual int DataTransferFunction() const { return 0; }
    virtual void SetDataTransferFunction(int) {}
    virtual void HideToolHint() {}
    // Marine calculator.
    [[nodiscard]] virtual bool CalculatorShown() const { return false; }
    [[nodiscard]] virtual bool CalculatorLopPage() const { return false; }
    [[nodiscard]] virtual bool CalculatorReAnchorDown() const { return false; }
    virtual void ReleaseCalculatorReAnchor() {}
    virtual void ReAnchorLopAtCursor() {}
    virtual void ResetLopAge(int) {}
    virtual void SetLopStart(int, GeoPoint) {}
    virtual void SetLopEnd(int, GeoPoint) {}
    [[nodiscard]] virtual GeoPoint LopRubberBandEnd() const { return {}; }
    virtual void MarkLopSecondPoint(int) {}
    virtual void SetLopTimeFromAge() {}
    // Bearing list.
    [[nodiscard]] virtual bool BearingListShown() const { return false; }
    [[nodiscard]] virtual bool BearingListReAnchorDown() const { return false; }
    virtual void ReleaseBearingListReAnchor() {}
    virtual void ReAnchorBearingAtCursor() {}
    // kind 1 bearing from own ship, 2 line of position from a point, 4 a radar range.
    virtual void SaveBearing(int) {}
    // true when the radar range observation's mark lies within 19 pixels of the point.
    virtual bool RadarRangeMarkNear(QPoint) const { return false; }
    // Main window.
    virtual bool AcknowledgeAlerts(int, int, int) { return false; }
    [[nodiscard]] virtual bool NearOwnShip(QPoint) const { return false; }
    [[nodiscard]] virtual double OwnSog() const { return 0; }
    [[nodiscard]] virtual GeoPoint OwnShipPos() const { return {}; }
    [[nodiscard]] virtual bool PositionReceived() const { return true; }
    [[nodiscard]] virtual bool DeadReckoningShown() const { return true; }
    virtual void StartDeadReckoning() {}
    virtual void SetBearingButtons(bool, bool) {}        // down, enabled (both twins)
    virtual void RunBearingExecute() {}
    virtual void SwitchBearingReadoutToTrue() {}          // btnBearTRClick
    virtual void SwitchRangeReadoutToTrue() {}            // btnEblTrueXClick
    virtual void PlaceCrossPanel(QPoint) {}               // next to a chart-box point, cleared, in front
    virtual void SetHintLabels(const std::string&, const std::string&) {}
    virtual void LayoutPanels() {}
    virtual void RefreshDisplay() {}
    virtual void RequestOverlayRedraw() {}
    // The pointer to 25 pixels left of and 60 below the window centre (before a question box).
    virtual void PointerBesideWindowCentre() {}
    // The question of the temporary route ("???", AuxText 4); true on Yes.
    virtual bool AskTemporaryRoute() { return false; }
    virtual bool DeselectMonitoredRoute() { return false; }
    // A temporary route: own ship, FromPoint and the end (2 or 3 waypoints).
    virtual void BuildTemporaryRoute(GeoPoint, QPoint, GeoPoint, QPoint, int) {}
    virtual void SetBearingUpDownTenths(int) {}
    // Charted lights of the main view (screen points and positions).
    [[nodiscard]] virtual int LightCount() const { return 0; }
    [[nodiscard]] virtual QPoint LightScreenPoint(int) const { return {}; }
    [[nodiscard]] virtual GeoPoint LightPosition(int) const { return {}; }
    // Station link (0 when its library is not loaded).
    [[nodiscard]] virtual int StationLinkActive() const { return 0; }
    virtual void StationLinkPutCursor(std::int32_t, std::int32_t) {}
};

struct R_typ;
// The bearing tool's temporary route in a route buffer: id 0xFFFF (never stored), waypoint 0 at own ship,
// 1 at the bearing origin, 2 at the clicked end (`count` 2 leaves the end out: the click repeated the
// origin); the legs' distance and course by rhumb line, the first two legs' cross-track limit `lane`
// (0.01 NM); the buffer is then selected (state 1).
void FillTemporaryRoute(R_typ& route, GeoPoint own, QPoint ownScreen, GeoPoint from, QPoint fromScreen, GeoPoint end,
                        QPoint endScreen, int count, int lane);

class ToolClicks {
public:
    explicit ToolClicks(ToolClickHost& host) : m_host(host) {}

    bool RouteEnginePositionStep(const ChartClick& click);
    bool AnchorPositionStep(const ChartClick& click);
    bool AreaSelectionStep(const ChartClick& click);
    bool RestrictionLineStep(const ChartClick& click);
    bool LopPickStep(const ChartClick& click);
    bool ReAnchorStep(const ChartClick& click);
    bool BearingToolStep(const ChartClick& click);
    bool StationLinkStep(const ChartClick& click);
    // Escape during a weather download area pick: the rectangle and the pick end (the weather window is told
    // as when it ends the pick itself); false when no such pick runs.
    bool CancelWeatherAreaPick();

    // The first charted light within 19 pixels (|dx| < 20 and |dy| < 20) of a point; -1 none.
    [[nodiscard]] int LightNear(QPoint point) const;

private:
    bool bearingLeft(QPoint mouse, GeoPoint cursor);
    bool bearingRight(QPoint mouse, GeoPoint cursor);
    bool bearingMiddle(QPoint mouse);
    void snapToLight(QPoint mouse, GeoPoint cursor, GeoPoint& pos, QPoint& screen) const;
    ToolClickHost& m_host;
};

}  // namespace orveld
