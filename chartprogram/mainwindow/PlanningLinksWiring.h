// PlanningLinksWiring: the main window's side of the outside planning links (chartprogram/links):
//   the planning application's link (NydraManager), created with the main window and installed as
//     planningLinks().planning, with the RidEzevuzu button of the data column and the one-second step;
//   the chart synchronizer's link (PraduSyncManager), created by the chart-system start-up before the chart
//     manager and registered, installed as planningLinks().sync, answering the message panel's update
//     question and stepped once a second;
//   the C-Routes engine client (CRoutesManager), made by the chart manager through the factory installed
//     here, and its dialog (TCRoutesDlg, one of the program's forms), reached from the route bar's C-Routes
//     button, the chart clicks, the draught control and the chart layer's drawing.
// The main window calls install() once at the end of its construction, InitChartSystem() from its chart
// start-up and destroys the wiring after the chart manager (the synchronizer is unregistered first).
//
// Thread safety: main thread only.
//
// Example:
//   m_planningLinks = std::make_unique<PlanningLinksWiring>(*this);
//   m_planningLinks->install();
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPointer>

#include <memory>

class QFrame;

namespace orveld {

class TForm1;
class NydraManager;
class PraduSyncManager;
class TCRoutesDlg;
class CRoutesManager;
class FormRegistry;

class PlanningLinksWiring {
public:
    explicit PlanningLinksWiring(TForm1& form);
    ~PlanningLinksWiring();
    PlanningLinksWiring(const PlanningLinksWiring&) = delete;
    PlanningLinksWiring& operator=(const PlanningLinksWiring&) = delete;

    // Creates the planning application's link and wires the hooks of the main window's parts.
    void install();
    // The chart-system start-up: the synchronizer's link, registered.
    void InitChartSystem();

    [[nodiscard]] NydraManager* planning() const { return m_nydra.get(); }
    [[nodiscard]] PraduSyncManager* sync() const { return m_sync.get(); }
    [[nodiscard]] TCRoutesDlg* dialog() const;
    void setDialog(TCRoutesDlg* dialog);
    [[nodiscard]] bool dialogShown() const;
    void showDialog(bool visible);
    // The C-Routes engine client when it exists and is initialised.
    [[nodiscard]] CRoutesManager* readyRoutes() const;

    // The chart clicks of the route-engine dialog (the tool clicks' host).
    void setPosition(GeoPoint position);
    [[nodiscard]] bool addRestrictionDown() const;
    void addRestriction(GeoPoint from, GeoPoint to);
    void updateButtons();
    bool deleteRestrictionAtCursor();
    void releaseRestrictionButtons();

private:
    class NydraHostImpl;
    class SyncHostImpl;
    class DialogHostImpl;
    class EngineDisplay;
    class ColumnPanel;

    void wireHooks();
    void buildPlanningButton();
    void openChartWindow(int kind);

    TForm1& m_form;
    std::unique_ptr<NydraHostImpl> m_nydraHost;
    std::unique_ptr<SyncHostImpl> m_syncHost;
    std::unique_ptr<DialogHostImpl> m_dialogHost;
    std::unique_ptr<EngineDisplay> m_display;
    std::unique_ptr<ColumnPanel> m_columnPanel;
    std::unique_ptr<NydraManager> m_nydra;
    std::unique_ptr<PraduSyncManager> m_sync;
    QPointer<TCRoutesDlg> m_dialog;
    QPointer<QFrame> m_planningPanel;
};

// The program's forms of the planning links (the C-Routes dialog), handed to the main window's wiring.
void RegisterPlanningForms(FormRegistry& forms, const std::shared_ptr<QPointer<TForm1>>& mainForm);

}  // namespace orveld
