// The route tool bar as the main window shows it: a thin vertical bar "RouteBar" of buttons beside the
// chart whose rules are RouteBar's (RouteBar.h), and the RouteBarHost over the main window, route
// monitoring, the object list, the route editor, the alert dialog and the report editor. RouteBtn and
// RouteBtn2 open and close it; the supervision applies the availability rules and the idle close once a
// second (supervisionTick); after every action the buttons are set from the rules' state (refresh).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   RouteBarWiring bar(form);          // owned by TForm1
//   bar.RouteButtonClicked(true);      // RouteBtn pressed
#pragma once

#include "chartprogram/mainwindow/RouteBar.h"

#include <QtCore/QPointer>

#include <map>
#include <string>
#include <string_view>

class QToolButton;
class QWidget;

namespace orveld {

class TForm1;
class TDbObj;

class RouteBarWiring final : public RouteBarHost {
public:
    explicit RouteBarWiring(TForm1& form, QWidget* parent);
    ~RouteBarWiring() override;
    RouteBarWiring(const RouteBarWiring&) = delete;
    RouteBarWiring& operator=(const RouteBarWiring&) = delete;

    [[nodiscard]] QWidget* bar() const { return m_bar; }
    // A button of the bar by name ("btnPickRt"); nullptr for another name.
    [[nodiscard]] QToolButton* button(std::string_view name) const;
    // RouteBtn or RouteBtn2 was clicked (down: its state after the click).
    void RouteButtonClicked(bool down);
    // The buttons, the Route buttons and the bar's visibility from the rules' state.
    void refresh();
    void supervisionTick();

    // ---- RouteBarHost ------------------------------------------------------------------------------------------
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    bool AskOkCancel(const std::string& text, const std::string& caption) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    std::string AuxText(int n) const override;
    std::string ButtonHint(const std::string& key) const override;
    bool DeselectMonitoredRoute() override;
    void ActivateRoute() override;
    void SyncRoutingData() override;
    void ResetWeatherGraph() override;
    void HideWaypointPanel() override;
    void HideCheckWaypointPanel() override;
    bool RouteCheckWaiting() const override;
    void StartRouteCheck() override;
    void SendRouteSentencesNow() override;
    void SetBarVisible(bool visible) override;
    void LayoutPanels() override;
    void ArrangeDataPanels() override;
    void PlacePointerOnPickButton() override;
    void PlacePointerAt(int x, int y) override;
    void FinishSymbolAndLineBars() override;
    void ReleaseQueryTool() override;
    void ReleaseAutoButtons() override;
    void ReleaseBearingButtons() override;
    void HideIndexLinePanels() override;
    void ShowRoutePanel(bool visible) override;
    void ApplyChartDisplaySettings() override;
    void CentreChartOn(GeoPoint position, int scaleIndex) override;
    bool ObjectListShows() const override;
    bool ObjectListHasSelection() const override;
    void ObjectListClearSelection() override;
    void ObjectListOk() override;
    void ObjectListSelect(bool fromButton) override;
    void ObjectListPicking(bool on, bool routes) override;
    void ShowObjectList(bool visible) override;
    bool RouteEditorShows() const override;
    void ShowRouteEditor(bool visible) override;
    void RefillRouteEditor() override;
    void SetEditWaypointsBox(bool checked) override;
    void ShowSarDialog() override;
    bool AlarmDialogShows() const override;
    bool AlarmDialogListsRoute(int buffer) const override;
    void ShowAlarmDialog(bool visible, int buffer) override;
    bool RouteDangersFound(int buffer) const override;
    void ClearRouteDangers(int buffer) override;
    void UpdateDataCopyOptions() override;
    void ShowRouteListing(bool visible) override;
    void ShowRouteProperties(std::uint32_t id, int pointIndex, int pointNumber) override;
    // The C-Routes dialog (PlanningLinksWiring).
    bool RouteEngineDialogShows() const override;
    void ShowRouteEngineDialog(bool visible) override;
    bool RouteEngineReady() const override;
    bool WeatherRoutingReady() const override;
    bool WeatherRoutingHasResult(int slot) const override;
    bool WeatherRoutingShows() const override;
    void ShowWeatherRouting(bool visible, bool tablePage) override;
    void ShowRoutingResult(int slot) override;
    void SwapRoutingResults() override;

private:
    void build();
    QToolButton* add(const char* name, const char* caption, bool checkable);
    void clicked(const std::string& name, bool down);
    [[nodiscard]] TDbObj* objectList() const;
    void movePointerBesideCentre();

    TForm1& m_form;
    QWidget* m_bar = nullptr;
    std::map<std::string, QToolButton*, std::less<>> m_buttons;
};

}  // namespace orveld
