// AntigroundingWiring: the main window's side of the anti-grounding road. The main window's loop calls it: the
// session step starts the danger search on the search view (28), the own-ship step feeds both views the own
// ship on every new fix, the alert panel's ApplyDangerSearchResults (the 100 ms tick, after a search result)
// takes the search view's results through it (into the anti-grounding alerts dialog and, converted, to the
// alert manager; the per-database objects and the sector into the main view; then the look-ahead check of the
// mariner's objects is due), the supervision
// shows a finished route check, the destructor stops the search before the views go, answers the object-class descriptions from
// the engine's S-57 dictionary, and implements what the alert list and the dialog ask of the main window
// (AlertWindowHost, AlarmDlgHost) over views 27 and 28.
//
// Thread safety: main (GUI) thread only.
// Ownership: TForm1 owns it; the views, the alert manager and the windows are borrowed (the views are
// detached with StopSearch before they go; the windows are watched with QPointer).
//
// Example:
//   AntigroundingWiring wiring(form);
//   wiring.SessionStart(mainView, searchView, alarmManager);             // InitSessionState
//   wiring.NewOwnShipFix(position, course, speed, false, 0.0);           // the own-ship step
//   alertPanelHooks().TakeDangerLists = [&] { wiring.TakeDangerLists(); };   // the alert panel's pieces
//   wiring.StopSearch();                                                 // before the views are shut down
#pragma once

#include "chartprogram/common/AlarmDlgHost.h"
#include "chartprogram/common/AlertInterfaces.h"
#include "chartprogram/common/ChartInterfaces.h"

#include <QtCore/QPointer>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace orveld {

class AlarmManager;
class MapView;
class TAlarmDlg;
class TForm1;

// The entries of a danger list as the alert manager takes them.
[[nodiscard]] std::vector<AntigroundingObject> ToAntigroundingObjects(const std::vector<TDangerObject>& list);

class AntigroundingWiring final : public AlarmDlgHost, public AlertWindowHost {
public:
    explicit AntigroundingWiring(TForm1& form);
    ~AntigroundingWiring() override;
    AntigroundingWiring(const AntigroundingWiring&) = delete;
    AntigroundingWiring& operator=(const AntigroundingWiring&) = delete;

    // The dialog and the alert list windows of the program (created by the entry).
    void setDialog(TAlarmDlg* dialog);
    void setAlertList(QWidget* list) { m_alertList = list; }
    [[nodiscard]] TAlarmDlg* dialog() const;

    // InitSessionState: the danger search on the search view every 2000 ms, the parameters of both views (ship
    // height boat_height; look-ahead and half-angle of the initial values; retention 0; minimum speed 1.0; skip
    // flag: not ag_world for the main view, official ENC at the own ship for the search view) and the danger
    // marks (search view 1, 0; main view 1, 1).
    void SessionStart(MapView* mainView, MapView* searchView, AlarmManager* alarms);
    // The own ship to both views (nothing when position, course and speed are unchanged); re-applies the search
    // view's parameters when the official coverage at the own ship changed.
    void NewOwnShipFix(GeoPoint position, double course, double speed, bool following, double turn);
    // The search view's parameters again when the official coverage at the last fix changed.
    // "Non - ENC dangers" switched: the main view's search takes the non-ENC databases or leaves them out.
    void SetWorldDangers(bool world);
    void RefreshSearchCoverage();
    // The pieces of the alert panel's ApplyDangerSearchResults (installed as its hooks; exceptions are
    // swallowed, the next search result tries again):
    // the search view's two lists into the dialog and, converted, to the alert manager; the look-ahead check of
    // the mariner's objects is left to the next tick (DangerCheckPending).
    void TakeDangerLists();
    // The per-database danger objects and the search sector into the main view.
    void CopyDangerObjectsToMainView();
    // The search sector's points (own ship, port edge, ahead, starboard edge, own ship); empty without a search.
    [[nodiscard]] std::vector<GeoPoint> SearchAreaPoints() const;
    // A finished route check of route slot 1 or 2: its results into the dialog, shown.
    void ShowRouteCheckResults(int slot);
    // The route bar's "Dangers": the list of route slot 1 or 2 as the last check left it, shown. The results
    // were taken when the check finished; taking them again would empty the list.
    void ShowRouteDangers(int slot);
    // Whether the results listed for route slot 1 or 2 are those of the route the slot holds now: the slot may
    // have been given another route since its check finished.
    [[nodiscard]] bool RouteResultsCurrent(int slot) const;
    // Stops the danger search and forgets the views (before the views are shut down).
    void StopSearch();

    // The inspector request of the last alert or dialog row.
    [[nodiscard]] const com::Variant& inspectorInfo() const { return m_inspectorInfo; }
    [[nodiscard]] int inspectorClickRequests() const { return m_inspectorClicks; }

    // --- AlarmDlgHost
    bool HasMainView() const override;
    bool TakeRouteCheckResults(std::vector<TDangerObject>* dangers, std::vector<TDangerObject>* cautions) override;
    bool GetDangerObjectInfo(const TDangerObject& object, bool fromSearchView, com::Variant* out) override;
    void HighlightObjectById(const ChartObjectId& id, bool centre) override;
    void ClearHighlight() override;
    void ShowDangerObjects(std::uint8_t show, std::uint8_t always) override;
    bool MainViewCentre(GeoPoint* centre) const override;
    void MainViewBeginUpdate() override;
    void MainViewEndUpdate() override;
    com::HRESULT MainViewZoomToGeoRect(double lat1, double lon1, double lat2, double lon2, bool fit) override;
    double MainViewScale() const override;
    void SetChartScaleNotBelow(double scale) override;
    bool AlertButtonDown() const override;
    void ReleaseAlertButton() override;
    void RequestOverlayRedraw() override;
    void RequestInspectorClick() override;
    int MainWindowHeight() const override;
    void ReportOperatorActivity(int value) override;
    void SetInspectorInfo(const com::Variant& info) override;
    bool InspectorVisible() const override;
    void ShowInspector(int bottomEdge) override;
    void HideInspector() override;
    void SetInspectorHeight(int pixels) override;
    bool AlertListVisible() const override;
    void HideAlertList() override;
    int AlertListBottom() const override;
    R_typ* RouteSlot(int slot) override;
    int RouteEditorSlot() const override;
    bool AutoButtonDown() const override;
    void ReleaseAutoButton() override;
    void ReleaseRouteDangerButton() override;
    void LayoutPanels() override;
    bool RouteDirectionFlag() const override;
    bool RouteEditorVisible() const override;
    int RouteEditorHeight() const override;
    int RouteEditorRowCount() const override;
    void SelectRouteEditorRow(int row, int topRow) override;
    std::string LanguageText(const std::string& section, const std::string& key, const std::string& fallback) const override;
    std::string ObjectClassDescription(int classCode) const override;

    // --- AlertWindowHost (the alert list)
    bool AlarmDialogVisible() const override;
    void HideAlarmDialog() override;
    void ShowAlarmDialogLookAhead() override;
    void ShowInspectorForAlert(const TAlarm& alert) override;
    void SetAlertButtonDown(bool down) override;

private:
    TForm1& m_form;
    MapView* m_main = nullptr;
    MapView* m_search = nullptr;
    AlarmManager* m_alarms = nullptr;
    QPointer<TAlarmDlg> m_dialog;
    std::uint32_t m_checkedRoute[2] = {0, 0};   // the route id of each slot when its last check finished
    QPointer<QWidget> m_alertList;
    std::optional<bool> m_officialAtShip;
    struct Fix {
        GeoPoint position;
        double course = 0;
        double speed = 0;
    };
    std::optional<Fix> m_lastFix;
    com::Variant m_inspectorInfo;
    int m_inspectorClicks = 0;
};

}  // namespace orveld
