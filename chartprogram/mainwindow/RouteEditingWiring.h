// The main window's side of the route editing windows (route editor "WpDlg", object properties,
// position entry, search patterns, ETA list): the RouteEditingHost they ask (redraws, the route-file
// countdown, placement, the main chart view's centre and transforms, own ship, the Insert/Delete
// renumbering of stored route points), the five windows the entry creates, and the Route menu's
// buttons that show and hide them ("Route editor", "Position", "S.A.R.", "WP ETAs").
//
// It also stands in for the object picture window of the chart catalogue: a plain window that shows a
// linked picture (its caption the link) with a remove button; a file that does not decode is refused, so
// the properties dialog reports and unlinks it.
//
// Every answer comes from the state its owner keeps: route monitoring (monitoring on, the next waypoint,
// the distance to it, the selected waypoint that is both the ETA target and the remembered next stop),
// the chart input (point counter, clicked point, the dragged waypoint), the tool bars and their buttons,
// the timers' requests, the palette and interface colours, the language list and the past-track options.
// Nothing is kept here twice. The object-tool flag and the ETA-panel state have no owner in this program
// and keep the stand-in answers, as do the weather window and the chart inspectors.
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
#include <QtWidgets/QDialog>

#include <string_view>

class QAction;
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
    // The edit pause's end (supervision): the visible route editor and search-pattern dialog rewrite their
    // numeric edits from their values.
    void RestoreDialogEdits();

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
    void SetRefreshCountdown(int ticks) override;
    void RequestCursorToCentre() override;
    void StartChartMovedCounter() override;
    void SetEditPause(int ticks) override;
    void MarkRouteInformationChanged() override;
    void ReportOperatorActivity() override;
    // While over the route editor the route being drawn shows no rubber-band leg; the pointer back on the
    // chart shows it again.
    void SetPointerOverRouteEditor(bool over) override;
    void LayoutPanels() override;
    void PlaceAlertWindowAbove(int above) override;
    void MoveCursorToChartPoint(int x, int y) override;
    void MoveCursorForMessage() override;
    bool PickObjectsAsVariant(GeoPoint at, int tolerance, com::Variant& out) override;
    void DrawTrackTimeLabel(double courseDeg, std::uint32_t time, int x, int y) override;
    bool AutoFollowDown() const override;
    void ReleaseAutoFollow() override;
    void SetClickedScreenPoint(int x, int y) override;
    int PointCounter() const override;
    void SetPointCounter(int counter) override;
    bool InsertUserObject(GeoPoint at, int kindCode, bool singleAttempt) override;
    // A synthetic left click: it never zooms, as a click from the chart box may.
    void HandleChartClick(int x, int y) override;
    void LiOkExecute() override;
    void SyOkExecute() override;
    void UpdateDataCopyOptions() override;
    void PressSymbolButtons() override;
    std::uint32_t LineColourValue(int colour) const override;
    // Route monitoring.
    bool MonitoringOn() const override;
    int NextWaypointIndex() const override;
    double DistanceToNextWaypointNm() const override;
    int RememberedStopWaypoint() const override;
    void SetRememberedStopWaypoint(int index) override;
    void DecrementRememberedStopWaypoints() override;
    int DraggedWaypointRow() const override;
    bool RouteButtonDown() const override;
    int EtaTargetWaypoint() const override;
    void SetEtaTargetWaypoint(int index) override;
    RouteEditingColours Colours() const override;
    bool NorwegianLanguage() const override;
    bool PastTrackTimeMarksOn() const override;
    bool SecondaryPastTrackShown() const override;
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
    // The line bar's colour; setting it pushes the bar's colour button.
    int LineColour() const override;
    void SetLineColour(int colour) override;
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
    // ---- CatalogueWindows: the chart object inspector (TCM93Inspector) -----------------------------------------
    void ShowChartInspector(const com::Variant& objects) override;
    bool ChartInspectorVisible() const override;
    void HideChartInspector() override;
    void HideAioInspector() override;
    // The shown inspector takes the keyboard (the main tick's request after an alert window filled it); the
    // pointer is left where the operator has it.
    void FocusChartInspector();
    // The picture window in use: the program's TObjPic when it exists, else the wiring's own.
    [[nodiscard]] QDialog* pictureWindow() const;
    [[nodiscard]] QPushButton* pictureRemoveButton() const;

private:
    void showWindow(QWidget* window, bool shown);
    void syncPositionButtons(bool down);
    void buildPictureWindow();

    TForm1& m_form;
    QPointer<QWidget> m_wpDlg, m_queryDlg, m_positionDlg, m_sarDlg, m_etaList;
    GeoPoint m_pick, m_marked, m_moving;
    QPointer<QObject> m_chartPointerWatch;   // owned by the chart panel
    QPointer<QDialog> m_picture;
    QLabel* m_pictureImage = nullptr;
    QPushButton* m_pictureRemove = nullptr;
};

}  // namespace orveld
