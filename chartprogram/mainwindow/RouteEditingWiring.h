// The main window's side of the route editing windows (route editor "WpDlg", object properties,
// position entry, search patterns, ETA list): the RouteEditingHost they ask (redraws, the route-file
// countdown, placement, the main chart view's centre and transforms, own ship, the Insert/Delete
// renumbering of stored route points), the five windows the entry creates, and the Route menu's
// buttons that show and hide them ("Route editor", "Position", "S.A.R.", "WP ETAs").
//
// Route monitoring, the chart tools and the chart object inspector are not part of this main window
// yet: their questions keep the stand-in answers (not monitored, no tool active, nothing picked).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   RouteEditingWiring routeEditing(form);     // owned by TForm1
//   routeEditing.buildMenu(routeMenu);
//   routeEditing.setWindow("TWpDlg", window);  // from the creation table
#pragma once

#include "chartprogram/common/RouteEditingHost.h"

#include <QtCore/QPointer>

#include <string_view>

class QAction;
class QMenu;
class QWidget;

namespace orveld {

class TForm1;

class RouteEditingWiring final : public RouteEditingHost {
public:
    explicit RouteEditingWiring(TForm1& form);
    ~RouteEditingWiring() override;
    RouteEditingWiring(const RouteEditingWiring&) = delete;
    RouteEditingWiring& operator=(const RouteEditingWiring&) = delete;

    void buildMenu(QMenu* route);
    // A window of the creation table: "TWpDlg", "TQueryDlg", "TPositionDlg", "TSarDlg" or "TEtaList".
    void setWindow(std::string_view name, QWidget* window);
    [[nodiscard]] QWidget* window(std::string_view name) const;

    // The Route menu's buttons: show the window while down, hide it when released.
    void btnRouteCalcClick(bool down);
    void btnPositionClick(bool down);
    void btnSarClick(bool down);
    void btnEtaClick(bool down);

    QAction* btnRouteCalc = nullptr;
    QAction* btnPosition = nullptr;
    QAction* btnSar = nullptr;
    QAction* btnEta = nullptr;

    // ---- RouteEditingHost ------------------------------------------------------------------------------
    bool MainWindowExists() const override { return true; }
    void RequestOverlayRedraw() override;
    void RequestRouteFileWrite() override;
    int RouteReplicationHoldOff() const override;
    void SetRouteReplicationHoldOff(int tenSecondTicks) override;
    bool VideoSwitched() const override;
    void RestoreMonitorVideoInput() override;
    MainFrameGeometry Frame() const override;
    bool CursorPosition(int& x, int& y) const override;
    void MoveCursor(int x, int y) override;
    bool ChartAvailable() const override;
    GeoPoint ChartCentre() const override;
    bool SetChartCentre(GeoPoint centre) override;
    bool IsGeoPointVisible(GeoPoint point) const override;
    bool GeoToScreenPoint(GeoPoint point, int& x, int& y) const override;
    GeoPoint PickPosition() const override { return m_pick; }
    void SetPickPosition(GeoPoint point) override { m_pick = point; }
    GeoPoint MarkedPosition() const override { return m_marked; }
    void SetMarkedPosition(GeoPoint point) override { m_marked = point; }
    GeoPoint MovingPoint() const override { return m_moving; }
    void SetMovingPoint(GeoPoint point) override { m_moving = point; }
    bool RenumberRoutePoints(int pointIndex, bool insert) override;
    void ReleaseRouteCalcButton() override;
    void ReleasePositionButtons() override;
    void TogglePositionDialog() override;
    void ReleaseSarButton() override;
    void SetEtaButtonLowered(bool lowered) override;
    int LineColour() const override { return m_lineColour; }
    void SetLineColour(int colour) override { m_lineColour = colour; }
    GeoPoint OwnShipPosition() const override;
    double SpeedOverGroundKnots() const override;

private:
    void showWindow(QWidget* window, bool shown);

    TForm1& m_form;
    QPointer<QWidget> m_wpDlg, m_queryDlg, m_positionDlg, m_sarDlg, m_etaList;
    GeoPoint m_pick, m_marked, m_moving;
    int m_lineColour = 1;
};

}  // namespace orveld
