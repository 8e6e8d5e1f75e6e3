// The main window's symbol bar (SymbBar with the selection panel SymbSelection), line bar (LineBar) and
// EventMark button pair: thin Qt tool bars over the rules of SymbolLineBars, shown at the chart box's left
// edge. This object is also the main window's side of the editing steps of chart clicks
// (ObjectEditingHost) and of the bars (SymbolLineBarsHost), and it gives the chart box's clicks to the
// editing rows while one of their tools is armed (the click dispatch takes them through its hooks once
// it exists: EditingRows()).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   auto bars = std::make_unique<SymbolLineBarWidgets>(form);   // owned by TForm1
//   bars->OpenSymbolBar();
#pragma once

#include "chartprogram/userobjects/ObjectSelection.h"

#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/overlays/ObjectEditing.h"

#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QMouseEvent;
class QToolBar;
class QToolButton;
class QWidget;

namespace orveld {

class TForm1;

class SymbolLineBarWidgets final : public SymbolLineBarsHost, public ObjectEditingHost {
public:
    explicit SymbolLineBarWidgets(TForm1& form);
    ~SymbolLineBarWidgets() override;
    SymbolLineBarWidgets(const SymbolLineBarWidgets&) = delete;
    SymbolLineBarWidgets& operator=(const SymbolLineBarWidgets&) = delete;

    // The editing rows in the order a click tries them.
    using Row = std::function<bool(const ChartClick&)>;
    [[nodiscard]] static std::vector<Row> EditingRows();
    // A press in the chart box: the pointer values, then the rows; false when no row took it.
    bool chartPress(int x, int y, bool rightButton);

    void OpenSymbolBar();
    void OpenLineBar();
    // Shows the bars' state: visibility, position, the buttons' down states.
    void sync();

    QToolBar* SymbBar = nullptr;
    QToolBar* LineBar = nullptr;
    QWidget* SymbSelection = nullptr;
    QToolButton* EventMarkBtn = nullptr;
    QToolButton* EventMarkBtn2 = nullptr;
    [[nodiscard]] QAction* action(const std::string& name) const;

    // ---- SymbolLineBarsHost ----------------------------------------------------------------------------
    void RequestOverlayRedraw() override;
    void UpdateCheckWpPanel() override;
    void LayoutPanels() override;
    void ArrangeDataPanels() override;
    void ShowListWindow(bool shown) override;
    void SetBearingDown(bool down) override;
    [[nodiscard]] bool BearingDown() const override;
    void CentreMainViewOnOwnShip() override;
    void ShowTrackDialog() override;
    [[nodiscard]] bool AutoDown() const override;
    void AutoExecuteRelease() override;
    void ShowSymbolDialog() override;
    [[nodiscard]] int StoredSymbolImage(int tag) const override;
    void StoreSymbolImage(int tag, int image) override;
    // The route panel and the cross-bearing panel (shared with the click editing below).
    void HideRoutePanel() override;
    void HideCrossPanel() override;

    // ---- ObjectEditingHost -------------------------------------------------------------------------------
    [[nodiscard]] std::int64_t ShipClock() const override;
    [[nodiscard]] bool PositionValid() const override;
    [[nodiscard]] GeoPoint OwnShipPosition() const override;
    [[nodiscard]] bool IntegratedNavigation() const override;
    [[nodiscard]] int ScaleIndex() const override;
    [[nodiscard]] bool LineBarShown() const override;
    [[nodiscard]] bool VerticalToolBar() const override;
    void ShowRoutePanel(bool shown) override;
    void ShowCrossPanelAt(int x, int y) override;
    void RequestRouteReload() override;
    void DrawMarkSymbol(int x, int y, int symbol, int colour) override;
    void ShowWarning(const std::string& text, const std::string& caption) override;
    void PressLineColourButton(int colour) override;
    void LiOkExecute() override;
    [[nodiscard]] int ChosenTrackColour() const override;
    // The calculator's EP symbol (NavToolsWiring).
    [[nodiscard]] bool AutoLopWithDeadReckoning() const override;
    [[nodiscard]] bool MarkEpButtonDown() const override;
    void ReleaseMarkEpAndLog(GeoPoint at) override;
    void DrawStoredObject(const UserObjectRecord&) override { RequestOverlayRedraw(); }
    void DrawEditedRouteOnChart() override;
    // The route side of the click editing: the monitored route's state, the route bar and the route check.
    [[nodiscard]] int TcApType() const override;
    [[nodiscard]] int ActiveWp() const override;
    [[nodiscard]] int SelectedWaypoint() const override;
    void SetSelectedWaypoint(int index) override;
    [[nodiscard]] bool ReactivationRequested() const override;
    void SetReactivationRequested(bool requested) override;
    [[nodiscard]] bool SymbolButtonDown() const override;
    [[nodiscard]] bool IndexLineButtonDown() const override;
    void SyncRoutingData() override;
    void StartRouteCheck() override;
    void ReleaseRoutePickButtons() override;
    void RtOkExecute() override;
    void BearingExecute() override;
    [[nodiscard]] bool BearingPanelEnlarged() const override;
    void BrgPanelXClick() override;
    void SwitchQueryToolOff() override;
    [[nodiscard]] bool SarDialogShown() const override;
    void AnchorBearingAtOwnShip() override;
    // The windows and values around the click editing: the object properties dialog, the route editor,
    // the position dialog, the object list and the list window, the ETA list, the data tab, the chart box.
    void ShowObjectProperties(const UserObjectRecord& record) override;
    void HideObjectProperties() override;
    [[nodiscard]] bool ObjectPropertiesVisible() const override;
    [[nodiscard]] bool RouteEditorVisible() const override;
    void RefillWaypointGrid() override;
    void GrowWaypointGrid(int rows) override;
    void SelectWaypointRow(int row) override;
    void SetRouteEditorMode(int mode) override;
    void FocusPositionDialog() override;
    void ListInListWindow(int kind, std::uint32_t id) override;
    void HideObjectDialog() override;
    void ClearObjectDialogResort() override { objectSelection().ClearResort(); }
    void UpdateDataCopyOptions() override;
    void RepaintEtaList() override;
    void ReplayMouseMove(int x, int y) override;
    // Mark 60 in colour 6 on the chart picture where a symbol was picked for moving.
    void DrawGrabMarker(int x, int y) override;
    void RedrawOverlaysMarking(int) override { RequestOverlayRedraw(); }
    void ReleaseAutoButtons() override { AutoExecuteRelease(); }
    [[nodiscard]] bool TrackToRouteOption() const override;
    [[nodiscard]] bool RouteReplicationActive() const override;
    void SetReplicationCountdown(int ticks) override;
    [[nodiscard]] bool RouteDrawRecentreEnabled() const override;
    bool RecentreOnNewLeg() override;

private:
    void buildSymbolBar();
    void buildLineBar();
    void buildSelectionPanel();
    void buildEventMarkButtons();
    QAction* add(QToolBar* bar, const std::string& name, const QString& caption, bool checkable,
                 std::function<void(bool)> run);

    TForm1& m_form;
    std::map<std::string, QAction*> m_actions;
    std::vector<QToolButton*> m_selectionButtons;
};

}  // namespace orveld
