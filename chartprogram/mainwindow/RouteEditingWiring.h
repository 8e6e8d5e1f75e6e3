// The main window's side of the route editing windows (route editor "WpDlg", object properties,
// position entry, search patterns, ETA list): the RouteEditingHost they ask (redraws, the route-file
// countdown, placement, the main chart view's centre and transforms, own ship, the Insert/Delete
// renumbering of stored route points), the five windows the entry creates, and the Route menu's
// buttons that show and hide them ("Route editor", "Position", "S.A.R.", "WP ETAs").
//
// It also stands in for the object picture window of the chart catalogue: a plain window that shows a
// linked picture (its caption the link) with a remove button; a file that does not decode is refused, so
// the properties dialog reports and unlinks it. Route monitoring, the chart tools and the chart object
// inspector are not part of this main window yet: their questions keep the stand-in answers (not
// monitored, no tool active, nothing picked).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   RouteEditingWiring routeEditing(form);     // owned by TForm1
//   routeEditing.buildMenu(routeMenu);
//   routeEditing.setWindow("TWpDlg", window);  // from the creation table
#pragma once

#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/RouteEditingHost.h"

#include <QtCore/QPointer>

#include <string_view>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace orveld {

class TForm1;

class RouteEditingWiring final : public RouteEditingHost, public CatalogueWindows {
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
    // The dialogs say where the console keypad's keys go; the keypad reads the one mode.
    int ConsoleKeyMode() const override { return orveld::ConsoleKeyMode; }
    void SetConsoleKeyMode(int mode) override { orveld::ConsoleKeyMode = mode >= 0 && mode <= 3 ? mode : kConsoleKeysChart; }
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
    void RefreshEtaLabel() override;
    void TogglePositionDialog() override;
    void ReleaseSarButton() override;
    void SetEtaButtonLowered(bool lowered) override;
    int LineColour() const override { return m_lineColour; }
    void SetLineColour(int colour) override { m_lineColour = colour; }
    GeoPoint OwnShipPosition() const override;
    // The route tool bar's finish and edit, and its state for the position entry.
    void RtOkExecute() override;
    void RtEditExecute() override;
    void PressRouteEditButton() override;
    [[nodiscard]] ChartToolState Tools() const override;
    double SpeedOverGroundKnots() const override;
    // The check-waypoint panel of the main window (its range, speed and refill).
    int CheckWpFrom() const override;
    int CheckWpTo() const override;
    void SetCheckWpRange(int from, int to) override;
    bool CheckWpPanelShown() const override;
    void ShowCheckWpPanel(bool shown) override;
    int CheckWpSpeed10() const override;
    void UpdateCheckWpPanel(int speed10) override;

    // ---- CatalogueWindows: the picture window ----------------------------------------------------------
    bool ShowPicture(const std::string& link) override;
    void HidePicture() override;
    bool PictureVisible() const override;
    void SetPictureRemoveCaption(std::string_view caption) override;
    [[nodiscard]] QDialog* pictureWindow() const { return m_picture; }
    [[nodiscard]] QPushButton* pictureRemoveButton() const { return m_pictureRemove; }

private:
    void showWindow(QWidget* window, bool shown);
    void syncPositionButtons(bool down);
    void buildPictureWindow();

    TForm1& m_form;
    QPointer<QWidget> m_wpDlg, m_queryDlg, m_positionDlg, m_sarDlg, m_etaList;
    GeoPoint m_pick, m_marked, m_moving;
    int m_lineColour = 1;
    QPointer<QDialog> m_picture;
    QLabel* m_pictureImage = nullptr;
    QPushButton* m_pictureRemove = nullptr;
};

}  // namespace orveld
